#include "UiTestFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>

// Printing goes to a real CUPS queue: the virtual PDF printer that the test
// set-up makes the default. Its output lands in ~/PDF.
class TestPrint : public UiTest {
    Q_OBJECT

    static bool withoutPrinter() { return qEnvironmentVariableIsSet("KALVORIA_EXPECT_NO_PRINTER"); }

    static QDir outputFolder() { return QDir(QDir::homePath() + QStringLiteral("/PDF")); }

    static QSet<QString> pdfsNow()
    {
        const QStringList names = outputFolder().entryList({QStringLiteral("*.pdf")}, QDir::Files);
        return QSet<QString>(names.begin(), names.end());
    }

    // The PDF that appeared since `before`, once cups-pdf has finished writing it.
    static QString waitForNewPdf(const QSet<QString>& before)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            for (const QString& name : pdfsNow() - before) {
                QFile file(outputFolder().filePath(name));
                if (file.open(QIODevice::ReadOnly) && file.size() > 5) {
                    file.seek(file.size() - 7);
                    if (file.readAll().contains("%%EOF"))
                        return file.fileName();
                }
            }
            QTest::qWait(50);
        }
        return QString();
    }

    static QString pdfText(const QString& path)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The title of the document that the queue received for the job behind
    // this PDF; CUPS keeps the submitted file as /var/spool/cups/dNNNNN-001.
    static QString jobTitle(const QString& pdf)
    {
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
        return t.hasMatch() ? t.captured(1) : QStringLiteral("<no title in %1>").arg(info);
    }

private slots:
    void printsTheWholeLogWithItsTextAsTitle()
    {
        if (withoutPrinter())
            QSKIP("run without a printer");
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
        QVERIFY(text.contains(QStringLiteral("第119行 line 119")));
        // The job title is the log's text, as far as the print system takes it.
        const QString expected = PrintJobTitle(logText().toStdString());
        QCOMPARE(jobTitle(pdf), expected);
        QVERIFY(expected.startsWith(QStringLiteral("粒子序号：0\r\n名称：未命名粒子")));
    }

    void emptyLogStillSendsAJob()
    {
        if (withoutPrinter())
            QSKIP("run without a printer");
        const QSet<QString> before = pdfsNow();
        trigger("MnuPrint");
        QVERIFY2(!waitForNewPdf(before).isEmpty(), "no job for an empty log");
    }

    void noDefaultPrinterIsAnError()
    {
        if (!withoutPrinter())
            QSKIP("needs the print system out of reach");
        FrmMain->Lines->Add("x");
        DialogDriver::Shown box;
        driver->acknowledgeMessage(&box);
        trigger("MnuPrint");
        QCOMPARE(box.text, QStringLiteral("There is no default printer currently selected."));
        QCOMPARE(box.title, QStringLiteral("Kalvoria晶体计算工具2021"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(logText(), QStringLiteral("x\r\n"));
    }

    void jobTitleIsCutAtACharacterBoundary()
    {
        std::string title;
        for (int i = 0; i < 200; ++i)
            title += "粒";
        const QString cut = PrintJobTitle(title);
        QVERIFY(cut.toUtf8().size() <= 255);
        QCOMPARE(cut, QString(85, QChar(0x7C92)));
        QCOMPARE(PrintJobTitle("short"), QStringLiteral("short"));
    }
};

KALVORIA_TEST_MAIN(TestPrint)
#include "tst_print.moc"
