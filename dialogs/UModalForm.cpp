#include "dialogs/UModalForm.h"

#include "qt/UIcons.h"
#include "qt/UQtServices.h"
#include "commands/UServices.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TModalForm::TModalForm(const QString& objectName, const QString& caption, int clientWidth, int clientHeight,
                       const QFont& font, QWidget* parent)
    : QDialog(parent)
{
    UseDialogFrame(this);
    setObjectName(objectName);
    setWindowTitle(caption);
    setFont(font);
    setFixedSize(clientWidth, clientHeight);
    setModal(true);
}

QLineEdit* TModalForm::AddLabeledEdit(QWidget* parent, const QString& name, const QString& label, int left, int top,
                                      int width, int height, int spacing)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(left, top, width, height);
    auto* caption = new QLabel(label, parent);
    caption->setObjectName(name + QStringLiteral("Label"));
    const int labelHeight = caption->fontMetrics().height();
    caption->setGeometry(left, top - spacing - labelHeight, width, labelHeight);
    caption->setBuddy(edit);
    return edit;
}

QPushButton* TModalForm::AddYesButton(const QString& caption, const QRect& geometry)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QStringLiteral("BtnYes"));
    button->setGeometry(geometry);
    button->setDefault(true);
    // Auto-default, as every button of the form: Enter presses the button that has the focus,
    // and this one only while no other button has it.
    button->setAutoDefault(true);
    button->setIcon(ShapeIcon(TShape::Yes));
    connect(button, &QPushButton::clicked, this, [this] { done(mrYes); });
    return button;
}

QPushButton* TModalForm::AddNoButton(const QString& caption, const QRect& geometry)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QStringLiteral("BtnNo"));
    button->setGeometry(geometry);
    // With the focus on it, Enter must press it, not the default button.
    button->setAutoDefault(true);
    button->setIcon(ShapeIcon(TShape::No));
    connect(button, &QPushButton::clicked, this, [this] { done(mrNo); });
    FCancelButton = button;
    return button;
}

void TModalForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (FCancelButton)
            FCancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TModalForm::showEvent(QShowEvent* event)
{
    // The first time, the field that the form's constructor gave the focus.
    if (!FStartField) {
        FStartField = focusWidget();
    } else if (FOpenAt) {
        FOpenAt->setFocus();
        FOpenAt->selectAll();
        FOpenAt = nullptr;
    } else if (FStartField) {
        FStartField->setFocus();
    }
    QDialog::showEvent(event);
}

void TModalForm::OpenAtField(QLineEdit* field)
{
    FOpenAt = field;
}

void TModalForm::reject()
{
    // Only the close box gets here; Esc is the cancel button's.
    done(mrCancel);
}
