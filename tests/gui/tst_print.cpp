/*
 * Checks printing of the log through the print queue. Most printing tests record the PDF names in
 * ~/PDF, trigger MnuPrint or Ctrl+P, and poll for a new, complete PDF. They then read it back:
 * pdftotext gives the text or the word boxes, and pdfinfo on the spooled job gives its title.
 * Printout and Word hold the measured pages and word boxes, which printoutIsReadable checks
 * against the print size and margins. Tests that need a printer skip when
 * KALVORIA_EXPECT_NO_PRINTER is set, the no-printer test runs only then, and the job-title cut
 * test needs neither.
 */
#include "UiTestFixture.h"

#include <QDir>
#include <QFileInfo>
#include "qt/ULogView.h"
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

// Printing goes to a real CUPS queue: the virtual PDF printer that the test
// set-up makes the default. Its output lands in ~/PDF.
class TestPrint : public UiTest {
    Q_OBJECT

    static bool withoutPrinter() { return qEnvironmentVariableIsSet("KALVORIA_EXPECT_NO_PRINTER"); }

    // Where the queue's PDF output lands; pdfsNow and waitForNewPdf both read this folder.
    static QDir outputFolder() { return QDir(QDir::homePath() + QStringLiteral("/PDF")); }

    // Snapshot of the PDF names now present, taken before printing so that the job's file can be
    // told apart from earlier ones.
    static QSet<QString> pdfsNow()
    {
        // Only plain files ending in .pdf count; subfolders and other files are ignored.
        const QStringList names = outputFolder().entryList({QStringLiteral("*.pdf")}, QDir::Files);
        return QSet<QString>(names.begin(), names.end());
    }

    // The PDF that appeared since `before`, once cups-pdf has finished writing it.
    static QString waitForNewPdf(const QSet<QString>& before)
    {
        QElapsedTimer timer;
        timer.start();
        // Polls for up to 20 s, so a job that never arrives ends as an empty string and not as a
        // hang.
        while (timer.elapsed() < 20000) {
            // The set difference leaves only names that were not there before the print was
            // triggered.
            for (const QString& name : pdfsNow() - before) {
                QFile file(outputFolder().filePath(name));
                // A file that exists but is still being written is skipped on this pass and looked
                // at again 50 ms later.
                if (file.open(QIODevice::ReadOnly) && file.size() > 5) {
                    file.seek(file.size() - 7);
                    // The PDF trailer marker in the last seven bytes shows that the writer has
                    // finished the file.
                    if (file.readAll().contains("%%EOF"))
                        return file.fileName();
                }
            }
            // qWait keeps the event loop running, so the program under test can go on sending the
            // job meanwhile.
            QTest::qWait(50);
        }
        // Empty means no complete new PDF within the time; callers turn that into a failed
        // QVERIFY2.
        return QString();
    }

