/*
 * Drives the lattice commands through a scripted session whose form, input-box and message-box
 * answers are queued beforehand and whose log, shown messages and refusals are read back.
 * SetupLatticeShape only stores the shape typed into the form, and CalcSingleCrystalPosition then
 * builds S.Nodes from the stored shape and template cell. The energy and Madelung commands read
 * that built lattice and write reports to the log, which the tests parse with NumberAfter and
 * CountOf. RockSaltSums gives the Madelung report an independent integer-grid reference.
 * LatticeInUse's status line is checked for going stale when the template or shape changes after a
 * build.
 */
#include "commands/ULatticeInUse.h"
#include "commands/UScriptedSession.h"
#include "text/UException.h"
#include "text/UNumText.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A fresh session for each test, so queued answers and log contents never leak between tests.
class LatticeCommands : public ::testing::Test {
protected:
    TScriptedSession S;

    // Queues one answer for the next show of the shape form: the texts typed into its five
    // controls and the closing result, Yes by default. Each show consumes one queued answer.
    void TypeShape(const std::string& na, const std::string& nb, const std::string& nc, const std::string& kind,
                   const std::string& charges, int result = mrYes)
    {
        TScriptedForm::Answer a;
        a.Result = result;
        a.Typed = {{"EditNA", na}, {"EditNB", nb}, {"EditNC", nc}, {"ComboKind", kind}, {"ComboCharges", charges}};
        S.FrmLatticeShape.Answers.push_back(a);
    }
    // The shape must be stored before building, because storing alone builds nothing and the build
    // reads the stored shape.
    void Build(const std::string& na, const std::string& nb, const std::string& nc, const std::string& kind,
               const std::string& charges)
    {
        TypeShape(na, nb, nc, kind, charges);
        Commands::SetupLatticeShape(S.Context);
        Commands::CalcSingleCrystalPosition(S.Context);
    }
};

TEST_F(LatticeCommands, FormShowsTheStoredShapeAndYesStoresIt)
{
    TypeShape("2", "3", "4", "体心晶格", "正负交替电荷");
    Commands::SetupLatticeShape(S.Context);
    EXPECT_EQ(S.FrmLatticeShape.ShowCount, 1);
    EXPECT_EQ(S.LatticeShape.NA, 2);
    EXPECT_EQ(S.LatticeShape.NB, 3);
    EXPECT_EQ(S.LatticeShape.NC, 4);
    EXPECT_EQ(S.LatticeShape.Kind, TLatticeKind::BodyCentred);
    EXPECT_EQ(S.LatticeShape.Charges, TChargePattern::Alternating);
    // Storing the shape builds nothing.
    EXPECT_EQ(S.Nodes.CellCount, 0);
    // A second show displays the stored values. Closing with No leaves the stored shape as it was.
    S.FrmLatticeShape.Answers.push_back({mrNo, {}});
    Commands::SetupLatticeShape(S.Context);
    EXPECT_EQ(S.FrmLatticeShape.Texts["EditNA"], "2");
    EXPECT_EQ(S.FrmLatticeShape.Texts["EditNC"], "4");
    EXPECT_EQ(S.FrmLatticeShape.Texts["ComboKind"], "体心晶格");
    EXPECT_EQ(S.FrmLatticeShape.Texts["ComboCharges"], "正负交替电荷");
    EXPECT_EQ(S.LatticeShape.NA, 2);
}

struct RefusalCase {
    const char* Name;
    const char *NA, *NB, *NC, *Kind, *Charges;
    // When Message is set the form refuses with that message box; otherwise SetupLatticeShape is
    // expected to throw EConvertError.
    const char* Message; // nullptr: a conversion error
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class ShapeRefusals : public LatticeCommands, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ShapeRefusals, StoreNothing)
{
    const RefusalCase& c = GetParam();
    TypeShape(c.NA, c.NB, c.NC, c.Kind, c.Charges);
    // A validation refusal shows one stop-style message and shows the form again. A text that does
    // not convert lets EConvertError escape and shows no message.
    if (c.Message) {
        Commands::SetupLatticeShape(S.Context);
        ASSERT_EQ(S.MessageBox.Shown.size(), 1u);
        EXPECT_EQ(S.MessageBox.Shown[0].Text, c.Message);
        EXPECT_EQ(S.MessageBox.Shown[0].Caption, "系统提示");
        EXPECT_EQ(S.MessageBox.Shown[0].Style, mbStop);
    } else {
        EXPECT_THROW(Commands::SetupLatticeShape(S.Context), EConvertError);
        EXPECT_TRUE(S.MessageBox.Shown.empty());
    }
    // Either way the stored shape stays the default.
    EXPECT_TRUE(S.LatticeShape == TLatticeShape());
    if (c.Message) {
        // The form came back with what was typed (then closed by its close box).
        EXPECT_EQ(S.FrmLatticeShape.ShowCount, 2);
        EXPECT_EQ(S.FrmLatticeShape.Texts["EditNA"], c.NA);
        EXPECT_EQ(S.FrmLatticeShape.Texts["EditNC"], c.NC);
        EXPECT_EQ(S.FrmLatticeShape.Texts["ComboKind"], c.Kind);
        EXPECT_EQ(S.FrmLatticeShape.Texts["ComboCharges"], c.Charges);
    }
}

