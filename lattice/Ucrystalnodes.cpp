/*
 * Holds the lattice's particles, two scratch arrays (FqTemp, FgTemp) that take the pair forces on
 * one particle, and two result arrays (FqAll, FgAll) that take every particle's total. A
 * per-particle total first fills the scratch array through CalcCellFq or CalcCellFg, then takes
 * its sum from RowFq or RowFg. An all-particle total sizes its result array to CellCount, runs the
 * per-particle fill on the last particle as a check, then fills the result through SumAllFq or
 * SumAllFg. The scratch arrays must be initialised with at least CellCount entries before any
 * total succeeds. Failures are negative LatticeStatus values, which the text helpers turn into
 * notices.
 */
#include "lattice/Ucrystalnodes.h"

#include "lattice/UAllTotals.h"
#include "lattice/UProgress.h"
#include "text/UNumText.h"

#include <algorithm>
#include <new>

const char* const FqFailedText = "不能正常计算当前元胞和其他元胞之间的电磁力！\r\n请检查计算数据！\r\n";
const char* const FgFailedText = "不能正常计算当前元胞和其他元胞之间的引力！\r\n请检查计算数据！\r\n";
const char* const IndexTooLargeText = "当前输入的序号不能大于晶格元胞的数量！\r\n系统终止计算！\r\n";

