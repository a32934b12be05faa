// The result log's view on its own: the text and its line index, editing by keyboard and mouse,
// the clipboard and the context menu, input methods, scrolling a long log, and what a screen
// reader asks of it.
#include "qt/ULogView.h"
#include "qt/UFonts.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <random>

namespace {

// The lines of an LF text, as the index must give them.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines{""};
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

void ExpectSameLines(const TLogText& log, const std::string& expected)
{
    QCOMPARE(log.Bytes(), expected);
    const std::vector<std::string> lines = SplitLines(expected);
    QCOMPARE(log.LineCount(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QCOMPARE(log.LineText(i).toStdString(), lines[i]);
        QCOMPARE(log.LineEnd(i) - log.LineStart(i), lines[i].size());
    }
}

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

class TestLogView : public QObject {
    Q_OBJECT

    std::unique_ptr<TLogView> view;

    void type(const QString& text)
    {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, view.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // The view's pixels for position pos: the middle of the character's box.
    QPoint at(std::size_t pos) const
    {
        const QRect r = view->CharacterRect(pos);
        return QPoint(r.left() + 1, r.center().y());
    }

private slots:
    void init()
    {
        view = std::make_unique<TLogView>();
        view->setFont(ProgramFont());
        view->resize(400, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    void cleanup() { view.reset(); }

    // Thousands of random insertions and removals (line breaks, Chinese, emoji) keep the line
    // index in step with the text.
    void lineIndexFollowsEveryEdit()
    {
        TLogText log;
        std::string expected;
        std::mt19937 random(16);
        const std::vector<std::string> pieces = {"a", "\n", "位置", "\n\n", "😀", "x\ny", "E-8\n", ""};
        for (int step = 0; step < 3000; ++step) {
            // Positions on character boundaries only, as the view keeps them.
            std::vector<std::size_t> boundaries;
            for (std::size_t i = 0; i <= expected.size(); ++i)
                if (i == expected.size() || (static_cast<unsigned char>(expected[i]) & 0xC0) != 0x80)
                    boundaries.push_back(i);
            const std::size_t a = boundaries[random() % boundaries.size()];
            const std::size_t b = boundaries[random() % boundaries.size()];
            if (random() % 3 == 0) {
                log.Remove(std::min(a, b), std::max(a, b));
                expected.erase(std::min(a, b), std::max(a, b) - std::min(a, b));
            } else if (random() % 5 == 0) {
                const std::string& p = pieces[random() % pieces.size()];
                log.Append(p);
                expected += p;
            } else {
                const std::string& p = pieces[random() % pieces.size()];
                log.Insert(a, p);
                expected.insert(a, p);
            }
        }
        ExpectSameLines(log, expected);
        QCOMPARE(log.Utf16Size(), static_cast<std::size_t>(QString::fromStdString(expected).size()));
        for (std::size_t pos = 0; pos <= expected.size(); ++pos) {
            const std::size_t line = log.LineOf(pos);
            QVERIFY(log.LineStart(line) <= pos && pos <= log.LineEnd(line));
        }
        log.Assign(expected + "end");
        ExpectSameLines(log, expected + "end");
    }

    // Every kind of line break becomes LF; other characters starting with the same bytes stay.
    void lineBreaksBecomeLf()
    {
        const QString ls(QChar::LineSeparator), ps(QChar::ParagraphSeparator);
        const QList<QPair<QString, QString>> cases = {
            {QStringLiteral("a\r\nb\rc\nd"), QStringLiteral("a\nb\nc\nd")},
            {QStringLiteral("a") + ls + ps + QStringLiteral("b") + ls, QStringLiteral("a\n\nb\n")},
            {QStringLiteral("位置\u2026\u2027\u202A") + ps, QStringLiteral("位置\u2026\u2027\u202A\n")},
            {QStringLiteral("\r\n") + ls + QStringLiteral("\r"), QStringLiteral("\n\n\n")},
        };
        for (const auto& [text, lf] : cases)
            QCOMPARE(QString::fromStdString(LogLines(text.toStdString())), lf);
    }

    // Keys as a user presses them: each row starts from a text with the cursor at a place,
    // presses keys, and ends with a text and a cursor (| marks it; [ ] a selection).
    void keyboardEditing_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys"); // space-separated: a key name, or 'text' to type
        QTest::addColumn<QString>("after");
        QTest::newRow("typing in the middle") << "ab|cd" << "'XY'" << "abXY|cd";
        QTest::newRow("Enter splits a line") << "ab|cd" << "Return" << "ab\n|cd";
        QTest::newRow("Backspace at a line start joins") << "ab\n|cd" << "Backspace" << "ab|cd";
        QTest::newRow("Delete at a line end joins") << "ab|\ncd" << "Delete" << "ab|cd";
        QTest::newRow("Backspace takes a whole emoji") << "a😀|b" << "Backspace" << "a|b";
        QTest::newRow("Left steps over an emoji") << "a😀|b" << "Left Left 'X'" << "X|a😀b";
        QTest::newRow("Right over a Chinese character") << "|位置" << "Right 'X'" << "位X|置";
        QTest::newRow("Shift+Right selects, typing replaces") << "|abcd" << "Shift+Right Shift+Right 'X'" << "X|cd";
        QTest::newRow("Down keeps the column") << "ab|cd\nefgh" << "Down 'X'" << "abcd\nefX|gh";
        QTest::newRow("Down to a shorter line ends it") << "abc|d\nef" << "Down 'X'" << "abcd\nefX|";
        QTest::newRow("Up from the first line goes to its start") << "ab|cd" << "Up 'X'" << "X|abcd";
        QTest::newRow("Ctrl+End and Ctrl+Home") << "a|b\ncd" << "Ctrl+End 'X' Ctrl+Home 'Y'" << "Y|ab\ncdX";
        QTest::newRow("Home and End of the line") << "ab|cd\nef" << "Home 'X' End 'Y'" << "XabcdY|\nef";
        QTest::newRow("Ctrl+Backspace takes a word") << "one two|" << "Ctrl+Backspace" << "one |";
        QTest::newRow("Shift+Down then Delete") << "a|bc\nde\nf" << "Shift+Down Delete" << "a|e\nf";
        QTest::newRow("Tab is typed") << "a|b" << "Tab" << "a\t|b";
        QTest::newRow("Ctrl+A then typing replaces all") << "ab\ncd|" << "Ctrl+A 'z'" << "z|";
        QTest::newRow("Alt or Ctrl with a letter types nothing") << "a|b" << "Alt+X Ctrl+K" << "a|b";
    }

    void keyboardEditing()
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        const auto cursorOf = [](QString text) { return Utf8(text.left(text.indexOf(QLatin1Char('|')))).size(); };
        view->setPlainText(QString(before).remove(QLatin1Char('|')));
        view->SetCursorPosition(cursorOf(before));
        view->setFocus();
        for (const QString& key : keys.split(QLatin1Char(' '))) {
            if (key.startsWith(QLatin1Char('\''))) {
                type(key.mid(1, key.size() - 2));
                continue;
            }
            const QKeySequence sequence(key);
            QVERIFY2(!sequence.isEmpty(), qPrintable(key));
            QTest::keyClick(view.get(), sequence[0].key(), sequence[0].keyboardModifiers());
        }
        QCOMPARE(view->toPlainText(), QString(after).remove(QLatin1Char('|')));
        QCOMPARE(view->CursorPosition(), cursorOf(after));
        QCOMPARE(view->isModified(), before != after);
    }

    // Click, Shift+click, drag and double-click select as in any editor; copy, cut and paste
    // go through the clipboard.
    void mouseSelectionAndClipboard()
    {
        view->setPlainText(QStringLiteral("first line\n晶体 second\nthird"));
        const std::string text = view->Log().Bytes();
        const std::size_t second = text.find("second");
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(second));
        QCOMPARE(view->CursorPosition(), second);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(second + 3));
        QCOMPARE(view->SelectedText(), QStringLiteral("sec"));

        // A drag from "line" in the first line to the start of "third".
        const std::size_t from = text.find("line");
        const std::size_t to = text.find("third");
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(from));
        QMouseEvent move(QEvent::MouseMove, at(to), view->viewport()->mapToGlobal(at(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(to));
        QCOMPARE(view->SelectedText(), QStringLiteral("line\n晶体 second\n"));

        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(second + 2));
        QCOMPARE(view->SelectedText(), QStringLiteral("second"));
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("second"));
        QTest::keyClick(view.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(view->toPlainText(), QStringLiteral("first line\n晶体 \nthird"));
        QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(view->toPlainText(), QStringLiteral("first line\n晶体 \nthirdsecond"));
        // Pasted line breaks of any kind become the log's own.
        QApplication::clipboard()->setText(QStringLiteral("a\r\nb\rc") + QChar::LineSeparator + QStringLiteral("d"));
        QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(view->toPlainText().endsWith(QStringLiteral("seconda\nb\nc\nd")));
        // Undo takes the paste back, redo puts it again.
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view->toPlainText(), QStringLiteral("first line\n晶体 \nthirdsecond"));
        QTest::keyClick(view.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(view->toPlainText().endsWith(QStringLiteral("seconda\nb\nc\nd")));
    }

    // The context menu's items are enabled as they apply, and do what they say.
    void contextMenuActs()
    {
        view->setPlainText(QStringLiteral("abc"));
        const auto actions = [this] {
            std::unique_ptr<QMenu> menu(view->createStandardContextMenu());
            QMap<QString, bool> enabled;
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    enabled[a->text().section(QLatin1Char('\t'), 0, 0)] = a->isEnabled();
            return enabled;
        };
        QMap<QString, bool> enabled = actions();
        QCOMPARE(enabled.size(), 7);
        QVERIFY(!enabled.value(QStringLiteral("&Copy"), enabled.value(QStringLiteral("复制(&C)"), true)));
        std::unique_ptr<QMenu> menu(view->createStandardContextMenu());
        QAction* selectAll = menu->actions().constLast();
        QVERIFY(selectAll->isEnabled());
        selectAll->trigger();
        QCOMPARE(view->SelectedText(), QStringLiteral("abc"));
        menu.reset(view->createStandardContextMenu());
        QAction* remove = nullptr;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && !a->text().contains(QLatin1Char('\t')))
                remove = a; // the one item without a key: Delete
        QVERIFY(remove && remove->isEnabled());
        remove->trigger();
        QCOMPARE(view->toPlainText(), QString());
        QVERIFY(view->isUndoAvailable());
    }