// In the window a count that does not convert is handed back to the form, which comes back with
// what was typed; a mended count is then stored with the rest.
TEST_F(LatticeCommands, CountThatDoesNotConvertBringsTheFormBack)
{
    // With RefusalEndsRun cleared, the form records the failed conversion in Refused and is shown
    // again, instead of the EConvertError the NotAnInteger row expects.
    S.FrmLatticeShape.RefusalEndsRun = false;
    TypeShape("2", "x", "3", "体心晶格", "同号电荷");
    Commands::SetupLatticeShape(S.Context);
    EXPECT_TRUE(S.LatticeShape == TLatticeShape());
    EXPECT_EQ(S.FrmLatticeShape.ShowCount, 2);
    ASSERT_EQ(S.FrmLatticeShape.Refused.size(), 1u);
    EXPECT_EQ(S.FrmLatticeShape.Refused[0].Edit, "EditNB");
    EXPECT_EQ(S.FrmLatticeShape.Refused[0].Message, "'x' is not a valid integer value");
    EXPECT_EQ(S.FrmLatticeShape.Texts["EditNB"], "x");
    EXPECT_EQ(S.FrmLatticeShape.Texts["ComboKind"], "体心晶格");

    TypeShape("2", "x", "3", "体心晶格", "同号电荷");
    // The first queued answer again types "x". The second answer retypes only EditNB, and the
    // other controls keep what the first answer typed.
    S.FrmLatticeShape.Answers.push_back({mrYes, {{"EditNB", "4"}}});
    Commands::SetupLatticeShape(S.Context);
    EXPECT_EQ(S.LatticeShape.NA, 2);
    EXPECT_EQ(S.LatticeShape.NB, 4);
    EXPECT_EQ(S.LatticeShape.NC, 3);
    EXPECT_EQ(S.LatticeShape.Kind, TLatticeKind::BodyCentred);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShapeRefusals,
    ::testing::Values(RefusalCase{"ZeroCells", "0", "1", "1", "简单晶格", "同号电荷", "晶胞数目必须是正整数，请重新输入！"},
                      RefusalCase{"NegativeCells", "2", "2", "-1", "面心晶格", "同号电荷", "晶胞数目必须是正整数，请重新输入！"},
                      RefusalCase{"TooMany", "46", "46", "46", "简单晶格", "同号电荷", "晶格粒子数不能超过100000，请重新输入！"},
                      RefusalCase{"TooManyFaceCentred", "30", "30", "30", "面心晶格", "同号电荷",
                                  "晶格粒子数不能超过100000，请重新输入！"},
                      RefusalCase{"FaceCentredAlternating", "1", "1", "1", "面心晶格", "正负交替电荷",
                                  "面心晶格不能使用正负交替电荷，请重新选择！"},
                      RefusalCase{"NotAnInteger", "2", "x", "2", "简单晶格", "同号电荷", nullptr},
                      RefusalCase{"Fraction", "1.5", "1", "1", "简单晶格", "同号电荷", nullptr},
                      RefusalCase{"UnknownKind", "1", "1", "1", "立方", "同号电荷", nullptr}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.Name); });

TEST_F(LatticeCommands, DefaultShapeListsTheEightCornersAsAlways)
{
    // The default template and shape list the same eight corners as BuildCubicLattice, with no
    // charge lines, because those corners carry the same charge.
    Commands::CalcSingleCrystalPosition(S.Context);
    const std::string corners = S.Log.Text();
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    EXPECT_EQ(corners, nodes.CellsText() + "\r\n");
    EXPECT_EQ(CountOf(corners, "电量q(C):"), 0u);
}