namespace {

// The separator written before each entry of a listing.
const char* const StarLine = "**************************************\r\n";

// Zero-filled entries, or null when memory runs out.
std::unique_ptr<T3DValueNum[]> NewEntries(std::int32_t count)
{
    try {
        return std::unique_ptr<T3DValueNum[]>(new T3DValueNum[static_cast<std::size_t>(count)]);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The force F of a law resolved along the line from Cell2 to Cell1: a positive F
// pushes Cell1 away, a negative one pulls it towards Cell2.
T3DValueNum Resolve(const T3DNum& d, double r, double f)
{
    T3DValueNum result;
    // Degenerate geometry gives no force rather than a division by zero.
    if (r == 0 || f == 0)
        return result;
    // No component across a zero difference, even when the force overflowed (0 times INF is NaN).
    const auto along = [&](double c) { return c == 0 ? 0.0 : c / r * f; };
    // The fourth argument keeps the signed magnitude in Value. Example: d = (3,4,0), r = 5, f = 10
    // gives (6,8,0) with Value 10.
    result.Set(along(d.X), along(d.Y), along(d.Z), f);
    return result;
}

// Cell1 minus Cell2: the vector from Cell2 to Cell1, along which a positive force pushes Cell1.
T3DNum Difference(const TUnitCell& cell1, const TUnitCell& cell2)
{
    T3DNum d;
    d.Set(cell1.X - cell2.X, cell1.Y - cell2.Y, cell1.Z - cell2.Z);
    return d;
}

} // namespace

TCrystalNodes::~TCrystalNodes()
{
    FreeCells();
    FreeFgTemp();
    FreeFqTemp();
    FreeFqAll();
    FreeFgAll();
}

// CellCount is set before the allocation, so a failed allocation leaves 8 with no particles.
// PlaceCorner is called for each (i,j,k) with i, j, k in {0,1}.
std::int32_t TCrystalNodes::BuildCubicLattice(TUnitCell templ)
{
    CellCount = 8;
    Shape = TLatticeShape();
    // The old particles are released first, so if the allocation fails the lattice has none.
    Cells.reset();
    try {
        Cells.reset(new TUnitCell[static_cast<std::size_t>(CellCount)]);
    } catch (const std::bad_alloc&) {
        return LatticeStatus::NoMemory;
    }
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j)
            for (int k = 0; k <= 1; ++k)
                PlaceCorner(templ, Cells.get(), i, j, k);
    return 0;
}

std::string TCrystalNodes::CellsText(TProgress* progress) const
{
    std::string text;
    // After a failed build CellCount reads 8 without particles: list nothing.
    if (!Cells)
        return text;
    for (std::int32_t n = 0; n < CellCount; ++n) {
        // Progress is reported every 1024 particles.
        if (progress && n % 1024 == 0)
            progress->Step(n, CellCount);
        text += "粒子序号：" + IntToStr(n) + "\r\n";
        text += UnitCellText(Cells[n]);
        // Charges are listed only for alternating lattices.
        if (Shape.Charges == TChargePattern::Alternating)
            text += "电量q(C):" + FloatToStr(Cells[n].Q) + "\r\n";
    }
    return text;
}

void TCrystalNodes::FreeCells()
{
    Cells.reset();
    CellCount = 0;
    // The shape is reset as well, so an emptied lattice reads as the default shape.
    Shape = TLatticeShape();
}

void TCrystalNodes::FreeFqTemp()
{
    FqTemp.reset();
    FqTempCount = 0;
}

void TCrystalNodes::FreeFgTemp()
{
    FgTemp.reset();
    FgTempCount = 0;
}

void TCrystalNodes::FreeFqAll()
{
    FqAll.reset();
    FqAllCount = 0;
}

void TCrystalNodes::FreeFgAll()
{
    FgAll.reset();
    FgAllCount = 0;
}

// The magnitude comes from Cell1's CalcPointE at distance r and CalcPointFq with Cell2's charge;
// Resolve then splits it along the line between them.
T3DValueNum TCrystalNodes::CalcPairFq(const TUnitCell& Cell1, const TUnitCell& Cell2, double epsr) const
{
    const T3DNum d = Difference(Cell1, Cell2);
    const double r = d.Length();
    const double e = Cell1.CalcPointE(epsr, r);
    const double f = Cell1.CalcPointFq(Cell2.Q, e);
    return Resolve(d, r, f);
}

T3DValueNum TCrystalNodes::CalcPairFg(const TUnitCell& Cell1, const TUnitCell& Cell2) const
{
    const T3DNum d = Difference(Cell1, Cell2);
    const double f = Cell1.CalcPointFg(Cell2.X, Cell2.Y, Cell2.Z, Cell2.M);
    return Resolve(d, d.Length(), f);
}

T3DValueNum TCrystalNodes::CalcPairFq(std::int32_t Index1, std::int32_t Index2, double epsr) const
{
    // An index outside the lattice, or a lattice without particles, gives a default-constructed
    // result.
    if (Index1 < 0 || Index1 >= CellCount || Index2 < 0 || Index2 >= CellCount || !Cells)
        return T3DValueNum();
    return CalcPairFq(Cells[Index1], Cells[Index2], epsr);
}

T3DValueNum TCrystalNodes::CalcPairFg(std::int32_t Index1, std::int32_t Index2) const
{
    if (Index1 < 0 || Index1 >= CellCount || Index2 < 0 || Index2 >= CellCount || !Cells)
        return T3DValueNum();
    return CalcPairFg(Cells[Index1], Cells[Index2]);
}

namespace {

// Replaces a scratch array by count zeroed entries; the two families differ only in their array.
std::int32_t InitScratch(std::unique_ptr<T3DValueNum[]>& entries, std::int32_t& entryCount, std::int32_t count)
{
    // The refusals come before the release, so a refused count keeps the old array. Running out of
    // memory, however, leaves none and a count of 0.
    if (count <= 0)
        return LatticeStatus::CountNotPositive;
    if (count > TCrystalNodes::MaxTempCount)
        return LatticeStatus::CountAboveLimit;
    if (entryCount != 0) {
        entries.reset();
        entryCount = 0;
    }
    entries = NewEntries(count);
    if (!entries)
        return LatticeStatus::NoMemory;
    entryCount = count;
    // On success the return value is the new count.
    for (std::int32_t i = 0; i < count; ++i)
        TCrystalNodes::ClearEntry(&entries[i]);
    return entryCount;
}

} // namespace

std::int32_t TCrystalNodes::InitFqTemp(std::int32_t count)
{
    return InitScratch(FqTemp, FqTempCount, count);
}

std::int32_t TCrystalNodes::InitFgTemp(std::int32_t count)
{
    return InitScratch(FgTemp, FgTempCount, count);
}

std::int32_t TCrystalNodes::ClearEntry(T3DValueNum* entry)
{
    // A null entry gives -1.
    if (!entry)
        return -1;
    entry->Clear();
    return 0;
}

std::int32_t TCrystalNodes::CalcCellFq(std::int32_t a)
{
    using namespace LatticeStatus;
    // The first check that fails decides the status.
    if (FqTempCount <= 0)
        return NoScratchEntries;
    if (!FqTemp)
        return ScratchAbsent;
    if (CellCount <= 0)
        return LatticeEmpty;
    if (a >= CellCount)
        return IndexNotInLattice;
    if (!Cells)
        return CellsAbsent;
    if (a < 0)
        return IndexNegative;
    // Unlike gravity, which fills what fits: a partial sum would be reported as a total.
    if (FqTempCount < CellCount)
        return ScratchTooSmall;
    // Entry i becomes the force on particle a from particle i. The pair of a with itself has r =
    // 0, so Resolve leaves that entry default.
    TUnitCell target;
    CopyUnitCell(target, Cells[a]);
    for (std::int32_t i = 0; i < CellCount; ++i) {
        TUnitCell other;
        CopyUnitCell(other, Cells[i]);
        FqTemp[i] = CalcPairFq(target, other, Epsr);
    }
    return FqTempCount;
}

std::int32_t TCrystalNodes::CalcCellFg(std::int32_t a)
{
    // Every failure collapses into Failed here.
    if (a < 0 || a >= CellCount || !Cells || !FgTemp)
        return LatticeStatus::Failed;
    // As the electric totals: a scratch array shorter than the lattice would sum only some
    // particles and call that the total.
    if (FgTempCount < CellCount)
        return LatticeStatus::Failed;
    TUnitCell target;
    CopyUnitCell(target, Cells[a]);
    for (std::int32_t i = 0; i < CellCount; ++i) {
        TUnitCell other;
        CopyUnitCell(other, Cells[i]);
        FgTemp[i] = CalcPairFg(target, other);
    }
    return CellCount;
}

namespace {

// Sums the first n entries. An n below 0 or above count, or a missing array, gives a default
// result. Value is the length of the summed vector, so unlike a pair entry it carries no sign.
T3DValueNum SumEntries(const T3DValueNum* entries, std::int32_t count, std::int32_t n)
{
    T3DValueNum sum;
    if (n < 0 || n > count || !entries)
        return sum;
    double x = 0, y = 0, z = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        x += entries[i].X;
        y += entries[i].Y;
        z += entries[i].Z;
    }
    sum.T3DNum::Set(x, y, z);
    sum.Value = sum.Length();
    return sum;
}

// electric picks the report of each entry; progress is told every 1024 entries and once at the
// end.
std::string EntriesText(const T3DValueNum* entries, std::int32_t count, const char* label, bool electric,
                        TProgress* progress = nullptr)
{
    std::string text;
    if (!entries)
        return text;
    for (std::int32_t i = 0; i < count; ++i) {
        if (progress && i % 1024 == 0)
            progress->Step(i, count);
        text += StarLine;
        text += label + IntToStr(i) + "\r\n";
        text += electric ? entries[i].FqTotalText() : entries[i].FgTotalText();
    }
    if (progress)
        progress->Step(count, count);
    return text;
}

// Adapts TProgress to ForEachRow. A null progress gives an empty function, so no reports are made.
// An EWorkCancelled thrown by Step on the calling thread comes back out of ForEachRow after the
// workers are joined.
TRowProgress RowProgress(TProgress* progress)
{
    if (!progress)
        return nullptr;
    return [progress](long long done, long long total) { progress->Step(done, total); };
}

std::string IndexHeading(std::int32_t index)
{
    return "\r\n当前计算元胞序号:" + IntToStr(index) + "\r\n";
}

// Example: 5 scratch entries and 8 particles add the short-scratch line. When there are no
// particles, only the notice is given.
std::string FailedText(const char* failed, std::int32_t scratchCount, std::int32_t particleCount)
{
    std::string text = failed;
    if (particleCount > 0 && scratchCount < particleCount)
        text += ScratchShortText(scratchCount, particleCount);
    return text;
}

// report picks the electric or the gravitational text of the sum.
std::string TotalText(const TCellTotal& total, const char* failed, std::string (T3DValueNum::*report)() const)
{
    switch (total.Status) {
    case TCellTotal::IndexNotInLattice:
        return IndexTooLargeText;
    case TCellTotal::Failed:
        return FailedText(failed, total.ScratchCount, total.ParticleCount);
    case TCellTotal::Done:
        break;
    }
    return IndexHeading(total.Index) + (total.Sum.*report)();
}

} // namespace

