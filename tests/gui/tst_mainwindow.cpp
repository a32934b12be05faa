/*
 * Drives the main window FrmMain through the UiTest fixture. Tests queue the answers to the
 * dialogs a command will open (driver->expect, expectForm, answerSaveLog, answerInputBox,
 * acknowledgeMessage) before firing the command with trigger(), a key or a button, so each handler
 * is in place when its dialog appears. Results are read back from the window's members, its
 * widgets and the log text through logText(). The tests cover the menus, the tool bar and status
 * bar, the log's append rule, undo history and scrolling, error boxes, the help window, dialog
 * window flags, the progress box, and the question asked before an unsaved log is lost. Tests that
 * need the window on screen show it and hide it again before they end.
 */
#include "UiTestFixture.h"

#include "app/UAboutBox.h"
#include "app/URecovery.h"
#include "app/UHelpWindow.h"
#include "dialogs/UFrmSetItem.h"
#include "dialogs/UFrmSetupCrystal.h"
#include "dialogs/USet2CellIndex.h"
#include "qt/UQtBackground.h"
#include "text/UException.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QMenuBar>
#include "qt/ULogView.h"
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

class TestMainWindow : public UiTest {
    Q_OBJECT

private slots:
    // The end of the desktop session: when nobody can be asked, the unsaved log's copy is written at
    // once and kept; when the user can be asked, the closing question decides (取消 cancels the logout).
    void sessionEndKeepsOrAsks()
    {
        // Starting from an empty log, text typed by the user makes the log changed, so the session
        // end has something to keep or ask about.
        FrmMain->Lines->Clear();
        FrmMain->ResultEdit->setFocus();
        QTest::keyClicks(FrmMain->ResultEdit, "typed before logout");
        // File() names the recovery copy; the XDG_STATE_HOME prefix checks that it is placed under
        // the state directory the environment gives.
        const QString copy = FrmMain->Recovery->File();
        QVERIFY(copy.startsWith(qEnvironmentVariable("XDG_STATE_HOME")));
        // With false, nobody can be asked: the copy is written at once and the true result lets
        // the session end.
        QVERIFY(FrmMain->CommitData(false));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The copy must hold exactly the log's bytes.
        QCOMPARE(file.readAll(), QByteArray(FrmMain->ResultEdit->Log().Bytes().c_str()));
        file.close();
        // With asking allowed, 取消 makes CommitData return false, which cancels the logout, and the
        // copy stays on disk.
        driver->answerSaveLog(QStringLiteral("取消"));
        QVERIFY(!FrmMain->CommitData(true));
        QVERIFY(QFile::exists(copy));
        // 不保存 lets the session end and removes the copy, since the log is given up.
        driver->answerSaveLog(QStringLiteral("不保存"));
        QVERIFY(FrmMain->CommitData(true));
        QVERIFY(!QFile::exists(copy));
        // Leaves the log empty for whatever runs after this test.
        FrmMain->Lines->Clear();
    }

