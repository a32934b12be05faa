// The lattice-shape form through the real window: its menu item, what it shows, what it
// stores and refuses, and the energy and Madelung commands of the Run menu.
#include "UiTestFixture.h"

#include "dialogs/UFrmLatticeShape.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>

namespace {

// Looks a combo box up among the form's descendants by its object name, the way every test here
// reaches ComboKind and ComboCharges.
QComboBox* choice(QWidget* form, const char* name)
{
    return form->findChild<QComboBox*>(QString::fromLatin1(name));
}

// The user types the three counts and picks the two choices.
void fill(QDialog* d, const QString& na, const QString& nb, const QString& nc, const QString& kind,
          const QString& charges)
{
    setEdit(d, "EditNA", na);
    setEdit(d, "EditNB", nb);
    setEdit(d, "EditNC", nc);
    // The two choices are picked by their captions, so the strings passed in must match the combo
    // items' texts exactly.
    choice(d, "ComboKind")->setCurrentText(kind);
    choice(d, "ComboCharges")->setCurrentText(charges);
}

// Collects the captions of a main-window menu in order, with each separator as "-", so a whole
// menu can be compared as one string list.
QStringList captions(const char* menu)
{
    QStringList list;
    for (QAction* a : FrmMain->findChild<QMenu*>(QString::fromLatin1(menu))->actions())
        list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
}

} // namespace

class TestLatticeShape : public UiTest {
    Q_OBJECT

    DialogDriver::Shown FBox;

private slots:
    // Checks that the lattice item sits behind a separator at the end of MnuSetup, and that the
    // four energy and Madelung items are the last entries of MnuRun, behind their own separator.
    void menuItemsAfterASeparator()
    {
        const QStringList setup = captions("MnuSetup");
        QCOMPARE(setup, (QStringList{QStringLiteral("设置晶胞结构与数量&Count"),
                                     QStringLiteral("每次计算之前清空显示区&AutoClear"), QStringLiteral("-"),
                                     QStringLiteral("设置晶格类型与规模&Lattice")}));
        const QStringList run = captions("MnuRun");
        // mid(size - 5) takes only the last five entries, so items earlier in MnuRun do not affect
        // this comparison.
        QCOMPARE(run.mid(run.size() - 5), (QStringList{QStringLiteral("-"), QStringLiteral("计算指定元胞的势能(&E)"),
                                                       QStringLiteral("所有粒子的势能(&P)"),
                                                       QStringLiteral("计算晶体的总势能(Total &U)"),
                                                       QStringLiteral("计算马德隆常数(&M)")}));
        // The entry just before that separator fixes where the block starts: right after the item
        // that shows the gravity components.
        QCOMPARE(run.at(run.size() - 6), QStringLiteral("显示当前的引力计算的各分量(&4)"));
    }