TEST_F(LatticeCommands, AlternatingListingHasTheChargeLines)
{
    // A 2×1×1 simple block has 3×2×2 = 12 sites. The signs alternate, so six sites carry +1E-8 and
    // six carry −1E-8 from the default template charge.
    Build("2", "1", "1", "简单晶格", "正负交替电荷");
    const std::string text = S.Log.Text();
    EXPECT_EQ(S.Nodes.CellCount, 12);
    EXPECT_EQ(CountOf(text, "粒子序号："), 12u);
    EXPECT_EQ(CountOf(text, "电量q(C):1E-8\r\n"), 6u);
    EXPECT_EQ(CountOf(text, "电量q(C):-1E-8\r\n"), 6u);
}

TEST_F(LatticeCommands, ParticleEnergyReport)
{
    // A one-cell body-centred lattice has 8 corners and a centre, and index 8 is the centre. Its
    // energy is −8·k·q²/r with q² = 1e-16 and r = √3/2·1e-8.
    Build("1", "1", "1", "体心晶格", "正负交替电荷");
    S.InputBox.Answers.push_back("8");
    Commands::CalcCellEnergy(S.Context);
    const std::string text = S.Log.Text();
    ASSERT_EQ(text.rfind("\r\n当前计算元胞序号:8\r\n电势能U(J):", 0), 0u) << text;
    // The body centre: eight opposite charges at half the diagonal of a cube of 1e-8 m.
    const double r = std::sqrt(3.0) / 2 * 1e-8;
    EXPECT_TRUE(NearRel(NumberAfter(text, "电势能U(J):"), -8 * CoulombK * 1e-16 / r, 1e-13));
    EXPECT_TRUE(NearRel(NumberAfter(text, "引力势能Ug(J):"), -8 * GravityEdge * 1e-16 / r, 1e-13));
    EXPECT_EQ(CountOf(text, "\r\n"), 4u + 1u);
    // Cancelling takes particle 0.
    S.InputBox.Answers.push_back(std::nullopt);
    Commands::CalcCellEnergy(S.Context);
    EXPECT_EQ(S.InputBox.Asked.back().Caption, "系统提示");
    EXPECT_EQ(S.InputBox.Asked.back().Prompt, "输入待计算的元胞序号：");
    EXPECT_EQ(S.InputBox.Asked.back().DefaultText, "0");
    EXPECT_EQ(S.Log.Text().rfind("\r\n当前计算元胞序号:0\r\n", 0), 0u);
}

TEST_F(LatticeCommands, ParticleEnergyOutsideTheLattice)
{
    // Nine sites occupy indices 0 to 8, so 9 and −1 are refused with the two-line notice. Text
    // that is not a number throws EConvertError.
    for (const char* index : {"9", "-1"}) {
        Build("1", "1", "1", "体心晶格", "同号电荷");
        S.InputBox.Answers.push_back(index);
        Commands::CalcCellEnergy(S.Context);
        EXPECT_EQ(S.Log.Text(), "输入的序号不在晶格中！\r\n系统终止计算！\r\n\r\n") << index;
    }
    S.InputBox.Answers.push_back("abc");
    EXPECT_THROW(Commands::CalcCellEnergy(S.Context), EConvertError);
}

TEST_F(LatticeCommands, TotalEnergyReport)
{
    // The default eight-corner cube has 28 pairs: 12 edges, 12 face diagonals and 4 body
    // diagonals. Each term scales by q²/a = 1e-16/1e-8.
    Commands::CalcSingleCrystalPosition(S.Context);
    Commands::CalcTotalEnergy(S.Context);
    const std::string text = S.Log.Text();
    ASSERT_EQ(text.rfind("晶体粒子数:8\r\n晶体的电势能总和U(J):", 0), 0u) << text;
    // Twelve edges, twelve face diagonals, four body diagonals of a cube of 1e-8 m, charges and masses 1e-8.
    const double sum = (12 + 12 / std::sqrt(2.0) + 4 / std::sqrt(3.0)) * 1e-16 / 1e-8;
    EXPECT_TRUE(NearRel(NumberAfter(text, "晶体的电势能总和U(J):"), CoulombK * sum, 1e-13));
    EXPECT_TRUE(NearRel(NumberAfter(text, "晶体的引力势能总和Ug(J):"), -6.672e-11 * sum, 1e-13));
}

