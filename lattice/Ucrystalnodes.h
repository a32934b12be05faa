#pragma once

#include "lattice/ULatticeShape.h"
#include "model/U3dvaluenum.h"
#include "model/Uunitcell.h"

#include <cstdint>
#include <memory>
#include <string>

class TProgress;

// Statuses of the lattice's operations: failure is negative, success a count or 0.
namespace LatticeStatus {
// InitFqTemp, InitFgTemp, InitFqAll, InitFgAll.
constexpr std::int32_t NoMemory = -1;
constexpr std::int32_t CountNotPositive = -2;
constexpr std::int32_t CountAboveLimit = -3;     // scratch arrays: above MaxTempCount
constexpr std::int32_t CountBelowCellCount = -3; // result arrays: fewer entries than particles
// CalcCellFq, in the order it checks; CalcCellFg knows only Failed.
constexpr std::int32_t NoScratchEntries = -1;
constexpr std::int32_t IndexNotInLattice = -2;
constexpr std::int32_t ScratchAbsent = -3;
constexpr std::int32_t CellsAbsent = -4;
constexpr std::int32_t LatticeEmpty = -5;
constexpr std::int32_t IndexNegative = -6;
constexpr std::int32_t ScratchTooSmall = -7;
constexpr std::int32_t Failed = -1;
} // namespace LatticeStatus

// What a per-particle total came to. Entries point into the scratch array that was summed
// and stay valid until that array changes.
struct TCellTotal {
    enum TStatus { Done, IndexNotInLattice, Failed };
    TStatus Status = Failed;
    std::int32_t Index = 0;
    // The particles and the scratch entries there were: a failure with fewer entries than
    // particles says so.
    std::int32_t ParticleCount = 0;
    std::int32_t ScratchCount = 0;
    T3DValueNum Sum;
    const T3DValueNum* Entries = nullptr;
    std::int32_t EntryCount = 0;
};

// The lattice: eight particles at the corners of one cell, the scratch arrays of
// the per-particle totals and the result arrays of the all-particle totals.
// Operations report failure by a negative status (LatticeStatus) and success by a count or 0.
class TCrystalNodes {
public:
    // The largest scratch array: a listing of more entries would be hundreds of megabytes of text.
    static constexpr std::int32_t MaxTempCount = 100000;

    std::int32_t CellCount = 0;
    std::int32_t FqTempCount = 0;
    std::int32_t FgTempCount = 0;
    std::int32_t FqAllCount = 0;
    std::int32_t FgAllCount = 0;
    // The permittivity of the per-particle and all-particle totals: the lattice owns it and
    // nothing changes it. The pair command's permittivity is the window's own Epsr.
    double Epsr = 1.0;
    std::unique_ptr<TUnitCell[]> Cells;
    std::unique_ptr<T3DValueNum[]> FgTemp;
    std::unique_ptr<T3DValueNum[]> FqTemp;
    std::unique_ptr<T3DValueNum[]> FqAll;
    std::unique_ptr<T3DValueNum[]> FgAll;
    // The shape the particles were built with (the eight corners: the default shape).
    TLatticeShape Shape;

    TCrystalNodes() = default;
    ~TCrystalNodes();
    TCrystalNodes(const TCrystalNodes&) = delete;
    TCrystalNodes& operator=(const TCrystalNodes&) = delete;

    std::int32_t BuildCubicLattice(TUnitCell templ);
    // The particles of shape made from templ: 0, -1 when memory runs out (the old lattice
    // stays), -2 for a shape that CheckShape refuses (nothing changes).
    std::int32_t BuildLattice(TUnitCell templ, const TLatticeShape& shape);
    // The listing of the particles; progress, when given, is told how far it has come.
    std::string CellsText(TProgress* progress = nullptr) const;

    void FreeCells();
    void FreeFqTemp();
    void FreeFgTemp();
    void FreeFqAll();
    void FreeFgAll();

    // The force on Cell1 from Cell2, with the signed magnitude of the law in Value.
    T3DValueNum CalcPairFq(const TUnitCell& Cell1, const TUnitCell& Cell2, double epsr) const;
    T3DValueNum CalcPairFg(const TUnitCell& Cell1, const TUnitCell& Cell2) const;
    T3DValueNum CalcPairFq(std::int32_t Index1, std::int32_t Index2, double epsr) const;
    T3DValueNum CalcPairFg(std::int32_t Index1, std::int32_t Index2) const;

    std::int32_t InitFqTemp(std::int32_t count);
    std::int32_t InitFgTemp(std::int32_t count);
    static std::int32_t ClearEntry(T3DValueNum* entry);
    std::int32_t CalcCellFq(std::int32_t a);
    std::int32_t CalcCellFg(std::int32_t a);
    T3DValueNum SumFqTemp(std::int32_t n) const;
    T3DValueNum SumFgTemp(std::int32_t n) const;
    // The total on particle index from every particle; the command asks for the index.
    TCellTotal CellTotalFq(std::int32_t index);
    TCellTotal CellTotalFg(std::int32_t index);
    std::string CellTotalFqText(std::int32_t index);
    std::string CellTotalFgText(std::int32_t index);
    // Listings of the scratch arrays; progress, when given, is told how far they have come.
    std::string FqTempText(TProgress* progress = nullptr) const;
    std::string FgTempText(TProgress* progress = nullptr) const;

    std::int32_t InitFqAll(std::int32_t count);
    std::int32_t InitFgAll(std::int32_t count);
    // Spread over the machine's cores; progress, when given, is told how many particles are done.
    std::int32_t CalcAllFq(TProgress* progress = nullptr);
    std::int32_t CalcAllFg(TProgress* progress = nullptr);
        std::string AllFqText(TProgress* progress = nullptr) const;
    std::string AllFgText(TProgress* progress = nullptr) const;

    // The totals need a scratch entry for every particle.
    bool FqScratchShort() const { return CellCount > 0 && FqTempCount < CellCount; }
    bool FgScratchShort() const { return CellCount > 0 && FgTempCount < CellCount; }
    // The failure notices of the all-particle totals, with the reason where it is known.
    std::string AllFqFailedText() const;
    std::string AllFgFailedText() const;
};

// The line that follows a failure notice when the scratch array has fewer entries than particles.
std::string ScratchShortText(std::int32_t scratchCount, std::int32_t particleCount);

// The report of a per-particle total: its heading and sum, or the notice of why there is none.
std::string CellTotalFqText(const TCellTotal& total);
std::string CellTotalFgText(const TCellTotal& total);

// Notices of a per-particle computation that could not be done.
extern const char* const FqFailedText;
extern const char* const FgFailedText;
extern const char* const IndexTooLargeText;
