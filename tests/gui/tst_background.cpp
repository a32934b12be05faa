// Long work beside the window: the window stays live but refuses its commands and typing into
// the log while the work runs; the progress box names the work and stops it; closing asks first.
#include "UiTestFixture.h"

#include "app/UFrmMain.h"
#include "app/UKalvoria.h"
#include "commands/UScriptedSession.h"
#include "qt/UQtBackground.h"
#include "qt/ULogView.h"

#include <QLabel>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// A rock-salt block of n³ cells, (n+1)³ ions; its electric totals take seconds from n = 30 on.
void BigLattice(int n)
{
    TUnitCell& cell = FrmMain->CrystalCell;
    cell.A = cell.B = cell.C = 2.82e-10;
    cell.Q = 1.6e-19;
    FrmMain->LatticeShape.NA = FrmMain->LatticeShape.NB = FrmMain->LatticeShape.NC = n;
    FrmMain->LatticeShape.Charges = TChargePattern::Alternating;
    QCOMPARE(FrmMain->Nodes.BuildLattice(cell, FrmMain->LatticeShape), 0);
    FrmMain->Nodes.InitFqTemp(FrmMain->Nodes.CellCount);
}

QString Status()
{
    return FrmMain->findChild<QLabel*>(QStringLiteral("StsWork"))->text();
}

// Calls act once the progress box is on screen (polling from the window's own event loop).
void WhenBoxShows(QTimer& poll, std::function<void(QProgressDialog*)> act)
{
    QObject::connect(&poll, &QTimer::timeout, [&poll, act] {
        TQtProgressBox* box = FrmMain->Background->Box();
        if (!box || !box->Dialog() || !box->Dialog()->isVisible())
            return;
        poll.stop();
        act(box->Dialog());
    });
    poll.start(20);
}

bool AnyCommandEnabled()
{
    for (const char* name : {"MnuNew", "MnuOpen", "MnuSave", "MnuCalcTotalAllFq", "MnuLatticeShape", "MnuExit"})
        if (FrmMain->findChild<QAction*>(QString::fromLatin1(name))->isEnabled())
            return true;
    for (QAction* menu : FrmMain->menuBar()->actions())
        if (menu->isEnabled())
            return true;
    return false;
}

} // namespace

