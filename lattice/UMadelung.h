#pragma once

#include "lattice/ULatticeShape.h"

#include <cstdint>

class TCrystalNodes;

// The Madelung constant of an ionic lattice: the finite sum over the lattice as built, seen
// from its most central particle, and the constant of the infinite crystal (Ewald summation).

enum class TMadelungStatus { Ok, NoLattice, NotAlternating };

struct TMadelungResult {
    TMadelungStatus Status = TMadelungStatus::Ok;
    double R0 = 0;          // smallest distance between opposite charges, m
    std::int32_t Centre = -1; // the particle nearest the centre of the lattice's box
    double FiniteSum = 0;   // −U_c·r0·Epsr/(k·Q²), positive for either sign of the centre
    double Infinite = 0;    // the periodic crystal's constant, against the same r0
    // Rock salt only: the same sum with Evjen's weights, each charge halved for every face of the
    // block it lies on; the weighted block is neutral, so the sum nears the constant.
    bool HasEvjen = false;
    double EvjenSum = 0;
};

// The sum of the lattice's charges, C. Charged when it is more than 1e-9 of the largest particle
// charge: then a finite sum holds the net charge's share and approximates no Madelung constant.
struct TNetCharge {
    double Q = 0;
    bool Charged = false;
};
TNetCharge NetCharge(const TCrystalNodes& nodes);

TMadelungResult CalcMadelung(const TCrystalNodes& nodes);

// The infinite crystal's constant for alternating charges of kind Simple (rock salt) or
// BodyCentred (caesium chloride) with edges a, b, c, referred to the nearest opposite charge;
// 0 for a cell without volume, NaN for a cell too flat to sum in reasonable time.
double EwaldMadelung(TLatticeKind kind, double a, double b, double c);

// The smallest distance between opposite charges of such a lattice (edges taken as lengths).
double NearestOppositeDistance(TLatticeKind kind, double a, double b, double c);

// Index of the site nearest the centre of the shape's box, in exact half-edge steps so that
// mirror-image sites tie; the lowest index wins a tie.
std::int32_t CentralSite(const TLatticeShape& shape, double a, double b, double c);
