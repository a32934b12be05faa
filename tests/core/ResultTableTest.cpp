#include "commands/UScriptedSession.h"
#include "text/UNumText.h"

#include "tests/TempDirTest.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

class SeriesAndTable : public ::testing::Test {
protected:
    TScriptedSession S;
    TResultTable Table;

    void SetUp() override { S.Context.Table = &Table; }

    void Build(int n, const std::string& kind, const std::string& charges)
    {
        const std::string cells = std::to_string(n);
        TScriptedForm::Answer a;
        a.Result = mrYes;
        a.Typed = {{"EditNA", cells}, {"EditNB", cells}, {"EditNC", cells}, {"ComboKind", kind}, {"ComboCharges", charges}};
        S.FrmLatticeShape.Answers.push_back(a);
        Commands::SetupLatticeShape(S.Context);
        Commands::CalcSingleCrystalPosition(S.Context);
    }
};

std::vector<std::string> Split(const std::string& text, const std::string& by)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(by, from)) != std::string::npos; from = at + by.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// The finite and Evjen sums of an n×n×n block on the integer grid of half edges, in long double:
// rock salt (corners alternating) or caesium chloride (corners +, body centres −), seen from the
// site at the block's centre (unique for either kind: a corner for even n, a body centre for odd n
// in caesium chloride; the site nearest it, lowest index first, for rock salt as in the tests of
// the Madelung command).
struct TSums {
    long double Plain = 0, Evjen = 0;
};

TSums GridSums(int n, bool bodyCentred)
{
    struct TSite {
        int X, Y, Z, Sign;
    };
    std::vector<TSite> sites;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            for (int k = 0; k <= n; ++k)
                sites.push_back({2 * i, 2 * j, 2 * k, bodyCentred || (i + j + k) % 2 == 0 ? 1 : -1});
    if (bodyCentred)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k)
                    sites.push_back({2 * i + 1, 2 * j + 1, 2 * k + 1, -1});
    const auto d2 = [](const TSite& s, int x, int y, int z) {
        return (s.X - x) * (s.X - x) + (s.Y - y) * (s.Y - y) + (s.Z - z) * (s.Z - z);
    };
    std::size_t centre = 0;
    for (std::size_t s = 1; s < sites.size(); ++s)
        if (d2(sites[s], n, n, n) < d2(sites[centre], n, n, n))
            centre = s;
    const TSite& c = sites[centre];
    // Nearest opposite charge, in half edges: one edge (2) in rock salt, half a body diagonal (√3) in CsCl.
    const long double r0 = bodyCentred ? std::sqrt(3.0L) : 2.0L;
    TSums sums;
    for (std::size_t s = 0; s < sites.size(); ++s) {
        if (s == centre)
            continue;
        const long double term = -c.Sign * sites[s].Sign * r0 / std::sqrt((long double)d2(sites[s], c.X, c.Y, c.Z));
        const auto edge = [n](int v) { return v == 0 || v == 2 * n; };
        const int faces = edge(sites[s].X) + edge(sites[s].Y) + edge(sites[s].Z);
        sums.Plain += term;
        sums.Evjen += term / (1 << faces);
    }
    return sums;
}

