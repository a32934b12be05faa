// The log with a screen reader listening: run on a real X server with the accessibility
// bus of a D-Bus session (with-screen-reader.sh), where Qt's AT-SPI bridge is active.
#include "UiTestFixture.h"

#include <QAccessible>
#include "qt/ULogView.h"
#include <QScrollBar>

namespace {

qsizetype LargestInsert = 0;

void RecordInserts(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::TextInserted)
        LargestInsert = std::max(LargestInsert, static_cast<QAccessibleTextInsertEvent*>(event)->textInserted().size());
}

} // namespace

class TestScreenReader : public UiTest {
    Q_OBJECT
private slots:
    void bridgeIsActive() { QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000); }

    // A fresh document layout would tell the screen reader that the whole log was inserted
    // again; with one listening, the long log keeps its line layouts and only new reports are told.
    void hearsOnlyNewReports()
    {
        QVERIFY(QAccessible::isActive());
        LargestInsert = 0;
        const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(RecordInserts);
        FrmMain->show();
        TLogView* edit = FrmMain->ResultEdit;
        const std::string report = "X位置(m):1E-8\r\nY位置(m):0\r\nZ位置(m):1E-8";
        TStringLines expected;
        while (edit->Log().LineCount() < 10300) {
            FrmMain->Lines->Add(report);
            expected.Add(report);
            QApplication::processEvents(); // each report a command of its own
        }
        QAccessible::installUpdateHandler(previous);
        QVERIFY(LargestInsert > 0);
        QVERIFY2(LargestInsert <= static_cast<qsizetype>(report.size()), qPrintable(QString::number(LargestInsert)));
        QScrollBar* bar = edit->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(FrmMain->Lines->Text(), expected.Text());
        FrmMain->hide();
    }
};

KALVORIA_TEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
