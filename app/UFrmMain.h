#pragma once

// The road of one request, e.g. the electric total on one particle:
//   menu item MnuSingle2TotalFq -> TFrmMain::MnuSingle2TotalFqClick (guarded handler)
//   -> Commands::Single2TotalFq (commands/, shared with kalvoria-cli; asks the index through TInputBox)
//   -> TCrystalNodes::CellTotalFq (lattice/: CalcCellFq, SumFqTemp; returns a TCellTotal)
//   -> CellTotalFqText -> T3DValueNum::FqTotalText (model/)
//   -> clear when AutoClear, then TLines::Add on the result log (ResultEdit)
//   -> the vectors to CrystalView (app/UCrystalView, drawn from picture/UCrystalPicture).

#include "commands/UCommands.h"
#include "qt/UQtBackground.h"
#include "qt/UQtResultLines.h"
#include "qt/UQtServices.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDockWidget;
class QFileDialog;
class QLabel;
class QMenu;
class TLogView;
class QToolBar;
class TCrystalView;
class TRecovery;
class THelpWindow;

class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    TSetupOptions Setup;
    TUnitCell CrystalCell;
    TCrystalNodes Nodes;
    double Epsr = 1.0;
    // The shape the lattice command builds (beside CrystalCell); the eight corners by default.
    TLatticeShape LatticeShape;
    // The table of the last all-particle command, for 导出CSV.
    TResultTable ResultTable;
    // The template the lattice in Nodes was built from; none before the first lattice.
    std::optional<TUnitCell> LatticeBuiltFrom;

    TLogView* ResultEdit = nullptr;
    std::unique_ptr<TEditLines> Lines; // ResultEdit.Lines
    QToolBar* ToolBar = nullptr;
    // The file dialogs, made on first use: building them costs more than the rest of start-up.
    QFileDialog* OpenDlg();
    QFileDialog* SaveDlg();
    QFileDialog* ExportDlg();
    // The export dialog's filters, one per format.
    static constexpr const char* LammpsFilter = "LAMMPS数据文件(*.data)";
    static constexpr const char* XyzFilter = "扩展XYZ文件(*.xyz)";
    // The picture of the cell and the last forces, docked on the right.
    QDockWidget* CrystalDock = nullptr;
    TCrystalView* CrystalView = nullptr;

    // The services the commands ask; real dialogs unless a test puts others here.
    std::unique_ptr<TInputBox> InputBoxService;
    std::unique_ptr<TMessageBox> MessageBoxService;
    // Runs the commands' long work beside the window; its field of the status bar says what runs.
    std::unique_ptr<TQtBackground> Background;
    QLabel* StsWork = nullptr;

    QMenu* MnuFiles = nullptr;
    QMenu* MnuRun = nullptr;
    QMenu* MnuSetup = nullptr;
    QMenu* MnuView = nullptr;
    QMenu* MnuHelp = nullptr;
    QAction* MnuAutoClear = nullptr;
    // The status bar's field naming the lattice the commands work on.
    QLabel* StsLattice = nullptr;

    // The log holds something changed since it was last saved or opened.
    bool LogChanged() const;
    // The unsaved log's copy in the user's state folder, kept against a crash.
    std::unique_ptr<TRecovery> Recovery;
    // The desktop session ends: asks as closing does when it may ask (false: the user said 取消),
    // otherwise keeps the copy of an unsaved log for the next start.
    bool CommitData(bool mayAsk);

public slots:
    void MnuNewClick();
    void MnuOpenClick();
    void MnuExportLatticeClick();
    void MnuSaveClick();
    void MnuPrintClick();
    void MnuExitClick();
    void MnuCalcGClick();
    void MnuCalcSingleCrystalPositionClick();
    void MnuCalcFqClick();
    void MnuCalcFgClick();
    void MnuInitFqCountClick();
    void MnuInitTempGravCountClick();
    void MnuSingle2TotalFqClick();
    void MnuCalcTotalAllFqClick();
    void MnuShowSepFqClick();
    void MnuTotalFgClick();
    void MnuToTalAllFgClick();
    void MnuShowAllTempFgClick();
    void MnuCalcCellEnergyClick();
    void MnuCalcTotalEnergyClick();
    void MnuCalcMadelungClick();
    void MnuCalcAllEnergyClick();
    void MnuExportCsvClick();
    void MnuSetupClick();
    void MnuCountClick();
    void MnuLatticeShapeClick();
    void MnuAutoClearClick();
    void MnuContentClick();
    void MnuAboutClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QFileDialog* FOpenDlg = nullptr;
    QFileDialog* FSaveDlg = nullptr;
    QFileDialog* FExportDlg = nullptr;
    QFileDialog* FCsvDlg = nullptr;
    // The user guide's window, made on first use.
    THelpWindow* FHelpWindow = nullptr;
    // The user chose to stop the work in order to close: closing goes on once it has stopped.
    bool FCloseAfterWork = false;

    void createResultEdit();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    QFileDialog* createFileDialog(const char* name, int acceptMode);
    void createCrystalView();
    void createViewMenu();
    void createBackground();
    // Closing while work runs: asks whether to stop it; true when the window may close now.
    bool closeDuringWork();
    // The Save command; true once the log is written.
    bool saveLog();
    // Before the log is replaced or the window closes: a log the user would lose is saved first
    // (保存), let go (不保存) or kept (取消). True when the caller may go on.
    bool mayDiscardLog();
    void showLatticeStatus();

    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QIcon& icon,
                     void (TFrmMain::*handler)());
    // Runs one command on this window's members, its log and the three dialog forms;
    // one that asks nothing shows the wait cursor while it works.
    void runCommand(void (*command)(TCommandContext&), bool showsNoDialog = false);
    // A record-file command on the file chosen in its dialog.
    // True once the command has run on the chosen file.
    bool runFileCommand(QFileDialog* dialog, void (*command)(TCommandContext&, const std::string&));
    void withContext(const std::function<void(TCommandContext&)>& command);
};

extern TFrmMain* FrmMain;
