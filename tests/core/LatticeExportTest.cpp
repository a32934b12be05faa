// The lattice written for other programs: what each file says, and that its numbers read back
// to the particles' own doubles. The files in LAMMPS and ASE themselves: tests/exports.

#include "commands/ULatticeExport.h"
#include "lattice/Ucrystalnodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits text at each newline with std::getline; a last line without a newline is still kept, and
// a carriage return before a newline would stay at the end of its line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Splits a line at runs of whitespace, so the column checks below do not depend on how the writer
// pads its numbers.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// A failing ASSERT_EQ in this void helper returns only from the helper, so the calling test goes
// on running after a failed build.
void Build(TCrystalNodes& nodes, TUnitCell templ, std::int32_t n, TLatticeKind kind, TChargePattern charges)
{
    TLatticeShape shape;
    shape.NA = shape.NB = shape.NC = n;
    shape.Kind = kind;
    shape.Charges = charges;
    ASSERT_EQ(nodes.BuildLattice(templ, shape), 0);
}

TEST(LatticeExport, LammpsDataHoldsEveryParticleExactly)
{
    TUnitCell rockSalt;
    // The name holds a carriage return and a line feed; the Masses check below expects each turned
    // into a space, so the type's comment stays on its one line.
    rockSalt.Name = "Na\r\n+";
    rockSalt.A = rockSalt.B = rockSalt.C = 2.82e-10; // 3·a is no double's exact triple
    rockSalt.M = 3.8e-26;
    rockSalt.Q = 1.6e-19;
    TCrystalNodes nodes;
    // 3x3x3 simple cells give 4·4·4 = 64 corner particles, and alternating charges split them into
    // two atom types.
    Build(nodes, rockSalt, 3, TLatticeKind::Simple, TChargePattern::Alternating);
    const std::vector<std::string> lines = Lines(LammpsData(nodes, "today"));
    EXPECT_EQ(lines[0], "LAMMPS data file written by Kalvoria: 3x3x3 cells, simple lattice, alternating charges, "
                        "64 particles, today, units si (m, kg, C)");
    EXPECT_EQ(lines[2], "64 atoms");
    EXPECT_EQ(lines[3], "2 atom types"); // the two charges
    // The box holds the block, 8.46e-10 m, with a tenth of it on every side.
    for (int d = 0; d < 3; ++d) {
        const std::vector<std::string> w = Words(lines[5 + d]);
        // The x, y and z bounds sit at indices 5 to 7. EXPECT_DOUBLE_EQ allows a few units in the
        // last place, because the block's extent, 3 × 2.82e-10, need not round to the written
        // 8.46e-10.
        EXPECT_DOUBLE_EQ(std::strtod(w[0].c_str(), nullptr), -8.46e-11);
        EXPECT_DOUBLE_EQ(std::strtod(w[1].c_str(), nullptr), 8.46e-10 + 8.46e-11);
    }
    EXPECT_EQ(lines[9], "Masses");
    // A type, its mass, then its name (on one line) and charge as a comment.
    for (int type = 1; type <= 2; ++type) {
        // "Masses" is at index 9 and a blank line at index 10, so type t sits at index 10 + t.
        const std::string& line = lines[10 + static_cast<std::size_t>(type)];
        const std::vector<std::string> w = Words(line);
        EXPECT_EQ(w[0], std::to_string(type));
        // Exact equality: the mass must be printed with enough digits to read back as the same
        // double.
        EXPECT_EQ(std::strtod(w[1].c_str(), nullptr), 3.8e-26);
        const std::string comment = line.substr(line.find(" # ") + 3);
        // The first 12 bytes are "Na", two spaces where "\r\n" stood, "+", ", q = " and then the
        // first character of the charge: "1" for the positive type 1, "-" for type 2.
        EXPECT_EQ(comment.substr(0, 12), "Na  +, q = " + std::string(type == 1 ? "1" : "-"));
        EXPECT_EQ(std::strtod(comment.substr(11).c_str(), nullptr), type == 1 ? 1.6e-19 : -1.6e-19);
    }
    EXPECT_EQ(lines[14], "Atoms # charge");
    for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
        // Each atom line holds id counted from 1, type, charge, x, y and z; type 1 is the positive
        // charge.
        const std::vector<std::string> w = Words(lines[16 + static_cast<std::size_t>(i)]);
        ASSERT_EQ(w.size(), 6u);
        const TUnitCell& p = nodes.Cells[i];
        EXPECT_EQ(w[0], std::to_string(i + 1));
        EXPECT_EQ(w[1], p.Q > 0 ? "1" : "2");
        EXPECT_EQ(std::strtod(w[2].c_str(), nullptr), p.Q);
        EXPECT_EQ(std::strtod(w[3].c_str(), nullptr), p.X) << i;
        EXPECT_EQ(std::strtod(w[4].c_str(), nullptr), p.Y) << i;
        EXPECT_EQ(std::strtod(w[5].c_str(), nullptr), p.Z) << i;
    }
    // 16 header lines plus one line per atom, with nothing after the last atom.
    EXPECT_EQ(lines.size(), 16u + 64u);
}