    // An input method's text being composed shows at the cursor without entering the log;
    // the committed text is typed.
    void inputMethodComposesInPlace()
    {
        view->setPlainText(QStringLiteral("ab"));
        view->SetCursorPosition(1);
        QCOMPARE(view->inputMethodQuery(Qt::ImEnabled).toBool(), true);
        const QImage plain = view->viewport()->grab().toImage();
        const QRect cursorBefore = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QInputMethodEvent composing(QStringLiteral("zhong"), {{QInputMethodEvent::Cursor, 5, 1, QVariant()}});
        QApplication::sendEvent(view.get(), &composing);
        QCOMPARE(view->toPlainText(), QStringLiteral("ab"));
        QVERIFY(view->viewport()->grab().toImage() != plain);
        QCOMPARE(view->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
        QCOMPARE(view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
        QVERIFY(cursorBefore.isValid());

        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("中"));
        QApplication::sendEvent(view.get(), &commit);
        QCOMPARE(view->toPlainText(), QStringLiteral("a中b"));
        QCOMPARE(view->CursorPosition(), std::size_t(4));
        // Nothing of the composition is left on the screen.
        TLogView typed;
        typed.setFont(view->font());
        typed.resize(view->size());
        typed.setPlainText(QStringLiteral("a中b"));
        typed.SetCursorPosition(4);
        typed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&typed));
        QCOMPARE(view->viewport()->grab().toImage(), typed.viewport()->grab().toImage());
    }

    // A log of a million lines: the scroll bar counts lines, paging and jumping lay out only what
    // they show, long lines wrap at the width with no horizontal scrolling.
    void longLogLaysOutOnlyWhatItShows()
    {
        std::string text;
        for (int i = 0; i < 1000000; ++i)
            text += "X位置(m):" + std::to_string(i) + "\n";
        text += std::string(3000, 'w');
        view->SetText(text);
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 999000 && bar->maximum() <= 1000000);
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        QVERIFY(view->LineRows(1000000) > 10);
        view->setFocus();
        QTest::keyClick(view.get(), Qt::Key_PageDown);
        QVERIFY(bar->value() > 0);
        const std::size_t paged = view->CursorPosition();
        QVERIFY(view->Log().LineOf(paged) >= 10);
        bar->setValue(500000);
        view->viewport()->repaint();
        QVERIFY(view->LaidOutLines() < 200);
        // The last value shows the last row at the bottom.
        bar->setValue(bar->maximum());
        QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(view->viewport()->rect().contains(view->cursorRect()));
        QVERIFY(view->LaidOutLines() < 200);
    }

    // What a screen reader asks: the whole text in UTF-16 offsets, lines, words, the cursor.
    void screenReaderReadsTheText()
    {
        view->setPlainText(QStringLiteral("名称：粒子\nX(m):1E-8 😀\nend"));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view.get());
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::EditableText);
        QAccessibleTextInterface* text = face->textInterface();
        QVERIFY(text);
        const QString all = view->toPlainText();
        QCOMPARE(text->characterCount(), all.size());
        QCOMPARE(text->text(0, text->characterCount()), all);
        const int second = static_cast<int>(all.indexOf(QLatin1String("X(m)")));
        int start = 0, end = 0;
        QCOMPARE(text->textAtOffset(second + 2, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("X(m):1E-8 😀\n"));
        QCOMPARE(start, second);
        QCOMPARE(text->textAtOffset(all.indexOf(QLatin1String("end")) + 1, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("end"));
        QCOMPARE(text->textAtOffset(all.indexOf(QChar(0xD83D)), QAccessible::CharBoundary, &start, &end),
                 QStringLiteral("😀"));
        text->setCursorPosition(second);
        QCOMPARE(view->CursorPosition(), view->Log().LineStart(1));
        QCOMPARE(text->cursorPosition(), second);
        text->setSelection(0, 0, 2);
        QCOMPARE(view->SelectedText(), QStringLiteral("名称"));
    }
};

QTEST_MAIN(TestLogView)
#include "tst_logview.moc"
