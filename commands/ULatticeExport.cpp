/*
 * Turns a built lattice into text for other programs: a molecular-dynamics data file in SI units,
 * and an extended XYZ file in Å, e and u. Both formats first group the particles with Kinds, which
 * also maps each particle to its kind, and they write every number through Exact. ElementSymbol
 * maps a particle's name to a chemical symbol, using the element table or a Chinese prefix.
 * LatticeDescription and OneLine build the single-line title text that both formats carry.
 */
#include "commands/ULatticeExport.h"

#include "lattice/Ucrystalnodes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <tuple>
#include <vector>

namespace {

std::string Exact(double value)
{
    // 17 significant digits give back the same double; an exact zero stays "0".
    char text[32];
    // For 0.1 this writes 0.10000000000000001, which reads back as the same double. A value of
    // -0.0 compares equal to 0, so it also becomes "0".
    std::snprintf(text, sizeof text, "%.17g", value == 0 ? 0.0 : value);
    return text;
}

// Two particles share a type only when name, mass and charge all match exactly; masses that differ
// in the last bit make separate types.
struct TKind {
    std::string Name;
    double M, Q;
};

// The kinds in the order their first particle comes, and each particle's kind (0-based).
std::vector<TKind> Kinds(const TCrystalNodes& nodes, std::vector<int>& kindOf)
{
    std::vector<TKind> kinds;
    // Sized to CellCount first, so it can be indexed by particle below.
    kindOf.assign(static_cast<std::size_t>(nodes.CellCount), 0);
    for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
        const TUnitCell& p = nodes.Cells[i];
        // A linear search over the kinds found so far, so the cost grows with particles times
        // kinds.
        const auto same = [&](const TKind& k) { return k.Name == p.Name && k.M == p.M && k.Q == p.Q; };
        auto found = std::find_if(kinds.begin(), kinds.end(), same);
        if (found == kinds.end()) {
            kinds.push_back({p.Name, p.M, p.Q});
            // After push_back the old iterator may be invalid, so found is taken again from the
            // new end.
            found = kinds.end() - 1;
        }
        kindOf[static_cast<std::size_t>(i)] = static_cast<int>(found - kinds.begin());
    }
    return kinds;
}

// One line of text, one column: no line breaks in a comment, no blanks in a name.
std::string OneLine(std::string text)
{
    // Each break becomes a space, so "a\r\nb" gives "a  b" with two spaces.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// IsElement only tests membership, so the order of this table is not relied on.
const char* const Elements[] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar",
    "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr",
    "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe",
    "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf",
    "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U"};

// The Chinese names of the elements of common ionic crystals, as a name of a particle may start.
const struct {
    const char* Name;
    const char* Symbol;
} ChineseElements[] = {
    {"氢", "H"},  {"锂", "Li"}, {"铍", "Be"}, {"硼", "B"},  {"碳", "C"},  {"氮", "N"},  {"氧", "O"},  {"氟", "F"},
    {"钠", "Na"}, {"镁", "Mg"}, {"铝", "Al"}, {"硅", "Si"}, {"磷", "P"},  {"硫", "S"},  {"氯", "Cl"}, {"钾", "K"},
    {"钙", "Ca"}, {"钛", "Ti"}, {"铬", "Cr"}, {"锰", "Mn"}, {"铁", "Fe"}, {"钴", "Co"}, {"镍", "Ni"}, {"铜", "Cu"},
    {"锌", "Zn"}, {"溴", "Br"}, {"铷", "Rb"}, {"锶", "Sr"}, {"银", "Ag"}, {"锡", "Sn"}, {"碘", "I"},  {"铯", "Cs"},
    {"钡", "Ba"}, {"铅", "Pb"}};

bool IsElement(const std::string& symbol)
{
    return std::any_of(std::begin(Elements), std::end(Elements), [&](const char* e) { return symbol == e; });
}

} // namespace

std::string ElementSymbol(const std::string& name)
{
    // "Na", "Na+", "Cl1-", "O2-": the letters before a charge.
    std::size_t letters = 0;
    // Counts the leading letters; in the default C locale the bytes of a Chinese name are not
    // letters, so head is empty and the name falls to the prefix table.
    while (letters < name.size() && std::isalpha(static_cast<unsigned char>(name[letters])))
        ++letters;
    const std::string head = name.substr(0, letters);
    const std::string rest = name.substr(letters);
    // The match is case-sensitive. "Na2+" gives head "Na" and rest "2+", so it returns Na. "NaCl"
    // gives the head "NaCl", which is not in the table, so it falls through.
    if (IsElement(head) && rest.find_first_not_of("0123456789+-") == std::string::npos)
        return head;
    for (const auto& e : ChineseElements)
        if (name.rfind(e.Name, 0) == 0)
            return e.Symbol;
    return "X";
}