// madelung-series: one line per n, the same numbers as the madelung command's, against sums on the
// integer grid; the lattice in use is left as it was.
TEST_F(SeriesAndTable, MadelungSeriesAgainstGridSums)
{
    S.CrystalCell.A = S.CrystalCell.B = S.CrystalCell.C = 2.82e-10;
    S.CrystalCell.Q = 1.6e-19;
    struct {
        const char* Kind;
        bool BodyCentred;
        int Last;              // (n+1)³ (+ n³) ≤ 100000
        const char* Ewald;     // rock salt 1.747564594633…, caesium chloride 1.762674773070…
        std::vector<int> Checked;
    } cases[] = {{"简单晶格", false, 45, "1.74756459463318", {1, 2, 5, 12, 45}},
                 {"体心晶格", true, 36, "1.76267477307099", {1, 2, 3, 8, 36}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Kind);
        Build(2, k.Kind, "正负交替电荷");
        const std::int32_t built = S.Nodes.CellCount;
        S.Log.Clear();
        const std::vector<TMadelungPoint> points = Commands::MadelungSeries(S.Context);
        EXPECT_EQ(S.Nodes.CellCount, built);
        EXPECT_EQ(S.LatticeShape.NA, 2);
        const std::vector<std::string> lines = Split(S.Log.Text(), "\r\n");
        ASSERT_EQ(lines.size(), 2u + k.Last + 2u); // title, header, rows, the blank line after a report
        EXPECT_EQ(lines[0], std::string("马德隆和的收敛(") + k.Kind + "，每边n个晶胞):");
        EXPECT_EQ(lines[1], "n\t粒子数\t有限晶体的马德隆和\tEvjen方法的马德隆和\t无限晶体的马德隆常数(Ewald)");
        ASSERT_EQ(points.size(), static_cast<std::size_t>(k.Last));
        for (int n : k.Checked) {
            SCOPED_TRACE(n);
            const std::vector<std::string> f = Split(lines[1 + n], "\t");
            ASSERT_EQ(f.size(), 5u);
            EXPECT_EQ(f[0], std::to_string(n));
            const long long particles = (n + 1LL) * (n + 1) * (n + 1) + (k.BodyCentred ? 1LL * n * n * n : 0);
            EXPECT_EQ(f[1], std::to_string(particles));
            const TSums ref = GridSums(n, k.BodyCentred);
            EXPECT_TRUE(NearRel(std::strtod(f[2].c_str(), nullptr), static_cast<double>(ref.Plain), 6e-15));
            if (k.BodyCentred)
                EXPECT_EQ(f[3], "");
            else
                EXPECT_TRUE(NearRel(std::strtod(f[3].c_str(), nullptr), static_cast<double>(ref.Evjen), 6e-15));
            EXPECT_EQ(f[4], k.Ewald);
            // The plot's points are the printed numbers.
            EXPECT_EQ(FloatToStr(points[n - 1].FiniteSum), f[2]);
            EXPECT_EQ(points[n - 1].Particles, particles);
        }
    }
    // What the madelung command prints for the same block: rock salt at 20 cells (30-digit sums).
    Build(20, "简单晶格", "正负交替电荷");
    Commands::MadelungSeries(S.Context);
    EXPECT_NE(S.Log.Text().find("\r\n20\t9261\t1.69257892825946\t1.7475686037718\t1.74756459463318\r\n"),
              std::string::npos);
}

TEST_F(SeriesAndTable, MadelungSeriesRefusesSameCharges)
{
    S.Log.Add("kept");
    EXPECT_TRUE(Commands::MadelungSeries(S.Context).empty()); // the default shape: same charges
    ASSERT_EQ(S.MessageBox.Shown.size(), 1u);
    EXPECT_EQ(S.MessageBox.Shown[0].Text, "只有正负交替电荷的晶格才有马德隆常数！");
    EXPECT_EQ(S.MessageBox.Shown[0].Style, mbStop);
    EXPECT_EQ(S.Log.Text(), "kept\r\n");
}

// all-energy: a report per particle as the energy command's, and a table of the same numbers.
TEST_F(SeriesAndTable, AllEnergiesOfCaesiumChloride)
{
    S.Log.Add("kept");
    Commands::CalcAllEnergy(S.Context); // no lattice
    EXPECT_EQ(S.Log.Text(), "kept\r\n");
    EXPECT_EQ(S.Refusals, std::vector<std::string>{NoLatticeText});
    EXPECT_TRUE(Table.Empty());

    Build(1, "体心晶格", "正负交替电荷"); // eight corners of 1e-8 C, the centre −1e-8 C
    Commands::CalcAllEnergy(S.Context);
    const std::string text = S.Log.Text();
    const std::vector<std::string> blocks = Split(text, "**************************************\r\n");
    ASSERT_EQ(blocks.size(), 10u);
    EXPECT_EQ(blocks[0], "");
    const double a = 1e-8, k = CoulombK * 1e-16, g = GravityEdge * 1e-16;
    // A corner: three corners at a, three at a√2, one at a√3, the centre at a√3/2.
    const double corner = 3 / a + 3 / (a * std::sqrt(2.0)) + 1 / (a * std::sqrt(3.0));
    const double centre = 2 / (a * std::sqrt(3.0));
    ASSERT_EQ(Table.Kind, TResultKind::Energies);
    ASSERT_EQ(Table.Rows.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const std::string& b = blocks[i + 1];
        EXPECT_EQ(b.rfind("当前计算元胞序号:" + std::to_string(i) + "\r\n电势能U(J):", 0), 0u) << b;
        const double u = i < 8 ? k * (corner - centre) : -8 * k * centre;
        const double ug = i < 8 ? -g * (corner + centre) : -8 * g * centre;
        EXPECT_TRUE(NearRel(NumberAfter(b, "电势能U(J):"), u, 1e-13));
        EXPECT_TRUE(NearRel(NumberAfter(b, "引力势能Ug(J):"), ug, 1e-13));
        const TResultRow& row = Table.Rows[i];
        EXPECT_EQ(row.Index, i);
        EXPECT_EQ(row.Name, "未命名粒子");
        EXPECT_EQ(row.X, S.Nodes.Cells[i].X);
        EXPECT_EQ(row.Q, S.Nodes.Cells[i].Q);
        EXPECT_NE(b.find("电势能U(J):" + FloatToStr(row.Values[0]) + "\r\n引力势能Ug(J):" + FloatToStr(row.Values[1])),
                  std::string::npos);
    }
}