    // Reads what the form shows when it first opens, stores a 2×2×2 simple lattice with
    // alternating charges, then builds it and runs the Madelung, cell-energy and total-energy
    // commands on it.
    void formShowsTheStoredShapeAndStoresRockSalt()
    {
        QString caption;
        QStringList seen;
        // The handler is queued before trigger() opens the form and runs while the form is shown;
        // the captured values are compared only after trigger() returns.
        driver->expectForm(QStringLiteral("FrmLatticeShape"), [&](QDialog* d) {
            caption = d->windowTitle();
            for (const char* name : {"EditNA", "EditNB", "EditNC"})
                seen << edit(d, name)->text();
            seen << choice(d, "ComboKind")->currentText() << choice(d, "ComboCharges")->currentText();
            for (const char* name : {"EditNALabel", "EditNBLabel", "EditNCLabel"})
                seen << d->findChild<QLabel*>(QString::fromLatin1(name))->text();
            // With BtnYes as the default button, Enter in any edit accepts the form.
            QVERIFY(d->findChild<QPushButton*>(QStringLiteral("BtnYes"))->isDefault());
            fill(d, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("简单晶格"),
                 QStringLiteral("正负交替电荷"));
            click(d, "BtnYes");
        });
        trigger("MnuLatticeShape");
        QCOMPARE(caption, QStringLiteral("晶格类型与规模"));
        // On first opening the form shows the stored shape before anything has been set: counts of
        // 1 and same-sign charges.
        QCOMPARE(seen, (QStringList{"1", "1", "1", QStringLiteral("简单晶格"), QStringLiteral("同号电荷"),
                                    QStringLiteral("晶胞数目na："), QStringLiteral("晶胞数目nb："),
                                    QStringLiteral("晶胞数目nc：")}));
        // The form ends with result 6 after BtnYes; the reopening below ends with 7 after BtnNo.
        QCOMPARE(FrmLatticeShape->result(), 6);
        QCOMPARE(FrmMain->LatticeShape.NA, 2);
        QCOMPARE(FrmMain->LatticeShape.Charges, TChargePattern::Alternating);
        // Storing the shape builds nothing; the lattice command does.
        QCOMPARE(FrmMain->Nodes.CellCount, 0);
        trigger("MnuCalcSingleCrystalPosition");
        // Two cells per axis give 27 particles, which is (2+1)·(2+1)·(2+1); the log numbers them 0
        // to 26.
        QCOMPARE(FrmMain->Nodes.CellCount, 27);
        QVERIFY(logText().contains(QStringLiteral("粒子序号：26\r\n")));
        QVERIFY(logText().contains(QStringLiteral("电量q(C):-1E-8\r\n")));

        // The startsWith checks rely on AutoClear, which is on at start, emptying the log before
        // each calculation, so each report begins the log.
        trigger("MnuCalcMadelung");
        // With 27 particles numbered 0 to 26, the centre one is 13, the middle of the 3×3×3 block.
        QVERIFY2(logText().startsWith(QStringLiteral("最近邻距离r0(m):1E-8\r\n中心粒子序号:13\r\n有限晶体的马德隆和:2.1335207792784")),
                 qPrintable(logText()));
        // Twenty-seven alternating charges cannot cancel, so a net charge of one particle, 1E-8,
        // is left, and the report warns that the finite sum is not an approximation of the
        // constant.
        QVERIFY2(logText().endsWith(QStringLiteral("无限晶体的马德隆常数(Ewald):1.74756459463318\r\n晶体净电荷Q(C):1E-8\r\n"
                                                   "注意：晶体带净电荷，有限晶体的和含有净电荷的贡献，不是马德隆常数的近似！\r\n"
                                                   "Evjen方法的马德隆和:1.45602992562998\r\n\r\n")),
                 qPrintable(logText()));

        // The cell-energy command asks for the cell number in an input box, so the answer 13 must
        // be queued before the command runs.
        driver->answerInputBox(QStringLiteral("13"));
        trigger("MnuCalcCellEnergy");
        // The "-" after U(J): pins the sign of the reported energy as negative, not just its
        // presence.
        QVERIFY(logText().startsWith(QStringLiteral("\r\n当前计算元胞序号:13\r\n电势能U(J):-")));
        trigger("MnuCalcTotalEnergy");
        QVERIFY(logText().startsWith(QStringLiteral("晶体粒子数:27\r\n晶体的电势能总和U(J):-")));

        // The form opens again with what was stored.
        driver->expectForm(QStringLiteral("FrmLatticeShape"), [&](QDialog* d) {
            // The second opening must show what the first one stored: NA of 2 and alternating
            // charges.
            seen = {edit(d, "EditNA")->text(), choice(d, "ComboCharges")->currentText()};
            click(d, "BtnNo");
        });
        trigger("MnuLatticeShape");
        QCOMPARE(seen, (QStringList{"2", QStringLiteral("正负交替电荷")}));
        QCOMPARE(FrmLatticeShape->result(), 7);
    }

    // Choosing face-centred disables the alternating item (index 1) and moves a selection of it
    // back to same-sign charges; the stored shape follows the combos.
    void faceCentredCannotAlternate()
    {
        bool enabledBefore = false, enabledAfter = true;
        QString charges;
        driver->expectForm(QStringLiteral("FrmLatticeShape"), [&](QDialog* d) {
            QComboBox* c = choice(d, "ComboCharges");
            auto* model = qobject_cast<QStandardItemModel*>(c->model());
            // Index 1, the alternating choice, is selected while it is still enabled.
            c->setCurrentIndex(1);
            enabledBefore = model->item(1)->isEnabled();
            choice(d, "ComboKind")->setCurrentText(QStringLiteral("面心晶格"));
            enabledAfter = model->item(1)->isEnabled();
            charges = c->currentText();
            click(d, "BtnYes");
        });
        trigger("MnuLatticeShape");
        QVERIFY(enabledBefore);
        QVERIFY(!enabledAfter);
        QCOMPARE(charges, QStringLiteral("同号电荷"));
        QCOMPARE(FrmMain->LatticeShape.Kind, TLatticeKind::FaceCentred);
        QCOMPARE(FrmMain->LatticeShape.Charges, TChargePattern::Same);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("errorBox");
        QTest::addColumn<QString>("selected"); // the text selected when the form comes back
        QTest::addColumn<int>("mend");         // the count typed there (a whole edit's text), or 0 for Esc
        QTest::newRow("zero cells") << QStringList{"0", "1", "1"} << QStringLiteral("晶胞数目必须是正整数，请重新输入！")
                                    << false << QString() << 0;
        QTest::newRow("negative cells") << QStringList{"3", "-2", "1"}
                                        << QStringLiteral("晶胞数目必须是正整数，请重新输入！") << false << QString() << 0;
        // Forty-six cells a side must be refused by the 100000-particle limit; counted as n+1
        // points per axis, as the 27 above, that is 47³ = 103823.
        QTest::newRow("too many particles") << QStringList{"46", "46", "46"}
                                            << QStringLiteral("晶格粒子数不能超过100000，请重新输入！") << false
                                            << QString() << 0;
        // A count that does not convert is reported in the application's error box, and the form
        // comes back with 'two' selected in its field.
        QTest::newRow("not an integer") << QStringList{"2", "two", "2"}
                                        << QStringLiteral("'two' is not a valid integer value.") << true << "two" << 0;
        // Same input, but "4" typed over the selected 'two' and then Return store a 2×4×2
        // body-centred shape.
        QTest::newRow("not an integer, typed over") << QStringList{"2", "two", "2"}
                                                    << QStringLiteral("'two' is not a valid integer value.") << true
                                                    << "two" << 4;
    }

