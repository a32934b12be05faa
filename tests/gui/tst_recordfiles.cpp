/*
 * Drives New, Open, Save and the exports through the real file dialogs onto a temporary folder,
 * then compares the bytes on disk or the log text. Most tests queue answers on the driver before
 * triggering a menu item. choose() queues a file-dialog answer and, if asked, the overwrite
 * question; save-log and message-box answers are queued in the order those dialogs will appear.
 * Some tests call the log's SaveToFile or LoadFromFile directly inside Guarded, to reach paths
 * that a file dialog does not give. Failure cases check the message box text and that the old file
 * and the log were kept.
 */
#include "UiTestFixture.h"
#include "text/UUtf8.h"

#include "lattice/Ucrystalnodes.h"
#include "qt/UQtResultLines.h"
#include "text/URecordFile.h"

#include "commands/UCommands.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include "qt/ULogView.h"
#include <QProgressDialog>
#include <QScrollBar>
#include <QTemporaryDir>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

// New, Open and Save through the real file dialogs and the real file system.
class TestRecordFiles : public UiTest {
    Q_OBJECT

    QTemporaryDir FDir;

    // Every file a test writes lives in FDir, which initTestCase checks is valid.
    QString path(const char* name) const { return FDir.filePath(QString::fromUtf8(name)); }