TEST_F(LatticeCommands, MadelungOfRockSalt)
{
    S.CrystalCell.A = S.CrystalCell.B = S.CrystalCell.C = 2.82e-10;
    // A negative template charge flips every site's sign, so the products and the Madelung sum are
    // unchanged.
    S.CrystalCell.Q = -1.6e-19;
    Build("2", "2", "2", "简单晶格", "正负交替电荷");
    Commands::CalcMadelung(S.Context);
    const std::string text = S.Log.Text();
    EXPECT_EQ(text.rfind("最近邻距离r0(m):2.82E-10\r\n中心粒子序号:13\r\n有限晶体的马德隆和:", 0), 0u) << text;
    EXPECT_TRUE(NearRel(NumberAfter(text, "有限晶体的马德隆和:"), 6 - 12 / std::sqrt(2.0) + 8 / std::sqrt(3.0), 1e-13));
    EXPECT_NE(text.find("\r\n无限晶体的马德隆常数(Ewald):1.74756459463318\r\n"), std::string::npos) << text;
    EXPECT_TRUE(S.MessageBox.Shown.empty());
}

// The finite sums of an n×n×n rock-salt block from its integer grid, apart from the code under
// test: around the grid point nearest the centre (the lowest index on a tie), plain and with
// Evjen's weights (½ for each block face a particle lies on).
struct TGridSums {
    long double Plain = 0, Evjen = 0;
    long long Net = 0; // in units of one charge
};

// The centre is the site with the smallest squared distance from the block's middle. Doubled
// coordinates (2i − n) keep it an integer, and the strict < keeps the first site in i-j-k order on
// a tie. Evjen's weight halves for each face a site lies on, giving 1/8 at corners and 1/4 on
// edges. For n = 2 the 27 sites hold 14 even and 13 odd parities, so Net is +1.
TGridSums RockSaltSums(int n)
{
    int ci = 0, cj = 0, ck = 0, best = -1;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            for (int k = 0; k <= n; ++k) {
                const int d = (2 * i - n) * (2 * i - n) + (2 * j - n) * (2 * j - n) + (2 * k - n) * (2 * k - n);
                if (best < 0 || d < best)
                    best = d, ci = i, cj = j, ck = k;
            }
    const auto sign = [](int i, int j, int k) { return (i + j + k) % 2 ? -1 : 1; };
    TGridSums s;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            for (int k = 0; k <= n; ++k) {
                s.Net += sign(i, j, k);
                if (i == ci && j == cj && k == ck)
                    continue;
                const long double r = std::sqrt((long double)((i - ci) * (i - ci) + (j - cj) * (j - cj) + (k - ck) * (k - ck)));
                const int faces = (i == 0 || i == n) + (j == 0 || j == n) + (k == 0 || k == n);
                const long double term = -sign(ci, cj, ck) * sign(i, j, k) / r;
                s.Plain += term;
                s.Evjen += term / (1 << faces);
            }
    return s;
}

const std::string ChargedNote = "注意：晶体带净电荷，有限晶体的和含有净电荷的贡献，不是马德隆常数的近似！\r\n";