TEST(LatticeExport, ABlockWithoutExtentStillGetsABox)
{
    TUnitCell flat;
    // With every edge zero, the eight corners of a 1x1x1 simple block share one point, yet the box
    // must still reach below and above zero.
    flat.A = flat.B = flat.C = 0;
    TCrystalNodes nodes;
    Build(nodes, flat, 1, TLatticeKind::Simple, TChargePattern::Same);
    const std::vector<std::string> lines = Lines(LammpsData(nodes, "today"));
    EXPECT_EQ(lines[3], "1 atom types");
    const std::vector<std::string> x = Words(lines[5]);
    EXPECT_LT(std::strtod(x[0].c_str(), nullptr), 0.0);
    EXPECT_GT(std::strtod(x[1].c_str(), nullptr), 0.0);
}

TEST(LatticeExport, ExtendedXyzInAngstromElementaryChargesAndAtomicMassUnits)
{
    TUnitCell caesium;
    caesium.Name = "铯离子";
    caesium.A = caesium.B = caesium.C = 4.12e-10;
    caesium.M = 2.207e-25;
    caesium.Q = 1.602176634e-19;
    TCrystalNodes nodes;
    Build(nodes, caesium, 1, TLatticeKind::BodyCentred, TChargePattern::Alternating);
    // A 1x1x1 body-centred block holds 8 corners and 1 centre; with the count line and the comment
    // line that makes 11 lines.
    const std::vector<std::string> lines = Lines(ExtendedXyz(nodes));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "9");
    // rfind from position 0 can only match at the start, so this checks that the comment line
    // begins with this text.
    EXPECT_EQ(lines[1].rfind("Properties=species:S:1:pos:R:3:charge:R:1:mass:R:1 pbc=\"F F F\" comment=\"Kalvoria: "
                              "1x1x1 cells, body-centred lattice, alternating charges, 9 particles; particles: Cs = 铯离子;",
                              0),
              0u)
        << lines[1];
    // The centre is built last and so is on the final line; its columns are species, x, y, z,
    // charge and mass.
    const std::vector<std::string> centre = Words(lines[10]);
    ASSERT_EQ(centre.size(), 6u);
    EXPECT_EQ(centre[0], "Cs");
    // Half the edge, 4.12e-10 m, is 2.06 Å.
    EXPECT_DOUBLE_EQ(std::strtod(centre[1].c_str(), nullptr), 2.06);
    // The alternating pattern gives the centre the opposite charge, and 1.602176634e-19 C is one
    // elementary charge, so it reads back as exactly -1.
    EXPECT_EQ(std::strtod(centre[4].c_str(), nullptr), -1.0);
    EXPECT_NEAR(std::strtod(centre[5].c_str(), nullptr), 132.905, 0.01); // caesium's mass in u
}

TEST(LatticeExport, ElementSymbolsFromNames)
{
    const struct {
        const char* Name;
        const char* Symbol;
    } cases[] = {{"Na", "Na"},       {"Na+", "Na"},        {"Cl1-", "Cl"}, {"O2-", "O"}, {"Ti4+", "Ti"},
                 {"钠离子", "Na"},   {"氯", "Cl"},         {"氧离子", "O"}, {"NaCl", "X"}, {"na", "X"},
                 {"未命名粒子", "X"}, {"", "X"},            {"Na 1", "X"},  {"Xx", "X"}};
    for (const auto& c : cases)
        EXPECT_EQ(ElementSymbol(c.Name), c.Symbol) << c.Name;
}

} // namespace
