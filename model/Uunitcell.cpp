/*
 * Computes a particle's distance to a point and its point forces, and copies, prints and places
 * particles. Each formula is worked in double and again in long double, and Agreed keeps the
 * double result unless the two differ by more than a few ulps or the double overflowed or
 * vanished. PlaceCorner writes the template, shifted by i, j and k edges, into one slot of an
 * eight-slot corner array.
 */
#include "model/Uunitcell.h"

#include "model/UWideMath.h"
#include "text/UNumText.h"

#include <cmath>

namespace {

TWide SquaredDistance(const TUnitCell& cell, double x, double y, double z)
{
    const TWide dx = TWide(cell.X) - x, dy = TWide(cell.Y) - y, dz = TWide(cell.Z) - z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

double TUnitCell::DistanceTo(double x, double y, double z) const
{
    return Agreed(std::sqrt((X - x) * (X - x) + (Y - y) * (Y - y) + (Z - z) * (Z - z)),
                  std::sqrt(SquaredDistance(*this, x, y, z)));
}

double TUnitCell::CalcPointFg(double x, double y, double z, double m) const
{
    const TWide wideR2 = SquaredDistance(*this, x, y, z);
    // Degenerate geometry gives no force rather than a division by zero.
    if (wideR2 == 0)
        return 0;
    const TWide wide = 0 - TWide(Physics::G) * M * m / wideR2;
    const double d = DistanceTo(x, y, z);
    const double r2 = d * d;
    // A double distance can square to zero while the wide square does not; for a gap of 1e-200 the
    // double square is 0, so the long double force is returned directly instead of dividing by
    // zero.
    return r2 == 0 ? static_cast<double>(wide) : Agreed(0 - (Physics::G * M * m / r2), wide);
}

double TUnitCell::CalcPointE(double epsr, double r) const
{
    const TWide wideDen = TWide(Physics::Eps0) * epsr * Physics::Pi * 4 * (TWide(r) * r);
    // No field at zero distance or in a zero permittivity.
    if (wideDen == 0)
        return 0;
    const double den = Physics::Eps0 * epsr * Physics::Pi * 4 * (r * r);
    return den == 0 ? static_cast<double>(Q / wideDen) : Agreed(Q / den, Q / wideDen);
}

double TUnitCell::CalcPointFq(double q, double e) const
{
    // No charge feels no force, even in a field that overflowed (0 times INF would be NaN).
    if (q == 0 || e == 0)
        return 0;
    return q * e;
}

int CopyUnitCell(TUnitCell& dest, TUnitCell source)
{
    dest = std::move(source);
    return 0;
}

std::string UnitCellText(const TUnitCell& cell)
{
    return "名称：" + cell.Name + "\r\n"
           "X位置(m):" + FloatToStr(cell.X) + "\r\n"
           "Y位置(m):" + FloatToStr(cell.Y) + "\r\n"
           "Z位置(m):" + FloatToStr(cell.Z) + "\r\n";
}

int PlaceCorner(const TUnitCell& templ, TUnitCell* cells, int i, int j, int k)
{
    if (!cells)
        return -1;
    // With i, j and k each 0 or 1 the slots run 0 to 7; for example, corner (1, 0, 1) lands at 4 +
    // 0 + 1 = 5.
    TUnitCell& cell = cells[4 * i + 2 * j + k];
    cell.Name = templ.Name;
    cell.X = double(i) * templ.A + templ.X;
    cell.Y = double(j) * templ.B + templ.Y;
    cell.Z = double(k) * templ.C + templ.Z;
    cell.A = templ.A;
    cell.B = templ.B;
    cell.C = templ.C;
    cell.M = templ.M;
    cell.Q = templ.Q;
    return 0;
}