    void startsWithItsMembersAndForms()
    {
        // Start state: the fixed caption, AutoClear on, a default particle name, no lattice built,
        // Epsr 1 and an empty log.
        QCOMPARE(FrmMain->windowTitle(), QStringLiteral("Kalvoria晶体计算工具2021"));
        QVERIFY(FrmMain->Setup.AutoClear);
        QCOMPARE(QString::fromStdString(FrmMain->CrystalCell.Name), QStringLiteral("未命名粒子"));
        QCOMPARE(FrmMain->Nodes.CellCount, 0);
        QCOMPARE(FrmMain->Epsr, 1.0);
        QVERIFY(logText().isEmpty());
        // The four forms already exist at start, created but hidden until their commands open
        // them.
        QVERIFY(AboutBox && FrmSetupCrystal && FrmSetItem && FrmSet2CellIndex);
        for (QWidget* dialog : {static_cast<QWidget*>(AboutBox), static_cast<QWidget*>(FrmSetupCrystal),
                                static_cast<QWidget*>(FrmSetItem), static_cast<QWidget*>(FrmSet2CellIndex)})
            QVERIFY(!dialog->isVisible());
        // The window starts at 928×479, with the log view as its central widget; the view never
        // scrolls sideways, so long lines wrap.
        QCOMPARE(FrmMain->size(), QSize(928, 479));
        QCOMPARE(FrmMain->centralWidget(), FrmMain->ResultEdit);
        QCOMPARE(FrmMain->ResultEdit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void menuTree()
    {
        // Top level and every drop-down, in order: object name, caption, picture.
        struct Item {
            const char* name;
            const char* caption;
            bool picture;
            const char* shortcut = "";
        };
        // The first entry of each list describes the menu-bar entry itself; the rest are its items
        // in order, with separators as "-" under their own object names N1 to N6.
        const QList<QList<Item>> menus = {
            {{"MnuFiles", "文件&Files", false},
             {"MnuNew", "新建&New", true, "Ctrl+N"},
             {"MnuOpen", "打开&Open", true, "Ctrl+O"},
             {"MnuSave", "保存&Save", true, "Ctrl+S"},
             {"MnuPrint", "打印Print", true, "Ctrl+P"},
             {"MnuExportLattice", "导出晶格&Lattice…", false},
             {"MnuExportCsv", "导出CSV(&V)…", false},
             {"MnuExit", "退出本软件&Exit", true}},
            {{"MnuRun", "计算与分析&Run", false},
             {"MnuCalcG", "计算指定元胞和当前元胞之间的万有引力和电磁引力(&G)", true},
             {"MnuCalcSingleCrystalPosition", "计算指定元胞的立方体单晶格位置数据(&C)", true},
             {"MnuCalcFq", "计算指定元胞之间的电磁力(&Fq)", true},
             {"MnuCalcFg", "计算指定元胞之间的引力(Fg&1)", true},
             {"N2", "-", false},
             {"MnuInitFqCount", "初始化电磁力计算暂存元胞数量并置零(&I)", true},
             {"MnuInitTempGravCount", "初始化引力计算暂存元胞数量并置零(&2)", true},
             {"N3", "-", false},
             {"MnuSingle2TotalFq", "计算指定元胞和所有的元胞之间的电磁力总数(&Total Fq)", false},
             {"MnuCalcTotalAllFq", "计算所有元胞之间的电磁力的总和(T&otal All Fq)", false},
             {"MnuShowSepFq", "显示当前电磁力计算的各分量(&3)", false},
             {"N4", "-", false},
             {"MnuTotalFg", "计算指定元胞和所有的元胞之间的引力的总数(Total F&g)", false},
             {"MnuToTalAllFg", "计算所有的元胞之间的引力的总和(ToT&al All Fg)", false},
             {"MnuShowAllTempFg", "显示当前的引力计算的各分量(&4)", false},
             {"N5", "-", false},
             {"MnuCalcCellEnergy", "计算指定元胞的势能(&E)", false},
             {"MnuCalcAllEnergy", "所有粒子的势能(&P)", false},
             {"MnuCalcTotalEnergy", "计算晶体的总势能(Total &U)", false},
             {"MnuCalcMadelung", "计算马德隆常数(&M)", false}},
            {{"MnuSetup", "设置&Setup", false},
             {"MnuCount", "设置晶胞结构与数量&Count", true},
             {"MnuAutoClear", "每次计算之前清空显示区&AutoClear", false},
             {"N6", "-", false},
             {"MnuLatticeShape", "设置晶格类型与规模&Lattice", false}},
            {{"MnuView", "视图&View", false},
             {"MnuViewToolBar", "快捷工具栏&Tools", false},
             {"MnuViewCrystal", "晶胞视图&Crystal", false}},
            {{"MnuHelp", "帮助&Help", false},
             {"MnuContent", "帮助主题&Content", true, "F1"},
             {"N1", "-", false},
             {"MnuAbout", "关于本软件&About", false}},
        };
        // The menu-bar actions must match the five menus in count and order.
        const QList<QAction*> top = FrmMain->menuBar()->actions();
        QCOMPARE(top.size(), menus.size());
        for (int m = 0; m < menus.size(); ++m) {
            QMenu* menu = top[m]->menu();
            QVERIFY(menu);
            QCOMPARE(menu->objectName(), QString::fromUtf8(menus[m][0].name));
            QCOMPARE(top[m]->text(), QString::fromUtf8(menus[m][0].caption));
            const QList<QAction*> items = menu->actions();
            // One less than the list, because the list's first entry is the heading.
            QCOMPARE(items.size(), menus[m].size() - 1);
            for (int i = 0; i < items.size(); ++i) {
                const Item& want = menus[m][i + 1];
                QCOMPARE(items[i]->objectName(), QString::fromUtf8(want.name));
                // A separator is checked only by its object name and isSeparator(), since it has
                // no caption, icon or key.
                if (QByteArray(want.caption) == "-") {
                    QVERIFY(items[i]->isSeparator());
                    continue;
                }
                QCOMPARE(items[i]->text(), QString::fromUtf8(want.caption));
                // "picture" is compared with whether the item's icon is non-null.
                QCOMPARE(!items[i]->icon().isNull(), want.picture);
                // toString() of an empty shortcut is "", which matches the default of
                // Item::shortcut.
                QCOMPARE(items[i]->shortcut().toString(), QString::fromLatin1(want.shortcut));
            }
        }
    }

    // Files' four commands answer their keys in the window, wherever the focus is in it.
    void filesCommandsAnswerTheirKeys()
    {
        // These keys are window shortcuts, so the window is shown and made active before any key
        // is sent.
        FrmMain->show();
        FrmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FrmMain));
        FrmMain->ResultEdit->setFocus();
        FrmMain->Lines->Add("记录");
        // The log holds a line, so New asks first; 不保存 lets it go on and empty the log.
        driver->answerSaveLog(QStringLiteral("不保存"));
        QTest::keySequence(FrmMain, QKeySequence(QStringLiteral("Ctrl+N")));
        QVERIFY(logText().isEmpty());
        QStringList shown;
        for (const char* keys : {"Ctrl+O", "Ctrl+S"}) {
            // Each key opens a file dialog; its objectName tells Open from Save, and rejecting it
            // leaves the log as it was.
            driver->expect<QFileDialog>([&shown](QFileDialog* d) {
                shown << d->objectName();
                d->reject();
            });
            // Offscreen, nothing gives the window back its activation after a dialog.
            FrmMain->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(FrmMain));
            QTest::keySequence(FrmMain, QKeySequence(QString::fromLatin1(keys)));
        }
        QCOMPARE(shown, QStringList({QStringLiteral("OpenDlg"), QStringLiteral("SaveDlg")}));
        // Ctrl+P prints on the printer of the print test; the menu shows every key.
        QMenu* files = FrmMain->MnuFiles;
        // Print is the fourth Files item; its shortcut is compared with the platform's Print
        // sequence rather than pressed.
        QCOMPARE(files->actions().at(3)->shortcut(), QKeySequence(QKeySequence::Print));
        FrmMain->hide();
    }

    void toolBarAndStatusBar()
    {
        // The tool bar keeps its caption and a fixed height of 29 pixels.
        QCOMPARE(FrmMain->ToolBar->windowTitle(), QStringLiteral("快捷工具栏Tools"));
        QCOMPARE(FrmMain->ToolBar->height(), 29);
        const char* const hints[] = {"新建记录文件", "打开记录文件", "保存记录文件", "打印记录文件"};
        for (int i = 0; i < 4; ++i) {
            // The buttons are found as ToolButton1 to ToolButton4, in the order of the four hints.
            auto* button = FrmMain->ToolBar->findChild<QToolButton*>(QStringLiteral("ToolButton%1").arg(i + 1));
            QVERIFY(button);
            QCOMPARE(button->toolTip(), QString::fromUtf8(hints[i]));
            // The menu's own action: its caption stays off the button.
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            // The button's default action belongs to MnuFiles, so button and menu item run the
            // same command.
            QVERIFY(FrmMain->MnuFiles->actions().contains(button->defaultAction()));
        }
        QStatusBar* bar = FrmMain->statusBar();
        QCOMPARE(bar->objectName(), QStringLiteral("StsBar"));
        auto* first = bar->findChild<QLabel*>(QStringLiteral("StsPanel1"));
        auto* second = bar->findChild<QLabel*>(QStringLiteral("StsPanel2"));
        QCOMPARE(first->text(), QStringLiteral("就绪"));
        // The first status panel is 150 pixels wide and shows the ready text; the second is 50
        // pixels wide.
        QCOMPARE(first->width(), 150);
        QCOMPARE(second->width(), 50);
    }

    void toolButtonRunsItsCommand()
    {
        FrmMain->Lines->Add("记录");
        // The log holds a line, so New asks before emptying it, and 不保存 lets it go on.
        FrmMain->Setup.AutoClear = false; // New clears whatever AutoClear says
        driver->answerSaveLog(QStringLiteral("不保存"));
        FrmMain->ToolBar->findChild<QToolButton*>(QStringLiteral("ToolButton1"))->click();
        QVERIFY(logText().isEmpty());
    }

    void autoClearToggles()
    {
        QMenu* setup = FrmMain->MnuSetup;
        QAction* item = FrmMain->MnuAutoClear;
        QVERIFY(!item->isChecked()); // set only when the menu opens
        // Each pass opens the menu, which syncs the check with Setup.AutoClear, then toggles it:
        // passes see true, false, true, and the three triggers leave AutoClear false.
        for (bool expected : {true, false, true}) {
            setup->popup(QPoint(0, 0));
            QCOMPARE(item->isChecked(), expected);
            QCOMPARE(FrmMain->Setup.AutoClear, expected);
            setup->hide();
            item->trigger();
        }
        QCOMPARE(FrmMain->Setup.AutoClear, false);
    }

    // Rows give text already in the view, the texts passed to Lines->Add, and the log text that
    // results, with every stored break as CRLF.
    void addRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty log") << "" << QStringList{"a"} << "a\r\n";
        QTest::newRow("one line after another") << "" << QStringList{"a", "b"} << "a\r\nb\r\n";
        QTest::newRow("text ending in a break leaves one empty line")
            << "" << QStringList{"a\r\n", "b"} << "a\r\n\r\nb\r\n";
        QTest::newRow("line breaks inside make several lines") << "" << QStringList{"a\r\nb"} << "a\r\nb\r\n";
        // Typed text without a break gets a CRLF before the added line, and the added line then
        // ends without one.
        QTest::newRow("typed line without a break gets one first") << "typed" << QStringList{"a"} << "typed\r\na";
        // The typed LF reads back as CRLF, and the added line follows it directly with its own
        // break.
        QTest::newRow("typed line ending in a break") << "typed\n" << QStringList{"a"} << "typed\r\na\r\n";
        // Even empty text adds a line, so the log becomes a single CRLF.
        QTest::newRow("empty text adds an empty line") << "" << QStringList{""} << "\r\n";
    }

    void addRule()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, added);
        QFETCH(QString, text);
        // setPlainText stands for what the user typed; the Adds that follow are the program's
        // reports.
        FrmMain->ResultEdit->setPlainText(typed);
        for (const QString& a : added)
            FrmMain->Lines->Add(a.toStdString());
        QCOMPARE(logText(), text);
        // The same rule as the in-memory log of the command-line tool.
        TStringLines lines;
        // TStringLines, given the same start and the same Adds, must produce the identical text.
        lines.SetText(typed.toStdString());
        for (const QString& a : added)
            lines.Add(a.toStdString());
        QCOMPARE(QString::fromStdString(lines.Text()), text);
    }

    void viewFollowsTheNewestReport()
    {
        // After 200 Adds in a shown window, the scroll bar sits at its maximum, so the newest
        // report stays in sight.
        FrmMain->show();
        for (int i = 0; i < 200; ++i)
            FrmMain->Lines->Add("line " + std::to_string(i));
        QScrollBar* bar = FrmMain->ResultEdit->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        FrmMain->hide();
    }

    // A log that follows every report lays out each line once. Past its threshold the log lets go
    // of the layouts of the lines it has shown, and then still follows, wraps and keeps every line.
    void longFollowedLogKeepsFewLineLayouts()
    {
        FrmMain->show();
        TLogView* edit = FrmMain->ResultEdit;
        std::string report;
        for (int i = 0; i < 20; ++i)
            report += "X位置(m):" + std::to_string(i) + "E-8\r\n";
        // Dropping the last CRLF lets each Add end the report with one break, so every Add adds
        // twenty lines.
        report.resize(report.size() - 2);
        TStringLines expected;
        // Adds reports until the log passes 10300 lines, beyond the layout threshold; expected
        // mirrors each Add so the whole text can be compared at the end.
        while (edit->Log().LineCount() < 10300) {
            FrmMain->Lines->Add(report);
            expected.Add(report);
            // processEvents lets the view lay out and scroll after each report, as it would after
            // separate commands.
            QApplication::processEvents(); // each report a command of its own
        }
        const std::size_t laidOut = edit->LaidOutLines();
        // Fewer than 1000 of the more than 10300 lines may still hold a layout.
        QVERIFY2(laidOut < 1000, qPrintable(QString::number(laidOut)));

        const std::string longLine(2000, 'w');
        FrmMain->Lines->Add(longLine);
        expected.Add(longLine);
        QApplication::processEvents();
        QScrollBar* bar = edit->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        // Add leaves the log ending in a break, so the last line is empty and the 2000-character
        // line is the one before it.
        const std::size_t last = edit->Log().LineCount() - 2;
        QCOMPARE(edit->Log().LineText(last).size(), 2000);
        // More than one row means the long line wrapped at the view's width instead of scrolling.
        QVERIFY(edit->LineRows(last) > 1); // wrapped at the window's width
        QVERIFY(edit->viewport()->rect().intersects(edit->cursorRect()));
        // The full text equals the mirrored TStringLines, so no line was lost when layouts were
        // released.
        QCOMPARE(FrmMain->Lines->Text(), expected.Text());
        FrmMain->hide();
    }

    void errorBoxShowsTheMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The box adds a full stop only when the message lacks one; an empty message shows just
        // ".".
        QTest::newRow("full stop added") << "'x' is not a valid integer value" << "'x' is not a valid integer value.";
        QTest::newRow("full stop kept") << "Cannot open file /a." << "Cannot open file /a.";
        QTest::newRow("empty message") << "" << ".";
    }

    void errorBoxShowsTheMessage()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        DialogDriver::Shown box;
        driver->acknowledgeMessage(&box);
        bool after = false;
        // Guarded runs the lambda, catches the EConvertError and shows its message in the
        // acknowledged box; after becoming true shows that control returns past Guarded.
        Guarded([&] {
            throw EConvertError(message.toStdString());
        });
        after = true;
        QVERIFY(after);
        QCOMPARE(box.text, shown);
        // The error box carries the window's own caption and the critical icon.
        QCOMPARE(box.title, QStringLiteral("Kalvoria晶体计算工具2021"));
        QCOMPARE(box.icon, QMessageBox::Critical);
    }

    void exceptionInAnEventHandlerIsShownNotThrown()
    {
        // The application object catches what a handler lets escape.
        DialogDriver::Shown box;
        driver->acknowledgeMessage(&box);
        // The throw comes from a queued call inside the event loop; QTRY_COMPARE spins the loop
        // until the box has shown the message with its added full stop.
        QTimer::singleShot(0, FrmMain, [] { throw std::runtime_error("escaped"); });
        QTRY_COMPARE(box.text, QStringLiteral("escaped."));
    }

    // The guide opens in the program's own window, whatever the desktop has for CHM files.
    void helpOpensInItsOwnWindow()
    {
        // Content opens the help window as a child of FrmMain, found again by its object name.
        trigger("MnuContent");
        auto* help = FrmMain->findChild<THelpWindow*>(QStringLiteral("HelpWindow"));
        QVERIFY(help);
        QVERIFY(help->isVisible());
        // Neither the help window nor anything else is modal, so the main window stays usable
        // while the guide is open.
        QVERIFY(!help->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(help->windowTitle(), QStringLiteral("Kalvoria晶体计算工具 帮助"));
        QCOMPARE(help->CurrentPage(), QStringLiteral("index.html"));
        // The page itself, decoded as UTF-8, with its heading.
        QVERIFY2(help->Browser->toPlainText().contains(QStringLiteral("欢迎使用Kalvoria晶体计算工具")),
                 qPrintable(help->Browser->toPlainText().left(200)));

        // The contents: toc.hhc's pages, the calculation pages nested under their menu's page.
        QTreeWidget* contents = help->Contents;
        QCOMPARE(contents->topLevelItem(0)->text(0), QStringLiteral("欢迎使用Kalvoria晶体计算工具"));
        const QList<QTreeWidgetItem*> menu = contents->findItems(QStringLiteral("计算与分析菜单"), Qt::MatchExactly);
        QCOMPARE(menu.size(), 1);
        // The calculation menu's page has eight children; with the total of 18, that leaves ten
        // top-level entries.
        QCOMPARE(menu[0]->childCount(), 8);
        QCOMPARE(menu[0]->child(1)->text(0), QStringLiteral("生成晶格"));
        QCOMPARE(contents->topLevelItemCount() + menu[0]->childCount(), 18);

        // A link between pages, back and forward.
        QVERIFY(help->Browser->find(QStringLiteral("快速入门")));
        // find() selects the link text and leaves the cursor at its end.
        QTextCursor link = help->Browser->textCursor();
        QVERIFY(link.charFormat().isAnchor());
        // Clicked where it is drawn, as the user clicks it.
        const QPoint onLink = help->Browser->cursorRect(link).center() - QPoint(8, 0);
        QTest::mouseClick(help->Browser->viewport(), Qt::LeftButton, {}, onLink);
        QCOMPARE(help->CurrentPage(), QStringLiteral("quickstart.html"));
        QVERIFY(help->Browser->toPlainText().contains(QStringLiteral("快速入门")));
        QCOMPARE(contents->currentItem()->text(0), QStringLiteral("快速入门"));
        QAction* back = help->findChild<QAction*>(QStringLiteral("HelpBack"));
        QAction* forward = help->findChild<QAction*>(QStringLiteral("HelpForward"));
        // After one link, back is enabled; back and then forward return to the page the link
        // opened.
        QVERIFY(back->isEnabled());
        back->trigger();
        QCOMPARE(help->CurrentPage(), QStringLiteral("index.html"));
        QVERIFY(forward->isEnabled());
        forward->trigger();
        QCOMPARE(help->CurrentPage(), QStringLiteral("quickstart.html"));

        // A page chosen in the contents.
        emit contents->itemClicked(menu[0]->child(1), 0);
        QCOMPARE(help->CurrentPage(), QStringLiteral("lattice.html"));

        // Choosing Content again shows the same window, where the user left it.
        trigger("MnuContent");
        // Content again reuses the one window, still on the page the user left.
        QCOMPARE(FrmMain->findChildren<THelpWindow*>().size(), 1);
        QCOMPARE(help->CurrentPage(), QStringLiteral("lattice.html"));
        help->close();
        QVERIFY(logText().isEmpty());
    }

    void helpSearchFindsThePages_data()
    {
        // Which pages mention the words, read off the sources in help/ by hand.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("pages");
        // A multi-word query lists only pages holding every word, in this order.
        QTest::newRow("two words, every page holding both") << QStringLiteral("Evjen Ewald")
                                                            << QStringList{"shapes.html", "cli.html"};
        QTest::newRow("any case") << QStringLiteral("gb18030") << QStringList{"records.html", "cli.html"};
        // Evjen alone is found, but no page holds both words, so the row expects nothing.
        QTest::newRow("nowhere") << QStringLiteral("Evjen 打印预览") << QStringList{};
    }

    void helpSearchFindsThePages()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, pages);
        trigger("MnuContent");
        auto* help = FrmMain->findChild<THelpWindow*>(QStringLiteral("HelpWindow"));
        QVERIFY(help);
        // As the user searches: the words typed into the find field and Enter.
        help->FindEdit->clear();
        // The query is committed through an input method event, which puts the whole string,
        // Chinese included, into the field at once.
        QInputMethodEvent typed;
        typed.setCommitString(query);
        QApplication::sendEvent(help->FindEdit, &typed);
        QTest::keyClick(help->FindEdit, Qt::Key_Return);
        QStringList listed;
        for (int i = 0; i < help->Found->count(); ++i)
            listed << help->Found->item(i)->data(Qt::UserRole).toString();
        if (pages.isEmpty()) {
            // With no match, the list holds one item with a message instead of being empty.
            QCOMPARE(help->Found->count(), 1);
            QCOMPARE(help->Found->item(0)->text(), QStringLiteral("没有找到包含这些词的页面"));
        } else {
            QCOMPARE(listed, pages);
            // The chosen page opens with the first word selected.
            emit help->Found->itemClicked(help->Found->item(0));
            QCOMPARE(help->CurrentPage(), pages.constFirst());
            QCOMPARE(help->Browser->textCursor().selectedText().toLower(),
                     query.split(QLatin1Char(' ')).constFirst().toLower());
        }
        help->close();
    }

    // Whatever the tool bar's context menu hides comes back from 视图.
    void viewMenuBringsHiddenViewsBack()
    {
        FrmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FrmMain));
        QAction* toolBarItem = FrmMain->findChild<QAction*>(QStringLiteral("MnuViewToolBar"));
        QAction* crystalItem = FrmMain->findChild<QAction*>(QStringLiteral("MnuViewCrystal"));
        QVERIFY(toolBarItem && crystalItem);
        // Both views start visible, with their 视图 items checked.
        QVERIFY(toolBarItem->isChecked() && crystalItem->isChecked());
        // Hidden the way the context menu hides them: its items are the same toggles.
        std::unique_ptr<QMenu> context(FrmMain->createPopupMenu());
        QVERIFY(context);
        for (QAction* item : context->actions())
            if (item->isChecked())
                item->trigger();
        QVERIFY(!FrmMain->ToolBar->isVisible());
        QVERIFY(!FrmMain->CrystalDock->isVisible());
        QVERIFY(!toolBarItem->isChecked() && !crystalItem->isChecked());
        toolBarItem->trigger();
        QVERIFY(FrmMain->ToolBar->isVisible());
        crystalItem->trigger();
        QVERIFY(FrmMain->CrystalDock->isVisible());
        QVERIFY(toolBarItem->isChecked() && crystalItem->isChecked());
        // The dock's own close box hides it too; 视图 brings it back.
        FrmMain->CrystalDock->close();
        QVERIFY(!crystalItem->isChecked());
        crystalItem->trigger();
        QVERIFY(FrmMain->CrystalDock->isVisible());
        FrmMain->hide();
    }

    // Qt's own texts are Chinese too; the program's own stay as they are.
    void qtTextsInChinese()
    {
        QStringList inputButtons, messageButtons, fileDialog;
        // Each handler collects the button texts of the Qt dialog it meets and then dismisses it.
        driver->expect<QInputDialog>([&](QInputDialog* d) {
            for (QAbstractButton* b : d->findChild<QDialogButtonBox*>()->buttons())
                inputButtons << b->text();
            d->reject();
        });
        FrmMain->InputBoxService->Ask("输入", "序号", "0");
        driver->expect<QMessageBox>([&](QMessageBox* m) {
            for (QAbstractButton* b : m->buttons())
                messageButtons << b->text();
            m->accept();
        });
        FrmMain->MessageBoxService->Show("当前输入的序号不能大于晶格元胞的数量！", "系统提示", mbExclamation);
        driver->expect<QFileDialog>([&](QFileDialog* d) {
            // The labels are reached by the object names of Qt's widget-based file dialog, so the
            // dialog here must be that one rather than a native one.
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                fileDialog << d->findChild<QLabel*>(QString::fromLatin1(name))->text();
            for (QAbstractButton* b : d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->buttons())
                fileDialog << b->text();
            fileDialog << d->windowTitle();
            d->reject();
        });
        trigger("MnuSave");
        std::unique_ptr<QMenu> context(FrmMain->ResultEdit->createStandardContextMenu());
        QStringList menu;
        for (QAction* a : context->actions())
            if (!a->isSeparator())
                menu << a->text();
        QCOMPARE(inputButtons, QStringList({QStringLiteral("确定"), QStringLiteral("取消")}));
        QCOMPARE(messageButtons, QStringList({QStringLiteral("确定")}));
        QCOMPARE(fileDialog, QStringList({QStringLiteral("查找范围："), QStringLiteral("文件名称(&N)："),
                                          QStringLiteral("文件类型："), QStringLiteral("保存(&S)"),
                                          QStringLiteral("取消"), QStringLiteral("另存为")}));
        // The log view's context menu: seven translated items with their keys after a tab, 删除
        // without one.
        QCOMPARE(menu, QStringList({QStringLiteral("撤消(&U)\tCtrl+Z"), QStringLiteral("重做(&R)\tCtrl+Y"),
                                    QStringLiteral("剪切(&T)\tCtrl+X"), QStringLiteral("复制(&C)\tCtrl+C"),
                                    QStringLiteral("粘贴(&P)\tCtrl+V"), QStringLiteral("删除"),
                                    QStringLiteral("全选\tCtrl+A")}));
        // The program's own captions are untouched.
        QCOMPARE(FrmMain->MnuFiles->title(), QStringLiteral("文件&Files"));
    }

    // Every dialog is a dialog window with a title and a close box: no minimise or maximise button.
    void dialogsHaveACloseBoxOnly()
    {
        QStringList wrong;
        // Records every window whose type is not Qt::Dialog, which lacks the customise, title or
        // close hints, or which has a minimise, maximise or full-screen button; the flags are
        // shown in hex.
        const auto check = [&wrong](QWidget* w, const QString& what) {
            const Qt::WindowFlags f = w->windowFlags();
            if ((f & Qt::WindowType_Mask) != Qt::Dialog || !(f & Qt::CustomizeWindowHint)
                || !(f & Qt::WindowTitleHint) || !(f & Qt::WindowCloseButtonHint)
                || (f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint)))
                wrong << QStringLiteral("%1: 0x%2").arg(what).arg(int(f), 0, 16);
        };
        check(AboutBox, QStringLiteral("about box"));
        check(FrmSetupCrystal, QStringLiteral("set-up form"));
        check(FrmSetItem, QStringLiteral("probe form"));
        check(FrmSet2CellIndex, QStringLiteral("two-cell form"));
        check(FrmMain->OpenDlg(), QStringLiteral("open dialog"));
        check(FrmMain->SaveDlg(), QStringLiteral("save dialog"));
        // A window manager that shows a minimise button anyway (openbox does) cannot hide a dialog.
        bool restored = false;
        driver->expect<QInputDialog>([&](QInputDialog* d) {
            check(d, QStringLiteral("input box"));
            // Minimising the input box must be undone within 2000 ms; restored records whether it
            // was.
            d->setWindowState(Qt::WindowMinimized);
            restored = QTest::qWaitFor([d] { return !d->isMinimized(); }, 2000);
            d->reject();
        });
        FrmMain->InputBoxService->Ask("输入", "序号", "0");
        QVERIFY(restored);
        driver->expect<QMessageBox>([&](QMessageBox* m) {
            check(m, QStringLiteral("message box"));
            m->accept();
        });
        FrmMain->MessageBoxService->Show("x", "系统提示", mbExclamation);
        driver->expect<QMessageBox>([&](QMessageBox* m) {
            check(m, QStringLiteral("error box"));
            m->accept();
        });
        // Guarded shows an EInOutError in the error box checked by the handler above.
        Guarded([] { throw EInOutError("Cannot open file /x"); });
        // Work nine tenths done when the moment has passed is about to end: no box for it.
        TQtProgressBox nearlyDone(FrmMain, QStringLiteral("计算晶体的总势能"), [] {});
        nearlyDone.Update(0, 1000000);
        QTest::qWait(TQtProgressBox::ShowAfterMs + 50);
        nearlyDone.Update(900000, 1000000);
        QVERIFY(!nearlyDone.Dialog());
        bool cancelled = false;
        TQtProgressBox progress(FrmMain, QStringLiteral("计算晶体的总势能"), [&cancelled] { cancelled = true; });
        // Right after it starts, no dialog appears; after the same wait, at 1 of 1000000, the work
        // has far to go and the dialog appears.
        progress.Update(0, 1000000);
        QVERIFY(!progress.Dialog()); // until the work has taken a while
        QTest::qWait(TQtProgressBox::ShowAfterMs + 50);
        progress.Update(1, 1000000);
        QVERIFY(progress.Dialog());
        check(progress.Dialog(), QStringLiteral("progress dialog"));
        // It names the work and can stop it: 取消, and Esc too.
        QVERIFY(progress.Dialog()->labelText().startsWith(QStringLiteral("正在计算晶体的总势能…")));
        QCOMPARE(progress.Dialog()->findChild<QPushButton*>(QStringLiteral("CancelButton"))->text(),
                 QStringLiteral("取消"));
        // Esc on the dialog calls the cancel callback given at construction.
        QTest::keyClick(progress.Dialog(), Qt::Key_Escape);
        QVERIFY(cancelled);
        progress.Hide();
        // Every flag check is reported at once, after all the windows have been seen.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
        // The forms keep their sizes.
        QCOMPARE(AboutBox->size(), QSize(298, 213));
        // Equal minimum and maximum sizes mean the set-up form cannot be resized.
        QVERIFY(FrmSetupCrystal->minimumSize() == FrmSetupCrystal->maximumSize());
    }

    void aboutBox()
    {
        QCOMPARE(AboutBox->windowTitle(), QStringLiteral("关于本软件About"));
        QCOMPARE(AboutBox->size(), QSize(298, 213));
        QCOMPARE(AboutBox->findChild<QLabel*>(QStringLiteral("ProductName"))->text(),
                 QStringLiteral("Kalvoria晶体计算工具"));
        QCOMPARE(AboutBox->findChild<QLabel*>(QStringLiteral("Version"))->text(), QStringLiteral("版本号：2021"));
        QVERIFY(!AboutBox->ProgramIcon->pixmap().isNull());
        // The picture is the desktop icon rendered when the program was built, not a blank square.
        const QImage icon = AboutBox->ProgramIcon->pixmap().toImage();
        QCOMPARE(icon.size(), QSize(32, 32));
        int painted = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                painted += qAlpha(icon.pixel(x, y)) > 128 ? 1 : 0;
        QVERIFY2(painted > 32 * 32 / 4, qPrintable(QString::number(painted)));
        // The window icon also offers a 48×48 size.
        QVERIFY(FrmMain->windowIcon().availableSizes().contains(QSize(48, 48)));

        // Enter closes it; it opens again at once; Esc does not close it; the close box does.
        driver->expectForm(QStringLiteral("AboutBox"), [](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); });
        trigger("MnuAbout");
        QVERIFY(!AboutBox->isVisible());
        int escapes = 0;
        // Esc leaves the box visible, counted once; the close box then closes it.
        driver->expectForm(QStringLiteral("AboutBox"), [&](QDialog* d) {
            QTest::keyClick(d, Qt::Key_Escape);
            escapes += d->isVisible() ? 1 : 0;
            d->close();
        });
        trigger("MnuAbout");
        QCOMPARE(escapes, 1);
        QVERIFY(!AboutBox->isVisible());
    }

    // The user's typing can be undone and redone; what the program writes cannot, and it
    // leaves no copy of the log in the undo history.
    void userEditsUndoAndRedo()
    {
        FrmMain->show();
        FrmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FrmMain));
        TLogView* edit = FrmMain->ResultEdit;
        edit->setFocus();
        // Lines->Add is the program writing, so no undo is available right after it.
        FrmMain->Lines->Add("report");
        QVERIFY(!edit->isUndoAvailable());
        QTest::keyClicks(edit, "typed");
        QCOMPARE(logText(), QStringLiteral("report\r\ntyped"));
        // Ctrl+Z takes back only the typed text; the report stays.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(logText(), QStringLiteral("report\r\n"));
        QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(logText(), QStringLiteral("report\r\ntyped"));
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        // Ctrl+Shift+Z redoes as Ctrl+Y does, so the text is back.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(logText(), QStringLiteral("report\r\ntyped"));

        // A report, a clear and an opened record each start a new history.
        for (const auto& programs : std::vector<std::function<void()>>{
                 [] { FrmMain->Lines->Add("second"); }, [] { FrmMain->Lines->Clear(); },
                 [] { FrmMain->Lines->SetText("opened\r\n"); }}) {
            // Typing "x" first makes undo available; each program action then clears the history,
            // and Ctrl+Z changes nothing.
            QTest::keyClicks(edit, "x");
            QVERIFY(edit->isUndoAvailable());
            const QString before = logText();
            programs();
            QVERIFY(!edit->isUndoAvailable());
            const QString after = logText();
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(logText(), after);
            QVERIFY(after != before);
        }
        FrmMain->hide();
    }

    // Closing the window (Exit or the close box), New and Open with a log that would be lost ask
    // first, by the same rules: one table of cases for the three.
    void changedLogAsksBeforeItGoes_data()
    {
        // Eleven cases for each of three commands make 33 rows, each named "command, case".
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("log");    // how the log got its content: report, typed, opened, saved, none
        QTest::addColumn<QString>("answer"); // the button pressed: 保存, 不保存, 取消, or empty for no question
        QTest::addColumn<bool>("goesOn");    // the window closes, the log is emptied or the record opened
        QTest::addColumn<bool>("written");
        const struct {
            const char* Name;
            const char* Log;
            const char* Answer;
            // Answer codes: Esc presses Escape; "Tab 取消 Enter" tabs to 取消 and presses Return; "保存
            // cancelled" clicks 保存, then cancels the file dialog; any other answer clicks the
            // button whose caption starts it.
            bool GoesOn, Written;
        } cases[] = {
            {"empty log: no question", "none", "", true, false},
            {"opened record: no question", "opened", "", true, false},
            {"saved log: no question", "saved", "", true, false},
            {"a report, 取消 keeps the log", "report", "取消", false, false},
            {"a report, Esc keeps the log", "report", "Esc", false, false},
            {"a report, 不保存 goes on", "report", "不保存", true, false},
            {"a report, 保存 saves and goes on", "report", "保存", true, true},
            {"a report, 保存 then Cancel in the dialog keeps it", "report", "保存 cancelled", false, false},
            {"typed text, 保存 saves and goes on", "typed", "保存", true, true},
            {"report after a save asks", "saved+report", "不保存", true, false},
            {"Tab to 取消 and Enter keeps the log", "report", "Tab 取消 Enter", false, false},
        };
        for (const char* command : {"MnuExit", "MnuNew", "MnuOpen"})
            for (const auto& c : cases)
                QTest::addRow("%s, %s", command, c.Name)
                    << QByteArray(command) << QString::fromUtf8(c.Log) << QString::fromUtf8(c.Answer) << c.GoesOn
                    << c.Written;
    }

    void changedLogAsksBeforeItGoes()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, log);
        QFETCH(QString, answer);
        QFETCH(bool, goesOn);
        QFETCH(bool, written);
        // The temporary directory and its files are removed when the test ends.
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("saved.txt"));
        const QString record = dir.filePath(QStringLiteral("record.txt"));
        const QString other = dir.filePath(QStringLiteral("other.txt"));
        // record.txt is what the "opened" log loads; other.txt is what Open loads when it goes on.
        for (const auto& [file, text] : {std::pair{record, "opened\r\n"}, std::pair{other, "other record\r\n"}}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        FrmMain->show();
        // Queues one file-dialog handler that types the path into the name field and accepts; each
        // call serves exactly one dialog.
        const auto chooseFile = [this](const QString& file) {
            driver->expect<QFileDialog>([file](QFileDialog* d) {
                d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
                static_cast<QDialog*>(d)->accept();
            });
        };
        // Both saved logs need a report to save, so they get one as well.
        if (log.startsWith(QLatin1String("report")) || log.startsWith(QLatin1String("saved")))
            FrmMain->Lines->Add("report");
        if (log == "typed") {
            FrmMain->ResultEdit->setFocus();
            QTest::keyClicks(FrmMain->ResultEdit, "typed");
        }
        if (log == "opened")
            FrmMain->Lines->LoadFromFile(record.toStdString());
        // Saving through the menu's dialog to first.txt leaves the log unchanged since its save.
        if (log.startsWith(QLatin1String("saved"))) {
            chooseFile(dir.filePath(QStringLiteral("first.txt")));
            trigger("MnuSave");
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("first.txt"))));
        }
        // The saved+report log is then changed again, so it asks like any report.
        if (log == "saved+report")
            FrmMain->Lines->Add("more");

        QString question;
        if (!answer.isEmpty())
            driver->expect<QMessageBox>([&question, answer](QMessageBox* m) {
                question = m->windowTitle() + '|' + m->text();
                if (answer == "Esc") {
                    QTest::keyClick(m, Qt::Key_Escape);
                } else if (answer.startsWith(QLatin1String("Tab"))) {
                    // Up to six Tabs until the Cancel button has focus, then Return presses it.
                    for (int i = 0; i < 6 && m->focusWidget() != m->button(QMessageBox::Cancel); ++i)
                        QTest::keyClick(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Tab);
                    QTest::keyClick(m->focusWidget(), Qt::Key_Return);
                } else {
                    for (QAbstractButton* b : m->buttons())
                        if (answer.startsWith(b->text()))
                            b->click();
                }
                // A box that no answer closed is closed here, so the command returns and the
                // comparisons below report the failure.
                if (m->isVisible())
                    m->done(0);
            });
        // 保存 leads to the save dialog: "cancelled" rejects it, otherwise saved.txt is chosen,
        // which makes written true.
        if (answer.startsWith(QStringLiteral("保存")))
            answer.endsWith(QLatin1String("cancelled"))
                ? driver->expect<QFileDialog>([](QFileDialog* d) { d->reject(); })
                : chooseFile(saved);
        // Open, when it goes on, needs the other record chosen in its own dialog.
        if (command == "MnuOpen" && goesOn)
            chooseFile(other);
        const QString before = logText();
        trigger(command.constData());
        if (!answer.isEmpty())
            QCOMPARE(question, QStringLiteral("系统提示|显示区的内容已经修改，尚未保存。是否保存？"));
        // saved.txt exists only when a 保存 went through its file dialog.
        QCOMPARE(QFile::exists(saved), written);
        if (command == "MnuExit") {
            // Exit hides the window exactly when it goes on, and leaves the log text as it was
            // either way.
            QCOMPARE(FrmMain->isVisible(), !goesOn);
            QCOMPARE(logText(), before);
        } else if (!goesOn) {
            QCOMPARE(logText(), before);
        } else {
            // New leaves an empty log; Open leaves the other record's text.
            QCOMPARE(logText(), command == "MnuNew" ? QString() : QStringLiteral("other record\r\n"));
            // What New or Open left is no change of the user's: closing asks nothing.
            trigger("MnuExit");
            QVERIFY(!FrmMain->isVisible());
        }
        FrmMain->hide();
    }

    // The status bar names the lattice the commands work on after every command, and says when the
    // set-up or the shape has changed since it was built.
    void statusBarNamesTheLattice()
    {
        FrmMain->show();
        auto* field = FrmMain->statusBar()->findChild<QLabel*>(QStringLiteral("StsLattice"));
        QVERIFY(field);
        const auto text = [field] { return field->text(); };
        QCOMPARE(text(), QStringLiteral("当前晶格：无，尚未生成晶格"));
        const QString stale = QStringLiteral("在生成晶格之后已修改，计算仍用旧晶格，请重新生成晶格！");

        // Stores a 2×2×nc shape with the given charge index; index 1 is the alternating choice, as
        // the built text shows.
        const auto shape = [this](const char* nc, int charges) {
            driver->expectForm(QStringLiteral("FrmLatticeShape"), [=](QDialog* d) {
                setEdit(d, "EditNA", QStringLiteral("2"));
                setEdit(d, "EditNB", QStringLiteral("2"));
                setEdit(d, "EditNC", QString::fromLatin1(nc));
                d->findChild<QComboBox*>(QStringLiteral("ComboCharges"))->setCurrentIndex(charges);
                click(d, "BtnYes");
            });
            trigger("MnuLatticeShape");
        };
        shape("2", 1);
        // Storing a shape builds nothing, so the field still names no lattice.
        QCOMPARE(text(), QStringLiteral("当前晶格：无，尚未生成晶格"));
        trigger("MnuCalcSingleCrystalPosition");
        // %1 is the count of the electromagnetic temporary array, 0 until it is initialised.
        const QString built = QStringLiteral("当前晶格：2×2×2个晶胞，简单晶格，正负交替电荷，27个粒子；暂存数组：电磁力%1个，引力0个");
        QCOMPARE(text(), built.arg(0));
        // The initialising command asks for the count in an input box; 27 makes the array hold 27.
        driver->answerInputBox(QStringLiteral("27"));
        trigger("MnuInitFqCount");
        QCOMPARE(text(), built.arg(27));

        // A menu item's tip in the status bar leaves the field in place.
        FrmMain->statusBar()->showMessage(QStringLiteral("提示"));
        QVERIFY(field->isVisible());
        FrmMain->statusBar()->clearMessage();

        // Changing EditB in the set-up form after building adds a note that the cell set-up has
        // changed.
        driver->expectForm(QStringLiteral("FrmSetupCrystal"), [](QDialog* d) {
            setEdit(d, "EditB", QStringLiteral("3E-10"));
            click(d, "BtnYes");
        });
        trigger("MnuCount");
        QCOMPARE(text(), built.arg(27) + QStringLiteral("。注意：晶胞设置") + stale);
        shape("3", 1);
        // Changing the shape as well names both changes in the note.
        QCOMPARE(text(), built.arg(27) + QStringLiteral("。注意：晶胞设置和晶格类型与规模") + stale);
        trigger("MnuCalcSingleCrystalPosition");
        // Rebuilding clears the note; 2×2×3 cells give 36 particles, (2+1)(2+1)(3+1), and the
        // temporary array keeps its 27.
        QCOMPARE(text(), QStringLiteral("当前晶格：2×2×3个晶胞，简单晶格，正负交替电荷，36个粒子；暂存数组：电磁力27个，引力0个"));
        // Changing only the charges after the build names only the shape in the note.
        shape("3", 0);
        QVERIFY2(text().endsWith(QStringLiteral("。注意：晶格类型与规模") + stale), qPrintable(text()));
        FrmMain->hide();
    }

    void exitClosesTheWindow()
    {
        FrmMain->show();
        QVERIFY(FrmMain->isVisible());
        // Exit with an empty, unchanged log closes the window without asking.
        trigger("MnuExit");
        QVERIFY(!FrmMain->isVisible());
    }
};

KALVORIA_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