// The force table after the all-particle totals: positions of the lattice, the printed totals.
TEST_F(SeriesAndTable, ForceTableHoldsThePrintedTotals)
{
    Build(1, "简单晶格", "同号电荷");
    S.InputBox.Answers = {"8", "8"};
    Commands::InitFqCount(S.Context);
    Commands::InitTempGravCount(S.Context);
    for (bool electric : {true, false}) {
        SCOPED_TRACE(electric);
        S.Log.Clear();
        electric ? Commands::CalcTotalAllFq(S.Context) : Commands::ToTalAllFg(S.Context);
        ASSERT_EQ(Table.Kind, TResultKind::Forces);
        ASSERT_EQ(Table.Rows.size(), 8u);
        const std::vector<std::string> blocks = Split(S.Log.Text(), "**************************************\r\n");
        ASSERT_EQ(blocks.size(), 9u);
        // By symmetry each corner feels the same size of force along the body diagonal; each component
        // is (kq² or Gm²)/a² (1 + 2/(2√2) + 1/(3√3)) from the corners one edge along it.
        const double size = (electric ? CoulombK : GravityEdge) * std::sqrt(3.0) *
                            (1 + 1 / std::sqrt(2.0) + 1 / (3 * std::sqrt(3.0)));
        for (int i = 0; i < 8; ++i) {
            const TResultRow& row = Table.Rows[i];
            EXPECT_EQ(row.Z, S.Nodes.Cells[i].Z);
            EXPECT_TRUE(NearRel(row.Values[3], size, 1e-13)) << i;
            const std::string label = electric ? "电磁力的总值Fq(N):" : "引力的总值Fg(N):";
            EXPECT_NE(blocks[i + 1].find(label + FloatToStr(row.Values[3]) + "\r\n"), std::string::npos) << i;
        }
    }
}

class CsvExport : public TempDirTest {
protected:
    TScriptedSession S;
    TResultTable Table;
    void SetUp() override
    {
        TempDirTest::SetUp();
        S.Context.Table = &Table;
    }
};

TEST_F(CsvExport, BytesOfATable)
{
    const std::string path = Path("t.csv");
    Commands::ExportCsv(S.Context, path); // nothing yet
    ASSERT_EQ(S.MessageBox.Shown.size(), 1u);
    EXPECT_EQ(S.MessageBox.Shown[0].Text, NoResultTableText);
    EXPECT_FALSE(std::ifstream(path).good());

    Table.Kind = TResultKind::Energies;
    Table.Rows.push_back({0, "Na,\"x\"", 0.1, -0.0, 1e-300, -1.6e-19, {1.0 / 3, -2e20, 0, 0}});
    Table.Rows.push_back({1, "Cl\r\nion", 0, 0, 0, 0, {HUGE_VAL, -HUGE_VAL, 0, 0}});
    Commands::ExportCsv(S.Context, path);
    EXPECT_EQ(Read(path), "\xEF\xBB\xBF序号,名字,x(m),y(m),z(m),q(C),U(J),Ug(J)\r\n"
                           "0,\"Na,\"\"x\"\"\",0.10000000000000001,0,1e-300,-1.5999999999999999e-19,"
                           "0.33333333333333331,-2e+20\r\n"
                           "1,\"Cl\r\nion\",0,0,0,0,INF,-INF\r\n");
}

} // namespace