class TestBackground : public UiTest {
    Q_OBJECT

private slots:
    // Stopped with 取消, with Esc or with the box's close box: the log (AutoClear on), the lattice,
    // its scratch array and the picture stay as they were, and nothing typed or chosen meanwhile
    // acts, then or later.
    void cancelledTotalsLeaveEverything_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << QStringLiteral("button");
        QTest::newRow("Esc") << QStringLiteral("escape");
        QTest::newRow("close box") << QStringLiteral("close");
    }

    void cancelledTotalsLeaveEverything()
    {
        QFETCH(QString, how);
        FrmMain->show();
        BigLattice(36);
        QCOMPARE(FrmMain->Nodes.CellTotalFq(3).Status, TCellTotal::Done);
        const std::vector<T3DValueNum> scratch(FrmMain->Nodes.FqTemp.get(),
                                               FrmMain->Nodes.FqTemp.get() + FrmMain->Nodes.FqTempCount);
        const std::int32_t particles = FrmMain->Nodes.CellCount;
        FrmMain->Setup.AutoClear = true;
        FrmMain->Lines->Add("之前的记录");
        const QString before = logText();

        QTimer poll;
        bool refusedWhileRunning = false;
        QString label, cancelCaption, readyText;
        bool sharedShown = false;
        WhenBoxShows(poll, [&](QProgressDialog* box) {
            QTest::keyClicks(FrmMain->ResultEdit, QStringLiteral("xyz"));
            QTest::keyClick(FrmMain->ResultEdit, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(FrmMain->ResultEdit, Qt::Key_V, Qt::ControlModifier);
            trigger("MnuNew");
            refusedWhileRunning = !AnyCommandEnabled() && logText() == before &&
                                  Status().startsWith(QStringLiteral("正在计算所有粒子的电磁力合力…"));
            label = box->labelText();
            sharedShown = box->maximum() == 1000 && box->value() >= 0;
            readyText = FrmMain->findChild<QLabel*>(QStringLiteral("StsPanel1"))->text();
            auto* cancel = box->findChild<QPushButton*>(QStringLiteral("CancelButton"));
            cancelCaption = cancel->text();
            if (how == QLatin1String("button"))
                cancel->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        trigger("MnuCalcTotalAllFq");
        QVERIFY(!poll.isActive());
        QVERIFY(refusedWhileRunning);
        QVERIFY2(label.startsWith(QStringLiteral("正在计算所有粒子的电磁力合力…\n")), qPrintable(label));
        QVERIFY2(label.contains(QStringLiteral("预计还需 ")) || label.contains(QStringLiteral("正在估计")), qPrintable(label));
        QVERIFY(sharedShown);
        QCOMPARE(cancelCaption, QStringLiteral("取消"));
        QCOMPARE(readyText, QStringLiteral("正在工作…"));
        QCOMPARE(FrmMain->findChild<QLabel*>(QStringLiteral("StsPanel1"))->text(), QStringLiteral("就绪"));

        QCOMPARE(logText(), before);
        QCOMPARE(FrmMain->Nodes.CellCount, particles);
        QVERIFY(std::equal(scratch.begin(), scratch.end(), FrmMain->Nodes.FqTemp.get(),
                           [](const T3DValueNum& a, const T3DValueNum& b) {
                               return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.Value == b.Value;
                           }));
        QVERIFY(!FrmMain->Nodes.FqAll);
        QVERIFY2(Status().startsWith(QStringLiteral("已取消：计算所有粒子的电磁力合力")), qPrintable(Status()));
        QVERIFY(!FrmMain->Background->Running());
        // Nothing given during the work acts afterwards, and the window takes commands again.
        QTest::qWait(100);
        QCOMPARE(logText(), before);
        QVERIFY(FrmMain->findChild<QAction*>(QStringLiteral("MnuNew"))->isEnabled());
        QTest::keyClicks(FrmMain->ResultEdit, QStringLiteral("ok"));
        QVERIFY(logText() != before);
        FrmMain->ResultEdit->setModified(false);
        FrmMain->hide();
    }

    // Work that finishes while the window is resized and its log scrolled writes what the same
    // commands write without a window, and the status bar says what it took.
    void finishedWorkWritesTheSameBytes()
    {
        FrmMain->show();
        BigLattice(24);
        FrmMain->Setup.AutoClear = false;
        for (int i = 0; i < 200; ++i)
            FrmMain->Lines->Add("第" + std::to_string(i) + "行");
        QTimer busy;
        int resized = 0;
        QObject::connect(&busy, &QTimer::timeout, [&] {
            if (!FrmMain->Background->Running())
                return;
            FrmMain->resize(700 + 40 * (resized % 5), 500 + 20 * (resized % 3));
            QScrollBar* bar = FrmMain->ResultEdit->verticalScrollBar();
            bar->setValue(resized % 2 ? bar->minimum() : bar->maximum() / 2);
            FrmMain->grab();
            ++resized;
        });
        busy.start(30);
        trigger("MnuCalcTotalAllFq");
        busy.stop();
        QVERIFY2(resized > 0, "the window was never resized during the work");
        QVERIFY2(Status().startsWith(QStringLiteral("计算所有粒子的电磁力合力：用时 ")), qPrintable(Status()));

        // The same lattice and log without a window, the command run in place.
        TScriptedSession reference;
        QCOMPARE(reference.Nodes.BuildLattice(FrmMain->CrystalCell, FrmMain->LatticeShape), 0);
        reference.Nodes.InitFqTemp(reference.Nodes.CellCount);
        reference.Setup.AutoClear = false;
        for (int i = 0; i < 200; ++i)
            reference.Log.Add("第" + std::to_string(i) + "行");
        Commands::CalcTotalAllFq(reference.Context);
        QVERIFY(logText().toStdString() == reference.Log.Text());
        FrmMain->ResultEdit->setModified(false);
        FrmMain->hide();
    }

    // An error met on the work's own thread reaches the one who ran it, whether the work ended at
    // once or while the window waited; the window takes commands again afterwards.
    void errorOfTheWorkReachesTheCaller_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("while the window waits") << 400;
    }

    void errorOfTheWorkReachesTheCaller()
    {
        QFETCH(int, afterMs);
        QString caught;
        try {
            FrmMain->Background->Run("计算晶体的总势能", [afterMs](TProgress& progress) {
                for (int ms = 0; ms < afterMs; ms += 10) {
                    progress.Step(ms, 10000);
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                throw std::runtime_error("出错了");
            });
        } catch (const std::runtime_error& e) {
            caught = QString::fromUtf8(e.what());
        }
        QCOMPARE(caught, QStringLiteral("出错了"));
        QVERIFY(!FrmMain->Background->Running());
        QVERIFY(FrmMain->findChild<QAction*>(QStringLiteral("MnuCalcTotalAllFq"))->isEnabled());
    }

    // Closing during the work asks whether to stop it: 继续 lets it finish; 停止 stops it and goes on
    // to the question about the unsaved log.
    void closingDuringWorkAsksFirst()
    {
        FrmMain->show();
        BigLattice(36);
        FrmMain->Setup.AutoClear = false;
        FrmMain->Lines->Add("未保存的记录");
        const QString before = logText();

        QTimer poll;
        QString question;
        WhenBoxShows(poll, [&](QProgressDialog*) {
            driver->expect<QMessageBox>(
                [&](QMessageBox* box) {
                    question = box->text();
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == QStringLiteral("继续"))
                            b->click();
                },
                QStringLiteral("StopWorkBox"));
            FrmMain->close();
            // Still running after 继续: now stop it, and do not save.
            QTimer::singleShot(300, [&] {
                driver->expect<QMessageBox>(
                    [](QMessageBox* box) {
                        for (QAbstractButton* b : box->buttons())
                            if (b->text() == QStringLiteral("停止"))
                                b->click();
                    },
                    QStringLiteral("StopWorkBox"));
                driver->expect<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Discard)->click(); },
                                            QStringLiteral("SaveLogBox"));
                QVERIFY(FrmMain->Background->Running());
                FrmMain->close();
            });
        });
        trigger("MnuCalcTotalAllFq");
        QCOMPARE(question, QStringLiteral("正在计算所有粒子的电磁力合力，是否停止它并退出？"));
        QCOMPARE(logText(), before);
        QTRY_VERIFY(!FrmMain->isVisible());
    }
};

KALVORIA_TEST_MAIN(TestBackground)
#include "tst_background.moc"