T3DValueNum TCrystalNodes::SumFqTemp(std::int32_t n) const
{
    return SumEntries(FqTemp.get(), FqTempCount, n);
}

T3DValueNum TCrystalNodes::SumFgTemp(std::int32_t n) const
{
    return SumEntries(FgTemp.get(), FgTempCount, n);
}

// Status starts as Failed, so the early return at the CalcCellFq check reports Failed with both
// counts set.
TCellTotal TCrystalNodes::CellTotalFq(std::int32_t index)
{
    TCellTotal total;
    total.Index = index;
    total.ParticleCount = CellCount;
    total.ScratchCount = FqTempCount;
    // A negative index passes here and fails in CalcCellFq.
    if (index >= CellCount) {
        total.Status = TCellTotal::IndexNotInLattice;
        return total;
    }
    if (CalcCellFq(index) < 0)
        return total;
    total.Status = TCellTotal::Done;
    // The exact total rounded once, as the all-particle totals give it; the scratch entries are
    // the pair forces, each rounded, and their sum would carry their roundings.
    total.Sum = RowFq(*this, index);
    // EntryCount is CellCount rather than FqTempCount: only the entries that were filled for this
    // lattice.
    total.Entries = FqTemp.get();
    total.EntryCount = CellCount;
    return total;
}

