// The bad-input sweep through the real window: every number field of the four dialogs and
// every index field, typed as a user types, answered by the error box or stored and printed as a
// number; the probe at 0 and 1e-300; a name beyond code page 936 through save and open.
// The sizing boxes and the indices that stop silently are swept in tst_commands.

#include "UiTestFixture.h"

#include "text/UException.h"
#include "text/UNumText.h"
#include "tests/ReportNumbers.h"

#include <QFileDialog>
#include <QTemporaryDir>

namespace {

const QString Megabyte(1 << 20, QLatin1Char('9'));

// Texts that no number field and no index field takes.
const QStringList NotNumbers = {"", "   ", "1,5", "abc", "1e999", "nan", "inf", "１，５", "１２ａ", Megabyte};

// What the error box shows for text typed into an edit, which keeps at most maxLength characters.
QString ErrorFor(const QString& typed, const char* kind)
{
    const QString kept = typed.left(QLineEdit().maxLength());
    return QString::fromStdString(ErrorBoxText("'" + kept.toStdString() + "' is not a valid " + kind + " value"));
}

double* TemplateField(const QByteArray& edit)
{
    TUnitCell& cell = FrmMain->CrystalCell;
    const QHash<QByteArray, double*> fields{
        {"EditA", &cell.A}, {"EditB", &cell.B}, {"EditC", &cell.C}, {"EditM", &cell.M}, {"EditQ", &cell.Q}};
    return fields.value(edit);
}

} // namespace

class TestBadInput : public UiTest {
    Q_OBJECT

    DialogDriver::Shown FBox;

    // Types text into one edit of the form and presses Yes.
    void typeAndAccept(const QString& form, const QByteArray& editName, const QString& text)
    {
        driver->expectForm(form, [editName, text](QDialog* d) {
            setEdit(d, editName.constData(), text);
            click(d, "BtnYes");
        });
    }

    // Records the text of one edit of the form shown again, and closes it with Esc.
    void escapeForm(const QString& form, const QByteArray& editName, QString* text)
    {
        driver->expectForm(form, [editName, text](QDialog* d) {
            *text = edit(d, editName.constData())->text();
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
        });
    }

    void checkBox(const QString& expected)
    {
        QCOMPARE(FBox.text, expected);
        QCOMPARE(FBox.icon, QMessageBox::Critical);
        // A megabyte typed comes back as a box of bounded size.
        QVERIFY(FBox.text.toUtf8().size() <= 1010);
    }

private slots:
    void init()
    {
        UiTest::init();
        FBox = {};
    }

