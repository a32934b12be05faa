// The calculation commands driven through the menu and their real dialogs.

#include "UiTestFixture.h"

#include "qt/UQtBackground.h"

#include "dialogs/UFrmSetItem.h"
#include "dialogs/UFrmSetupCrystal.h"
#include "dialogs/USet2CellIndex.h"

#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include "qt/ULogView.h"
#include <QProcess>
#include <QProgressDialog>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

// Declared ahead of the class so that Script can name it; the Script lambdas built in the data
// slots call the private answerForm and answerInput of the test object they are handed.
class TestCommands;
// Arms the answers to the dialogs that one run of a command will show.
using Script = std::function<void(TestCommands&)>;
// Registers the std::function type with the meta-type system so that QTest::addColumn<Script> and
// QFETCH can carry a whole answering script through a data table.
Q_DECLARE_METATYPE(Script)

enum class Close { Yes, Enter, No, Esc, CloseBox, EnterOnNo, SpaceOnNo, EnterOnYes, SpaceOnYes };
// Lets modalResults and twoCellDialogShowsEpsrAgain keep a closing gesture as a data column.
Q_DECLARE_METATYPE(Close)

namespace {

// The laws written out again, so that the reports are checked against numbers the program did not compute.
constexpr double G = 6.672e-11;
// Every expected force below is built from these constants, and near() allows only a relative
// 1e-12. The force checks can therefore pass only while these agree with the constants behind the
// reports to about twelve digits.
constexpr double Eps0 = 8.85418781762e-12;
constexpr double Pi = 3.141592653589793;

// Expected as the title of every conversion error box, through checkErrorBox; the sizing refusals
// use a different title.
const QString AppTitle = QStringLiteral("Kalvoria晶体计算工具2021");
// The text seeded into the log before a command runs. Whether it is still there afterwards, alone
// or at the head of the log, tells clearing from appending.
const QString Earlier = QStringLiteral("之前的记录\r\n");
// Expected when the index is at least the particle count, including index 0 before any lattice
// exists (0 particles). It is also written when AutoClear would otherwise clear.
const QString TooLarge = QStringLiteral("当前输入的序号不能大于晶格元胞的数量！\r\n系统终止计算！\r\n");
// Written for the electric totals when the index is negative, when the scratch array is unsized,
// or before the lattice; reportNotices lists which case gives which notice.
const QString FqFailed = QStringLiteral("不能正常计算当前元胞和其他元胞之间的电磁力！\r\n请检查计算数据！\r\n");
// The gravity counterpart of FqFailed.
const QString FgFailed = QStringLiteral("不能正常计算当前元胞和其他元胞之间的引力！\r\n请检查计算数据！\r\n");
// Why, after either notice, when the scratch array was never sized for the eight particles.
const QString NeverSized = QStringLiteral("暂存数组的单元数(0)少于晶格的粒子数(8)，请先初始化暂存数组！\r\n");
// Thirty-eight asterisks and a line break open every entry of the listings and the all-particle
// totals, so counting it counts entries. For example, endToEnd expects 32: four reports of eight
// entries each.
const QString StarLine = QString(38, QLatin1Char('*')) + QStringLiteral("\r\n");

// Components default to zero, so Vec{} is the zero force expected for scratch entries that were
// never filled.
struct Vec {
    double x = 0, y = 0, z = 0;
    double length() const { return std::sqrt(x * x + y * y + z * z); }
};

// One particle of the template: edges a, b and c of the cell, and the mass m and charge q that
// every particle shares.
struct Crystal {
    double a, b, c, m, q;
};
// All five values at 1e-8, matching the "1E-8" texts that the set-up form shows for the untouched
// template.
const Crystal DefaultCrystal{1e-8, 1e-8, 1e-8, 1e-8, 1e-8};
// Unequal edges, so that no component cancels by symmetry.
const Crystal Slanted{1e-8, 2e-8, 3e-8, 2e-8, 3e-9};

// Bit 2 of the index selects a along x, bit 1 selects b along y and bit 0 selects c along z. Index
// 5 (binary 101) gives (a, 0, c) and index 7 gives the far body corner, the same order the lattice
// listing prints.
Vec corner(const Crystal& k, int i)
{
    return {i & 4 ? k.a : 0, i & 2 ? k.b : 0, i & 1 ? k.c : 0};
}

// The force on particle i from particle j: like charges repel, masses attract.
Vec pairForce(const Crystal& k, bool electric, int i, int j, double epsr = 1)
{
    // The force acts on i, so d points from j to i; a positive magnitude then pushes i away from
    // j.
    const Vec p = corner(k, i), o = corner(k, j);
    const Vec d{p.x - o.x, p.y - o.y, p.z - o.z};
    const double r = d.length();
    // The same particle twice gives zero distance, and a zero vector comes back instead of a
    // division by zero. This matches the zero report for equal indices and the zero entry of a
    // target in its own listing.
    if (r == 0)
        return {};
    // Coulomb's law comes out positive, so like charges repel, and gravity comes out negative,
    // pulling toward j. With the default crystal and i = 7, j = 0, r² = 3e-16, so gravity is
    // -6.672e-11·1e-16/3e-16 = -2.224e-11 N.
    const double f = electric ? k.q * k.q / (4 * Pi * Eps0 * epsr * r * r) : -G * k.m * k.m / (r * r);
    // Multiplying the magnitude by the unit vector d/r splits it into components.
    return {f * d.x / r, f * d.y / r, f * d.z / r};
}

// Sums the pulls on particle i from all eight corners, itself included; its own term is zero
// through the r == 0 branch. The permittivity is always 1, the default of pairForce.
Vec netForce(const Crystal& k, bool electric, int i)
{
    Vec sum;
    for (int j = 0; j < 8; ++j) {
        const Vec f = pairForce(k, electric, i, j);
        sum = {sum.x + f.x, sum.y + f.y, sum.z + f.z};
    }
    return sum;
}

// The number printed right after `label`, searching from `from`; NaN when there is none.
double numberAfter(const QString& text, const QString& label, qsizetype from = 0)
{
    // The search starts at `from`, so within a text holding several reports the value comes from
    // the report that begins there and not from an earlier one with the same label.
    const qsizetype at = text.indexOf(label, from);
    if (at < 0)
        return std::numeric_limits<double>::quiet_NaN();
    const qsizetype start = at + label.size();
    // The number runs up to the next CRLF, or to the end of the text when the label sits on the
    // last line.
    const qsizetype end = text.indexOf(QStringLiteral("\r\n"), start);
    bool ok = false;
    // A length of -1 makes mid() take everything after the label.
    const double value = text.mid(start, end < 0 ? -1 : end - start).toDouble(&ok);
    // A missing label or unparsable text gives NaN, and near() then fails, because every
    // comparison with NaN is false.
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

// Equal within the 15 digits that the reports print, relative to the size of the whole vector.
bool near(double actual, double expected, double scale)
{
    // The tolerance scales with the length of the whole expected vector, so a component near zero
    // is not held to relative precision on its own. With a zero vector the scale is 0, and only an
    // exact match passes.
    return std::abs(actual - expected) <= 1e-12 * std::abs(scale);
}

QString family(bool electric)
{
    // The word that separates the electric labels from the gravity labels; Fq or Fg is added as a
    // suffix beside it.
    return electric ? QStringLiteral("电磁力") : QStringLiteral("引力");
}

// Checks the components and the total of the force report that starts at `from`.
void compareForce(const QString& text, qsizetype from, bool electric, const Vec& expected)
{
    const QString f = family(electric), s = electric ? QStringLiteral("Fq") : QStringLiteral("Fg");
    // The expected magnitude serves both as the reference total and as the scale for all four
    // comparisons.
    const double scale = expected.length();
    // Each lookup starts at `from`. The labels read, for example, "X轴的电磁力Fqx(N):" for the electric
    // x component and "引力的总值Fg(N):" for the gravity total.
    const double got[] = {numberAfter(text, "X轴的" + f + s + "x(N):", from),
                          numberAfter(text, "Y轴的" + f + s + "y(N):", from),
                          numberAfter(text, "Z轴的" + f + s + "z(N):", from),
                          numberAfter(text, f + "的总值" + s + "(N):", from)};
    // The fourth value the report prints is the magnitude, so the expected total is the length of
    // the vector.
    const double want[] = {expected.x, expected.y, expected.z, scale};
    // On failure the message names the position (0 to 2 for the components, 3 for the total) and
    // both numbers to 17 significant digits, enough to show a last-digit difference.
    for (int n = 0; n < 4; ++n)
        QVERIFY2(near(got[n], want[n], scale),
                 qPrintable(QStringLiteral("value %1 at %2: %3, expected %4")
                                .arg(n)
                                .arg(from)
                                .arg(got[n], 0, 'g', 17)
                                .arg(want[n], 0, 'g', 17)));
}

// The total report of a zero force.
QString zeroReport(bool electric)
{
    // Eight lines: three components, the total and four angles, all printed as "0". A pair of
    // equal indices gives exactly this text, and so does each listing entry that was sized but
    // never computed.
    const QString f = family(electric), s = electric ? QStringLiteral("Fq") : QStringLiteral("Fg");
    return "X轴的" + f + s + "x(N):0\r\n" + "Y轴的" + f + s + "y(N):0\r\n" + "Z轴的" + f + s + "z(N):0\r\n" + f
           + "的总值" + s + "(N):0\r\n" + f + "总值与XY平面的角度AngleXY(弧度):0\r\n" + f
           + "总值与XY平面的角度AngleXY(角度):0\r\n" + f + "的总值在XY平面的投影与X轴的角度Angle(弧度):0\r\n" + f
           + "的总值在XY平面的投影与X轴的角度Angle(角度):0\r\n";
}

// The exact text of the integer conversion error box. The typed text appears between quotes
// unchanged, so an empty field gives "'' is not a valid integer value.".
QString intError(const QString& text)
{
    return "'" + text + "' is not a valid integer value.";
}

// The floating point counterpart, used for the set-up, probe and permittivity fields.
QString floatError(const QString& text)
{
    return "'" + text + "' is not a valid floating point value.";
}

// Performs one closing gesture on a shown form. The buttons are clicked by name, the keys go to
// the focused widget, and the close box is a close() call.
void closeForm(QDialog* d, Close how)
{
    // Keys go to the form itself when no child holds the focus.
    QWidget* focus = d->focusWidget() ? d->focusWidget() : d;
    switch (how) {
    case Close::Yes:
        click(d, "BtnYes");
        break;
    case Close::Enter:
        QTest::keyClick(focus, Qt::Key_Return);
        break;
    case Close::No:
        click(d, "BtnNo");
        break;
    case Close::Esc:
        QTest::keyClick(focus, Qt::Key_Escape);
        break;
    case Close::CloseBox:
        d->close();
        break;
    case Close::EnterOnNo:
    case Close::SpaceOnNo:
    case Close::EnterOnYes:
    case Close::SpaceOnYes: {
        // Tabbed to as a user does; a button the tab chain misses leaves the form open (result 0).
        const bool no = how == Close::EnterOnNo || how == Close::SpaceOnNo;
        // Only the wanted button is searched for. The Tab loop below stops as soon as it has the
        // focus.
        auto* button = d->findChild<QPushButton*>(QString::fromLatin1(no ? "BtnNo" : "BtnYes"));
        // Twelve presses are more than any of the four forms needs to go round its edits and
        // buttons. The bound keeps a button that is out of the chain from looping forever.
        for (int i = 0; i < 12 && d->focusWidget() != button; ++i)
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Tab);
        // Enter or Space is pressed only when Tab really reached the button. Otherwise the form
        // stays open and is ended below with result 0.
        if (d->focusWidget() == button)
            QTest::keyClick(button, how == Close::EnterOnNo || how == Close::EnterOnYes ? Qt::Key_Return : Qt::Key_Space);
        break;
    }
    }
    // A key that failed to close the form must not hang the test; result 0 then fails it.
    if (d->isVisible())
        d->done(0);
}

// Looks a form up among the main window's children by object name. dialogForms finds the forms
// this way without showing them, and it gives null when no such child exists.
QDialog* form(const QString& name)
{
    return FrmMain->findChild<QDialog*>(name);
}

} // namespace

