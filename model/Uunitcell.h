#pragma once

#include "model/UPhysics.h"

#include <string>

// One point particle of the crystal: the template, or a corner of the lattice.
// A plain value; positions and edges in m, mass in kg, charge in C.
class TUnitCell {
public:
    std::string Name = "未命名粒子";
    double X = 0;
    double Y = 0;
    double Z = 0;
    double A = 1e-8;
    double B = 1e-8;
    double C = 1e-8;
    double M = 1e-8;
    double Q = 1e-8;

    double DistanceTo(double x, double y, double z) const;
    // Signed gravity against a point mass m at (x, y, z): negative means attraction.
    double CalcPointFg(double x, double y, double z, double m) const;
    // Field of this particle's charge at distance r in a medium of permittivity epsr.
    double CalcPointE(double epsr, double r) const;
    // Force on a charge q in the field e.
    double CalcPointFq(double q, double e) const;
};

int CopyUnitCell(TUnitCell& dest, TUnitCell source);

// "名称：", then the X, Y and Z position lines, each ending in CR LF.
std::string UnitCellText(const TUnitCell& cell);

// Places the corner (i, j, k) of the template's cell at index 4i + 2j + k of cells.
int PlaceCorner(const TUnitCell& templ, TUnitCell* cells, int i, int j, int k);
