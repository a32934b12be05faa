/*
 * Checks the particle record TUnitCell and the free functions around it: default field values,
 * independent copies through copy construction, assignment and CopyUnitCell, the four-line text
 * form, the distance to a point and the point laws of gravity and electricity. A table of LawCase
 * rows drives the force laws, and each row runs once under its own Name. The electric force is
 * built in two steps, so each row tests both at once: CalcPointE gives this particle's field at a
 * distance, and CalcPointFq multiplies that field by the other charge.
 */
#include "model/Uunitcell.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(UnitCell, DefaultsInFieldOrder)
{
    const TUnitCell cell;
    EXPECT_EQ(cell.Name, "未命名粒子");
    EXPECT_EQ(cell.X, 0.0);
    EXPECT_EQ(cell.Y, 0.0);
    EXPECT_EQ(cell.Z, 0.0);
    // Edges, mass and charge start at 1e-8 rather than zero, while the position starts at the
    // origin.
    EXPECT_EQ(cell.A, 1e-8);
    EXPECT_EQ(cell.B, 1e-8);
    EXPECT_EQ(cell.C, 1e-8);
    EXPECT_EQ(cell.M, 1e-8);
    EXPECT_EQ(cell.Q, 1e-8);
}

TEST(UnitCell, CopiesAreIndependent)
{
    TUnitCell original;
    original.Name = "钠";
    original.X = -3;
    original.M = 0; // nothing is validated
    // Both copy construction and assignment are checked, and changing the original afterwards must
    // reach neither of them.
    TUnitCell copy = original;
    TUnitCell assigned;
    assigned = original;
    original.Name = "氯";
    original.X = 5;
    for (const TUnitCell* c : {&copy, &assigned}) {
        EXPECT_EQ(c->Name, "钠");
        EXPECT_EQ(c->X, -3.0);
        EXPECT_EQ(c->M, 0.0);
    }
}

TEST(UnitCell, CopyUnitCellCopiesEveryField)
{
    TUnitCell source;
    // An empty name and negative or zero edges, mass and charge are copied unchanged, and the call
    // returns 0.
    source.Name = "";
    source.X = 1;
    source.Y = -2;
    source.Z = 3;
    source.A = -4;
    source.B = 0;
    source.C = 6;
    source.M = -7;
    source.Q = -8;
    TUnitCell dest;
    EXPECT_EQ(CopyUnitCell(dest, source), 0);
    // Changing the source after the call shows that dest keeps values of its own.
    source.Name = "改了";
    source.Q = 99;
    EXPECT_EQ(dest.Name, "");
    EXPECT_EQ(dest.X, 1.0);
    EXPECT_EQ(dest.Y, -2.0);
    EXPECT_EQ(dest.Z, 3.0);
    EXPECT_EQ(dest.A, -4.0);
    EXPECT_EQ(dest.B, 0.0);
    EXPECT_EQ(dest.C, 6.0);
    EXPECT_EQ(dest.M, -7.0);
    EXPECT_EQ(dest.Q, -8.0);
}

TEST(UnitCell, TextFormIsFourCrLfLines)
{
    // Numbers print without trailing zeros and with a capital E before an exponent, and each of
    // the four lines ends with CR LF.
    EXPECT_EQ(UnitCellText(TUnitCell()), "名称：未命名粒子\r\nX位置(m):0\r\nY位置(m):0\r\nZ位置(m):0\r\n");

    TUnitCell cell;
    cell.Name = "";
    cell.X = 1e-8;
    cell.Y = -2.5e20;
    cell.Z = 0.0001;
    cell.A = 42; // edges, mass and charge are not part of the text
    EXPECT_EQ(UnitCellText(cell), "名称：\r\nX位置(m):1E-8\r\nY位置(m):-2.5E20\r\nZ位置(m):0.0001\r\n");
}

TEST(UnitCell, DistanceTo)
{
    TUnitCell cell;
    cell.X = 1;
    cell.Y = 2;
    cell.Z = 3;
    // From (1, 2, 3) to (4, 6, 3) the differences are 3, 4 and 0, so the distance is 5.
    EXPECT_EQ(cell.DistanceTo(4, 6, 3), 5.0);
    EXPECT_EQ(cell.DistanceTo(1, 2, 3), 0.0);
    // Differences whose squares leave the range of doubles.
    const TUnitCell origin;
    // Squaring 3e-200 gives 9e-400, which is below the smallest double, so a plain sum of squares
    // would give 0 instead of 5e-200, and squaring 3e300 overflows to infinity.
    EXPECT_REL(origin.DistanceTo(3e-200, 4e-200, 0), 5e-200);
    EXPECT_REL(origin.DistanceTo(-3e300, 0, 4e300), 5e300);
}

