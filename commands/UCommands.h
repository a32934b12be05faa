#pragma once

#include "commands/UForceObserver.h"
#include "lattice/UMadelungSeries.h"
#include "lattice/Ucrystalnodes.h"
#include "model/Uunitcell.h"
#include "commands/UResultLines.h"
#include "commands/UResultTable.h"
#include "commands/UServices.h"

#include <functional>
#include <string>
#include <vector>

// The settings record: AutoClear starts true and is never stored.
struct TSetupOptions {
    bool AutoClear = true;
};

// What a command works on: the window's members (or the command-line tool's),
// its log, and the dialogs that answer it.
struct TCommandContext {
    TSetupOptions& Setup;
    TUnitCell& CrystalCell;
    TCrystalNodes& Nodes;
    double& Epsr;
    TLines& Log;
    TInputBox& InputBox;
    TMessageBox& MessageBox;
    TForm& FrmSetupCrystal;
    TForm& FrmSetItem;
    TForm& FrmSet2CellIndex;
    // Last, with a default, so a front end without a picture leaves it out.
    TForceObserver* ForceObserver = nullptr;
    // Shown the progress of a long listing or computation; none by default.
    TProgress* Progress = nullptr;
    // The lattice shape beside the crystal template and its form; without them the lattice
    // command builds the eight corners and the shape command does nothing.
    TLatticeShape* LatticeShape = nullptr;
    TForm* FrmLatticeShape = nullptr;
    // Told why a command computed nothing where no message box says so (the log may hold a
    // failure notice, or nothing): kalvoria-cli's exit status must tell a script. None by default.
    std::vector<std::string>* Refusals = nullptr;
    // Runs the long part of a command; without it that part runs in place and cannot be stopped.
    TBackground* Background = nullptr;
    // Given the table of each all-particle command (forces or energies); none by default.
    TResultTable* Table = nullptr;
};

// Runs work through c's background service; false when the user stopped it, which leaves
// everything as it was: the command then writes nothing.
bool RunWork(TCommandContext& c, const std::string& what, const std::function<void(TProgress&)>& work);

// The calculation commands, one per menu item. Each reads its dialog or input
// box, calls the model, clears the log when AutoClear says so and appends its
// report. Conversion errors propagate as EConvertError.
namespace Commands {

void Count(TCommandContext& c);
void CalcSingleCrystalPosition(TCommandContext& c);
void CalcG(TCommandContext& c);
void CalcFq(TCommandContext& c);
void CalcFg(TCommandContext& c);
void InitFqCount(TCommandContext& c);
void InitTempGravCount(TCommandContext& c);
void Single2TotalFq(TCommandContext& c);
void CalcTotalAllFq(TCommandContext& c);
void ShowSepFq(TCommandContext& c);
void TotalFg(TCommandContext& c);
void ToTalAllFg(TCommandContext& c);
void ShowAllTempFg(TCommandContext& c);
// The lattice's shape, the potential energies and the Madelung constant.
void SetupLatticeShape(TCommandContext& c);
void CalcCellEnergy(TCommandContext& c);
void CalcTotalEnergy(TCommandContext& c);
void CalcMadelung(TCommandContext& c);
// The potential energies of every particle, and the table of them.
void CalcAllEnergy(TCommandContext& c);
// The Madelung sums of n×n×n blocks of the current kind, n from 1 to the particle limit, as a table
// in the log; the lattice in use stays as it is. The points, for a plot; empty when refused or stopped.
std::vector<TMadelungPoint> MadelungSeries(TCommandContext& c);

// The record-file commands after their file dialogs.
void New(TCommandContext& c);
void Open(TCommandContext& c, const std::string& path);
void Save(TCommandContext& c, const std::string& path);

// The lattice for other programs: a LAMMPS data file (units si, atom_style charge) or extended
// XYZ; written atomically as records are. Without a lattice a message box says so.
void ExportLammps(TCommandContext& c, const std::string& path);
void ExportXyz(TCommandContext& c, const std::string& path);
// The last all-particle command's table as CSV, written atomically; without one a message box says so.
void ExportCsv(TCommandContext& c, const std::string& path);

} // namespace Commands

// The probe command: asks for a free particle and reports both forces against cell.
void CalcProbeForces(const TUnitCell& cell, TLines* log, TForm& frmSetItem);
void ShowProbeParams(double x, double y, double z, double m, double q, TLines* log);

// Tells the context's refusals why the command computed nothing (a trailing line break dropped).
void Refuse(TCommandContext& c, std::string reason);

// Why a command that names a particle computed nothing: no lattice yet, or no such particle.
std::string IndexRefusalText(const TCrystalNodes& nodes, std::int32_t index);
extern const char* const NoLatticeText;

extern const char* const SizeTooSmallText;
extern const char* const SizeTooLargeText;

// The lattice-shape form's refusals and its choices, as the form shows them.
extern const char* const CellsNotPositiveText;
extern const char* const TooManyParticlesText;
extern const char* const AlternatingFaceCentredText;
extern const char* const NoMadelungText;
extern const char* const ChargedCrystalText;
extern const char* const EnergyIndexOutsideText;
const char* KindText(TLatticeKind kind);
const char* ChargesText(TChargePattern charges);
