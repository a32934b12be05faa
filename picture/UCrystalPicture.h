#pragma once

#include "picture/UComputedForces.h"
#include "model/U3dnum.h"

#include <cstdint>
#include <string>
#include <vector>

class TCrystalNodes;
class TUnitCell;

// What the crystal view draws, worked out without any toolkit: the cell box, its
// particles and the last force vectors, projected onto the picture plane. Picture
// units: the longest edge is 1, x to the right, y upwards.

namespace CrystalPicture {
// The shortest edge drawn, as a part of the longest: a zero or tiny edge still leaves the particles apart.
constexpr double MinEdge = 0.15;
// The arrow of the largest force shown.
constexpr double MaxArrow = 0.6;
} // namespace CrystalPicture

struct TPoint2 {
    double X = 0;
    double Y = 0;
};

// Degrees. The box turns about its vertical edge c, then tilts towards the viewer.
struct TViewAngles {
    static constexpr double DefaultTurn = 330;
    static constexpr double DefaultTilt = 25;
    double Turn = DefaultTurn;
    double Tilt = DefaultTilt;

    // Turn wraps round; tilt stops at looking straight down or up.
    void Rotate(double turn, double tilt);
};

// The picture-plane point of a vector in the cell's axes (x along a, y along b, z along c).
TPoint2 Project(const T3DNum& v, const TViewAngles& view);
// Distance away from the viewer, for drawing far things first.
double Depth(const T3DNum& v, const TViewAngles& view);

// The box shown: the lattice's, or the template's while no lattice exists.
struct TCellBox {
    double A = 0;
    double B = 0;
    double C = 0;
    bool Lattice = false;
};
bool operator==(const TCellBox& l, const TCellBox& r);
bool operator!=(const TCellBox& l, const TCellBox& r);
TCellBox CellBoxOf(const TCrystalNodes& nodes, const TUnitCell& templ);

struct TPictureEdge {
    TPoint2 From, To;
    bool Dashed = false;
};

struct TPictureParticle {
    std::int32_t Index = 0;
    TPoint2 At;
    // Where its number goes: out of the box, turned away from its arrows.
    TPoint2 Away;
    double Depth = 0;
    bool Highlighted = false;
};

// An edge's name and length; Away points out of the box, where the text goes.
struct TPictureLabel {
    TPoint2 At;
    TPoint2 Away;
    std::string Text;
};

struct TPictureArrow {
    std::int32_t Particle = 0;
    TPoint2 From, To;
    // Before projection: MaxArrow for the largest force shown.
    double Length = 0;
    TForceFamily Family = TForceFamily::Electric;
    bool Bold = false;
};

struct TCrystalPicture {
    std::vector<TPictureEdge> Edges;
    std::vector<TPictureParticle> Particles; // far ones first
    std::vector<TPictureLabel> Labels;
    std::vector<TPictureArrow> Arrows;       // thin ones first
    double Largest = 0;                      // newtons; 0 without arrows
    std::string LargestText;                 // "最大力：<number> N"
    std::string Note;                        // said when there is no lattice
    TPoint2 Min, Max;                        // everything drawn lies inside
};

std::string ForceFamilyName(TForceFamily family);

// forces may be null. The particles numbered as the lattice numbers them: corner (i, j, k) is 4i + 2j + k.
TCrystalPicture DrawCrystal(const TCellBox& box, const TComputedForces* forces, const TViewAngles& view);
