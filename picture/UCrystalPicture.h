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
// The shortest edge drawn, as a part of the longest: a tiny edge still leaves the particles apart.
// A zero edge is drawn as none: its particles coincide.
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

// A particle of the lattice: where it stands in the box, as parts of the box's edges from its
// first corner (0 to 1), and the sign of its charge.
struct TBoxSite {
    double U = 0, V = 0, W = 0;
    int Sign = 1;
};

// The box shown: the lattice's (a·NA by b·NB by c·NC, with its particles), or the template's
// cell while no lattice exists. Forces belong to the lattice they were computed on: its mass
// and charge count as much as its edges.
struct TCellBox {
    double A = 0;
    double B = 0;
    double C = 0;
    bool Lattice = false;
    double M = 0;
    double Q = 0;
    std::int32_t NA = 1, NB = 1, NC = 1;
    // Charges drawn by their sign: the lattice alternates them.
    bool Alternating = false;
    std::vector<TBoxSite> Sites;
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
    // Its number, or the numbers of all the particles drawn at its place ("0,4"), written by the
    // nearest of them only; empty for the others.
    std::string Number;
    // Where its number goes: out of the box, turned away from its arrows.
    TPoint2 Away;
    double Depth = 0;
    bool Highlighted = false;
    // Only a small lattice shows the particles' numbers.
    bool Numbered = true;
    // The sign of the charge where charges alternate; 0 where they are all alike.
    int Charge = 0;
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
    std::vector<TPictureParticle> Particles; // far ones first (up to MostSorted of them)
    std::vector<TPictureLabel> Labels;
    std::vector<TPictureArrow> Arrows;       // thin ones first
    double Largest = 0;                      // newtons; 0 without arrows
    std::string LargestText;                 // "最大力：<number> N"
    std::string Note;                        // said when there is no lattice
    TPoint2 Min, Max;                        // everything drawn lies inside
};

std::string ForceFamilyName(TForceFamily family);

namespace CrystalPicture {
// Up to this many particles the picture shows their numbers.
constexpr std::int32_t MostNumbered = 64;
// Up to this many particles they are put in depth order; beyond, they are drawn as points.
constexpr std::int32_t MostSorted = 2000;
// At most this many arrows, the longest: more would hide the lattice and slow the turning.
constexpr std::size_t MostArrows = 256;
} // namespace CrystalPicture

// What stays while the view turns: the box, its particles in place and the arrows chosen from the
// forces. A frame of a turning view then only projects them, however many forces there were.
class TCrystalScene {
public:
    // forces may be null.
    TCrystalScene(const TCellBox& box, const TComputedForces* forces);

    // withParticles false leaves Particles empty, for a view that draws many of them by their
    // places alone (ProjectParticles).
    TCrystalPicture Draw(const TViewAngles& view, bool withParticles = true) const;

    std::size_t ParticleCount() const { return FSites.size(); }
    // Every particle's place on the picture plane, in index order, into at (its room reused).
    void ProjectParticles(const TViewAngles& view, std::vector<TPoint2>& at) const;
    // As TPictureParticle::Charge gives it.
    int Charge(std::size_t particle) const { return FBox.Alternating ? FSigns[particle] : 0; }
    // The particle that exerts the pair's force, or -1.
    std::int32_t Highlighted() const { return FHighlighted; }

private:
    struct TArrow {
        std::int32_t Particle;
        T3DNum From, To;
        double Length;
        bool Bold;
    };
    TCellBox FBox; // without its sites
    std::vector<T3DNum> FSites;
    std::vector<signed char> FSigns;
    std::vector<TArrow> FArrows;
    TForceFamily FFamily = TForceFamily::Electric;
    std::int32_t FHighlighted = -1;
    bool FForcesShown = false;
    double FLargest = 0;
    std::string FLargestText;
};

// forces may be null. The particles numbered as the lattice numbers them: corner (i, j, k) is 4i + 2j + k.
TCrystalPicture DrawCrystal(const TCellBox& box, const TComputedForces* forces, const TViewAngles& view);
