/*
 * Counts, checks and builds the particles of a lattice shape. ShapeParticleCount gives the grid
 * points plus any body or face centres, CheckShape turns that count and the charge pattern into a
 * verdict, and BuildLattice needs an Ok verdict before it allocates the array. It then fills the
 * array through ForEachSite in index order and only after that replaces Cells, CellCount and Shape
 * together.
 */
#include "lattice/ULatticeShape.h"

#include "lattice/Ucrystalnodes.h"

#include <new>

bool operator==(const TLatticeShape& a, const TLatticeShape& b)
{
    return a.NA == b.NA && a.NB == b.NB && a.NC == b.NC && a.Kind == b.Kind && a.Charges == b.Charges;
}

std::int64_t ShapeParticleCount(const TLatticeShape& s)
{
    if (s.NA < 1 || s.NB < 1 || s.NC < 1)
        return -1;
    // Each factor is at most 2^31, so three of them could overflow: any repetition beyond the
    // limit already makes too many particles.
    if (s.NA > MaxLatticeCount || s.NB > MaxLatticeCount || s.NC > MaxLatticeCount)
        return std::int64_t(MaxLatticeCount) + 1;
    const std::int64_t a = s.NA, b = s.NB, c = s.NC;
    // For NA = NB = NC = 2 there are 3·3·3 = 27 grid points; body-centred adds 2·2·2 = 8 for 35,
    // and face-centred adds 2·2·3 three times, 36, for 63.
    std::int64_t count = (a + 1) * (b + 1) * (c + 1);
    if (s.Kind == TLatticeKind::BodyCentred)
        count += a * b * c;
    if (s.Kind == TLatticeKind::FaceCentred)
        count += a * b * (c + 1) + a * (b + 1) * c + (a + 1) * b * c;
    return count;
}

TShapeCheck CheckShape(const TLatticeShape& s)
{
    const std::int64_t count = ShapeParticleCount(s);
    if (count < 0)
        return TShapeCheck::CellsNotPositive;
    if (count > MaxLatticeCount)
        return TShapeCheck::TooManyParticles;
    // A face-centred lattice has no two-colouring where every nearest neighbour is opposite.
    if (s.Kind == TLatticeKind::FaceCentred && s.Charges == TChargePattern::Alternating)
        return TShapeCheck::AlternatingFaceCentred;
    return TShapeCheck::Ok;
}

std::int32_t TCrystalNodes::BuildLattice(TUnitCell templ, const TLatticeShape& shape)
{
    if (CheckShape(shape) != TShapeCheck::Ok)
        return -2;
    // The cast is exact, since CheckShape has kept the count at or below MaxLatticeCount.
    const auto count = static_cast<std::int32_t>(ShapeParticleCount(shape));
    std::unique_ptr<TUnitCell[]> cells;
    try {
        cells.reset(new TUnitCell[static_cast<std::size_t>(count)]);
    } catch (const std::bad_alloc&) {
        // The lattice built before stays as it was.
        return -1;
    }
    ForEachSite(shape, [&](std::int32_t index, const TLatticeSite& site) {
        TUnitCell& cell = cells[index];
        cell.Name = templ.Name;
        cell.X = SiteCoordinate(site.HalfI, templ.A, templ.X);
        cell.Y = SiteCoordinate(site.HalfJ, templ.B, templ.Y);
        cell.Z = SiteCoordinate(site.HalfK, templ.C, templ.Z);
        cell.A = templ.A;
        cell.B = templ.B;
        cell.C = templ.C;
        cell.M = templ.M;
        // A negative site sign flips the template's charge; everything else is copied unchanged.
        cell.Q = site.Sign < 0 ? -templ.Q : templ.Q;
    });
    Cells = std::move(cells);
    CellCount = count;
    Shape = shape;
    return 0;
}