    // Plain text of the whole PDF as UTF-8, written by pdftotext to standard output because the
    // output file is "-".
    static QString pdfText(const QString& path)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        // Output is read only after the process ends; if it does not finish within 20 s, whatever
        // it wrote so far is returned.
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The title of the document that the queue received for the job behind
    // this PDF; CUPS keeps the submitted file as /var/spool/cups/dNNNNN-001.
    static QString jobTitle(const QString& pdf)
    {
        // The job number comes from the PDF's name; for example, "...-job_42.pdf" captures 42.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("-job_(\\d+)\\.pdf$")).match(pdf);
        if (!m.hasMatch())
            return QStringLiteral("<no job number in %1>").arg(pdf);
        const QString submitted =
            QStringLiteral("/var/spool/cups/d%1-001").arg(m.captured(1).toInt(), 5, 10, QLatin1Char('0'));
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), submitted});
        p.waitForFinished(20000);
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        // The title may span lines; it ends where the next field begins.
        const QRegularExpressionMatch t = QRegularExpression(
            QStringLiteral("^Title: +(.*?)\\n(Subject|Keywords|Author|Creator|Producer|CreationDate):"),
            QRegularExpression::DotMatchesEverythingOption).match(info);
        // On failure the message carries the whole pdfinfo output, so a QCOMPARE against it shows
        // what was there.
        return t.hasMatch() ? t.captured(1) : QStringLiteral("<no title in %1>").arg(info);
    }

    // One word from pdftotext -bbox: the index of its page in Printout::pages, its box and its
    // text.
    struct Word {
        int page;
        QRectF box; // in points, from the page's top left
        QString text;
    };
    // pages holds the width and height of each page in points, in document order; words holds all
    // words across those pages.
    struct Printout {
        QList<QSizeF> pages;
        QList<Word> words;
    };

    // Every word of the PDF with its box, as pdftotext measures it.
    static Printout measure(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                               QStringLiteral("-")});
        p.waitForFinished(20000);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        // One pattern matches either a page tag (groups 1–2) or a word tag (groups 3–7), so a
        // single pass sees them in document order.
        static const QRegularExpression tag(QStringLiteral(
            "<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
            "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        Printout out;
        for (const QRegularExpressionMatch& m : tag.globalMatch(html)) {
            // A page tag fills group 1; a word match leaves it empty.
            if (!m.captured(1).isEmpty()) {
                out.pages << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
                continue;
            }
            const QPointF topLeft(m.captured(3).toDouble(), m.captured(4).toDouble());
            const QPointF bottomRight(m.captured(5).toDouble(), m.captured(6).toDouble());
            // A word belongs to the latest page tag seen; pages.size() - 1 turns the count into
            // that page's index.
            out.words << Word{int(out.pages.size()) - 1, QRectF(topLeft, bottomRight), m.captured(7)};
        }
        return out;
    }

    // Prints the log through the menu item and returns the new PDF, or an empty string on
    // time-out.
    QString printLog()
    {
        const QSet<QString> before = pdfsNow();
        trigger("MnuPrint");
        return waitForNewPdf(before);
    }

private slots:
    // Checks that multi-line Chinese text and a log longer than a page all reach the PDF, and that
    // the job's title comes from the log.
    void printsTheWholeLogWithItsTextAsTitle()
    {
        if (withoutPrinter())
            QSKIP("run without a printer");
        // A single Add with CR LF inside adds several log lines, which later make the start of the
        // job title.
        FrmMain->Lines->Add("粒子序号：0\r\n名称：未命名粒子\r\nX位置(m):1E-8\r\n");
        for (int i = 0; i < 120; ++i) // more than one page
            FrmMain->Lines->Add("第" + std::to_string(i) + "行 line " + std::to_string(i));
        const QSet<QString> before = pdfsNow();
        trigger("MnuPrint");
        const QString pdf = waitForNewPdf(before);
        QVERIFY2(!pdf.isEmpty(), "no PDF from the print queue");
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("名称：未命名粒子")));
        QVERIFY(text.contains(QStringLiteral("X位置(m):1E-8")));
        // The last added line proves that the text went on past the first page.
        QVERIFY(text.contains(QStringLiteral("第119行 line 119")));
        // The job title is the log's text, as far as the print system takes it.
        const QString expected = PrintJobTitle(logText().toStdString());
        QCOMPARE(jobTitle(pdf), expected);
        // The expected title keeps the log's line breaks, so it begins with the first two lines
        // joined by CR LF.
        QVERIFY(expected.startsWith(QStringLiteral("粒子序号：0\r\n名称：未命名粒子")));
    }

    // Printed at 10.5 points within margins of 2 cm, long lines wrapped, on as many pages as it takes.
    void printoutIsReadable()
    {
        // The checks below measure the words' boxes in the PDF, not just the text it contains.
        if (withoutPrinter())
            QSKIP("run without a printer");
        FrmMain->Lines->Add("名称：未命名粒子");
        const std::string digits = [] {
            std::string s;
            for (int i = 0; i < 40; ++i)
                s += "0123456789";
            return s;
        }();
        // Wider than a printable line, so it has to be broken across lines.
        FrmMain->Lines->Add(digits); // one word of 400 characters
        std::string sentence;
        for (int i = 0; i < 60; ++i)
            sentence += "word" + std::to_string(i) + " ";
        // Sixty words in one line, which must wrap at word boundaries.
        FrmMain->Lines->Add(sentence);
        for (int i = 0; i < 150; ++i)
            FrmMain->Lines->Add("X位置(m):" + std::to_string(i) + "E-8");
        const QString pdf = printLog();
        QVERIFY2(!pdf.isEmpty(), "no PDF from the print queue");
        const Printout printout = measure(pdf);
        // Together the lines are far more than two pages of text, so at least three pages are
        // expected.
        QVERIFY2(printout.pages.size() >= 3, qPrintable(QString::number(printout.pages.size())));
        QVERIFY(printout.words.size() > 150);

        // The margin in points is millimetres × 72 / 25.4; with 20 mm that is about 56.7 pt.
        const double size = PrintPointSize, margin = PrintMarginMm * 72 / 25.4;
        QStringList wrong;
        QString digitsPrinted;
        QSet<double> digitLines;
        for (const Word& w : printout.words) {
            const QSizeF page = printout.pages.value(w.page);
            // The printable area grows by 1 pt on each side to allow for rounding in the measured
            // boxes.
            const QRectF inside(margin - 1, margin - 1, page.width() - 2 * margin + 2, page.height() - 2 * margin + 2);
            if (!inside.contains(w.box))
                wrong << QStringLiteral("%1 outside the margins at %2,%3").arg(w.text).arg(w.box.left()).arg(w.box.top());
            // Boxes that pdftotext measures run a little past the font size; at 10.5 pt the
            // accepted height is 8.4 to 13.65 pt.
            if (w.box.height() < 0.8 * size || w.box.height() > 1.3 * size)
                wrong << QStringLiteral("%1 is %2 pt high").arg(w.text).arg(w.box.height());
            // Only the long digit word is made of digits alone; each of its pieces is collected
            // with the top of its line.
            if (!w.text.isEmpty() && std::all_of(w.text.cbegin(), w.text.cend(), [](QChar c) { return c.isDigit(); })) {
                digitsPrinted += w.text;
                digitLines << w.box.top();
            }
        }
        // Only the first ten problems are shown, so the failure message stays readable.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(QStringLiteral("; "))));
        // Chinese characters are as wide as the font is high.
        const auto name = std::find_if(printout.words.cbegin(), printout.words.cend(),
                                       [](const Word& w) { return w.text == QStringLiteral("名称：未命名粒子"); });
        QVERIFY(name != printout.words.cend());
        // The name has eight characters, so its width over eight must be within 0.3 pt of the font
        // size.
        QVERIFY2(qAbs(name->box.width() / 8 - size) < 0.3, qPrintable(QString::number(name->box.width())));
        // The long word goes on over several lines instead of being cut at the page's edge.
        QCOMPARE(digitsPrinted, QString::fromStdString(digits));
        // Two or more distinct line tops show that the digits were wrapped and not printed as one
        // overflowing line.
        QVERIFY2(digitLines.size() >= 2, qPrintable(QString::number(digitLines.size())));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("word0 word1")));
        QVERIFY(text.contains(QStringLiteral("word59")));
        // The last word in document order is the last log line, and it lies on the last page.
        QCOMPARE(printout.words.constLast().text, QStringLiteral("X位置(m):149E-8"));
        QCOMPARE(printout.words.constLast().page, printout.pages.size() - 1);
    }

    // Ctrl+P prints as the menu item does.
    void ctrlPPrints()
    {
        // Ctrl+P only reaches the program when its window is shown and active.
        if (withoutPrinter())
            QSKIP("run without a printer");
        FrmMain->Lines->Add("Ctrl+P打印");
        FrmMain->show();
        FrmMain->activateWindow();
        // Waiting for activation keeps the key sequence from going to no window.
        QVERIFY(QTest::qWaitForWindowActive(FrmMain));
        const QSet<QString> before = pdfsNow();
        QTest::keySequence(FrmMain, QKeySequence(QStringLiteral("Ctrl+P")));
        const QString pdf = waitForNewPdf(before);
        QVERIFY2(!pdf.isEmpty(), "no PDF from the print queue");
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Ctrl+P打印")));
        // Hidden again so that the shown window does not carry over into later tests.
        FrmMain->hide();
    }

    // Even with nothing in the log, printing must still produce a PDF in the queue.
    void emptyLogStillSendsAJob()
    {
        if (withoutPrinter())
            QSKIP("run without a printer");
        const QSet<QString> before = pdfsNow();
        trigger("MnuPrint");
        QVERIFY2(!waitForNewPdf(before).isEmpty(), "no job for an empty log");
    }

    // Runs only when printing has no queue to reach; the error box replaces the print job.
    void noDefaultPrinterIsAnError()
    {
        if (!withoutPrinter())
            QSKIP("needs the print system out of reach");
        FrmMain->Lines->Add("x");
        DialogDriver::Shown box;
        // Queues an answer to the next message box, which also records its text, title and icon in
        // box.
        driver->acknowledgeMessage(&box);
        trigger("MnuPrint");
        QCOMPARE(box.text, QStringLiteral("There is no default printer currently selected."));
        QCOMPARE(box.title, QStringLiteral("Kalvoria晶体计算工具2021"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        // After the failed print the log still holds exactly the line added before.
        QCOMPARE(logText(), QStringLiteral("x\r\n"));
    }

    // Needs no printer: PrintJobTitle is checked directly on a title longer than the limit.
    void jobTitleIsCutAtACharacterBoundary()
    {
        std::string title;
        for (int i = 0; i < 200; ++i)
            title += "粒";
        const QString cut = PrintJobTitle(title);
        // 粒 is three bytes in UTF-8, so 85 of them make 255 bytes and an 86th would make 258.
        QVERIFY(cut.toUtf8().size() <= 255);
        QCOMPARE(cut, QString(85, QChar(0x7C92)));
        // A title within the limit comes back unchanged.
        QCOMPARE(PrintJobTitle("short"), QStringLiteral("short"));
    }
};

KALVORIA_TEST_MAIN(TestPrint)
#include "tst_print.moc"