// Each test arms answers with the dialog driver before it triggers a menu command, because the
// forms and input boxes are modal and appear while the command runs. Each answer records in FSeen
// what the dialog showed, and acknowledgeMessage stores the error box in FBox. init clears both
// for every test function and every data row.
class TestCommands : public UiTest {
    Q_OBJECT

    using Typed = QList<QPair<const char*, QString>>;

    // What a form or an input box found when it was shown.
    struct Seen {
        // The log at the moment the dialog appeared. autoClearRule uses it to tell a command that
        // clears before its dialog from one that clears after computing.
        QString log;
        // Edit texts keyed by object name; for an input box the single key "default" holds the
        // value it offered.
        QHash<QString, QString> texts;
        // Object names of edits that were not visible, followed by those of hidden labels that
        // have a buddy; the gravity pair dialog is expected to give exactly its permittivity edit
        // and its label.
        QStringList hidden;
        QString focus;
        // Compared with the bad text after a failed conversion, which the form selects when it
        // comes back.
        QString selected; // the text selected in the field with the focus
        QString caption, prompt;
        // Size and Yes button geometry let the gravity layout be compared with the electric one.
        QSize size;
        QRect yesButton;
    };
    // One entry per answered form or input box, in the order they were shown; a second showing
    // answered through driver->expectForm directly is not recorded here.
    QList<Seen> FSeen;
    // Filled by acknowledgeMessage with the text, title and icon of the message box that was
    // answered; it stays empty when no box was armed or shown.
    DialogDriver::Shown FBox;

    // Records what the form offers before typing anything, so texts shows the form's own filling.
    // It then types the given fields and closes the form with the chosen gesture.
    void answerForm(const char* name, Close how, const Typed& typed = {})
    {
        driver->expectForm(QString::fromLatin1(name), [this, how, typed](QDialog* d) {
            Seen s;
            s.log = logText();
            // Every line edit of the form is recorded, visible or not; invisible ones are also
            // listed as hidden.
            for (QLineEdit* e : d->findChildren<QLineEdit*>()) {
                s.texts[e->objectName()] = e->text();
                if (!e->isVisible())
                    s.hidden << e->objectName();
            }
            // Only labels with a buddy count, so captions and decoration are never reported as
            // hidden.
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->buddy() && !l->isVisible())
                    s.hidden << l->objectName();
            // The form's own focus child: the application's focus waits for the window to be activated.
            if (QWidget* f = d->focusWidget())
                s.focus = f->objectName();
            if (auto* e = qobject_cast<QLineEdit*>(d->focusWidget()))
                s.selected = e->selectedText();
            s.caption = d->windowTitle();
            s.size = d->size();
            // Every one of the four forms has a BtnYes, as dialogForms checks.
            s.yesButton = d->findChild<QPushButton*>(QStringLiteral("BtnYes"))->geometry();
            FSeen << s;
            // Fields not named keep what the form offered.
            for (const auto& [field, text] : typed)
                setEdit(d, field, text);
            closeForm(d, how);
        });
    }

    // The next input box: the text with OK, or Cancel when the text is null.
    void answerInput(const QString& text)
    {
        // Arms the next QInputDialog. Its caption, prompt and offered text are recorded before it
        // is answered.
        driver->expect<QInputDialog>([this, text](QInputDialog* d) {
            Seen s;
            s.log = logText();
            s.texts[QStringLiteral("default")] = d->textValue();
            s.caption = d->windowTitle();
            s.prompt = d->labelText();
            FSeen << s;
            // Only a null text cancels; an empty literal such as "" is typed and accepted as an
            // empty answer.
            if (text.isNull()) {
                d->reject();
            } else {
                d->setTextValue(text);
                d->accept();
            }
        });
    }

    // Must be armed before the trigger, in the order the dialogs will appear. Setting a form's
    // answer first and the box second matches a form that is refused after Yes.
    void expectBox() { driver->acknowledgeMessage(&FBox); }

    // Sets the template directly, without the set-up dialog; the name and the position stay as
    // they were.
    void useCrystal(const Crystal& k)
    {
        TUnitCell& cell = FrmMain->CrystalCell;
        cell.A = k.a;
        cell.B = k.b;
        cell.C = k.c;
        cell.M = k.m;
        cell.Q = k.q;
    }

    // The lattice comes from the template through the menu command. The default shape gives eight
    // particles, the corners that corner() numbers.
    void buildLattice(const Crystal& k = DefaultCrystal)
    {
        useCrystal(k);
        trigger("MnuCalcSingleCrystalPosition");
        QCOMPARE(FrmMain->Nodes.CellCount, 8);
    }

    // A count of zero or less skips that array, leaving it as it was; reportNotices relies on this
    // to test an array that was never sized.
    void sizeArrays(int fq, int fg)
    {
        if (fq > 0)
            QCOMPARE(FrmMain->Nodes.InitFqTemp(fq), fq);
        if (fg > 0)
            QCOMPARE(FrmMain->Nodes.InitFgTemp(fg), fg);
    }

    // Puts a known text into the log through the log object and checks that the window shows it.
    void startLogWith(const QString& text)
    {
        FrmMain->Lines->SetText(text.toStdString());
        QCOMPARE(logText(), text);
    }

    // Compares against the box the driver captured, so a matching expectBox() must have been
    // armed.
    void checkErrorBox(const QString& message)
    {
        QCOMPARE(FBox.text, message);
        QCOMPARE(FBox.title, AppTitle);
        QCOMPARE(FBox.icon, QMessageBox::Critical);
    }

    // How much is prepared before the command: nothing, the lattice, or the lattice with both
    // scratch arrays sized to 8.
    enum State { Fresh, Lattice, LatticeAndArrays };
    // Replaced means the command wrote text: replacing Earlier with AutoClear on, after it with
    // AutoClear off. Emptied means the log was only cleared, which shows only when AutoClear is
    // on.
    enum Effect { Untouched, Replaced, Emptied };

    // Each case becomes two rows, one with AutoClear on and one with it off; the second name
    // carries the ", AutoClear off" suffix.
    void addAutoClearRow(const char* name, const char* action, State state, const Script& script,
                         const QString& seen, Effect effect)
    {
        for (bool autoClear : {true, false})
            QTest::addRow("%s%s", name, autoClear ? "" : ", AutoClear off")
                << QByteArray(action) << int(state) << script << seen << int(effect) << autoClear;
    }