// Follows CellTotalFq, using the gravitational scratch array and RowFg.
TCellTotal TCrystalNodes::CellTotalFg(std::int32_t index)
{
    TCellTotal total;
    total.Index = index;
    total.ParticleCount = CellCount;
    total.ScratchCount = FgTempCount;
    if (index >= CellCount) {
        total.Status = TCellTotal::IndexNotInLattice;
        return total;
    }
    if (CalcCellFg(index) < 0)
        return total;
    total.Status = TCellTotal::Done;
    total.Sum = RowFg(*this, index);
    total.Entries = FgTemp.get();
    total.EntryCount = CellCount;
    return total;
}

std::string TCrystalNodes::CellTotalFqText(std::int32_t index)
{
    return ::CellTotalFqText(CellTotalFq(index));
}

std::string TCrystalNodes::CellTotalFgText(std::int32_t index)
{
    return ::CellTotalFgText(CellTotalFg(index));
}

std::string CellTotalFqText(const TCellTotal& total)
{
    return TotalText(total, FqFailedText, &T3DValueNum::FqTotalText);
}

std::string CellTotalFgText(const TCellTotal& total)
{
    return TotalText(total, FgFailedText, &T3DValueNum::FgTotalText);
}

std::string TCrystalNodes::FqTempText(TProgress* progress) const
{
    return EntriesText(FqTemp.get(), FqTempCount, "暂存电磁力元胞序号:", true, progress);
}

std::string TCrystalNodes::FgTempText(TProgress* progress) const
{
    return EntriesText(FgTemp.get(), FgTempCount, "暂存引力力元胞序号:", false, progress);
}

// The old array is freed first, so a refused count leaves no result array and a count of 0.
std::int32_t TCrystalNodes::InitFqAll(std::int32_t count)
{
    FreeFqAll();
    // Unlike gravity, no array of 0 entries.
    if (count <= 0)
        return LatticeStatus::CountNotPositive;
    // A result array needs an entry for every particle.
    if (count < CellCount)
        return LatticeStatus::CountBelowCellCount;
    FqAll = NewEntries(count);
    if (!FqAll)
        return LatticeStatus::NoMemory;
    FqAllCount = count;
    return count;
}

// Like InitFqAll, except that a count of 0 is accepted.
std::int32_t TCrystalNodes::InitFgAll(std::int32_t count)
{
    FreeFgAll();
    if (count < 0)
        return LatticeStatus::CountNotPositive;
    if (count < CellCount)
        return LatticeStatus::CountBelowCellCount;
    // A count of 0 still gives an array: the listing is then empty, not an error.
    FgAll = NewEntries(count);
    if (!FgAll)
        return LatticeStatus::NoMemory;
    FgAllCount = count;
    return count;
}

std::int32_t TCrystalNodes::CalcAllFq(TProgress* progress)
{
    if (InitFqAll(CellCount) < 0)
        return LatticeStatus::Failed;
    // Every particle meets the same checks: the last one stands for all and leaves its parts in
    // the scratch array, as the totals always have. Unlike gravity, an empty fill fails too
    // (CalcCellFq never gives 0 on success).
    if (CalcCellFq(CellCount - 1) <= 0)
        return LatticeStatus::Failed;
    // FqAll is filled one particle per row, with progress reported from the calling thread.
    SumAllFq(*this, FqAll.get(), RowProgress(progress));
    return CellCount;
}

std::int32_t TCrystalNodes::CalcAllFg(TProgress* progress)
{
    if (InitFgAll(CellCount) < 0)
        return LatticeStatus::Failed;
    // An empty lattice skips the check: InitFgAll(0) succeeds, so the result is 0, an empty
    // success.
    if (CellCount > 0 && CalcCellFg(CellCount - 1) < 0)
        return LatticeStatus::Failed;
    // The per-particle total, as the per-particle command reports it.
    SumAllFg(*this, FgAll.get(), RowProgress(progress));
    return CellCount;
}

// The particle and scratch counts are put into the notice.
std::string ScratchShortText(std::int32_t scratchCount, std::int32_t particleCount)
{
    return "暂存数组的单元数(" + IntToStr(scratchCount) + ")少于晶格的粒子数(" + IntToStr(particleCount) +
           ")，请先初始化暂存数组！\r\n";
}

std::string TCrystalNodes::AllFqFailedText() const
{
    return FailedText(FqFailedText, FqTempCount, CellCount);
}

std::string TCrystalNodes::AllFgFailedText() const
{
    return FailedText(FgFailedText, FgTempCount, CellCount);
}

std::string TCrystalNodes::AllFqText(TProgress* progress) const
{
    return EntriesText(FqAll.get(), FqAllCount, "计算电磁力元胞力总和的元胞序号:", true, progress);
}

std::string TCrystalNodes::AllFgText(TProgress* progress) const
{
    // Unlike AllFqText, a missing array gives a notice rather than empty text.
    if (!FgAll)
        return "错误：未初始化引力总数的暂存数组！";
    return EntriesText(FgAll.get(), FgAllCount, "计算引力元胞力总和的元胞序号:", false, progress);
}