// Which block a sum describes: its net charge, a note when it is charged, and Evjen's sum for rock salt.
TEST_F(LatticeCommands, MadelungSaysWhatTheBlockIs)
{
    S.CrystalCell.A = S.CrystalCell.B = S.CrystalCell.C = 2.82e-10;
    S.CrystalCell.Q = 1.6e-19;
    // Even n gives an odd number of sites per side and a charged block. Odd n gives a neutral
    // block, as n = 1 shows with 4 − 4 = 0.
    for (int n : {1, 2, 4, 5, 10}) {
        SCOPED_TRACE(n);
        const std::string cells = std::to_string(n);
        Build(cells, cells, cells, "简单晶格", "正负交替电荷");
        Commands::CalcMadelung(S.Context);
        const std::string text = S.Log.Text();
        const TGridSums ref = RockSaltSums(n);
        EXPECT_TRUE(NearRel(NumberAfter(text, "有限晶体的马德隆和:"), static_cast<double>(ref.Plain), 6e-15));
        EXPECT_TRUE(NearRel(NumberAfter(text, "Evjen方法的马德隆和:"), static_cast<double>(ref.Evjen), 6e-15));
        // A neutral block prints 0, and a charged one prints its net charge in coulombs followed
        // by the note.
        const std::string net = "\r\n晶体净电荷Q(C):" + (ref.Net ? FloatToStr(ref.Net * 1.6e-19) : "0") + "\r\n";
        const std::string tail = net + (ref.Net ? ChargedNote : "") + "Evjen方法的马德隆和:";
        EXPECT_NE(text.find("无限晶体的马德隆常数(Ewald):1.74756459463318" + tail), std::string::npos) << text;
    }
    // Printed to the digit: 30-digit sums (mpmath, on the integer grid) rounded to 15 digits. The
    // Evjen sum at 21 cells lies 2e-17 above a rounding edge.
    const struct {
        int N;
        const char *Plain, *Evjen;
    } exact[] = {{20, "1.69257892825946", "1.7475686037718"},   // 1.6925789282594637022, 1.7475686037718036989
                 {21, "1.74756185628584", "1.74756459843122"}}; // 1.7475618562858413945, 1.7475645984312152208
    for (const auto& e : exact) {
        const std::string cells = std::to_string(e.N);
        Build(cells, cells, cells, "简单晶格", "正负交替电荷");
        Commands::CalcMadelung(S.Context);
        EXPECT_NE(S.Log.Text().find(std::string("有限晶体的马德隆和:") + e.Plain + "\r\n"), std::string::npos) << e.N;
        EXPECT_NE(S.Log.Text().find(std::string("Evjen方法的马德隆和:") + e.Evjen + "\r\n"), std::string::npos) << e.N;
    }
    // Measured: Evjen's sum is within 1e-4 of the constant at ten cells, the plain one 0.1 away.
    EXPECT_LT(std::fabs(static_cast<double>(RockSaltSums(10).Evjen) - 1.747564594633182), 1e-4);

    // A body-centred block carries (3n²+3n+1) charges: said, and no Evjen sum (its weighted block is no
    // neutral one).
    Build("2", "2", "2", "体心晶格", "正负交替电荷");
    Commands::CalcMadelung(S.Context);
    const std::string text = S.Log.Text();
    EXPECT_NE(text.find("\r\n晶体净电荷Q(C):" + FloatToStr(19 * 1.6e-19) + "\r\n" + ChargedNote + "\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Evjen"), std::string::npos);
}

TEST_F(LatticeCommands, TotalEnergySaysTheNetCharge)
{
    // The eight same charges of the default crystal.
    Commands::CalcSingleCrystalPosition(S.Context);
    Commands::CalcTotalEnergy(S.Context);
    // The default crystal holds eight charges of 1e-8 C, which gives 8E-8 and the note.
    EXPECT_NE(S.Log.Text().find("\r\n晶体净电荷Q(C):8E-8\r\n" + ChargedNote + "\r\n"), std::string::npos) << S.Log.Text();
    // A neutral rock-salt block.
    Build("3", "3", "3", "简单晶格", "正负交替电荷");
    Commands::CalcTotalEnergy(S.Context);
    const std::string text = S.Log.Text();
    const std::string neutral = "\r\n晶体净电荷Q(C):0\r\n\r\n";
    EXPECT_EQ(text.substr(text.size() - neutral.size()), neutral);
    EXPECT_EQ(text.find("注意"), std::string::npos);
}

TEST_F(LatticeCommands, MadelungRefusals)
{
    // With no lattice, both commands append nothing to the log and show no message. Each instead
    // records the refusal text in S.Refusals.
    S.Log.Add("kept");
    Commands::CalcMadelung(S.Context); // no lattice: nothing at all
    EXPECT_EQ(S.Log.Text(), "kept\r\n");
    EXPECT_TRUE(S.MessageBox.Shown.empty());
    Commands::CalcTotalEnergy(S.Context); // the same
    EXPECT_EQ(S.Log.Text(), "kept\r\n");
    const std::vector<std::string> noLattice(2, NoLatticeText);
    EXPECT_EQ(S.Refusals, noLattice);
    // Keeping the log uncleared lets the test see that the same-charge refusal appends nothing
    // after the listing.
    S.Setup.AutoClear = false;
    Commands::CalcSingleCrystalPosition(S.Context);
    const std::string listed = S.Log.Text();
    Commands::CalcMadelung(S.Context); // the same charges everywhere
    ASSERT_EQ(S.MessageBox.Shown.size(), 1u);
    EXPECT_EQ(S.MessageBox.Shown[0].Text, "只有正负交替电荷的晶格才有马德隆常数！");
    EXPECT_EQ(S.MessageBox.Shown[0].Caption, "系统提示");
    EXPECT_EQ(S.MessageBox.Shown[0].Style, mbStop);
    EXPECT_EQ(S.Log.Text(), listed);
    // Alternating charges of zero are refused with the same message, a second time.
    S.CrystalCell.Q = 0;
    Build("1", "1", "1", "简单晶格", "正负交替电荷");
    Commands::CalcMadelung(S.Context);
    EXPECT_EQ(S.MessageBox.Shown.size(), 2u);
}

