#pragma once

#include <cstdint>

// How many cells the lattice repeats along each edge, which points of a cell hold a
// particle and how their charges go. The window and the command-line session keep one
// beside the crystal template; the lattice command builds from both.
enum class TLatticeKind { Simple, BodyCentred, FaceCentred };
enum class TChargePattern { Same, Alternating };

struct TLatticeShape {
    std::int32_t NA = 1;
    std::int32_t NB = 1;
    std::int32_t NC = 1;
    TLatticeKind Kind = TLatticeKind::Simple;
    TChargePattern Charges = TChargePattern::Same;
};

bool operator==(const TLatticeShape& a, const TLatticeShape& b);
inline bool operator!=(const TLatticeShape& a, const TLatticeShape& b) { return !(a == b); }

// One entry per particle: the per-particle totals need a scratch entry for each.
constexpr std::int32_t MaxLatticeCount = 100000;

enum class TShapeCheck { Ok, CellsNotPositive, TooManyParticles, AlternatingFaceCentred };

// The particles a shape makes; -1 when a repetition is below 1. Never overflows.
std::int64_t ShapeParticleCount(const TLatticeShape& shape);
TShapeCheck CheckShape(const TLatticeShape& shape);

// A site of the lattice in half edges from the template's position (even numbers are grid
// points), with the sign its charge gets: +1, or -1 where charges alternate.
struct TLatticeSite {
    std::int32_t HalfI = 0, HalfJ = 0, HalfK = 0;
    int Sign = 1;
};

// Calls site(index, TLatticeSite) for every particle in index order. The shape must pass CheckShape
// (a FaceCentred shape is walked with Same charges).
template <typename Site>
void ForEachSite(const TLatticeShape& s, Site site)
{
    const bool alternating = s.Charges == TChargePattern::Alternating;
    std::int32_t index = 0;
    for (std::int32_t i = 0; i <= s.NA; ++i)
        for (std::int32_t j = 0; j <= s.NB; ++j)
            for (std::int32_t k = 0; k <= s.NC; ++k) {
                // Rock salt alternates on the grid; caesium chloride keeps the grid positive.
                const bool odd = alternating && s.Kind == TLatticeKind::Simple && (i + j + k) % 2 != 0;
                site(index++, TLatticeSite{2 * i, 2 * j, 2 * k, odd ? -1 : 1});
            }
    if (s.Kind == TLatticeKind::BodyCentred) {
        for (std::int32_t i = 0; i < s.NA; ++i)
            for (std::int32_t j = 0; j < s.NB; ++j)
                for (std::int32_t k = 0; k < s.NC; ++k)
                    site(index++, TLatticeSite{2 * i + 1, 2 * j + 1, 2 * k + 1, alternating ? -1 : 1});
    }
    if (s.Kind == TLatticeKind::FaceCentred) {
        for (std::int32_t i = 0; i < s.NA; ++i)
            for (std::int32_t j = 0; j < s.NB; ++j)
                for (std::int32_t k = 0; k <= s.NC; ++k)
                    site(index++, TLatticeSite{2 * i + 1, 2 * j + 1, 2 * k, 1});
        for (std::int32_t i = 0; i < s.NA; ++i)
            for (std::int32_t j = 0; j <= s.NB; ++j)
                for (std::int32_t k = 0; k < s.NC; ++k)
                    site(index++, TLatticeSite{2 * i + 1, 2 * j, 2 * k + 1, 1});
        for (std::int32_t i = 0; i <= s.NA; ++i)
            for (std::int32_t j = 0; j < s.NB; ++j)
                for (std::int32_t k = 0; k < s.NC; ++k)
                    site(index++, TLatticeSite{2 * i, 2 * j + 1, 2 * k + 1, 1});
    }
}

// The coordinate of a site along one edge: half edges h from origin, the grid points exactly
// as the eight corners have always been placed (i·edge + origin).
inline double SiteCoordinate(std::int32_t half, double edge, double origin)
{
    const double whole = double(half / 2);
    return (half % 2 == 0 ? whole * edge : (whole + 0.5) * edge) + origin;
}
