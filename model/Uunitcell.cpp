#include "model/Uunitcell.h"

#include "platform/UNumText.h"

#include <cmath>

double TUnitCell::DistanceTo(double x, double y, double z) const
{
    return std::sqrt((X - x) * (X - x) + (Y - y) * (Y - y) + (Z - z) * (Z - z));
}

double TUnitCell::CalcPointFg(double x, double y, double z, double m) const
{
    const double d = DistanceTo(x, y, z);
    const double r2 = d * d;
    // Degenerate geometry gives no force rather than a division by zero.
    if (r2 == 0)
        return 0;
    return 0 - (Physics::G * M * m / r2);
}

double TUnitCell::CalcPointE(double epsr, double r) const
{
    const double den = Physics::Eps0 * epsr * Physics::Pi * 4 * (r * r);
    if (den == 0)
        return 0;
    return Q / den;
}

double TUnitCell::CalcPointFq(double q, double e) const
{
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
