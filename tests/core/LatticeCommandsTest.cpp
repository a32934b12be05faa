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

namespace {

class LatticeCommands : public ::testing::Test {
protected:
    TScriptedSession S;

    void TypeShape(const std::string& na, const std::string& nb, const std::string& nc, const std::string& kind,
                   const std::string& charges, int result = mrYes)
    {
        TScriptedForm::Answer a;
        a.Result = result;
        a.Typed = {{"EditNA", na}, {"EditNB", nb}, {"EditNC", nc}, {"ComboKind", kind}, {"ComboCharges", charges}};
        S.FrmLatticeShape.Answers.push_back(a);
    }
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
    const char* Message; // nullptr: a conversion error
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class ShapeRefusals : public LatticeCommands, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ShapeRefusals, StoreNothing)
{
    const RefusalCase& c = GetParam();
    TypeShape(c.NA, c.NB, c.NC, c.Kind, c.Charges);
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
    Commands::CalcSingleCrystalPosition(S.Context);
    const std::string corners = S.Log.Text();
    TCrystalNodes nodes;
    nodes.BuildCubicLattice(TUnitCell());
    EXPECT_EQ(corners, nodes.CellsText() + "\r\n");
    EXPECT_EQ(CountOf(corners, "电量q(C):"), 0u);
}

TEST_F(LatticeCommands, AlternatingListingHasTheChargeLines)
{
    Build("2", "1", "1", "简单晶格", "正负交替电荷");
    const std::string text = S.Log.Text();
    EXPECT_EQ(S.Nodes.CellCount, 12);
    EXPECT_EQ(CountOf(text, "粒子序号："), 12u);
    EXPECT_EQ(CountOf(text, "电量q(C):1E-8\r\n"), 6u);
    EXPECT_EQ(CountOf(text, "电量q(C):-1E-8\r\n"), 6u);
}

TEST_F(LatticeCommands, ParticleEnergyReport)
{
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
    S.CrystalCell.Q = -1.6e-19;
    Build("2", "2", "2", "简单晶格", "正负交替电荷");
    Commands::CalcMadelung(S.Context);
    const std::string text = S.Log.Text();
    EXPECT_EQ(text.rfind("最近邻距离r0(m):2.82E-10\r\n中心粒子序号:13\r\n有限晶体的马德隆和:", 0), 0u) << text;
    EXPECT_TRUE(NearRel(NumberAfter(text, "有限晶体的马德隆和:"), 6 - 12 / std::sqrt(2.0) + 8 / std::sqrt(3.0), 1e-13));
    EXPECT_NE(text.find("\r\n无限晶体的马德隆常数(Ewald):1.74756459463318\r\n"), std::string::npos) << text;
    EXPECT_TRUE(S.MessageBox.Shown.empty());
}

TEST_F(LatticeCommands, MadelungRefusals)
{
    S.Log.Add("kept");
    Commands::CalcMadelung(S.Context); // no lattice: nothing at all
    EXPECT_EQ(S.Log.Text(), "kept\r\n");
    EXPECT_TRUE(S.MessageBox.Shown.empty());
    S.Setup.AutoClear = false;
    Commands::CalcSingleCrystalPosition(S.Context);
    const std::string listed = S.Log.Text();
    Commands::CalcMadelung(S.Context); // the same charges everywhere
    ASSERT_EQ(S.MessageBox.Shown.size(), 1u);
    EXPECT_EQ(S.MessageBox.Shown[0].Text, "只有正负交替电荷的晶格才有马德隆常数！");
    EXPECT_EQ(S.MessageBox.Shown[0].Caption, "系统提示");
    EXPECT_EQ(S.MessageBox.Shown[0].Style, mbStop);
    EXPECT_EQ(S.Log.Text(), listed);
    S.CrystalCell.Q = 0;
    Build("1", "1", "1", "简单晶格", "正负交替电荷");
    Commands::CalcMadelung(S.Context);
    EXPECT_EQ(S.MessageBox.Shown.size(), 2u);
}

// The line that names the lattice the commands work on, and says when the set-up or the shape has
// changed since it was built.
TEST_F(LatticeCommands, StatusNamesTheLatticeAndSaysWhenItIsStale)
{
    std::optional<TUnitCell> builtFrom;
    const auto status = [&] { return LatticeInUse(S.Nodes, builtFrom, S.CrystalCell, S.LatticeShape); };
    EXPECT_EQ(status().Text, "当前晶格：无，尚未生成晶格");
    EXPECT_FALSE(status().Stale);

    Build("2", "2", "2", "简单晶格", "正负交替电荷");
    builtFrom = S.CrystalCell;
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
    Commands::CalcSingleCrystalPosition(S.Context);
    builtFrom = S.CrystalCell;
    EXPECT_FALSE(status().Stale);
}

} // namespace