    // A refused shape stores nothing; the form comes back with what was typed (a count that did not
    // convert selected), and stores nothing on Esc.
    void refusals()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(bool, errorBox);
        QFETCH(QString, selected);
        QFETCH(int, mend);
        // First opening: types the row's counts into a body-centred, same-sign form and accepts
        // it.
        driver->expectForm(QStringLiteral("FrmLatticeShape"), [&](QDialog* d) {
            fill(d, typed[0], typed[1], typed[2], QStringLiteral("体心晶格"), QStringLiteral("同号电荷"));
            click(d, "BtnYes");
        });
        // FBox, a member, receives the text, icon and title of the refusal box, which is
        // acknowledged between the two openings.
        driver->acknowledgeMessage(&FBox);
        QStringList again;
        QString kind, selectedAgain;
        // One trigger below opens the form twice, because the refusal brings it back, so both
        // handlers and the message answer are queued first, in that order.
        driver->expectForm(QStringLiteral("FrmLatticeShape"), [&](QDialog* d) {
            for (const char* e : {"EditNA", "EditNB", "EditNC"})
                again << edit(d, e)->text();
            kind = choice(d, "ComboKind")->currentText();
            // The field read here is the one that has focus after the refusal; its selection is
            // read only when it is a line edit.
            if (auto* field = qobject_cast<QLineEdit*>(d->focusWidget()))
                selectedAgain = field->selectedText();
            // With the bad count selected, typing the digits replaces it, so EditNB holds "4".
            if (mend)
                QTest::keyClicks(d->focusWidget(), QString::number(mend));
            // Return accepts the mended form; Esc dismisses it, and nothing is stored.
            QTest::keyClick(d->focusWidget(), mend ? Qt::Key_Return : Qt::Key_Escape);
        });
        trigger("MnuLatticeShape");
        // QTRY_VERIFY spins the event loop until every queued answer has been used, so a form or
        // box that never appeared fails here.
        QTRY_VERIFY(driver->allAnswered());
        QCOMPARE(FBox.text, message);
        QCOMPARE(FBox.icon, QMessageBox::Critical);
        // The conversion error arrives in the box titled with ApplicationTitle; the range checks
        // use their own prompt title.
        QCOMPARE(FBox.title, errorBox ? QString::fromUtf8(ApplicationTitle) : QStringLiteral("系统提示"));
        QCOMPARE(again, typed);
        QCOMPARE(kind, QStringLiteral("体心晶格"));
        // The range rows give a null string and skip this check.
        if (!selected.isNull())
            QCOMPARE(selectedAgain, selected);
        // A default-constructed shape stands for "nothing stored"; the mended row expects NB of 4,
        // the other two counts as typed, and the body-centred kind.
        TLatticeShape expected;
        if (mend) {
            expected.NA = typed[0].toInt();
            expected.NB = mend;
            expected.NC = typed[2].toInt();
            expected.Kind = TLatticeKind::BodyCentred;
        }
        QVERIFY(FrmMain->LatticeShape == expected);
    }

    // The close box and Esc both leave NA at its initial 1; the form's result is 2 after closing
    // and 7 after Esc.
    void closeBoxAndEscStoreNothing()
    {
        // Pass 0 closes the form through its close box; pass 1 presses Esc.
        for (int how = 0; how < 2; ++how) {
            driver->expectForm(QStringLiteral("FrmLatticeShape"), [&](QDialog* d) {
                setEdit(d, "EditNA", QStringLiteral("5"));
                if (how == 0)
                    d->close();
                else
                    QTest::keyClick(d, Qt::Key_Escape);
            });
            trigger("MnuLatticeShape");
            QCOMPARE(FrmLatticeShape->result(), how == 0 ? 2 : 7);
            QCOMPARE(FrmMain->LatticeShape.NA, 1);
        }
    }
};

KALVORIA_TEST_MAIN(TestLatticeShape)
#include "tst_latticeshape.moc"