    void numberFields_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed"); // null: refused
        struct Field {
            const char* Action;
            const char* Form;
            const char* Edit;
        };
        const Field fields[] = {
            {"MnuCount", "FrmSetupCrystal", "EditA"},  {"MnuCount", "FrmSetupCrystal", "EditB"},
            {"MnuCount", "FrmSetupCrystal", "EditC"},  {"MnuCount", "FrmSetupCrystal", "EditM"},
            {"MnuCount", "FrmSetupCrystal", "EditQ"},  {"MnuCalcG", "FrmSetItem", "EditX"},
            {"MnuCalcG", "FrmSetItem", "EditY"},       {"MnuCalcG", "FrmSetItem", "EditZ"},
            {"MnuCalcG", "FrmSetItem", "EditM"},       {"MnuCalcG", "FrmSetItem", "EditQ"},
            {"MnuCalcG", "FrmSetItem", "EditEpsr"},    {"MnuCalcFq", "FrmSet2CellIndex", "EditEpsr"},
        };
        const QList<QPair<QString, QString>> extremes = {{"1e308", "1E308"},
                                                         {"5e-324", "4.94065645841247E-324"},
                                                         {"-0", "0"},
                                                         {"-1e-400", "0"},
                                                         {"－２．５Ｅ－１０", "-2.5E-10"}};
        for (const Field& f : fields) {
            for (const QString& text : NotNumbers)
                QTest::addRow("%s %s '%s'", f.Form, f.Edit, qPrintable(text.left(12)))
                    << QByteArray(f.Action) << f.Form << QByteArray(f.Edit) << text << QString();
            for (const auto& [text, printed] : extremes)
                QTest::addRow("%s %s %s", f.Form, f.Edit, qPrintable(text))
                    << QByteArray(f.Action) << f.Form << QByteArray(f.Edit) << text << printed;
        }
    }

    // Refused with the conversion error, or stored and printed as a number; the reports that
    // follow print only numbers, INF where a force overflows.
    void numberFields()
    {
        QFETCH(QByteArray, action);
        QFETCH(QString, form);
        QFETCH(QByteArray, edit);
        QFETCH(QString, text);
        QFETCH(QString, printed);
        trigger("MnuCalcSingleCrystalPosition");
        FrmMain->Setup.AutoClear = false;
        typeAndAccept(form, edit, text);
        QString again = QStringLiteral("not shown");
        if (printed.isNull()) {
            driver->acknowledgeMessage(&FBox);
            // The set-up form comes back holding what was typed; Esc then stores nothing.
            if (action == "MnuCount")
                escapeForm(form, edit, &again);
        }
        const TUnitCell before = FrmMain->CrystalCell;
        trigger(action.constData());
        if (printed.isNull()) {
            QTRY_VERIFY(driver->allAnswered());
            checkBox(ErrorFor(text, "floating point"));
            if (action == "MnuCount") {
                QCOMPARE(again, text.left(QLineEdit().maxLength()));
                const TUnitCell& after = FrmMain->CrystalCell;
                QVERIFY(after.Name == before.Name && after.A == before.A && after.B == before.B &&
                        after.C == before.C && after.M == before.M && after.Q == before.Q);
            }
            return;
        }
        if (action == "MnuCount") {
            QCOMPARE(QString::fromStdString(FloatToStr(*TemplateField(edit))), printed);
            trigger("MnuCalcSingleCrystalPosition");
        } else if (action == "MnuCalcFq") {
            QCOMPARE(QString::fromStdString(FloatToStr(FrmMain->Epsr)), printed);
        } else if (edit != "EditEpsr") {
            const QString unit = edit == "EditM" ? QStringLiteral("kg") : edit == "EditQ" ? QStringLiteral("C") : QStringLiteral("米");
            QVERIFY(logText().contains("（" + unit + "）：" + printed + "\r\n"));
        }
        // Every force of the template: pair, per-particle and all-particle totals, and the probe.
        FrmMain->Nodes.InitFqTemp(8);
        FrmMain->Nodes.InitFgTemp(8);
        for (const char* report : {"MnuCalcTotalAllFq", "MnuToTalAllFg"})
            trigger(report);
        typeAndAccept(QStringLiteral("FrmSet2CellIndex"), "EditIndex2", QStringLiteral("7"));
        trigger("MnuCalcFq");
        QCOMPARE(QString::fromStdString(FirstMalformedNumber(FrmMain->Lines->Text())), QString());
        QVERIFY(FBox.text.isEmpty());
    }

    void indexFields_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QByteArray>("edit"); // empty: the command's input box
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notice"); // null: refused
        const QString tooLarge = QStringLiteral("当前输入的序号不能大于晶格元胞的数量！\r\n系统终止计算！\r\n");
        const QStringList refused = NotNumbers + QStringList{"2147483648", "0x1", "-2147483649"};
        const QList<QPair<const char*, const char*>> fields = {{"MnuCalcFq", "EditIndex1"}, {"MnuCalcFq", "EditIndex2"},
                                                               {"MnuCalcFg", "EditIndex1"}, {"MnuCalcFg", "EditIndex2"},
                                                               {"MnuSingle2TotalFq", ""},   {"MnuTotalFg", ""}};
        for (const auto& [action, edit] : fields) {
            for (const QString& text : refused)
                QTest::addRow("%s %s '%s'", action, edit, qPrintable(text.left(12)))
                    << QByteArray(action) << QByteArray(edit) << text << QString();
            if (!*edit)
                QTest::addRow("%s largest integer", action)
                    << QByteArray(action) << QByteArray() << QStringLiteral("2147483647") << tooLarge;
        }
    }

    // Refused with the conversion error before the log is touched; the largest integer as a
    // particle index gives the notice that it is out of range.
    void indexFields()
    {
        QFETCH(QByteArray, action);
        QFETCH(QByteArray, edit);
        QFETCH(QString, text);
        QFETCH(QString, notice);
        trigger("MnuCalcSingleCrystalPosition");
        FrmMain->Nodes.InitFqTemp(8);
        FrmMain->Nodes.InitFgTemp(8);
        const QString before = logText();
        if (edit.isEmpty())
            driver->answerInputBox(text);
        else
            typeAndAccept(QStringLiteral("FrmSet2CellIndex"), edit, text);
        if (notice.isNull())
            driver->acknowledgeMessage(&FBox);
        trigger(action.constData());
        if (notice.isNull()) {
            QTRY_VERIFY(driver->allAnswered());
            checkBox(ErrorFor(text, "integer"));
            QCOMPARE(logText(), before);
        } else {
            QCOMPARE(logText(), notice + "\r\n");
        }
    }

    void latticeShapeFields_data()
    {
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // null: stored
        const QString notPositive = QStringLiteral("晶胞数目必须是正整数，请重新输入！");
        const QString tooMany = QStringLiteral("晶格粒子数不能超过100000，请重新输入！");
        const QStringList refused = NotNumbers + QStringList{"2147483648", "0x1", "-2147483649"};
        // With the other two counts at 1 a count of n gives 4(n + 1) particles: 24999 is the most allowed.
        const QList<QPair<QString, QString>> counts = {{"0", notPositive},       {"-1", notPositive},
                                                       {"-2147483648", notPositive}, {"25000", tooMany},
                                                       {"2147483647", tooMany},  {"24999", QString()}};
        for (const char* edit : {"EditNA", "EditNB", "EditNC"}) {
            for (const QString& text : refused)
                QTest::addRow("%s '%s'", edit, qPrintable(text.left(12)))
                    << QByteArray(edit) << text << ErrorFor(text, "integer");
            for (const auto& [text, message] : counts)
                QTest::addRow("%s %s", edit, qPrintable(text)) << QByteArray(edit) << text << message;
        }
    }

    // A count that is no integer gets the conversion error, one out of range the form's own
    // message; either way nothing is stored. The largest count allowed is stored.
    void latticeShapeFields()
    {
        QFETCH(QByteArray, edit);
        QFETCH(QString, text);
        QFETCH(QString, message);
        typeAndAccept(QStringLiteral("FrmLatticeShape"), edit, text);
        QString again = QStringLiteral("not shown");
        if (!message.isNull()) {
            driver->acknowledgeMessage(&FBox);
            // The form comes back with what was typed; Esc then stores nothing.
            escapeForm(QStringLiteral("FrmLatticeShape"), edit, &again);
        }
        trigger("MnuLatticeShape");
        TLatticeShape expected;
        if (message.isNull()) {
            (edit == "EditNA" ? expected.NA : edit == "EditNB" ? expected.NB : expected.NC) = text.toInt();
            QVERIFY(FBox.text.isEmpty());
        } else {
            QTRY_VERIFY(driver->allAnswered());
            checkBox(message);
            QCOMPARE(again, text.left(QLineEdit().maxLength()));
        }
        QVERIFY(FrmMain->LatticeShape == expected);
        QCOMPARE(FrmMain->Nodes.CellCount, 0);
    }

    // What a Chinese input method commits in full width reads as its ASCII form, in the forms, the
    // pair dialog and the input boxes: the same values, the same report.
    void fullWidthIsReadAsItsAsciiForm()
    {
        typeAndAccept(QStringLiteral("FrmSetupCrystal"), "EditA", QStringLiteral("５．６４Ｅ－１０"));
        trigger("MnuCount");
        QCOMPARE(FrmMain->CrystalCell.A, 5.64e-10);
        trigger("MnuCalcSingleCrystalPosition");

        const auto pair = [this](const QString& i1, const QString& i2, const QString& epsr) {
            driver->expectForm(QStringLiteral("FrmSet2CellIndex"), [=](QDialog* d) {
                setEdit(d, "EditIndex1", i1);
                setEdit(d, "EditIndex2", i2);
                setEdit(d, "EditEpsr", epsr);
                click(d, "BtnYes");
            });
            trigger("MnuCalcFq");
            return logText();
        };
        const QString ascii = pair("0", "7", "2.5");
        QVERIFY(ascii.contains(QStringLiteral("计算的单元序号2：7")));
        QCOMPARE(pair(QStringLiteral("０"), QStringLiteral("\u3000７"), QStringLiteral("＋２．５")), ascii);
        QCOMPARE(FrmMain->Epsr, 2.5);

        for (const char* action : {"MnuInitFqCount", "MnuInitTempGravCount"}) {
            driver->expect<QInputDialog>([](QInputDialog* d) {
                auto* line = d->findChild<QLineEdit*>();
                line->selectAll();
                QInputMethodEvent typed;
                typed.setCommitString(QStringLiteral("８\u3000"));
                QApplication::sendEvent(line, &typed);
                d->accept();
            });
            trigger(action);
        }
        QCOMPARE(FrmMain->Nodes.FqTempCount, 8);
        QCOMPARE(FrmMain->Nodes.FgTempCount, 8);
        QVERIFY(FBox.text.isEmpty());
    }

    void probeAtZeroAndTinyDistance_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("forces");
        QTest::newRow("at the template: no force") << "0" << "万有引力q1（N):0\r\n电磁引力qc1（N):0\r\n";
        QTest::newRow("1e-300 away: both overflow") << "1e-300" << "万有引力q1（N):-INF\r\n电磁引力qc1（N):INF\r\n";
    }

    void probeAtZeroAndTinyDistance()
    {
        QFETCH(QString, x);
        QFETCH(QString, forces);
        driver->expectForm(QStringLiteral("FrmSetItem"), [x](QDialog* d) {
            for (const char* e : {"EditX", "EditY", "EditZ"})
                setEdit(d, e, QStringLiteral("0"));
            setEdit(d, "EditX", x);
            click(d, "BtnYes");
        });
        trigger("MnuCalcG");
        QVERIFY2(logText().endsWith(forces), qPrintable(logText()));
    }

    // A name typed into the set-up dialog, through the lattice listing, Save and Open.
    void nameBeyondCodePage936SurvivesSaveAndOpen()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emoji.txt"));
        typeAndAccept(QStringLiteral("FrmSetupCrystal"), "EditName", QStringLiteral("粒子😀€"));
        trigger("MnuCount");
        trigger("MnuCalcSingleCrystalPosition");
        const QString listing = logText();
        QCOMPARE(listing.count(QStringLiteral("名称：粒子😀€\r\n")), 8);
        for (const char* item : {"MnuSave", "MnuOpen"}) {
            driver->expect<QFileDialog>([file](QFileDialog* d) {
                d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
                static_cast<QDialog*>(d)->accept();
            });
            trigger(item);
            if (item == QByteArray("MnuSave"))
                trigger("MnuNew");
        }
        QCOMPARE(logText(), listing);
    }
};

KALVORIA_TEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