// The line that names the lattice the commands work on, and says when the set-up or the shape has
// changed since it was built.
TEST_F(LatticeCommands, StatusNamesTheLatticeAndSaysWhenItIsStale)
{
    // builtFrom records the template the lattice was built from. LatticeInUse compares it and the
    // current shape with the built nodes to decide whether the line is stale.
    std::optional<TUnitCell> builtFrom;
    const auto status = [&] { return LatticeInUse(S.Nodes, builtFrom, S.CrystalCell, S.LatticeShape); };
    EXPECT_EQ(status().Text, "当前晶格：无，尚未生成晶格");
    EXPECT_FALSE(status().Stale);

    Build("2", "2", "2", "简单晶格", "正负交替电荷");
    builtFrom = S.CrystalCell;
    // The status line also reports the sizes of the two temporary force arrays.
    S.Nodes.InitFqTemp(27);
    S.Nodes.InitFgTemp(8);
    const std::string built = "当前晶格：2×2×2个晶胞，简单晶格，正负交替电荷，27个粒子；暂存数组：电磁力27个，引力8个";
    EXPECT_EQ(status().Text, built);
    EXPECT_FALSE(status().Stale);

    const std::string note = "在生成晶格之后已修改，计算仍用旧晶格，请重新生成晶格！";
    struct Change {
        const char* Name;
        std::function<void(TUnitCell&, TLatticeShape&)> Apply;
        const char* What; // nullptr: still the lattice built
    };
    // Each change is applied to a restored copy of the built set-up. What names the part that
    // changed, template, shape or both, and decides the note appended to the line.
    const Change changes[] = {
        {"edge b", [](TUnitCell& c, TLatticeShape&) { c.B = 3e-10; }, "晶胞设置"},
        {"name", [](TUnitCell& c, TLatticeShape&) { c.Name = "钠"; }, "晶胞设置"},
        {"charge", [](TUnitCell& c, TLatticeShape&) { c.Q = -c.Q; }, "晶胞设置"},
        {"mass", [](TUnitCell& c, TLatticeShape&) { c.M = 2e-8; }, "晶胞设置"},
        {"cells", [](TUnitCell&, TLatticeShape& s) { s.NC = 3; }, "晶格类型与规模"},
        {"kind", [](TUnitCell&, TLatticeShape& s) { s.Kind = TLatticeKind::BodyCentred; }, "晶格类型与规模"},
        {"charges", [](TUnitCell&, TLatticeShape& s) { s.Charges = TChargePattern::Same; }, "晶格类型与规模"},
        {"both",
         [](TUnitCell& c, TLatticeShape& s) {
             c.A = 1;
             s.NA = 1;
         },
         "晶胞设置和晶格类型与规模"},
        // The same values typed again are the same lattice.
        {"same again", [](TUnitCell& c, TLatticeShape&) { c.A = 1e-8; }, nullptr},
    };
    const TUnitCell cell = S.CrystalCell;
    const TLatticeShape shape = S.LatticeShape;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.Name);
        S.CrystalCell = cell;
        S.LatticeShape = shape;
        change.Apply(S.CrystalCell, S.LatticeShape);
        EXPECT_EQ(status().Text, change.What ? built + "。注意：" + change.What + note : built);
        EXPECT_EQ(status().Stale, change.What != nullptr);
    }
    // Built again from the changed set-up, it is current again.
    S.CrystalCell.B = 3e-10;
    // Rebuilding and recording the new template makes the line current again.
    Commands::CalcSingleCrystalPosition(S.Context);
    builtFrom = S.CrystalCell;
    EXPECT_FALSE(status().Stale);
}

} // namespace