// One particle at the origin against a point particle at distance r along X.
struct LawCase {
    const char* Name;
    double M1, Q1;      // this particle
    double R, M2, Q2;   // the other one
    double Epsr;
    double Fg, Fq;      // expected signed forces
};

void PrintTo(const LawCase& c, std::ostream* os) { *os << c.Name; }

class ForceLaw : public ::testing::TestWithParam<LawCase> {};

TEST_P(ForceLaw, SignedMagnitudes)
{
    const LawCase& c = GetParam();
    TUnitCell cell;
    cell.M = c.M1;
    cell.Q = c.Q1;
    // Gravity reads this particle's M and the other mass, and for two positive masses the result
    // is negative.
    const double fg = cell.CalcPointFg(c.R, 0, 0, c.M2);
    // The field is taken at the distance from the origin to (R, 0, 0), which equals R.
    const double fq = cell.CalcPointFq(c.Q2, cell.CalcPointE(c.Epsr, cell.DistanceTo(c.R, 0, 0)));
    // Zero and infinite expectations are compared exactly, because a relative tolerance means
    // nothing for them.
    if (c.Fg == 0 || std::isinf(c.Fg))
        EXPECT_EQ(fg, c.Fg);
    else
        EXPECT_REL(fg, c.Fg);
    if (c.Fq == 0 || std::isinf(c.Fq))
        EXPECT_EQ(fq, c.Fq);
    else
        EXPECT_REL(fq, c.Fq);
}

// In the InverseSquare row, masses 2 and 5 at distance 2 give -6.672e-11 × 10 / 4, and charges 3
// and 7 give CoulombK × 21 / 4, while zero distance or zero permittivity gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ForceLaw,
    ::testing::Values(LawCase{"UnitMassesAndCharges", 1, 1, 1, 1, 1, 1, -6.672e-11, CoulombK},
                      LawCase{"HalfInPermittivityTwo", 1, 1, 1, 1, 1, 2, -6.672e-11, CoulombK / 2},
                      LawCase{"OppositeChargesAttract", 1, 1, 1, 1, -1, 1, -6.672e-11, -CoulombK},
                      LawCase{"InverseSquare", 2, 3, 2, 5, 7, 1, -6.672e-11 * 10 / 4, CoulombK * 21 / 4},
                      LawCase{"NegativeMassTakenAsIs", -1, 1, 1, 1, 1, 1, 6.672e-11, CoulombK},
                      LawCase{"ZeroDistance", 1, 1, 0, 1, 1, 1, 0, 0},
                      LawCase{"ZeroPermittivity", 1, 1, 1, 1, 1, 0, -6.672e-11, 0},
                      // Squares and products beyond the doubles on the way, not in the result.
                      LawCase{"TinyDistanceTinyMassesAndCharges", 1e-170, 1e-170, 1e-170, 1e-170, 1e-170, 1,
                              -6.672e-11, CoulombK},
                      LawCase{"HugeDistanceHugeMassesAndCharges", 1e300, 1e300, 1e300, 1e300, 1e300, 1, -6.672e-11,
                              CoulombK},
                      LawCase{"TinyPermittivity", 1, 1, 1, 1, 1, 1e-300, -6.672e-11, CoulombK * 1e300},
                      // Forces beyond the doubles are infinite, never zero or NaN.
                      LawCase{"DistanceTenToMinus300Overflows", 1e-8, 1e-8, 1e-300, 1e-8, 1e-8, 1, -INFINITY, INFINITY},
                      LawCase{"UnchargedInAnOverflowingField", 1e-8, 1e-8, 1e-300, 1e-8, 0, 1, -INFINITY, 0},
                      LawCase{"MasslessAtTinyDistance", 0, 1e-8, 1e-300, 1e-8, -1e-8, 1, 0, -INFINITY}),
    [](const ::testing::TestParamInfo<LawCase>& info) { return std::string(info.param.Name); });

TEST(ForceLaw, PointFieldAndForce)
{
    TUnitCell cell;
    cell.Q = 1;
    EXPECT_REL(cell.CalcPointE(1, 1), CoulombK);
    // A zero distance or a zero relative permittivity gives a field of 0.
    EXPECT_EQ(cell.CalcPointE(1, 0), 0.0);
    EXPECT_EQ(cell.CalcPointE(0, 1), 0.0);
    // The force reads nothing of the particle: q times e.
    EXPECT_EQ(cell.CalcPointFq(-3, 4), -12.0);
}

TEST(PlaceCorner, RefusesMissingArray)
{
    // A null corner array is refused with -1.
    EXPECT_EQ(PlaceCorner(TUnitCell(), nullptr, 0, 0, 0), -1);
}

} // namespace
