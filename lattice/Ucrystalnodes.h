#pragma once

#include "lattice/ULatticeShape.h"
#include "model/U3dvaluenum.h"
#include "model/Uunitcell.h"

#include <cstdint>
#include <memory>
#include <string>

class TInputBox;
class TProgress;

// The lattice: eight particles at the corners of one cell, the scratch arrays of
// the per-particle totals and the result arrays of the all-particle totals.
// Operations report failure by a negative status and success by a count or 0.
class TCrystalNodes {
public:
    // The largest scratch array: a listing of more entries would be hundreds of megabytes of text.
    static constexpr std::int32_t MaxTempCount = 100000;

    std::int32_t CellCount = 0;
    std::int32_t FqTempCount = 0;
    std::int32_t FgTempCount = 0;
    std::int32_t FqAllCount = 0;
    std::int32_t FgAllCount = 0;
    double Epsr = 1.0;
    std::unique_ptr<TUnitCell[]> Cells;
    std::unique_ptr<T3DValueNum[]> FgTemp;
    std::unique_ptr<T3DValueNum[]> FqTemp;
    std::unique_ptr<T3DValueNum[]> FqAll;
    std::unique_ptr<T3DValueNum[]> FgAll;
    // The shape the particles were built with (the eight corners: the default shape).
    TLatticeShape Shape;

    // Asked for the cell index by the per-particle totals; without one the default is taken.
    TInputBox* InputBox = nullptr;
    // Told how far a long listing has come; none by default.
    TProgress* Progress = nullptr;

    TCrystalNodes() = default;
    ~TCrystalNodes();
    TCrystalNodes(const TCrystalNodes&) = delete;
    TCrystalNodes& operator=(const TCrystalNodes&) = delete;

    std::int32_t BuildCubicLattice(TUnitCell templ);
    // The particles of shape made from templ: 0, -1 when memory runs out (the old lattice
    // stays), -2 for a shape that CheckShape refuses (nothing changes).
    std::int32_t BuildLattice(TUnitCell templ, const TLatticeShape& shape);
    std::string CellsText() const;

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
    std::string CellTotalFqText();
    std::string CellTotalFgText();
    std::string FqTempText() const;
    std::string FgTempText() const;

    std::int32_t InitFqAll(std::int32_t count);
    std::int32_t InitFgAll(std::int32_t count);
    std::int32_t CalcAllFq();
    std::int32_t CalcAllFg();
    std::string AllFqText() const;
    std::string AllFgText() const;
};

// Notices of a per-particle computation that could not be done.
extern const char* const FqFailedText;
extern const char* const FgFailedText;