private slots:
    // Resets the records between data rows, so FSeen counts only the dialogs of the current row.
    void init()
    {
        UiTest::init();
        FSeen.clear();
        FBox = {};
    }

    // tabOrder, labels and initialTexts are read together by index. topToBottom is kept apart
    // because in the set-up form the name edit is placed first but reached last by Tab.
    void dialogForms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("clientSize");
        QTest::addColumn<QString>("fontFamily");
        QTest::addColumn<int>("fontPixels");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::addColumn<QStringList>("topToBottom");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("initialTexts");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");

        // The initial texts are those of the form as created. Shown by the set-up command, it is
        // refilled from the template instead, as setupDialogShowsTheTemplate checks.
        QTest::newRow("set-up")
            << "FrmSetupCrystal" << "设置晶胞结构与数量" << QSize(347, 305) << "宋体" << 12 << "立方体晶胞参数区"
            << QStringList{"EditA", "EditB", "EditC", "EditM", "EditQ", "EditName"}
            << QStringList{"EditName", "EditA", "EditB", "EditC", "EditM", "EditQ"}
            << QStringList{"边长a（m）：", "边长b（m）：", "边长c（m）：", "质量m（kg）：", "电量q(C)：", "名字："}
            << QStringList{"1E-8", "1E-8", "1E-8", "1E-8", "1E-8", "实例粒子"} << "接受&Yes" << "放弃&No";
        QTest::newRow("probe")
            << "FrmSetItem" << "粒子相对作用的粒子参数" << QSize(151, 335) << "宋体" << 12 << "设置粒子参数"
            << QStringList{"EditX", "EditY", "EditZ", "EditM", "EditQ", "EditEpsr"}
            << QStringList{"EditX", "EditY", "EditZ", "EditM", "EditQ", "EditEpsr"}
            << QStringList{"X轴坐标X（米）：", "Y轴坐标Y（米）：", "Z轴坐标Z（米）：", "质量M（kg）：", "电量Q（C）：",
                           "相对介电常数Epsr："}
            << QStringList{"", "", "", "", "", ""} << "接受&Yes" << "放弃&No";
        // The only form with a different font and pixel size.
        QTest::newRow("two cells")
            << "FrmSet2CellIndex" << "计算指定的两个元胞的序号" << QSize(190, 232) << "MS Sans Serif" << 11
            << "计算参数区" << QStringList{"EditIndex1", "EditIndex2", "EditEpsr"}
            << QStringList{"EditIndex1", "EditIndex2", "EditEpsr"}
            << QStringList{"指定的元胞序号1：", "指定的元胞序号2：", "相对介电常数Epsr："}
            << QStringList{"0", "1", "1.0"} << "确认数据&Yes" << "放弃当前的输入&No";
        QTest::newRow("lattice shape")
            << "FrmLatticeShape" << "晶格类型与规模" << QSize(190, 320) << "宋体" << 12 << "晶格参数区"
            << QStringList{"EditNA", "EditNB", "EditNC"} << QStringList{"EditNA", "EditNB", "EditNC"}
            << QStringList{"晶胞数目na：", "晶胞数目nb：", "晶胞数目nc："} << QStringList{"1", "1", "1"}
            << "确认数据&Yes" << "放弃当前的输入&No";
    }

    // Inspects each form as created, without showing it.
    void dialogForms()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QSize, clientSize);
        QFETCH(QString, fontFamily);
        QFETCH(int, fontPixels);
        QFETCH(QString, group);
        QFETCH(QStringList, tabOrder);
        QFETCH(QStringList, topToBottom);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, initialTexts);
        QFETCH(QString, yes);
        QFETCH(QString, no);

        QDialog* d = form(name);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), caption);
        QCOMPARE(d->size(), clientSize);
        // Equal minimum and maximum sizes fix the form at its size, so it cannot be resized.
        QCOMPARE(d->minimumSize(), clientSize); // fixed border: no resizing
        QCOMPARE(d->maximumSize(), clientSize);
        QCOMPARE(d->font().family(), fontFamily);
        QCOMPARE(d->font().pixelSize(), fontPixels);
        QCOMPARE(d->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(), group);

        // Each edit must hold its initial text and have a buddy label with the given text,
        // left-aligned with it and wholly above it.
        for (int i = 0; i < tabOrder.size(); ++i) {
            QLineEdit* e = edit(d, qPrintable(tabOrder[i]));
            QVERIFY2(e, qPrintable(tabOrder[i]));
            QCOMPARE(e->text(), initialTexts[i]);
            const QList<QLabel*> all = d->findChildren<QLabel*>();
            const auto label = std::find_if(all.begin(), all.end(), [e](QLabel* l) { return l->buddy() == e; });
            QVERIFY2(label != all.end(), qPrintable(tabOrder[i]));
            QCOMPARE((*label)->text(), labels[i]);
            QCOMPARE((*label)->x(), e->x());
            QVERIFY2((*label)->geometry().bottom() < e->y(), qPrintable(tabOrder[i] + " label above its edit"));
        }
        // Consecutive edits of the visual order share one x and go strictly downward.
        for (int i = 1; i < topToBottom.size(); ++i) {
            QLineEdit* upper = edit(d, qPrintable(topToBottom[i - 1]));
            QLineEdit* lower = edit(d, qPrintable(topToBottom[i]));
            QCOMPARE(lower->x(), upper->x());
            QVERIFY2(lower->y() > upper->y(), qPrintable(topToBottom[i]));
        }

        // The tab chain, from the first edit round to it again.
        QStringList chain;
        QWidget* first = edit(d, qPrintable(tabOrder.first()));
        QWidget* w = first;
        do {
            if (qobject_cast<QLineEdit*>(w) && (w->focusPolicy() & Qt::TabFocus))
                chain << w->objectName();
            w = w->nextInFocusChain();
        } while (w != first);
        QCOMPARE(chain, tabOrder);

        auto* btnYes = d->findChild<QPushButton*>(QStringLiteral("BtnYes"));
        auto* btnNo = d->findChild<QPushButton*>(QStringLiteral("BtnNo"));
        QCOMPARE(btnYes->text(), yes);
        QCOMPARE(btnNo->text(), no);
        // Being the default button, BtnYes answers Enter pressed in any edit, which is why
        // Close::Enter gives the yes result.
        QVERIFY(btnYes->isDefault());
        // BtnNo is only auto-default, so Enter presses it only once Tab has given it the focus.
        QVERIFY(!btnNo->isDefault() && btnNo->autoDefault()); // Enter presses it once it has the focus
    }

    // The picture is expected when the set-up form first shows. Reject closes the form so that
    // nothing is stored.
    void crystalPictureIsDrawn()
    {
        // Drawn when the form first shows; the set-up command shows it.
        QImage picture;
        driver->expectForm(QStringLiteral("FrmSetupCrystal"), [&](QDialog* d) {
            QLabel* img = d->findChild<QLabel*>(QStringLiteral("ImgCrystal"));
            // A label of any other size leaves the image null, and the test fails at the QVERIFY
            // below.
            if (img && img->size() == QSize(160, 125))
                picture = img->pixmap().toImage();
            d->reject();
        });
        trigger("MnuCount");
        QVERIFY(!picture.isNull());
        bool drawn = false;
        // Any pixel with a nonzero alpha counts as drawn, so a fully transparent pixmap fails.
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = qAlpha(picture.pixel(x, y)) != 0;
        QVERIFY2(drawn, "the cube picture is blank");
    }

    // Four forms times nine gestures give 36 rows. The expected results are 6 for yes, 7 for No,
    // Esc and the tabbed No, and 2 for the close box.
    void modalResults_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Close>("how");
        QTest::addColumn<int>("result");
        const struct {
            const char* what;
            const char* action;
            const char* form;
        } forms[] = {{"set-up", "MnuCount", "FrmSetupCrystal"},
                     {"probe", "MnuCalcG", "FrmSetItem"},
                     {"two cells", "MnuCalcFq", "FrmSet2CellIndex"},
                     {"lattice shape", "MnuLatticeShape", "FrmLatticeShape"}};
        const struct {
            const char* what;
            Close how;
            int result;
        } closes[] = {{"BtnYes", Close::Yes, 6},
                      {"Enter", Close::Enter, 6},
                      {"BtnNo", Close::No, 7},
                      {"Esc", Close::Esc, 7},
                      {"close box", Close::CloseBox, 2},
                      {"Tab to BtnNo, Enter", Close::EnterOnNo, 7},
                      {"Tab to BtnNo, Space", Close::SpaceOnNo, 7},
                      {"Tab to BtnYes, Enter", Close::EnterOnYes, 6},
                      {"Tab to BtnYes, Space", Close::SpaceOnYes, 6}};
        for (const auto& f : forms)
            for (const auto& c : closes)
                QTest::addRow("%s, %s", f.what, c.what) << QByteArray(f.action) << f.form << c.how << c.result;
    }

    // Only the yes result lets the command use what was typed.
    void modalResults()
    {
        // Each form gets one typed value whose effect can be seen only after a yes.
        QFETCH(QByteArray, action);
        QFETCH(QString, name);
        QFETCH(Close, how);
        QFETCH(int, result);
        const bool yes = result == 6;
        // The pair command needs a lattice, or a yes would write nothing to check.
        if (action == "MnuCalcFq")
            buildLattice();
        const Typed typed = action == "MnuCount"          ? Typed{{"EditA", "2E-8"}}
                            : action == "MnuCalcG"        ? Typed{{"EditX", "0"}}
                            : action == "MnuLatticeShape" ? Typed{{"EditNB", "3"}}
                                                          : Typed{{"EditEpsr", "2"}};
        answerForm(qPrintable(name), how, typed);
        trigger(action.constData());
        // Read after the command returns: the form keeps its result and is hidden, not destroyed.
        QCOMPARE(form(name)->result(), result);
        QVERIFY(!form(name)->isVisible());
        // Each non-yes close must leave the default: an A of 1e-8, a lattice shape with NB 1, a
        // log without the probe block, a permittivity of 1.
        if (action == "MnuCount")
            QCOMPARE(FrmMain->CrystalCell.A, yes ? 2e-8 : 1e-8);
        else if (action == "MnuCalcG")
            QCOMPARE(logText().startsWith(QStringLiteral("X轴坐标X（米）：0\r\n")), yes);
        else if (action == "MnuLatticeShape")
            QCOMPARE(FrmMain->LatticeShape.NB, yes ? 3 : 1);
        else {
            QCOMPARE(FrmMain->Epsr, yes ? 2.0 : 1.0);
            QCOMPARE(logText().startsWith(QStringLiteral("计算的单元序号1：0\r\n")), yes);
        }
    }

    // The "seen" column tells the log expected while the one dialog of the row is up: "earlier"
    // means not yet cleared, "empty" means cleared before the dialog with AutoClear on, and ""
    // means no dialog at all.
    void autoClearRule_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<int>("state");
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("seen"); // the log while the dialog is up: "earlier", "empty" or "" (none shown)
        QTest::addColumn<int>("effect");
        QTest::addColumn<bool>("autoClear");

        // These factories return Scripts, so a data row stores which answers to arm and
        // autoClearRule arms them after the lattice and arrays are ready.
        const auto form = [](const char* name, Close how, Typed typed = {}) {
            return [=](TestCommands& t) { t.answerForm(name, how, typed); };
        };
        const auto input = [](const QString& text) { return [=](TestCommands& t) { t.answerInput(text); }; };
        // A refused answer also brings the error box, which must be armed as well.
        const auto badInput = [](const QString& text) {
            return [=](TestCommands& t) {
                t.answerInput(text);
                t.expectBox();
            };
        };
        // For commands that show no dialog.
        const Script none = [](TestCommands&) {};

        addAutoClearRow("set-up never clears", "MnuCount", Fresh, form("FrmSetupCrystal", Close::Yes), "earlier",
                        Untouched);
        addAutoClearRow("lattice shape never clears", "MnuLatticeShape", Fresh, form("FrmLatticeShape", Close::Yes),
                        "earlier", Untouched);
        addAutoClearRow("electric sizing never clears", "MnuInitFqCount", Lattice, input("8"), "earlier", Untouched);
        addAutoClearRow("gravity sizing never clears", "MnuInitTempGravCount", Lattice, input(QString()), "earlier",
                        Untouched);
        // The probe clears before showing its form. Cancelling still leaves the log empty with
        // AutoClear on, because the clearing has already happened.
        addAutoClearRow("probe clears before its dialog", "MnuCalcG", Fresh, form("FrmSetItem", Close::Yes), "empty",
                        Replaced);
        addAutoClearRow("probe cancelled still cleared", "MnuCalcG", Fresh, form("FrmSetItem", Close::No), "empty",
                        Emptied);
        addAutoClearRow("lattice clears", "MnuCalcSingleCrystalPosition", Fresh, none, "", Replaced);
        // The pair commands clear only once they write, so their form still sees Earlier and a
        // cancel or refused index leaves it untouched.
        addAutoClearRow("electric pair clears after computing", "MnuCalcFq", Lattice,
                        form("FrmSet2CellIndex", Close::Yes), "earlier", Replaced);
        addAutoClearRow("electric pair cancelled", "MnuCalcFq", Lattice, form("FrmSet2CellIndex", Close::Esc),
                        "earlier", Untouched);
        // Index 8 is one past the last of the eight particles (0 to 7), so nothing is written.
        addAutoClearRow("electric pair index out of range", "MnuCalcFq", Lattice,
                        form("FrmSet2CellIndex", Close::Yes, {{"EditIndex2", "8"}}), "earlier", Untouched);
        addAutoClearRow("electric pair before the lattice", "MnuCalcFq", Fresh, form("FrmSet2CellIndex", Close::Yes),
                        "earlier", Untouched);
        addAutoClearRow("gravity pair clears after computing", "MnuCalcFg", Lattice,
                        form("FrmSet2CellIndex", Close::Yes), "earlier", Replaced);
        addAutoClearRow("gravity pair cancelled", "MnuCalcFg", Lattice, form("FrmSet2CellIndex", Close::CloseBox),
                        "earlier", Untouched);
        addAutoClearRow("gravity pair index out of range", "MnuCalcFg", Lattice,
                        form("FrmSet2CellIndex", Close::Yes, {{"EditIndex1", "8"}}), "earlier", Untouched);
        // A cancelled index box still computes, on particle 0 (see perParticleTotals), so the log
        // is replaced in both cases.
        addAutoClearRow("electric total clears after its box", "MnuSingle2TotalFq", LatticeAndArrays, input("1"),
                        "earlier", Replaced);
        addAutoClearRow("electric total, box cancelled", "MnuSingle2TotalFq", LatticeAndArrays, input(QString()),
                        "earlier", Replaced);
        // Before the lattice, index 0 gives the too-large notice, and writing that notice clears
        // like a report.
        addAutoClearRow("electric total notice also clears", "MnuSingle2TotalFq", Fresh, input("0"), "earlier",
                        Replaced);
        // A refused index writes nothing, so the log is not even cleared.
        addAutoClearRow("electric total, not an integer", "MnuSingle2TotalFq", LatticeAndArrays, badInput("x"),
                        "earlier", Untouched);
        addAutoClearRow("gravity total clears after its box", "MnuTotalFg", LatticeAndArrays, input("2"), "earlier",
                        Replaced);
        addAutoClearRow("gravity total, box cancelled", "MnuTotalFg", LatticeAndArrays, input(QString()), "earlier",
                        Replaced);
        addAutoClearRow("gravity total, not an integer", "MnuTotalFg", LatticeAndArrays, badInput("x"), "earlier",
                        Untouched);
        addAutoClearRow("all electric totals clear", "MnuCalcTotalAllFq", LatticeAndArrays, none, "", Replaced);
        // The failure notice of the all-particle totals also counts as writing.
        addAutoClearRow("all electric totals failing clear", "MnuCalcTotalAllFq", Fresh, none, "", Replaced);
        addAutoClearRow("electric listing clears", "MnuShowSepFq", LatticeAndArrays, none, "", Replaced);
        addAutoClearRow("empty electric listing clears", "MnuShowSepFq", Fresh, none, "", Replaced);
        addAutoClearRow("all gravity totals clear", "MnuToTalAllFg", LatticeAndArrays, none, "", Replaced);
        addAutoClearRow("gravity listing clears", "MnuShowAllTempFg", LatticeAndArrays, none, "", Replaced);
    }

    // The AutoClear rule for every command that writes to the log. It checks the log at the dialog
    // and after the command, against the state, the answers and the flag of each row.
    void autoClearRule()
    {
        QFETCH(QByteArray, action);
        QFETCH(int, state);
        QFETCH(Script, script);
        QFETCH(QString, seen);
        QFETCH(int, effect);
        QFETCH(bool, autoClear);

        if (state != Fresh)
            buildLattice();
        if (state == LatticeAndArrays)
            sizeArrays(8, 8);
        // AutoClear starts on after init; the menu item turns it off for the second row of each
        // case.
        if (!autoClear)
            trigger("MnuAutoClear");
        QCOMPARE(FrmMain->Setup.AutoClear, autoClear);
        startLogWith(Earlier);

        // Arms the answers before the trigger, since the dialogs appear while the command runs.
        script(*this);
        trigger(action.constData());

        if (seen.isEmpty()) {
            QVERIFY(FSeen.isEmpty());
        } else {
            QCOMPARE(FSeen.size(), 1);
            QCOMPARE(FSeen[0].log, seen == "empty" && autoClear ? QString() : Earlier);
        }
        // Untouched rows keep Earlier. Emptied rows keep Earlier only with AutoClear off, and are
        // empty with it on. Replaced rows must have lost Earlier with AutoClear on, or still start
        // with it and have grown with AutoClear off.
        const QString log = logText();
        if (effect == Untouched || (effect == Emptied && !autoClear))
            QCOMPARE(log, Earlier);
        else if (effect == Emptied)
            QCOMPARE(log, QString());
        else if (autoClear)
            QVERIFY2(!log.isEmpty() && !log.contains(QStringLiteral("之前的记录")), qPrintable(log));
        else
            QVERIFY2(log.startsWith(Earlier) && log.size() > Earlier.size(), qPrintable(log));
    }

    // One row per field that converts text. logAfter is the log after the refusal: Earlier, except
    // for the probe, which has cleared it before its form.
    void conversionErrors_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logAfter");

        const auto form = [](const char* name, Typed typed) {
            return [=](TestCommands& t) { t.answerForm(name, Close::Yes, typed); };
        };
        const auto input = [](const QString& text) { return [=](TestCommands& t) { t.answerInput(text); }; };

        QTest::newRow("set-up, mass") << QByteArray("MnuCount") << Script(form("FrmSetupCrystal", {{"EditM", "abc"}}))
                                      << floatError("abc") << Earlier;
        // The probe clears before its form appears, so the log is already empty when the box
        // comes.
        QTest::newRow("probe, Chinese text: log already cleared")
            << QByteArray("MnuCalcG") << Script(form("FrmSetItem", {{"EditX", "一二"}})) << floatError("一二")
            << QString();
        // Y and Q are both bad, yet only Y, the earlier field, is named: conversion stops at the
        // first bad field.
        QTest::newRow("probe, the first bad edit is named")
            << QByteArray("MnuCalcG") << Script(form("FrmSetItem", {{"EditY", "y"}, {"EditQ", "q"}}))
            << floatError("y") << QString();
        QTest::newRow("probe, permittivity")
            << QByteArray("MnuCalcG") << Script(form("FrmSetItem", {{"EditEpsr", "1,5"}})) << floatError("1,5")
            << QString();
        QTest::newRow("electric pair, first index")
            << QByteArray("MnuCalcFq") << Script(form("FrmSet2CellIndex", {{"EditIndex1", "abc"}}))
            << intError("abc") << Earlier;
        QTest::newRow("electric pair, second index not whole")
            << QByteArray("MnuCalcFq") << Script(form("FrmSet2CellIndex", {{"EditIndex2", "1.5"}}))
            << intError("1.5") << Earlier;
        QTest::newRow("electric pair, permittivity")
            << QByteArray("MnuCalcFq") << Script(form("FrmSet2CellIndex", {{"EditEpsr", "x"}})) << floatError("x")
            << Earlier;
        // An empty index is an integer error too, quoted as ''.
        QTest::newRow("gravity pair, empty index")
            << QByteArray("MnuCalcFg") << Script(form("FrmSet2CellIndex", {{"EditIndex1", ""}})) << intError("")
            << Earlier;
        QTest::newRow("electric sizing") << QByteArray("MnuInitFqCount") << Script(input("abc")) << intError("abc")
                                         << Earlier;
        QTest::newRow("gravity sizing, not whole")
            << QByteArray("MnuInitTempGravCount") << Script(input("8.0")) << intError("8.0") << Earlier;
        QTest::newRow("electric total index") << QByteArray("MnuSingle2TotalFq") << Script(input("x1"))
                                              << intError("x1") << Earlier;
        QTest::newRow("gravity total index") << QByteArray("MnuTotalFg") << Script(input("七")) << intError("七")
                                             << Earlier;
        QTest::newRow("lattice shape, cells along c not whole")
            << QByteArray("MnuLatticeShape") << Script(form("FrmLatticeShape", {{"EditNC", "1.5"}})) << intError("1.5")
            << Earlier;
    }

    // The error box names the text; nothing is written and nothing else changes.
    void conversionErrors()
    {
        // The same refusal rules for every command that converts typed text.
        QFETCH(QByteArray, action);
        QFETCH(Script, script);
        QFETCH(QString, message);
        QFETCH(QString, logAfter);
        // Both arrays are sized to 5, a value no command here uses, so a 5 afterwards shows that
        // the refused sizing stored nothing.
        buildLattice();
        sizeArrays(5, 5);
        startLogWith(Earlier);
        script(*this);
        // Armed before the form that comes back, because the box appears first.
        expectBox();
        // The set-up and lattice-shape forms come back after the box; closed, they store nothing.
        const bool comesBack = action == "MnuCount" || action == "MnuLatticeShape";
        // Both forms show again after the box; closing them with the close box must store nothing
        // typed on either showing.
        if (comesBack)
            answerForm(action == "MnuCount" ? "FrmSetupCrystal" : "FrmLatticeShape", Close::CloseBox);
        trigger(action.constData());
        checkErrorBox(message);
        if (comesBack) {
            // Two showings recorded: the refused one and the one that came back.
            QCOMPARE(FSeen.size(), 2);
            // Neither the lattice shape nor the mass takes anything from the refused form.
            QCOMPARE(FrmMain->LatticeShape, TLatticeShape());
            QCOMPARE(FrmMain->CrystalCell.M, 1e-8);
        }
        QCOMPARE(logText(), logAfter);
        // The permittivity stays at 1 even when only the permittivity field of the pair form was
        // bad.
        QCOMPARE(FrmMain->Epsr, 1.0);
        QCOMPARE(FrmMain->Nodes.FqTempCount, 5);
        QCOMPARE(FrmMain->Nodes.FgTempCount, 5);
    }

    // Three showings of the set-up form: one accepted with new values, one cancelled after typing,
    // and one accepted with only the name changed.
    void setupDialogShowsTheTemplate()
    {
        answerForm("FrmSetupCrystal", Close::Yes,
                   {{"EditName", " 氯化钠晶体 "},
                    {"EditA", "5.64e-10"},
                    {"EditB", "0.000123"},
                    {"EditC", "1234567890123456789"},
                    {"EditM", "-3"},
                    {"EditQ", "0"}});
        trigger("MnuCount");
        // What is typed here is discarded by No, so the third showing is refilled from the
        // template again.
        answerForm("FrmSetupCrystal", Close::No, {{"EditA", "9"}});
        trigger("MnuCount");
        // Only the name is typed; the other edits keep what the form was refilled with.
        answerForm("FrmSetupCrystal", Close::Yes, {{"EditName", ""}});
        trigger("MnuCount");
        QCOMPARE(FSeen.size(), 3);

        const QHash<QString, QString> first{{"EditName", "未命名粒子"}, {"EditA", "1E-8"}, {"EditB", "1E-8"},
                                             {"EditC", "1E-8"},         {"EditM", "1E-8"}, {"EditQ", "1E-8"}};
        QCOMPARE(FSeen[0].texts, first);
        QCOMPARE(FSeen[0].focus, QStringLiteral("EditA"));
        QCOMPARE(FSeen[0].caption, QStringLiteral("设置晶胞结构与数量"));
        // Refilled from the template every time, not from what was typed last.
        const QHash<QString, QString> stored{{"EditName", " 氯化钠晶体 "},      {"EditA", "5.64E-10"},
                                              {"EditB", "0.000123"},           {"EditC", "1.23456789012346E18"},
                                              {"EditM", "-3"},                  {"EditQ", "0"}};
        // The stored values come back in the general format: a capital E, the surrounding spaces
        // of the name kept, and 1234567890123456789 rounded to 15 significant digits as
        // 1.23456789012346E18.
        QCOMPARE(FSeen[1].texts, stored);
        QCOMPARE(FSeen[2].texts, stored);

        const TUnitCell& cell = FrmMain->CrystalCell;
        // The last Yes stored the empty name, replacing the earlier one.
        QCOMPARE(QString::fromStdString(cell.Name), QString()); // an empty name is accepted
        QCOMPARE(cell.A, 5.64e-10);
        QCOMPARE(cell.B, 0.000123);
        QCOMPARE(cell.C, 1234567890123456789.0);
        QCOMPARE(cell.M, -3.0);
        QCOMPARE(cell.Q, 0.0);
        QCOMPARE(cell.X, 0.0);
        QCOMPARE(cell.Y, 0.0);
        QCOMPARE(cell.Z, 0.0);
        // The set-up command writes nothing to the log, which starts empty.
        QVERIFY(logText().isEmpty());
    }

    // The format of a stored number as the form shows it again. The switch to scientific notation
    // happens below 0.0001 and from 1E15 upward, and at most 15 significant digits are kept.
    void setupShowsTheGeneralFormat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("exponent in capitals") << "2.5e-9" << "2.5E-9";
        QTest::newRow("smallest positional") << "0.0001" << "0.0001";
        QTest::newRow("below it scientific") << "0.00001" << "1E-5";
        QTest::newRow("15 digits positional") << "123456789012345" << "123456789012345";
        QTest::newRow("1E15 scientific") << "1000000000000000" << "1E15";
        QTest::newRow("rounded to 15 digits") << "0.1234567890123456" << "0.123456789012346";
        QTest::newRow("trailing zeros dropped") << "2.50" << "2.5";
        QTest::newRow("negative") << "-7.5E-20" << "-7.5E-20";
    }

    // The second showing is answered with No only to read how the first showing's value comes
    // back; No stores nothing more.
    void setupShowsTheGeneralFormat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        answerForm("FrmSetupCrystal", Close::Yes, {{"EditB", typed}});
        trigger("MnuCount");
        answerForm("FrmSetupCrystal", Close::No);
        trigger("MnuCount");
        QCOMPARE(FSeen.size(), 2);
        QCOMPARE(FSeen[1].texts.value(QStringLiteral("EditB")), shown);
    }

    // The index of the bad field in A, B, C, M, Q, the text typed there, and whether the second
    // showing mends it.
    void setupStoresNothingFromABadForm_data()
    {
        QTest::addColumn<int>("bad");
        QTest::addColumn<QString>("badText");
        QTest::addColumn<bool>("mended"); // typed again right on the second showing, or Esc there
        QTest::newRow("bad a, Esc") << 0 << "abc" << false;
        QTest::newRow("bad b, mended") << 1 << "3,0E-10" << true;
        QTest::newRow("bad b, Esc") << 1 << "1E-8x" << false;
        QTest::newRow("bad c, mended") << 2 << "abc" << true;
        QTest::newRow("empty c, Esc") << 2 << "" << false;
        QTest::newRow("bad m, mended") << 3 << "质量" << true;
        QTest::newRow("bad q, Esc") << 4 << "1 E-8" << false;
    }

    // A field that does not convert stores nothing, not even the fields before it: the error box
    // as ever, then the form back with everything typed and the bad text selected.
    void setupStoresNothingFromABadForm()
    {
        QFETCH(int, bad);
        QFETCH(QString, badText);
        QFETCH(bool, mended);
        // QString::number gives the good values in its own format, for example "2e-08", which the
        // form converts.
        const char* const edits[] = {"EditA", "EditB", "EditC", "EditM", "EditQ"};
        const double typed[] = {2e-8, 3e-8, 4e-8, 5e-8, 6e-8};
        Typed answers{{"EditName", "新晶体"}};
        QHash<QString, QString> texts{{"EditName", "新晶体"}};
        for (int i = 0; i < 5; ++i) {
            answers.append({edits[i], i == bad ? badText : QString::number(typed[i])});
            // What the form must hold when it comes back: everything as typed, the bad text
            // included.
            texts[edits[i]] = answers.last().second;
        }
        answerForm("FrmSetupCrystal", Close::Yes, answers);
        expectBox();
        // Shown again: what it holds, then the number typed over the selection, or Esc.
        QHash<QString, QString> again;
        QString focus, selected;
        // The second showing is read here rather than through answerForm, so FSeen holds only the
        // first.
        driver->expectForm(QStringLiteral("FrmSetupCrystal"), [&](QDialog* d) {
            for (QLineEdit* e : d->findChildren<QLineEdit*>())
                again[e->objectName()] = e->text();
            auto* field = qobject_cast<QLineEdit*>(d->focusWidget());
            if (field) {
                focus = field->objectName();
                selected = field->selectedText();
            }
            // The bad text is selected, so typed keys replace it; Return then accepts the whole
            // form.
            if (mended && field)
                QTest::keyClicks(field, QString::number(typed[bad]));
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, mended ? Qt::Key_Return : Qt::Key_Escape);
        });
        trigger("MnuCount");
        checkErrorBox(floatError(badText));
        QCOMPARE(FSeen.size(), 1);
        QCOMPARE(again, texts);
        QCOMPARE(focus, QString::fromLatin1(edits[bad]));
        // The focus is on the bad field, with all of its text selected.
        QCOMPARE(selected, badText);

        const TUnitCell& cell = FrmMain->CrystalCell;
        const double stored[] = {cell.A, cell.B, cell.C, cell.M, cell.Q};
        // A mended form stores every field, the name included; an escaped one leaves the whole
        // template at its defaults.
        QCOMPARE(QString::fromStdString(cell.Name), mended ? QStringLiteral("新晶体") : QStringLiteral("未命名粒子"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(stored[i], mended ? typed[i] : 1e-8);
        // Opened again afterwards, the form starts in its first field as ever.
        answerForm("FrmSetupCrystal", Close::Esc);
        trigger("MnuCount");
        QCOMPARE(FSeen.size(), 2);
        QCOMPARE(FSeen[1].focus, QStringLiteral("EditA"));
    }

    // The lattice listing prints one block per particle and reads the template only when it is
    // built.
    void latticeListsTheCorners()
    {
        // Edges as the general format prints them.
        const auto listing = [](const QString& name, const QString& a, const QString& b, const QString& c) {
            QString text;
            // Each particle gives five lines: its index, the name and its three coordinates, with
            // the edges chosen by the same bits as corner(). A blank line closes the listing.
            for (int i = 0; i < 8; ++i)
                text += QStringLiteral("粒子序号：%1\r\n名称：%2\r\nX位置(m):%3\r\nY位置(m):%4\r\nZ位置(m):%5\r\n")
                            .arg(i)
                            .arg(name, i & 4 ? a : "0", i & 2 ? b : "0", i & 1 ? c : "0");
            return text + QStringLiteral("\r\n");
        };
        // Earlier does not survive: building the lattice clears the log while AutoClear is on.
        startLogWith(Earlier);
        trigger("MnuCalcSingleCrystalPosition");
        QCOMPARE(logText(), listing(QStringLiteral("未命名粒子"), "1E-8", "1E-8", "1E-8"));

        // A new template reaches the lattice only when the lattice is built again.
        answerForm("FrmSetupCrystal", Close::Yes, {{"EditName", "新晶体"}, {"EditA", "2E-8"}, {"EditC", "3E-8"}});
        // The set-up alone does not move the lattice, so particle 7 keeps its old x of 1e-8 and
        // its old name.
        trigger("MnuCount");
        QCOMPARE(FrmMain->Nodes.Cells[7].X, 1e-8);
        QCOMPARE(QString::fromStdString(FrmMain->Nodes.Cells[7].Name), QStringLiteral("未命名粒子"));
        trigger("MnuCalcSingleCrystalPosition");
        QCOMPARE(logText(), listing(QStringLiteral("新晶体"), "2E-8", "1E-8", "3E-8"));

        // With AutoClear off, the second listing follows the first.
        trigger("MnuAutoClear");
        trigger("MnuCalcSingleCrystalPosition");
        const QString one = listing(QStringLiteral("新晶体"), "2E-8", "1E-8", "3E-8");
        QCOMPARE(logText(), one + one);
    }

    // The probe values go in the order x, y, z, m, q, epsr. The parameter block omits the
    // permittivity, so it has five lines.
    void probeReport_data()
    {
        QTest::addColumn<QList<double>>("probe"); // x, y, z, m, q, epsr; empty: the defaults as offered
        QTest::addColumn<QString>("paramBlock");
        // The template particle sits at the origin. A probe at (1e-8, 1e-8, 1e-8) has r² = 3e-16
        // and m·M = 1e-16, so gravity is -G/3, and with q·Q = 1e-16 the electric force is 1/(12π
        // ε0).
        QTest::newRow("default crystal and probe: -G/3 and 1/(12 pi eps0)")
            << QList<double>{} << "X轴坐标X（米）：1E-8\r\nY轴坐标Y（米）：1E-8\r\nZ轴坐标Z（米）：1E-8\r\n"
                                  "质量m（kg）：1E-8\r\n电量q（C）：1E-8\r\n";
        QTest::newRow("opposite charge in a medium")
            << QList<double>{2e-8, 0, 0, 3e-8, -1e-8, 2}
            << "X轴坐标X（米）：2E-8\r\nY轴坐标Y（米）：0\r\nZ轴坐标Z（米）：0\r\n质量m（kg）：3E-8\r\n电量q（C）：-1E-8\r\n";
        // Zero distance gives zero for both forces rather than a division by zero.
        QTest::newRow("at the template: both zero")
            << QList<double>{0, 0, 0, 1, 1, 1}
            << "X轴坐标X（米）：0\r\nY轴坐标Y（米）：0\r\nZ轴坐标Z（米）：0\r\n质量m（kg）：1\r\n电量q（C）：1\r\n";
        QTest::newRow("vacuum permittivity zero")
            << QList<double>{1e-8, 0, 0, 1e-8, 1e-8, 0}
            << "X轴坐标X（米）：1E-8\r\nY轴坐标Y（米）：0\r\nZ轴坐标Z（米）：0\r\n质量m（kg）：1E-8\r\n电量q（C）：1E-8\r\n";
    }

    // Computes the two forces on the probe from the same laws and compares them with the report.
    void probeReport()
    {
        QFETCH(QList<double>, probe);
        QFETCH(QString, paramBlock);
        const char* const edits[] = {"EditX", "EditY", "EditZ", "EditM", "EditQ", "EditEpsr"};
        Typed typed;
        for (int i = 0; i < probe.size(); ++i)
            typed.append({edits[i], QString::number(probe[i], 'g', 17)});
        answerForm("FrmSetItem", Close::Yes, typed);
        trigger("MnuCalcG");

        const QList<double> p = probe.isEmpty() ? QList<double>{1e-8, 1e-8, 1e-8, 1e-8, 1e-8, 1} : probe;
        // The distance is measured from the origin, where the template particle sits.
        const double r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        const double M = 1e-8, Q = 1e-8;
        const double fg = r2 == 0 ? 0 : -G * M * p[3] / r2;
        // A permittivity of 0 is taken to give an electric force of zero, as the last data row
        // expects.
        const double fq = r2 == 0 || p[5] == 0 ? 0 : Q * p[4] / (4 * Pi * Eps0 * p[5] * r2);
        if (probe.isEmpty()) {
            // These check the test's own arithmetic against the closed forms of the default case.
            QVERIFY(near(fg, -G / 3, G));
            QVERIFY(near(fq, 1 / (12 * Pi * Eps0), fq));
        }

        const QString log = logText();
        const QString gravityLabel = QStringLiteral("\r\n万有引力q1（N):");
        const QString electricLabel = QStringLiteral("\r\n电磁引力qc1（N):");
        // The gravity label begins with a line break, so the parameter block is followed by an
        // empty line.
        QVERIFY2(log.startsWith(paramBlock + gravityLabel), qPrintable(log)); // the block leaves an empty line
        QVERIFY(log.endsWith(QStringLiteral("\r\n")));
        // Eight line breaks: five parameter lines, the empty line and the two force lines.
        QCOMPARE(log.count(QStringLiteral("\r\n")), 8);
        QVERIFY(near(numberAfter(log, gravityLabel), fg, fg));
        QVERIFY(near(numberAfter(log, electricLabel), fq, fq));
        // The electric line starts at the line break that ends the gravity line, so the two follow
        // each other directly.
        QCOMPARE(log.indexOf(electricLabel), log.indexOf(QStringLiteral("\r\n"), log.indexOf(gravityLabel) + 2));
    }

    // Every showing offers the same defaults, whether the previous one was accepted, refused or
    // cancelled.
    void probeOpensWithTheDefaults()
    {
        const QHash<QString, QString> defaults{{"EditX", "1E-8"}, {"EditY", "1E-8"}, {"EditZ", "1E-8"},
                                                {"EditM", "1E-8"}, {"EditQ", "1E-8"}, {"EditEpsr", "1"}};
        answerForm("FrmSetItem", Close::Yes, {{"EditX", "5"}, {"EditEpsr", "3"}});
        trigger("MnuCalcG");
        // A bad charge brings the error box and leaves the log as the probe found it: cleared.
        answerForm("FrmSetItem", Close::Yes, {{"EditQ", "abc"}});
        expectBox();
        trigger("MnuCalcG");
        checkErrorBox(floatError("abc"));
        QVERIFY(logText().isEmpty());
        answerForm("FrmSetItem", Close::No, {{"EditY", "7"}});
        trigger("MnuCalcG");
        // Accepted with the defaults, this probe gives -G/3 = -6.672e-11/3 = -2.224E-11 N of
        // gravity, the line checked below.
        answerForm("FrmSetItem", Close::Yes);
        trigger("MnuCalcG");
        QCOMPARE(FSeen.size(), 4);
        for (const Seen& s : FSeen) {
            QCOMPARE(s.texts, defaults);
            QCOMPARE(s.caption, QStringLiteral("粒子相对作用的粒子参数"));
        }
        // The probe reads the template as it is now.
        QVERIFY(logText().contains(QStringLiteral("万有引力q1（N):-2.224E-11\r\n")));
    }

    void pairReports_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<int>("index1");
        QTest::addColumn<int>("index2");
        QTest::addColumn<QString>("epsr");
        QTest::newRow("electric, body diagonal 0 and 7") << QByteArray("MnuCalcFq") << 0 << 7 << "1.0";
        QTest::newRow("gravity, body diagonal 0 and 7") << QByteArray("MnuCalcFg") << 0 << 7 << "1.0";
        QTest::newRow("electric, reversed, in a medium") << QByteArray("MnuCalcFq") << 7 << 0 << "2.5";
        QTest::newRow("electric, an edge") << QByteArray("MnuCalcFq") << 6 << 2 << "1";
        QTest::newRow("gravity, a face diagonal") << QByteArray("MnuCalcFg") << 3 << 5 << "9";
        QTest::newRow("electric, same particle: zero") << QByteArray("MnuCalcFq") << 4 << 4 << "1.0";
        QTest::newRow("gravity, same particle: zero") << QByteArray("MnuCalcFg") << 0 << 0 << "1.0";
    }

    // Checks the pair report against pairForce on the default crystal, or against the exact zero
    // report for equal indices.
    void pairReports()
    {
        QFETCH(QByteArray, action);
        QFETCH(int, index1);
        QFETCH(int, index2);
        QFETCH(QString, epsr);
        const bool electric = action == "MnuCalcFq";
        buildLattice();
        answerForm("FrmSet2CellIndex", Close::Yes,
                   {{"EditIndex1", QString::number(index1)}, {"EditIndex2", QString::number(index2)}, {"EditEpsr", epsr}});
        trigger(action.constData());

        const QString log = logText();
        // The report opens with the two indices as they were typed.
        const QString heading = QStringLiteral("计算的单元序号1：%1\r\n计算的单元序号2：%2\r\n").arg(index1).arg(index2);
        QVERIFY2(log.startsWith(heading), qPrintable(log));
        if (index1 == index2)
            QCOMPARE(log, heading + zeroReport(electric) + QStringLiteral("\r\n"));
        else
            compareForce(log, heading.size(), electric,
                         pairForce(DefaultCrystal, electric, index1, index2, epsr.toDouble()));
        // Eleven line breaks: two index lines, eight report lines and the closing empty line.
        QCOMPARE(log.count(QStringLiteral("\r\n")), 11); // two index lines, eight report lines, one empty line
        QVERIFY(log.endsWith(QStringLiteral("\r\n\r\n")));
        // Only the electric command stores the permittivity; the gravity form hides it, and Epsr
        // stays at 1.
        QCOMPARE(FrmMain->Epsr, electric ? epsr.toDouble() : 1.0);
    }

    // For both commands: the lattice missing, each index out of range on either side, and the
    // largest int.
    void pairWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<bool>("lattice");
        QTest::addColumn<QString>("index1");
        QTest::addColumn<QString>("index2");
        for (const char* action : {"MnuCalcFq", "MnuCalcFg"}) {
            const char* what = action == QByteArray("MnuCalcFq") ? "electric" : "gravity";
            QTest::addRow("%s, before the lattice", what) << QByteArray(action) << false << "0" << "1";
            QTest::addRow("%s, first index 8", what) << QByteArray(action) << true << "8" << "1";
            QTest::addRow("%s, second index 8", what) << QByteArray(action) << true << "0" << "8";
            QTest::addRow("%s, first index -1", what) << QByteArray(action) << true << "-1" << "1";
            QTest::addRow("%s, second index -1", what) << QByteArray(action) << true << "0" << "-1";
            QTest::addRow("%s, largest integer", what) << QByteArray(action) << true << "2147483647" << "0";
        }
    }

    void pairWritesNothing()
    {
        QFETCH(QByteArray, action);
        QFETCH(bool, lattice);
        QFETCH(QString, index1);
        QFETCH(QString, index2);
        if (lattice)
            buildLattice();
        startLogWith(Earlier);
        answerForm("FrmSet2CellIndex", Close::Yes,
                   {{"EditIndex1", index1}, {"EditIndex2", index2}, {"EditEpsr", "2.5"}});
        trigger(action.constData());
        // Not even cleared: an out-of-range pair leaves the log as it was.
        QCOMPARE(logText(), Earlier);
        // The permittivity is stored before the indices are checked.
        QCOMPARE(FrmMain->Epsr, action == "MnuCalcFq" ? 2.5 : 1.0);
    }

    void twoCellDialogShowsEpsrAgain_data()
    {
        QTest::addColumn<Close>("how");
        QTest::addColumn<bool>("badIndex");
        QTest::newRow("gravity accepted") << Close::Yes << false;
        QTest::newRow("gravity cancelled with BtnNo") << Close::No << false;
        QTest::newRow("gravity cancelled with Esc") << Close::Esc << false;
        QTest::newRow("gravity closed by its close box") << Close::CloseBox << false;
        QTest::newRow("gravity with an index that is no integer") << Close::Yes << true;
    }

    // An electric showing stores 2, 5 and 3.5. A gravity showing is closed in various ways, then a
    // last electric showing reveals what the form kept.
    void twoCellDialogShowsEpsrAgain()
    {
        QFETCH(Close, how);
        QFETCH(bool, badIndex);
        buildLattice();
        answerForm("FrmSet2CellIndex", Close::Yes, {{"EditIndex1", "2"}, {"EditIndex2", "5"}, {"EditEpsr", "3.5"}});
        trigger("MnuCalcFq");
        // A bad second index needs the error box armed as well.
        answerForm("FrmSet2CellIndex", how, badIndex ? Typed{{"EditIndex2", "五"}} : Typed{});
        if (badIndex)
            expectBox();
        trigger("MnuCalcFg");
        if (badIndex)
            checkErrorBox(intError("五"));
        answerForm("FrmSet2CellIndex", Close::No);
        trigger("MnuCalcFq");
        QCOMPARE(FSeen.size(), 3);

        // The first showing offers the form's initial texts, with nothing hidden.
        QCOMPARE(FSeen[0].texts, (QHash<QString, QString>{{"EditIndex1", "0"}, {"EditIndex2", "1"}, {"EditEpsr", "1.0"}}));
        QVERIFY(FSeen[0].hidden.isEmpty());
        // Gravity: the permittivity and its label hidden, the form and its buttons where they were.
        QCOMPARE(FSeen[1].texts, (QHash<QString, QString>{{"EditIndex1", "2"}, {"EditIndex2", "5"}, {"EditEpsr", "3.5"}}));
        // The edit comes first because answerForm lists hidden edits before hidden labels.
        QCOMPARE(FSeen[1].hidden, (QStringList{"EditEpsr", "EditEpsrLabel"}));
        QCOMPARE(FSeen[1].size, FSeen[0].size);
        QCOMPARE(FSeen[1].yesButton, FSeen[0].yesButton);
        // Whatever closed the gravity dialog, the electric one shows everything, with the texts typed last.
        const QString second = badIndex ? QStringLiteral("五") : QStringLiteral("5");
        // The form keeps whatever was typed last, even a refused "五" or a cancelled showing, and
        // shows every field again.
        QCOMPARE(FSeen[2].texts, (QHash<QString, QString>{{"EditIndex1", "2"}, {"EditIndex2", second}, {"EditEpsr", "3.5"}}));
        QVERIFY(FSeen[2].hidden.isEmpty());
        // Only the first, accepted electric showing stored a permittivity.
        QCOMPARE(FrmMain->Epsr, 3.5);
    }

    // A refused answer keeps the count of 5 set before. A cancel takes the offered default: the
    // lattice's particle count, 8, or 0 before the lattice, which is refused as too small. Sizes
    // from 1 to 100000 are accepted.
    void sizing_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<bool>("lattice");
        QTest::addColumn<QString>("answer"); // null: Cancel
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("refusal");
        const QString small = QStringLiteral("设置的暂存量的数组大小过小，请重新输入！");
        const QString large = QStringLiteral("设置的暂存量的数组大小过大，请重新输入！");
        for (const char* action : {"MnuInitFqCount", "MnuInitTempGravCount"}) {
            const char* what = action == QByteArray("MnuInitFqCount") ? "electric" : "gravity";
            const QByteArray a(action);
            QTest::addRow("%s, cancel sizes to the default 8", what) << a << true << QString() << 8 << QString();
            QTest::addRow("%s, default accepted", what) << a << true << "8" << 8 << QString();
            QTest::addRow("%s, larger than the lattice", what) << a << true << "10" << 10 << QString();
            QTest::addRow("%s, largest size", what) << a << true << "100000" << 100000 << QString();
            QTest::addRow("%s, cancel before the lattice: 0 refused", what) << a << false << QString() << 5 << small;
            QTest::addRow("%s, 0 refused", what) << a << true << "0" << 5 << small;
            QTest::addRow("%s, negative refused", what) << a << true << "-3" << 5 << small;
            QTest::addRow("%s, one above the largest refused", what) << a << true << "100001" << 5 << large;
            QTest::addRow("%s, largest integer refused", what) << a << true << "2147483647" << 5 << large;
        }
    }

    // The sizing input boxes: what they offer, which answers are refused with which box, and what
    // is stored.
    void sizing()
    {
        QFETCH(QByteArray, action);
        QFETCH(bool, lattice);
        QFETCH(QString, answer);
        QFETCH(int, count);
        QFETCH(QString, refusal);
        const bool electric = action == "MnuInitFqCount";
        if (lattice)
            buildLattice();
        // Both arrays start at 5, so a refused answer visibly keeps its array and the other array
        // is seen to stay untouched.
        sizeArrays(5, 5);
        startLogWith(Earlier);
        answerInput(answer);
        if (!refusal.isEmpty())
            expectBox();
        trigger(action.constData());

        QCOMPARE(FSeen.size(), 1);
        QCOMPARE(FSeen[0].caption, QStringLiteral("输入框"));
        QCOMPARE(FSeen[0].prompt, electric ? QStringLiteral("请输入暂存电磁力数组的大小，可以用默认值:")
                                           : QStringLiteral("请输入暂存引力数组的大小，可以用默认值:"));
        // The offered default follows the particle count: 8 with the lattice, 0 before it.
        QCOMPARE(FSeen[0].texts.value(QStringLiteral("default")), lattice ? QStringLiteral("8") : QStringLiteral("0"));
        if (!refusal.isEmpty()) {
            QCOMPARE(FBox.text, refusal);
            // Sizing refusals carry their own title instead of AppTitle.
            QCOMPARE(FBox.title, QStringLiteral("系统提示"));
            QCOMPARE(FBox.icon, QMessageBox::Critical);
        }
        const TCrystalNodes& nodes = FrmMain->Nodes;
        QCOMPARE(electric ? nodes.FqTempCount : nodes.FgTempCount, count);
        QCOMPARE(electric ? nodes.FgTempCount : nodes.FqTempCount, 5);
        // Sizing never touches the log.
        QCOMPARE(logText(), Earlier);
    }

    // The notices the total commands write instead of a report. The index "-" means the command
    // shows no index box, and a null text leaves only the line break the log adds.
    void reportNotices_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<bool>("lattice");
        QTest::addColumn<int>("fqSize");
        QTest::addColumn<int>("fgSize");
        QTest::addColumn<QString>("index"); // the answer to the index box; "-" when none is shown
        QTest::addColumn<QString>("text");
        const QByteArray fq("MnuSingle2TotalFq"), fg("MnuTotalFg");
        // Before the lattice there are no particles, so even index 0 is too large.
        QTest::newRow("electric total before the lattice") << fq << false << 8 << 8 << "0" << TooLarge;
        QTest::newRow("electric total, index 8") << fq << true << 8 << 8 << "8" << TooLarge;
        // A negative index gives the failure notice, not the too-large one.
        QTest::newRow("electric total, index -1") << fq << true << 8 << 8 << "-1" << FqFailed;
        // A size of 0 is skipped by sizeArrays, so the electric array was never sized and the
        // reason is appended.
        QTest::newRow("electric total before sizing") << fq << true << 0 << 8 << "0" << FqFailed + NeverSized;
        QTest::newRow("gravity total before the lattice") << fg << false << 8 << 8 << "0" << TooLarge;
        QTest::newRow("gravity total, index 8") << fg << true << 8 << 8 << "8" << TooLarge;
        QTest::newRow("gravity total, index -1") << fg << true << 8 << 8 << "-1" << FgFailed;
        QTest::newRow("gravity total before sizing") << fg << true << 8 << 0 << "0" << FgFailed + NeverSized;
        QTest::newRow("all electric totals before sizing")
            << QByteArray("MnuCalcTotalAllFq") << true << 0 << 8 << "-" << FqFailed + NeverSized;
        QTest::newRow("all electric totals before the lattice")
            << QByteArray("MnuCalcTotalAllFq") << false << 8 << 8 << "-" << FqFailed;
        QTest::newRow("all gravity totals before sizing")
            << QByteArray("MnuToTalAllFg") << true << 8 << 0 << "-" << FgFailed + NeverSized;
        // Before the lattice the gravity totals have no particle to list, so only the line break
        // is written.
        QTest::newRow("all gravity totals before the lattice: nothing to list")
            << QByteArray("MnuToTalAllFg") << false << 8 << 8 << "-" << QString();
        QTest::newRow("electric listing before sizing") << QByteArray("MnuShowSepFq") << true << 0 << 8 << "-"
                                                        << QString();
        QTest::newRow("gravity listing before sizing") << QByteArray("MnuShowAllTempFg") << true << 8 << 0 << "-"
                                                       << QString();
        // Sized but never computed, each entry of a listing prints the all-zero report.
        QString three, two;
        for (int i = 0; i < 3; ++i)
            three += StarLine + QStringLiteral("暂存电磁力元胞序号:%1\r\n").arg(i) + zeroReport(true);
        for (int i = 0; i < 2; ++i)
            two += StarLine + QStringLiteral("暂存引力力元胞序号:%1\r\n").arg(i) + zeroReport(false);
        QTest::newRow("electric listing, sized, nothing computed")
            << QByteArray("MnuShowSepFq") << false << 3 << 0 << "-" << three;
        QTest::newRow("gravity listing, sized, nothing computed")
            << QByteArray("MnuShowAllTempFg") << false << 0 << 2 << "-" << two;
    }

    // The log then holds exactly the text and the line break the log's Add puts after it.
    void reportNotices()
    {
        QFETCH(QByteArray, action);
        QFETCH(bool, lattice);
        QFETCH(int, fqSize);
        QFETCH(int, fgSize);
        QFETCH(QString, index);
        QFETCH(QString, text);
        if (lattice)
            buildLattice();
        // A size of 0 leaves that array unsized.
        sizeArrays(fqSize, fgSize);
        startLogWith(Earlier);
        if (index != "-")
            answerInput(index);
        trigger(action.constData());
        // Earlier is gone: each notice replaces the log like a report while AutoClear is on.
        QCOMPARE(logText(), text + QStringLiteral("\r\n"));
    }

    // Index answers with their target particle (a cancel means particle 0), and array sizes of 8
    // or 10, the latter larger than the lattice.
    void perParticleTotals_data()
    {
        QTest::addColumn<bool>("electric");
        QTest::addColumn<QString>("answer"); // null: Cancel
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("size");
        QTest::newRow("electric on particle 3") << true << "3" << 3 << 8;
        QTest::newRow("electric, box cancelled: particle 0") << true << QString() << 0 << 8;
        QTest::newRow("electric, array larger than the lattice") << true << "7" << 7 << 10;
        QTest::newRow("gravity on particle 6") << false << "6" << 6 << 8;
        QTest::newRow("gravity, box cancelled: particle 0") << false << QString() << 0 << 8;
        QTest::newRow("gravity, array larger than the lattice") << false << "1" << 1 << 10;
    }

    // The total on one particle and the listing of what each particle contributed, on the slanted
    // crystal so that no component cancels.
    void perParticleTotals()
    {
        QFETCH(bool, electric);
        QFETCH(QString, answer);
        QFETCH(int, target);
        QFETCH(int, size);
        buildLattice(Slanted);
        sizeArrays(size, size);
        answerInput(answer);
        trigger(electric ? "MnuSingle2TotalFq" : "MnuTotalFg");
        QCOMPARE(FSeen.size(), 1);
        // This index box uses the sizing refusal title as its caption and offers 0.
        QCOMPARE(FSeen[0].caption, QStringLiteral("系统提示"));
        QCOMPARE(FSeen[0].prompt, QStringLiteral("输入待计算的元胞序号："));
        QCOMPARE(FSeen[0].texts.value(QStringLiteral("default")), QStringLiteral("0"));

        QString log = logText();
        // The report opens with an empty line and then the target's index.
        const QString heading = QStringLiteral("\r\n当前计算元胞序号:%1\r\n").arg(target);
        QVERIFY2(log.startsWith(heading), qPrintable(log));
        compareForce(log, heading.size(), electric, netForce(Slanted, electric, target));
        QVERIFY(log.endsWith(QStringLiteral("\r\n\r\n")));

        // The listing shows each particle's contribution; the target's own is zero, unused entries stay zero.
        trigger(electric ? "MnuShowSepFq" : "MnuShowAllTempFg");
        log = logText();
        const QString label = electric ? QStringLiteral("暂存电磁力元胞序号:") : QStringLiteral("暂存引力力元胞序号:");
        // One entry per array element, so a size of 10 gives ten entries.
        QCOMPARE(log.count(StarLine), size);
        for (int i = 0; i < size; ++i) {
            const qsizetype at = log.indexOf(StarLine + label + QString::number(i) + QStringLiteral("\r\n"));
            QVERIFY2(at >= 0, qPrintable(QString::number(i)));
            // Entries 0 to 7 hold the force on the target from that particle, zero for the target
            // itself; entries beyond the lattice stay zero.
            compareForce(log, at, electric, i < 8 ? pairForce(Slanted, electric, target, i) : Vec{});
        }
    }

    void allParticleTotals_data()
    {
        QTest::addColumn<bool>("electric");
        QTest::newRow("electric") << true;
        QTest::newRow("gravity") << false;
    }

    // The totals on all eight particles, then the scratch contents the last of them left.
    void allParticleTotals()
    {
        QFETCH(bool, electric);
        buildLattice(Slanted);
        sizeArrays(8, 8);
        trigger(electric ? "MnuCalcTotalAllFq" : "MnuToTalAllFg");
        QString log = logText();
        const QString label =
            electric ? QStringLiteral("计算电磁力元胞力总和的元胞序号:") : QStringLiteral("计算引力元胞力总和的元胞序号:");
        QCOMPARE(log.count(StarLine), 8);
        // The entries follow particle order from 0.
        QVERIFY(log.startsWith(StarLine + label + QStringLiteral("0\r\n")));
        for (int i = 0; i < 8; ++i) {
            const qsizetype at = log.indexOf(StarLine + label + QString::number(i) + QStringLiteral("\r\n"));
            QVERIFY2(at >= 0, qPrintable(QString::number(i)));
            // Each entry is searched from its own header, so numberAfter reads that particle's
            // numbers.
            compareForce(log, at, electric, netForce(Slanted, electric, i));
        }
        QVERIFY(log.endsWith(QStringLiteral("\r\n\r\n")));

        // The scratch array keeps the contributions on the last particle.
        trigger(electric ? "MnuShowSepFq" : "MnuShowAllTempFg");
        log = logText();
        const QString entry = electric ? QStringLiteral("暂存电磁力元胞序号:") : QStringLiteral("暂存引力力元胞序号:");
        // After the loop the scratch array holds the contributions to particle 7, the last one
        // computed.
        for (int i = 0; i < 8; ++i)
            compareForce(log, log.indexOf(StarLine + entry + QString::number(i) + QStringLiteral("\r\n")), electric,
                         pairForce(Slanted, electric, 7, i));
    }

    // A whole session in the window, saved and opened again, and the same answers given to kalvoria-cli.
    void endToEnd()
    {
#ifndef KALVORIA_CLI
        // Without a kalvoria-cli path compiled in, there is no program to compare against.
        QSKIP("built without kalvoria-cli");
#else
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString windowFile = dir.filePath(QStringLiteral("记录.txt"));
        const QString cliFile = dir.filePath(QStringLiteral("cli.txt"));
        const QString name = QStringLiteral("氯化钠晶体");

        // AutoClear off, so the whole session builds up in the log.
        trigger("MnuAutoClear");
        QVERIFY(!FrmMain->Setup.AutoClear);
        answerForm("FrmSetupCrystal", Close::Yes,
                   {{"EditName", name},
                    {"EditA", "2E-10"},
                    {"EditB", "3E-10"},
                    {"EditC", "4E-10"},
                    {"EditM", "3.8E-26"},
                    {"EditQ", "1.6E-19"}});
        trigger("MnuCount");
        trigger("MnuCalcSingleCrystalPosition");
        answerForm("FrmSetItem", Close::Yes,
                   {{"EditX", "2E-10"}, {"EditY", "1E-10"}, {"EditZ", "0"}, {"EditM", "1E-26"}, {"EditQ", "-1.6E-19"}});
        trigger("MnuCalcG");
        answerForm("FrmSet2CellIndex", Close::Yes, {{"EditIndex1", "0"}, {"EditIndex2", "7"}, {"EditEpsr", "2"}});
        trigger("MnuCalcFq");
        // The permittivity is left unset, and the gravity form hides it anyway.
        answerForm("FrmSet2CellIndex", Close::Yes, {{"EditIndex1", "6"}, {"EditIndex2", "1"}});
        trigger("MnuCalcFg");
        // A cancel sizes the electric array to its default of 8; the CLI is given "size-fq 8" for
        // it.
        answerInput(QString());
        trigger("MnuInitFqCount");
        answerInput(QStringLiteral("8"));
        trigger("MnuInitTempGravCount");
        answerInput(QStringLiteral("3"));
        trigger("MnuSingle2TotalFq");
        trigger("MnuShowSepFq");
        trigger("MnuCalcTotalAllFq");
        answerInput(QStringLiteral("5"));
        trigger("MnuTotalFg");
        trigger("MnuShowAllTempFg");
        trigger("MnuToTalAllFg");
        const QString session = logText();
        QVERIFY(session.contains(QStringLiteral("名称：") + name));
        // Four reports of eight entries: the electric listing and totals, then the gravity listing
        // and totals.
        QCOMPARE(session.count(StarLine), 32);

        // The path typed into the name box: selectFile() leaves a box that has the focus alone.
        const auto choose = [&](QFileDialog* d) {
            setEdit(d, "fileNameEdit", windowFile);
            static_cast<QDialog*>(d)->accept(); // reaches QFileDialog's own, protected accept()
        };
        // The driver matches this file dialog by the object name given here, and the open dialog
        // below by its own.
        driver->expect<QFileDialog>(choose, QStringLiteral("SaveDlg"));
        trigger("MnuSave");
        // Clears the log, so the open that follows must restore all of it.
        trigger("MnuNew");
        QVERIFY(logText().isEmpty());
        driver->expect<QFileDialog>(choose, QStringLiteral("OpenDlg"));
        trigger("MnuOpen");
        QCOMPARE(logText(), session);

        QFile saved(windowFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // The saved file must be exactly the GB18030 encoding of the session, byte for byte.
        QStringEncoder gb18030("GB18030");
        QCOMPARE(bytes, QByteArray(gb18030.encode(session)));

        QProcess cli;
        // The same steps as program arguments. The probe's permittivity of 1 is given explicitly,
        // where the window used its default.
        cli.start(QStringLiteral(KALVORIA_CLI),
                  {"setup", name, "2E-10", "3E-10", "4E-10", "3.8E-26", "1.6E-19", "lattice", "probe", "2E-10",
                   "1E-10", "0", "1E-26", "-1.6E-19", "1", "pair-fq", "0", "7", "2", "pair-fg", "6", "1", "size-fq",
                   "8", "size-fg", "8", "total-fq", "3", "list-fq", "all-fq", "total-fg", "5", "list-fg", "all-fg",
                   "save", cliFile});
        // Sixty seconds at most, so a CLI that hangs fails the test instead of stalling it.
        QVERIFY2(cli.waitForFinished(60000), qPrintable(cli.errorString()));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        // The CLI prints the whole session to standard output as UTF-8, and its saved file must
        // match the window's bytes.
        QCOMPARE(cli.readAllStandardOutput(), session.toUtf8());
        QFile cliSaved(cliFile);
        QVERIFY(cliSaved.open(QIODevice::ReadOnly));
        QCOMPARE(cliSaved.readAll(), bytes);
#endif
    }

    // The longest listing, 100,000 entries, is in the log in a fraction of a second: no
    // progress dialog comes and goes meanwhile. (A dialog is right for work that is still running
    // after its moment, as on a build slowed down by sanitizers.)
    void longListingNeedsNoProgress_data()
    {
        QTest::addColumn<bool>("autoClear");
        QTest::newRow("into a cleared log") << true;
        QTest::newRow("after a report") << false;
    }

    void longListingNeedsNoProgress()
    {
        QFETCH(bool, autoClear);
        FrmMain->Setup.AutoClear = autoClear;
        // Add puts "report" and a line break into the log, which the listing then clears or
        // follows.
        FrmMain->Lines->Add("report");
        // The largest size gives the most entries; the last index expected below is 99999.
        FrmMain->Nodes.InitFgTemp(TCrystalNodes::MaxTempCount);
        bool progressShown = false;
        // After each change of the log it checks whether a progress dialog exists, so one that
        // came and went is still caught.
        connect(FrmMain->ResultEdit, &TLogView::textChanged, FrmMain, [&progressShown] {
            progressShown = progressShown || FrmMain->findChild<QProgressDialog*>(QStringLiteral("ProgressDlg"));
        });
        QElapsedTimer took;
        took.start();
        trigger("MnuShowAllTempFg");
        // The check applies only when the listing finished within the progress box's delay; a
        // slower run may rightly show one.
        if (took.elapsed() < TQtProgressBox::ShowAfterMs)
            QVERIFY(!progressShown);
        // No progress dialog may be left behind once the command returns.
        QVERIFY(!FrmMain->findChild<QProgressDialog*>(QStringLiteral("ProgressDlg")));
        // The final entry was never computed, so its report is the one an all-zero value prints.
        QVERIFY(logText().endsWith(QStringLiteral("暂存引力力元胞序号:99999\r\n") + QString::fromStdString(T3DValueNum().FgTotalText()) + QStringLiteral("\r\n")));
        // The earlier report remains only with AutoClear off.
        QCOMPARE(logText().startsWith(QStringLiteral("report\r\n")), !autoClear);
    }
};

// Creates the application and runs this test class; the moc include provides its meta-object for
// the slots.
KALVORIA_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