    static QByteArray readBytes(const QString& file)
    {
        QFile f(file);
        // A file that cannot be read gives a marker that no expected content equals, so the
        // comparison fails visibly.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static void writeBytes(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Chooses `file` in the next file dialog; with confirm, also answers the
    // question whether to replace an existing file.
    void choose(const QString& file, bool* confirmed = nullptr)
    {
        // The answer is queued now and runs when the command opens its file dialog, so it must
        // come before the trigger.
        driver->expect<QFileDialog>([file](QFileDialog* d) {
            // Typed into the name field, as a user would: selectFile() fills it only
            // once the folder has been read, which happens in the background.
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
            static_cast<QDialog*>(d)->accept(); // as the dialog's own button does
        });
        if (confirmed)
            driver->expect<QMessageBox>([confirmed](QMessageBox* m) {
                *confirmed = true;
                m->button(QMessageBox::Yes)->click();
            });
    }

    // Picks the file in the Save dialog and then runs the menu command that opens it.
    void save(const QString& file)
    {
        choose(file);
        trigger("MnuSave");
    }

    // Same as save, through the Open dialog; any save-the-log question must already be queued by
    // the caller.
    void open(const QString& file)
    {
        choose(file);
        trigger("MnuOpen");
    }

private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void fileDialogsAsTheProgramNeedsThem()
    {
        // Both dialogs are checked for the same filters, the same starting filter and the same
        // default suffix.
        for (QFileDialog* d : {FrmMain->OpenDlg(), FrmMain->SaveDlg()}) {
            QCOMPARE(d->nameFilters(), QStringList({QStringLiteral("文本文件(*.txt)"), QStringLiteral("所有文件(*.*)")}));
            QCOMPARE(d->selectedNameFilter(), QStringLiteral("文本文件(*.txt)"));
            QCOMPARE(d->defaultSuffix(), QStringLiteral("txt"));
        }
        QCOMPARE(FrmMain->SaveDlg()->acceptMode(), QFileDialog::AcceptSave);
        // The replace question must stay on, since replacingAFileIsConfirmed relies on it.
        QVERIFY(!FrmMain->SaveDlg()->testOption(QFileDialog::DontConfirmOverwrite));
    }

    // The details of the file dialogs show sizes and dates whole, Chinese names included.
    void fileDialogShowsWholeSizesAndDates()
    {
        QTemporaryDir folder;
        writeBytes(folder.filePath(QStringLiteral("small.txt")), "x");
        {
            QFile big(folder.filePath(QStringLiteral("两次列表的记录.txt")));
            QVERIFY(big.open(QIODevice::WriteOnly));
            // About 123 GB gives the size column a long figure that must still fit.
            QVERIFY(big.resize(123456789012LL)); // sparse: no real disk space
        }
        QStringList elided, shown;
        driver->expect<QFileDialog>([&](QFileDialog* d) {
            d->setDirectory(folder.path());
            d->setViewMode(QFileDialog::Detail);
            auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            QAbstractItemModel* model = view->model();
            // Rows fill in only once the folder has been read in the background, so checks wait
            // for both files for up to 5 s.
            if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 2; }, 5000))
                elided << QStringLiteral("the folder was not read");
            QTest::qWait(50); // the header follows the rows on the next pass of the event loop
            const QFontMetrics metrics(view->font());
            // The room a cell needs beyond its text: the focus frame margin plus one pixel, on
            // both sides.
            const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                for (int column = 1; column < view->header()->count(); ++column) {
                    const QString text = model->index(row, column, view->rootIndex()).data().toString();
                    shown << text;
                    // A hidden column cannot be cut short, so only shown columns are compared with
                    // their text's width.
                    if (!view->header()->isSectionHidden(column)
                        && view->header()->sectionSize(column) < metrics.horizontalAdvance(text) + margins)
                        elided << QStringLiteral("%1 in %2 px").arg(text).arg(view->header()->sectionSize(column));
                }
            // Every column within the view: nothing runs past its edge.
            int total = 0;
            for (int column = 0; column < view->header()->count(); ++column)
                total += view->header()->isSectionHidden(column) ? 0 : view->header()->sectionSize(column);
            if (total > view->viewport()->width())
                elided << QStringLiteral("columns of %1 px in a view of %2 px").arg(total).arg(view->viewport()->width());
            d->grab().save(QStringLiteral("file-dialog-details.png"));
            // Rejecting the dialog makes MnuOpen end without loading anything.
            d->reject();
        });
        trigger("MnuOpen");
        QVERIFY2(elided.isEmpty(), qPrintable(elided.join(QStringLiteral(", "))));
        // Six values are two rows times three columns after the name.
        QVERIFY2(shown.size() == 6, qPrintable(shown.join(QStringLiteral(", "))));
    }

    void newClearsWhateverAutoClearSays()
    {
        // With AutoClear off, New must still empty the log.
        FrmMain->Setup.AutoClear = false;
        FrmMain->Lines->Add("a");
        // The log has text, so New first asks whether to save it; this answer declines.
        driver->answerSaveLog(QStringLiteral("不保存"));
        trigger("MnuNew");
        QVERIFY(logText().isEmpty());
        // The second New starts from an already empty log.
        trigger("MnuNew");
        QVERIFY(logText().isEmpty());
    }

    void savedReportIsItsCodePage936Bytes()
    {
        FrmMain->Lines->Add("粒子序号：0\r\n名称：未命名粒子\r\nX位置(m):0\r\n");
        // The log holds one Add whose text ends in CR LF, which leaves one more, empty line.
        save(path("report.txt"));
        // The same characters in code page 936, with CR LF.
        const QByteArray expected = QByteArray::fromHex("c1a3d7d3d0f2bac5a3ba300d0a"
                                                        "c3fbb3c6a3baceb4c3fcc3fbc1a3d7d30d0a"
                                                        "58cebbd6c3286d293a300d0a"
                                                        "0d0a");
        // The file holds the code page 936 encoding with CR LF, not the UTF-8 of the log.
        QCOMPARE(readBytes(path("report.txt")), expected);

        trigger("MnuNew");
        open(path("report.txt"));
        // Opening the file again restores the text, including the empty last line.
        QCOMPARE(logText(), QStringLiteral("粒子序号：0\r\n名称：未命名粒子\r\nX位置(m):0\r\n\r\n"));
    }

    void nameTypedWithoutExtensionGetsTxt()
    {
        FrmMain->Lines->Add("x");
        // The name has no extension; the dialog's default suffix adds .txt.
        save(path("noext"));
        QCOMPARE(readBytes(path("noext.txt")), QByteArray("x\r\n"));
    }

    // 导出晶格: the filter chosen decides the format and the extension a bare name gets; without a
    // lattice a box says so and nothing is written.
    void exportsTheLatticeInTheChosenFormat()
    {
        // Removes the lattice so that the export has nothing to write.
        FrmMain->Nodes.FreeCells();
        DialogDriver::Shown shown;
        choose(path("none.data"));
        driver->acknowledgeMessage(&shown);
        trigger("MnuExportLattice");
        // The box comes instead of a file, and no file with the chosen name appears.
        QCOMPARE(shown.text, QString::fromUtf8(NoLatticeText));
        QVERIFY(!QFileInfo::exists(path("none.data")));

        // Builds a lattice of a single cell, which the exports below then contain.
        trigger("MnuCalcSingleCrystalPosition");
        const QString log = logText();
        choose(path("crystal"));
        trigger("MnuExportLattice");
        // A bare name under the default filter gets .data and the LAMMPS-style header.
        QVERIFY(readBytes(path("crystal.data")).startsWith("LAMMPS data file written by Kalvoria: 1x1x1 cells"));
        driver->expect<QFileDialog>([this](QFileDialog* d) {
            // Choosing the XYZ filter both changes the extension given to the bare name and the
            // format written.
            d->selectNameFilter(QString::fromUtf8(TFrmMain::XyzFilter));
            emit d->filterSelected(QString::fromUtf8(TFrmMain::XyzFilter)); // as choosing it in the list does
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path("crystal"));
            static_cast<QDialog*>(d)->accept();
        });
        trigger("MnuExportLattice");
        const QList<QByteArray> xyz = readBytes(path("crystal.xyz")).split('\n');
        QCOMPARE(xyz.value(0), QByteArray("8"));
        QVERIFY(xyz.value(1).startsWith("Properties=species:S:1:pos:R:3:charge:R:1:mass:R:1"));
        // Index 9 is the eighth and last particle line.
        QVERIFY(xyz.value(9).startsWith("X 100 100 100 ")); // the far corner, 1E-8 m = 100 Å each way
        QCOMPARE(logText(), log); // the log is left as it was
    }

    // 导出CSV: without an all-particle result a box says so before any file is asked for; after one, its
    // table in the one CSV filter, a bare name given .csv.
    void exportsTheResultTableAsCsv()
    {
        // An empty result table, so the export must refuse before any file dialog.
        FrmMain->ResultTable = TResultTable();
        DialogDriver::Shown shown;
        driver->acknowledgeMessage(&shown);
        trigger("MnuExportCsv");
        QCOMPARE(shown.text, QString::fromUtf8(NoResultTableText));

        trigger("MnuCalcSingleCrystalPosition");
        // Eight particles, so the table below has eight rows.
        QCOMPARE(FrmMain->Nodes.InitFqTemp(8), 8);
        trigger("MnuCalcTotalAllFq");
        QStringList filters;
        driver->expect<QFileDialog>([&](QFileDialog* d) {
            filters = d->nameFilters();
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path("forces"));
            static_cast<QDialog*>(d)->accept();
        });
        trigger("MnuExportCsv");
        // The export dialog offers exactly one filter.
        QCOMPARE(filters, QStringList{QStringLiteral("CSV文件(*.csv)")});
        const QList<QByteArray> lines = readBytes(path("forces.csv")).split('\n');
        QCOMPARE(lines.size(), 10); // header, eight particles, the end
        // The file starts with a UTF-8 BOM; each line ends in CR LF, so splitting on LF leaves the
        // CR.
        QCOMPARE(lines[0], QByteArray("\xEF\xBB\xBF序号,名字,x(m),y(m),z(m),q(C),Fx(N),Fy(N),Fz(N),F(N)\r"));
        // Row eight after the header is the particle with index 7, at the far corner.
        QVERIFY(lines[8].startsWith("7,未命名粒子,1e-08,1e-08,1e-08,1e-08,"));
    }

    void emptyLogSavesAnEmptyFile()
    {
        // Nothing was added, so the saved file has no bytes at all, not even a line break.
        save(path("empty.txt"));
        QCOMPARE(readBytes(path("empty.txt")), QByteArray());
    }

    void replacingAFileIsConfirmed()
    {
        // An existing file makes the Save dialog ask before replacing it.
        writeBytes(path("old.txt"), "old");
        FrmMain->Lines->Add("new");
        bool confirmed = false;
        choose(path("old.txt"), &confirmed);
        trigger("MnuSave");
        QVERIFY(confirmed);
        // After confirmation the old content is gone and the log's text with CR LF is there.
        QCOMPARE(readBytes(path("old.txt")), QByteArray("new\r\n"));
    }

    void cancellingChangesNothing()
    {
        FrmMain->Lines->Add("kept");
        // Only Open asks whether to save the log first; for Save the sole queued answer is the
        // rejected dialog.
        for (const char* item : {"MnuOpen", "MnuSave"}) {
            if (item == QByteArray("MnuOpen"))
                driver->answerSaveLog(QStringLiteral("不保存"));
            driver->expect<QFileDialog>([](QFileDialog* d) { d->reject(); });
            trigger(item);
        }
        // Neither a rejected Open nor a rejected Save changes the log.
        QCOMPARE(logText(), QStringLiteral("kept\r\n"));
    }

    void opensEveryKindOfRecord_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("GB18030 with CR LF") << QByteArray::fromHex("c1a3d7d30d0a410d0a") << "粒子\r\nA\r\n";
        QTest::newRow("UTF-8 without BOM") << QByteArray("粒子\r\nA") << "粒子\r\nA";
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF粒子\nA\n") << "粒子\r\nA\r\n";
        QTest::newRow("LF only") << QByteArray("a\nb\n\nc") << "a\r\nb\r\n\r\nc";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("name that is not .txt") << QByteArray("plain") << "plain";
        // The explicit length keeps the NUL bytes that would otherwise end the literal.
        QTest::newRow("NUL bytes in text") << QByteArray("a\0b\r\n\0", 6) << QStringLiteral("a\0b\r\n\0");
        QTest::newRow("binary: undecodable bytes replaced")
            << QByteArray("\0\xFF\x80\x01\xC1\xA3", 6) << QStringLiteral("\0\uFFFD\uFFFD\x01粒");
        // An incomplete GB18030 sequence becomes U+FFFD and the bytes after it are read again on
        // their own.
        QTest::newRow("invalid GB18030") << QByteArray("\xC1\xA3\x81\x30") << QStringLiteral("粒\uFFFD" "0");
        QTest::newRow("UTF-16 little-endian")
            << QByteArray("\xFF\xFE\x92\x7C\x50\x5B\r\0\n\0A\0\x3D\xD8\x00\xDE", 16) << QStringLiteral("粒子\r\nA😀");
        // Eleven bytes leave a lone last byte after the BOM and whole pairs, which becomes U+FFFD.
        QTest::newRow("UTF-16 big-endian, odd last byte")
            << QByteArray("\xFE\xFF\x7C\x92\x5B\x50\0\n\0A\0", 11) << QStringLiteral("粒子\r\nA\uFFFD");
    }

    // Writes each row's bytes, opens them through the dialog and compares the log with the
    // expected text.
    void opensEveryKindOfRecord()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        writeBytes(path("in.dat"), bytes);
        // Something to replace, so that Open asks to save and the loaded text must take the log's
        // place.
        FrmMain->Lines->Add("replaced");
        driver->answerSaveLog(QStringLiteral("不保存"));
        open(path("in.dat"));
        QCOMPARE(logText(), text);
    }

    void waitCursorWhileLoadingAndRestoredAfter()
    {
        writeBytes(path("busy.txt"), "loaded");
        QList<Qt::CursorShape> seen;
        // Records the cursor at each change of the view's text, that is, while loading is still
        // going on.
        connect(FrmMain->ResultEdit, &TLogView::textChanged, FrmMain, [&seen] {
            seen << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
        });
        open(path("busy.txt"));
        QVERIFY(!seen.isEmpty());
        // The cursor at the last text change shows that the wait cursor was still set when the
        // text arrived.
        QCOMPARE(seen.constLast(), Qt::WaitCursor);
        // Once Open returns, no override cursor is left.
        QVERIFY(!QApplication::overrideCursor());

        // Restored also when the work fails.
        DialogDriver::Shown box;
        // The chosen file does not exist, so Open ends with an error box.
        choose(path("no-such-file.txt"));
        driver->acknowledgeMessage(&box);
        trigger("MnuOpen");
        QVERIFY(box.text.startsWith(QStringLiteral("Cannot open file")));
        // The wait cursor is taken down even on the error path.
        QVERIFY(!QApplication::overrideCursor());
    }

    // A record of millions of characters opens at once, with no progress dialog, and shows from its top.
    void largeRecordOpensAtOnceFromItsTop()
    {
        std::string text;
        // Enough lines for at least 6 MiB of text.
        while (text.size() < 6 * 1024 * 1024)
            text += "X位置(m):1.23456789012345E-8\r\n";
        // Written in the record's own encoding so that Open reads it back unchanged.
        writeBytes(path("large.txt"), QByteArray::fromStdString(EncodeRecord(text)));
        FrmMain->show();
        bool progressShown = false;
        connect(FrmMain->ResultEdit, &TLogView::textChanged, FrmMain, [&] {
            // Looked for at the moment the text arrives, since a dialog shown during loading may
            // be gone again afterwards.
            progressShown = progressShown || FrmMain->findChild<QProgressDialog*>(QStringLiteral("ProgressDlg"));
        });
        open(path("large.txt"));
        QVERIFY(!progressShown);
        QVERIFY(!FrmMain->findChild<QProgressDialog*>(QStringLiteral("ProgressDlg")));
        QVERIFY(logText() == QString::fromStdString(text));
        // The cursor and the scroll bar are at the start, not at the end of the loaded text.
        QCOMPARE(FrmMain->ResultEdit->CursorPosition(), 0);
        QCOMPARE(FrmMain->ResultEdit->verticalScrollBar()->value(), 0);
        FrmMain->hide();
    }

    void characterOutside936SurvivesSaveAndOpen()
    {
        // The emoji and the euro sign need more than code page 936 to be written.
        FrmMain->Lines->Add("名称：粒子😀€");
        save(path("emoji.txt"));
        trigger("MnuNew");
        open(path("emoji.txt"));
        // Both characters come back together with the line break Add appended.
        QCOMPARE(logText(), QStringLiteral("名称：粒子😀€\r\n"));
    }

    // Every character, 64 to a line, saved by the window and opened again. Left out: the line
    // breaks, and U+FDD0 and U+FDD1, which the editor keeps for marking its frames.
    void everyCharacterSurvivesSaveAndOpen()
    {
        QString text;
        int onLine = 0;
        // Surrogate code points are left out because they are not characters on their own.
        for (char32_t c = 1; c <= 0x10FFFF; ++c) {
            const bool lineBreak = c == '\r' || c == '\n' || c == 0x2028 || c == 0x2029;
            if ((c >= 0xD800 && c <= 0xDFFF) || lineBreak || c == 0xFDD0 || c == 0xFDD1)
                continue;
            text += QString::fromUcs4(&c, 1);
            // A line break after each 64 characters keeps the lines of the log short.
            if (++onLine == 64) {
                text += QStringLiteral("\r\n");
                onLine = 0;
            }
        }
        FrmMain->Lines->SetText(text.toStdString());
        // The log must hold the text unchanged before it is saved.
        QCOMPARE(firstDifference(logText(), text), QString());
        FrmMain->Lines->SaveToFile(path("every.txt").toStdString());
        // The bytes kalvoria-cli's save writes for the same log, character for character.
        TStringLines cliLog;
        cliLog.SetText(text.toStdString());
        cliLog.SaveToFile(path("every-cli.txt").toStdString());
        // The window's save and a TStringLines save must produce the same bytes.
        QVERIFY(readBytes(path("every.txt")) == readBytes(path("every-cli.txt")));
        FrmMain->Lines->Clear();
        // Loading the file again must give back every character.
        FrmMain->Lines->LoadFromFile(path("every.txt").toStdString());
        QCOMPARE(firstDifference(logText(), text), QString());
    }

    // Describes the first difference as code and position, for a failure message; empty when the
    // strings match.
    static QString firstDifference(const QString& actual, const QString& expected)
    {
        const auto code = [](const QString& s, qsizetype i) {
            // Codes are UTF-16 units, so a character above U+FFFF shows as one of its two
            // surrogates.
            return i < s.size() ? QStringLiteral("U+%1").arg(s[i].unicode(), 4, 16, QLatin1Char('0')) : QStringLiteral("end");
        };
        // Running to the longer length reports a string that stops early as "end"; for example,
        // expected "ab" and actual "a" give "U+0062 at 1 came back as end".
        for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i)
            if (i >= actual.size() || i >= expected.size() || actual[i] != expected[i])
                return QStringLiteral("%1 at %2 came back as %3").arg(code(expected, i)).arg(i).arg(code(actual, i));
        return QString();
    }

    // The print job's title is read from the log's start without copying the whole log.
    void textStartIsTheTextCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << QStringLiteral("粒子序号：0\r\n名称：未命名粒子\r\n");
        // With a limit of 255 bytes the cut falls inside a three-byte character: 1 + 84 × 3 = 253
        // bytes fit and the next character would end at 256.
        QTest::newRow("cut inside a character") << QStringLiteral("a") + QString(200, QChar(0x7C92)) + QStringLiteral("\r\nb");
        QTest::newRow("many short lines") << QStringLiteral("X\r\n").repeated(400);
        QTest::newRow("line separator") << QStringLiteral("前") + QChar::LineSeparator + QStringLiteral("后\r\n");
    }

    void textStartIsTheTextCut()
    {
        QFETCH(QString, text);
        FrmMain->Lines->SetText(text.toStdString());
        const std::string whole = FrmMain->Lines->Text();
        // Limits from nothing, through one byte and the job-title length, to more than any row
        // holds.
        for (const std::size_t max : {std::size_t(0), std::size_t(1), std::size_t(255), std::size_t(100000)}) {
            const std::string start = FrmMain->Lines->TextStart(max);
            // The start must be a prefix of the whole text, byte for byte.
            QVERIFY(whole.compare(0, start.size(), start) == 0);
            QCOMPARE(start.size(), Utf8Prefix(whole, max));
        }
    }

    // A log longer than the pieces the window saves it in: the bytes are those the core makes of
    // the whole text, also where only the end shows that GB18030 bytes would read as UTF-8.
    void longLogSavesAsTheWholeText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("ending");
        const QString chinese = QStringLiteral("X位置(m):1.23456789012345E-8");
        const QString ascii = QStringLiteral("X(m):1.23456789012345E-8");
        QTest::newRow("Chinese") << chinese << QStringLiteral("名称：粒子");
        QTest::newRow("outside 936") << chinese << QStringLiteral("😀");
        QTest::newRow("remapped in 2005") << chinese << QStringLiteral("龴");
        QTest::newRow("ASCII") << ascii << QStringLiteral("E");
        QTest::newRow("ASCII, then bytes that read as UTF-8") << ascii << QStringLiteral("摹");
        // A line separator (pasted text) is a line break in the record.
        QTest::newRow("line separators") << chinese + QChar::LineSeparator + QStringLiteral("Y") << QStringLiteral("E");
    }

    void longLogSavesAsTheWholeText()
    {
        QFETCH(QString, line);
        QFETCH(QString, ending);
        std::string text;
        // 80,000 lines make a text longer than one piece of the window's saving.
        for (int i = 0; i < 80000; ++i)
            text += (line + QStringLiteral("\r\n")).toStdString();
        text += (ending + QStringLiteral("\r\n")).toStdString();
        FrmMain->Lines->SetText(text);
        FrmMain->Lines->SaveToFile(path("long.txt").toStdString());
        // The record turns each line separator into CR LF; the expected bytes are built from that
        // text.
        const std::string recorded = QString::fromStdString(text).replace(QChar::LineSeparator, QStringLiteral("\r\n")).toStdString();
        QVERIFY(readBytes(path("long.txt")) == QByteArray::fromStdString(RecordBytes(recorded)));
        // Only the target file matches, so no temporary file is left next to it.
        QCOMPARE(QDir(FDir.path()).entryList({QStringLiteral("long.txt*")}, QDir::Files | QDir::Hidden).size(), 1);
    }

    // The open error first, as it was, and why on a line of its own.
    void openErrors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << QStringLiteral("missing.txt") << QStringLiteral("文件不存在。");
        QTest::newRow("directory") << QStringLiteral("folder") << QStringLiteral("这是一个文件夹，不是文件。");
        QTest::newRow("more than memory holds")
            << QStringLiteral("huge.txt") << QStringLiteral("文件有1099511.6 MB，内存不够打开它：现在最多能打开");
    }

    void openErrors()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        // Both the folder and the huge file are made on every row, so each row finds the path it
        // needs.
        QDir(FDir.path()).mkpath(QStringLiteral("folder"));
        {
            QFile huge(FDir.filePath(QStringLiteral("huge.txt")));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // The file is made sparse so that it takes no disk space.
            QVERIFY(huge.resize(qint64(1) << 40)); // 1 TiB, sparse: no real disk space
        }
        FrmMain->Lines->Add("kept");
        const QString full = FDir.filePath(file);
        DialogDriver::Shown box;
        // The file dialog does not hand out a folder; the command gets that path directly.
        if (file == QStringLiteral("folder")) {
            driver->acknowledgeMessage(&box);
            // Guarded runs the load directly and shows its error in a box, as a menu command
            // would.
            Guarded([&] { FrmMain->Lines->LoadFromFile(full.toStdString()); });
        } else {
            // The log holds "kept", so Open first asks to save it; this answer declines.
            driver->answerSaveLog(QStringLiteral("不保存"));
            choose(full);
            driver->acknowledgeMessage(&box);
            trigger("MnuOpen");
        }
        // QTRY_COMPARE waits while the box appears through the event loop; the first line names
        // the file.
        QTRY_COMPARE(box.text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Cannot open file ") + full + '.');
        // Everything after the first line is the reason.
        QVERIFY2(box.text.section(QLatin1Char('\n'), 1).startsWith(reason), qPrintable(box.text));
        QCOMPARE(box.icon, QMessageBox::Critical);
        // A failed open leaves the log as it was.
        QCOMPARE(logText(), QStringLiteral("kept\r\n"));
    }

    // Two listings of 100,000 entries make a record of 67 MB: the window held it, so it opens again.
    void recordOfALogTheWindowHeldOpensAgain()
    {
        TCrystalNodes nodes;
        // The largest listing that the crystal nodes allow.
        QCOMPARE(nodes.InitFqTemp(TCrystalNodes::MaxTempCount), TCrystalNodes::MaxTempCount);
        const std::string listing = nodes.FqTempText();
        TStringLines expected;
        expected.Add(listing);
        expected.Add(listing);
        // The text that two Adds of the listing make, built the same way away from the window.
        const std::string text = expected.Text();
        const QString file = path("two-listings.txt");
        FrmMain->Lines->Add(listing);
        FrmMain->Lines->Add(listing);
        save(file);
        const qint64 size = QFileInfo(file).size();
        // More than 64 MiB shows the record is larger than the limit this test is about.
        QVERIFY2(size > 64 * 1024 * 1024, qPrintable(QString::number(size)));
        trigger("MnuNew");
        open(file);
        QVERIFY(FrmMain->Lines->Text() == text);
        // Removed at once so that the large file does not fill the temporary folder.
        QFile::remove(file);
    }

    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("into a missing folder") << QStringLiteral("nofolder/x.txt");
        QTest::newRow("onto a folder") << QStringLiteral("afolder");
    }

    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, target);
        // Made on every row; the second row saves onto it.
        QDir(FDir.path()).mkpath(QStringLiteral("afolder"));
        FrmMain->Lines->Add("text");
        const QString full = FDir.filePath(target);
        DialogDriver::Shown box;
        driver->acknowledgeMessage(&box);
        // Called directly, since the Save dialog does not accept such paths.
        Guarded([&] { FrmMain->Lines->SaveToFile(full.toStdString()); });
        QCOMPARE(box.text, QStringLiteral("Cannot create file ") + full + '.');
        // Saving onto the folder does not replace it with a file.
        QVERIFY(QFileInfo(FDir.filePath(QStringLiteral("afolder"))).isDir());
    }

    void saveOnAReadOnlyFileSystemKeepsTheOldFile()
    {
        // Root ignores permissions, so a file system mounted read-only does the refusing.
        const QString mountPoint = path("ro");
        QDir().mkpath(mountPoint);
        // Mounting needs privileges; without them the test is skipped, not failed.
        if (::mount("tmpfs", mountPoint.toLocal8Bit().constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("cannot mount a file system here");
        const QString file = mountPoint + QStringLiteral("/old.txt");
        writeBytes(file, "old record");
        // The file is written first, then the mount is made read-only so that replacing it must
        // fail.
        QVERIFY(::mount(nullptr, mountPoint.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        FrmMain->Lines->Add("new");
        DialogDriver::Shown box;
        driver->acknowledgeMessage(&box);
        Guarded([&] { FrmMain->Lines->SaveToFile(file.toStdString()); });
        QCOMPARE(box.text, QStringLiteral("Cannot create file ") + file + '.');
        // The failed save leaves the old content in place.
        QCOMPARE(readBytes(file), QByteArray("old record"));
        ::umount(mountPoint.toLocal8Bit().constData());
    }

    // Under a file-size limit far below the record the write fails part-way. The program's main
    // ignores SIGXFSZ so that the write fails with an error; this test does the same meanwhile.
    void saveThatFailsPartWayKeepsTheOldFile()
    {
        const QString file = path("limited.txt");
        writeBytes(file, "old record");
        FrmMain->Lines->Add(std::string(4096, 'x'));
        // Member initialisers run first: Saved is zeroed and SIGXFSZ is ignored before the limit
        // is set, and the destructor restores the limit, then the old handler.
        struct FileSizeLimit {
            rlimit Saved{};
            void (*Handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
            explicit FileSizeLimit(rlim_t bytes)
            {
                ::getrlimit(RLIMIT_FSIZE, &Saved);
                // Only the soft limit drops; the hard limit stays, so the destructor can raise it
                // again.
                const rlimit limit{bytes, Saved.rlim_max};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ~FileSizeLimit()
            {
                ::setrlimit(RLIMIT_FSIZE, &Saved);
                std::signal(SIGXFSZ, Handler);
            }
        };
        DialogDriver::Shown box;
        {
            // 512 bytes against a record of over 4096 bytes, so the write stops part-way.
            const FileSizeLimit limit(512);
            bool confirmed = false;
            choose(file, &confirmed);
            driver->acknowledgeMessage(&box);
            trigger("MnuSave");
            // The file exists, so the dialog's replace question must have been answered.
            QVERIFY(confirmed);
        }
        // The limit is already lifted here, because the scope above has ended.
        QCOMPARE(box.text, QStringLiteral("Cannot create file ") + file + '.');
        QCOMPARE(readBytes(file), QByteArray("old record"));
        // No temporary file left beside it.
        QCOMPARE(QDir(FDir.path()).entryList({QStringLiteral("limited.txt*")}, QDir::Files | QDir::Hidden).size(), 1);
    }
};

KALVORIA_TEST_MAIN(TestRecordFiles)
#include "tst_recordfiles.moc"
