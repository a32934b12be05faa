#pragma once

#include "commands/UCommands.h"

// What the window owns, with scripted dialogs in place of real ones: the
// command-line tool's session, and the reference the tests run commands on.
struct TScriptedSession {
    TSetupOptions Setup;
    TUnitCell CrystalCell;
    TCrystalNodes Nodes;
    double Epsr = 1.0;
    TStringLines Log;
    TScriptedInputBox InputBox;
    TScriptedMessageBox MessageBox;
    TScriptedForm FrmSetupCrystal;
    TScriptedForm FrmSetItem;
    TScriptedForm FrmSet2CellIndex;
    TLatticeShape LatticeShape;
    TScriptedForm FrmLatticeShape;
    // Why commands computed nothing, in order.
    std::vector<std::string> Refusals;
    TCommandContext Context{Setup,    CrystalCell, Nodes,           Epsr,       Log,
                            InputBox, MessageBox,  FrmSetupCrystal, FrmSetItem, FrmSet2CellIndex,
                            nullptr,  nullptr,     &LatticeShape,   &FrmLatticeShape, &Refusals};

    TScriptedSession() = default;
    TScriptedSession(const TScriptedSession&) = delete;
    TScriptedSession& operator=(const TScriptedSession&) = delete;
};