// The particle count is the built count, not one derived from the shape.
std::string LatticeDescription(const TCrystalNodes& nodes)
{
    const TLatticeShape& s = nodes.Shape;
    const char* kind = s.Kind == TLatticeKind::BodyCentred   ? "body-centred"
                       : s.Kind == TLatticeKind::FaceCentred ? "face-centred"
                                                             : "simple";
    const char* charges = s.Charges == TChargePattern::Alternating ? "alternating" : "same";
    return std::to_string(s.NA) + "x" + std::to_string(s.NB) + "x" + std::to_string(s.NC) + " cells, " + kind +
           " lattice, " + charges + " charges, " + std::to_string(nodes.CellCount) + " particles";
}

std::string LammpsData(const TCrystalNodes& nodes, const std::string& when)
{
    std::vector<int> kindOf;
    const std::vector<TKind> kinds = Kinds(nodes, kindOf);
    // Row 0 overwrites these zeros, so a block away from the origin does not stretch to it.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
        const TUnitCell& p = nodes.Cells[i];
        const double at[3] = {p.X, p.Y, p.Z};
        for (int d = 0; d < 3; ++d) {
            lo[d] = i == 0 ? at[d] : std::min(lo[d], at[d]);
            hi[d] = i == 0 ? at[d] : std::max(hi[d], at[d]);
        }
    }
    // A tenth of the block's largest extent on every side; a block without extent (one particle,
    // or zero edges) gets a box of the cell's size around it.
    double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // The negated test also catches a NaN extent.
    if (!(extent > 0) && nodes.CellCount > 0) {
        const TUnitCell& p = nodes.Cells[0];
        extent = std::max({std::fabs(p.A), std::fabs(p.B), std::fabs(p.C)});
    }
    // A block from 0 to 5e-10 m gets a margin of 5e-11 m, giving bounds of -5e-11 and 5.5e-10. A
    // zero or non-finite extent falls back to 1e-10, so lo and hi still differ.
    const double margin = extent > 0 && std::isfinite(extent) ? extent / 10 : 1e-10;

    std::string text = "LAMMPS data file written by Kalvoria: " + OneLine(LatticeDescription(nodes)) + ", " +
                       OneLine(when) + ", units si (m, kg, C)\n\n";
    text += std::to_string(nodes.CellCount) + " atoms\n" + std::to_string(kinds.size()) + " atom types\n\n";
    const char* axes[3] = {"x", "y", "z"};
    for (int d = 0; d < 3; ++d)
        text += Exact(lo[d] - margin) + " " + Exact(hi[d] + margin) + " " + axes[d] + "lo " + axes[d] + "hi\n";
    text += "\nMasses\n\n";
    // Types are numbered from 1 in kinds order, and each mass is followed by a comment giving the
    // kind's name and charge.
    for (std::size_t k = 0; k < kinds.size(); ++k)
        text += std::to_string(k + 1) + " " + Exact(kinds[k].M) + " # " + OneLine(kinds[k].Name) + ", q = " +
                Exact(kinds[k].Q) + " C\n";
    text += "\nAtoms # charge\n\n";
    for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
        const TUnitCell& p = nodes.Cells[i];
        // Atom ids and types are 1-based, and each line reads id, type, charge, x, y, z.
        text += std::to_string(i + 1) + " " + std::to_string(kindOf[static_cast<std::size_t>(i)] + 1) + " " +
                Exact(p.Q) + " " + Exact(p.X) + " " + Exact(p.Y) + " " + Exact(p.Z) + "\n";
    }
    return text;
}

std::string ExtendedXyz(const TCrystalNodes& nodes)
{
    std::vector<int> kindOf;
    const std::vector<TKind> kinds = Kinds(nodes, kindOf);
    // The names stay with their symbols in the comment: the species column takes chemical symbols only.
    std::string names;
    for (const TKind& k : kinds) {
        const std::string named = ElementSymbol(k.Name) + " = " + k.Name;
        // Kinds that differ only in mass or charge would give the same mapping text, so a pair
        // already listed is skipped.
        if (names.find(named) == std::string::npos)
            names += (names.empty() ? "" : ", ") + named;
    }
    // The comment value is itself wrapped in double quotes, so inner double quotes become single
    // quotes.
    std::replace(names.begin(), names.end(), '"', '\'');
    std::string text = std::to_string(nodes.CellCount) + "\n";
    text += "Properties=species:S:1:pos:R:3:charge:R:1:mass:R:1 pbc=\"F F F\" comment=\"Kalvoria: " +
            OneLine(LatticeDescription(nodes)) + "; particles: " + OneLine(names) +
            "; positions in Angstrom, charges in e, masses in u\"\n";
    for (std::int32_t i = 0; i < nodes.CellCount; ++i) {
        const TUnitCell& p = nodes.Cells[i];
        // Metres become Å by multiplying by 1e10. Charge and mass are divided by the CODATA
        // constants, so 1.602176634e-19 C is written as 1.
        text += ElementSymbol(p.Name) + " " + Exact(p.X * 1e10) + " " + Exact(p.Y * 1e10) + " " + Exact(p.Z * 1e10) + " " +
                Exact(p.Q / Codata2018::ElementaryCharge) + " " + Exact(p.M / Codata2018::AtomicMassUnit) + "\n";
    }
    return text;
}
