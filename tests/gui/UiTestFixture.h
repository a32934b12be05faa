#pragma once

// Drives the real window and its real modal dialogs offscreen. Answers are
// armed before the action that opens the dialog; a watchdog fails the test
// instead of letting an unexpected or unanswered dialog hang it.

#include "app/UFrmMain.h"
#include "app/UKalvoria.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>

class DialogDriver : public QObject {
public:
    struct Expectation {
        QString what;
        std::function<bool(QWidget*)> match;
        std::function<void(QWidget*)> act;
    };

    DialogDriver()
    {
        FTimer.setInterval(5);
        connect(&FTimer, &QTimer::timeout, this, &DialogDriver::poll);
        FTimer.start();
    }

    // Any modal widget of class T (optionally with this object name).
    template <typename T>
    void expect(std::function<void(T*)> act, const QString& objectName = QString())
    {
        FPending.push_back({QString::fromLatin1(T::staticMetaObject.className()) + ' ' + objectName,
                            [objectName](QWidget* w) {
                                return qobject_cast<T*>(w) && (objectName.isEmpty() || w->objectName() == objectName);
                            },
                            [act](QWidget* w) { act(qobject_cast<T*>(w)); }});
    }

    void expectForm(const QString& objectName, std::function<void(QDialog*)> act)
    {
        expect<QDialog>(std::move(act), objectName);
    }

    // The answer to the next input box: text, or Cancel when text is null.
    void answerInputBox(const QString& text, QStringList* defaults = nullptr, QStringList* prompts = nullptr)
    {
        expect<QInputDialog>([=](QInputDialog* d) {
            if (defaults)
                defaults->append(d->textValue());
            if (prompts)
                prompts->append(d->windowTitle() + '|' + d->labelText());
            if (text.isNull()) {
                d->reject();
            } else {
                d->setTextValue(text);
                d->accept();
            }
        });
    }

    struct Shown {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    // Reads the next message box and presses its OK button.
    void acknowledgeMessage(Shown* shown)
    {
        expect<QMessageBox>([shown](QMessageBox* m) {
            if (shown)
                *shown = {m->windowTitle(), m->text(), m->icon()};
            m->button(QMessageBox::Ok) ? m->button(QMessageBox::Ok)->click() : m->accept();
        });
    }

    // The question before a changed log is replaced or the window closes: presses the button
    // with this caption (保存, 不保存 or 取消).
    void answerSaveLog(const QString& button)
    {
        expect<QMessageBox>(
            [button](QMessageBox* m) {
                for (QAbstractButton* b : m->buttons())
                    if (b->text() == button)
                        b->click();
            },
            QStringLiteral("SaveLogBox"));
    }

    bool allAnswered() const { return FPending.empty(); }
    QStringList unanswered() const
    {
        QStringList list;
        for (const auto& e : FPending)
            list << e.what;
        return list;
    }
    QStringList unexpected() const { return FUnexpected; }

protected:
    // A dialog that we answered counts as new again once it has been hidden.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FBusy && event->type() == QEvent::Hide) {
            FBusy->removeEventFilter(this);
            FBusy = nullptr;
        }
        return false;
    }

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            FBusy = nullptr;
            return;
        }
        if (w == FBusy && w->isVisible())
            return; // still closing after our answer
        if (!FPending.empty() && FPending.front().match(w)) {
            Expectation e = std::move(FPending.front());
            FPending.pop_front();
            FBusy = w;
            w->installEventFilter(this);
            FSince.invalidate();
            // Answered from a timer of its own: the answer may open a nested dialog,
            // and Qt does not fire this polling timer again while it is still busy.
            QPointer<QWidget> target(w);
            QTimer::singleShot(0, this, [act = std::move(e.act), target] {
                if (target)
                    act(target);
            });
            return;
        }
        // An unexpected dialog, or one that nobody answers: give up on it after a while.
        if (!FSince.isValid() || FWaitingOn != w) {
            FWaitingOn = w;
            FSince.start();
        } else if (FSince.elapsed() > 3000) {
            FUnexpected << QString::fromLatin1(w->metaObject()->className()) + ' ' + w->objectName() + ' '
                               + w->windowTitle();
            FSince.invalidate();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->done(0);
            else
                w->close();
        }
    }

    QTimer FTimer;
    std::deque<Expectation> FPending;
    QWidget* FBusy = nullptr;
    QWidget* FWaitingOn = nullptr;
    QElapsedTimer FSince;
    QStringList FUnexpected;
};

inline void trigger(const char* actionName)
{
    QAction* action = FrmMain->findChild<QAction*>(QString::fromLatin1(actionName));
    QVERIFY2(action, actionName);
    action->trigger();
}

inline QLineEdit* edit(QWidget* form, const char* name)
{
    return form->findChild<QLineEdit*>(QString::fromLatin1(name));
}

inline void setEdit(QWidget* form, const char* name, const QString& text)
{
    QLineEdit* e = edit(form, name);
    e->clear(); // an empty commit string would leave a selection in place
    // Typed through input-method events: keyClicks cannot type Chinese or full-width text.
    QInputMethodEvent event;
    event.setCommitString(text);
    e->setFocus();
    QApplication::sendEvent(e, &event);
}

inline void click(QWidget* form, const char* buttonName)
{
    form->findChild<QPushButton*>(QString::fromLatin1(buttonName))->click();
}

// The log's text as the commands see it, CR LF line ends, as UTF-8.
inline QString logText()
{
    return QString::fromStdString(FrmMain->Lines->Text());
}

// Fresh forms per test function; a dialog left open or unexpected fails the test.
class UiTest : public QObject {
    Q_OBJECT
protected:
    DialogDriver* driver = nullptr;

protected slots:
    void init()
    {
        CreateForms();
        driver = new DialogDriver;
    }

    void cleanup()
    {
        const QStringList unanswered = driver->unanswered();
        const QStringList unexpected = driver->unexpected();
        delete driver;
        driver = nullptr;
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
        DestroyForms();
        QVERIFY2(unanswered.isEmpty(), qPrintable("dialogs never shown: " + unanswered.join(", ")));
        QVERIFY2(unexpected.isEmpty(), qPrintable("unexpected dialogs: " + unexpected.join(", ")));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable("window left open: " + w->objectName()));
    }
};

// The program's own application object, so that its error box is under test too.
#define KALVORIA_TEST_MAIN(TestClass)                                                                                  \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        TApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
