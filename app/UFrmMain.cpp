/*
 * The main window holds the state that every command shares (Setup, CrystalCell, Nodes, Epsr,
 * LatticeShape, the log's Lines) and builds the log editor, the menus, a tool bar reusing four
 * menu actions, the status bar and a crystal view dock. Each calculation item goes through
 * runCommand, which wraps that state in a fresh TCommandContext, runs the command under Guarded,
 * then refreshes the crystal view and the lattice status. File commands go through runFileCommand
 * with file dialogs made on first use. New, Open, closing and a session's commit all pass through
 * mayDiscardLog, and closing also passes through closeDuringWork first.
 */
#include "app/UFrmMain.h"

#include "app/UAboutBox.h"
#include "app/UCrystalView.h"
#include "app/UHelpWindow.h"
#include "app/UKalvoria.h"
#include "app/URecovery.h"
#include "commands/ULatticeInUse.h"
#include "dialogs/UFrmLatticeShape.h"
#include "dialogs/UFrmSetItem.h"
#include "dialogs/UFrmSetupCrystal.h"
#include "dialogs/USet2CellIndex.h"
#include "qt/UFonts.h"
#include "qt/UIcons.h"
#include "qt/ULogView.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <optional>

// The window that main shows and that the session and recovery hooks use; null until assigned.
TFrmMain* FrmMain = nullptr;

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    setWindowIcon(ProgramIcon());
    setFont(ProgramFont());

    // Must come first: Recovery, Lines and the background work below all take ResultEdit.
    createResultEdit();
    Recovery = std::make_unique<TRecovery>(ResultEdit);
    // Menus before the tool bar, which looks their actions up by object name.
    createMenus();
    createToolBar();
    createStatusBar();
    createCrystalView();
    // After the tool bar and the dock, whose toggle actions it lists, and after the menus, since
    // it goes before Help.
    createViewMenu();
    // Last, since it looks up the status bar's StsPanel1 label made by createStatusBar.
    createBackground();

    InputBoxService = std::make_unique<TQtInputBox>(this);
    MessageBoxService = std::make_unique<TQtMessageBox>(this);

    resize(928, 479);
    // Moves the window's centre onto the centre of the primary screen's free area; with no screen
    // the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Lines->Clear();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::createResultEdit()
{
    // Long lines wrap at the window's width.
    ResultEdit = new TLogView(this);
    ResultEdit->setObjectName(QStringLiteral("ResultEdit"));
    ResultEdit->setFont(ProgramFont());
    ResultEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ResultEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The user's own edits can be undone (Ctrl+Z) and redone (Ctrl+Y, and Ctrl+Shift+Z as
    // the desktop has it); the log's reports, clears and opened records stay out of the history.
    auto* redo = new QAction(ResultEdit);
    redo->setObjectName(QStringLiteral("RedoAction"));
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    // A widget shortcut fires only while the log has focus, and only because the action is added
    // to the log itself.
    redo->setShortcutContext(Qt::WidgetShortcut);
    connect(redo, &QAction::triggered, ResultEdit, &TLogView::redo);
    ResultEdit->addAction(redo);
    setCentralWidget(ResultEdit);
    // Wraps the log editor that now exists; everything that writes to the log goes through it.
    Lines = std::make_unique<TEditLines>(ResultEdit);
}

// The object name is what createToolBar finds the action by; the action is returned so the caller
// can add a shortcut or make it checkable.
QAction* TFrmMain::addItem(QMenu* menu, const char* name, const QString& caption, const QIcon& icon,
                           void (TFrmMain::*handler)())
{
    QAction* action = menu->addAction(icon, caption);
    action->setObjectName(QString::fromUtf8(name));
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TFrmMain::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMnu"));
    // The empty icon for items that show none.
    const QIcon none;
    // Icon colours by group: the calculations, the two count resets, and the setup items.
    const QColor run(40, 90, 170), size(120, 70, 160), setup(30, 130, 90);

    MnuFiles = bar->addMenu(QStringLiteral("文件&Files"));
    MnuFiles->setObjectName(QStringLiteral("MnuFiles"));
    addItem(MnuFiles, "MnuNew", QStringLiteral("新建&New"), ShapeIcon(TShape::NewFile), &TFrmMain::MnuNewClick)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    addItem(MnuFiles, "MnuOpen", QStringLiteral("打开&Open"), ShapeIcon(TShape::OpenFile), &TFrmMain::MnuOpenClick)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    addItem(MnuFiles, "MnuSave", QStringLiteral("保存&Save"), ShapeIcon(TShape::SaveFile), &TFrmMain::MnuSaveClick)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    addItem(MnuFiles, "MnuPrint", QStringLiteral("打印Print"), ShapeIcon(TShape::Print), &TFrmMain::MnuPrintClick)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    addItem(MnuFiles, "MnuExportLattice", QStringLiteral("导出晶格&Lattice…"), none, &TFrmMain::MnuExportLatticeClick);
    addItem(MnuFiles, "MnuExportCsv", QStringLiteral("导出CSV(&V)…"), none, &TFrmMain::MnuExportCsvClick);
    addItem(MnuFiles, "MnuExit", QStringLiteral("退出本软件&Exit"), ShapeIcon(TShape::Exit),
            &TFrmMain::MnuExitClick);

    MnuRun = bar->addMenu(QStringLiteral("计算与分析&Run"));
    MnuRun->setObjectName(QStringLiteral("MnuRun"));
    addItem(MnuRun, "MnuCalcG", QStringLiteral("计算指定元胞和当前元胞之间的万有引力和电磁引力(&G)"),
            GlyphIcon(QStringLiteral("G"), run), &TFrmMain::MnuCalcGClick);
    addItem(MnuRun, "MnuCalcSingleCrystalPosition", QStringLiteral("计算指定元胞的立方体单晶格位置数据(&C)"),
            GlyphIcon(QStringLiteral("C"), run), &TFrmMain::MnuCalcSingleCrystalPositionClick);
    addItem(MnuRun, "MnuCalcFq", QStringLiteral("计算指定元胞之间的电磁力(&Fq)"), GlyphIcon(QStringLiteral("Fq"), run),
            &TFrmMain::MnuCalcFqClick);
    addItem(MnuRun, "MnuCalcFg", QStringLiteral("计算指定元胞之间的引力(Fg&1)"), GlyphIcon(QStringLiteral("Fg"), run),
            &TFrmMain::MnuCalcFgClick);
    MnuRun->addSeparator()->setObjectName(QStringLiteral("N2"));
    addItem(MnuRun, "MnuInitFqCount", QStringLiteral("初始化电磁力计算暂存元胞数量并置零(&I)"),
            GlyphIcon(QStringLiteral("I"), size), &TFrmMain::MnuInitFqCountClick);
    addItem(MnuRun, "MnuInitTempGravCount", QStringLiteral("初始化引力计算暂存元胞数量并置零(&2)"),
            GlyphIcon(QStringLiteral("2"), size), &TFrmMain::MnuInitTempGravCountClick);
    MnuRun->addSeparator()->setObjectName(QStringLiteral("N3"));
    addItem(MnuRun, "MnuSingle2TotalFq", QStringLiteral("计算指定元胞和所有的元胞之间的电磁力总数(&Total Fq)"), none,
            &TFrmMain::MnuSingle2TotalFqClick);
    addItem(MnuRun, "MnuCalcTotalAllFq", QStringLiteral("计算所有元胞之间的电磁力的总和(T&otal All Fq)"), none,
            &TFrmMain::MnuCalcTotalAllFqClick);
    addItem(MnuRun, "MnuShowSepFq", QStringLiteral("显示当前电磁力计算的各分量(&3)"), none,
            &TFrmMain::MnuShowSepFqClick);
    MnuRun->addSeparator()->setObjectName(QStringLiteral("N4"));
    addItem(MnuRun, "MnuTotalFg", QStringLiteral("计算指定元胞和所有的元胞之间的引力的总数(Total F&g)"), none,
            &TFrmMain::MnuTotalFgClick);
    addItem(MnuRun, "MnuToTalAllFg", QStringLiteral("计算所有的元胞之间的引力的总和(ToT&al All Fg)"), none,
            &TFrmMain::MnuToTalAllFgClick);
    addItem(MnuRun, "MnuShowAllTempFg", QStringLiteral("显示当前的引力计算的各分量(&4)"), none,
            &TFrmMain::MnuShowAllTempFgClick);
    MnuRun->addSeparator()->setObjectName(QStringLiteral("N5"));
    addItem(MnuRun, "MnuCalcCellEnergy", QStringLiteral("计算指定元胞的势能(&E)"), none,
            &TFrmMain::MnuCalcCellEnergyClick);
    addItem(MnuRun, "MnuCalcAllEnergy", QStringLiteral("所有粒子的势能(&P)"), none, &TFrmMain::MnuCalcAllEnergyClick);
    addItem(MnuRun, "MnuCalcTotalEnergy", QStringLiteral("计算晶体的总势能(Total &U)"), none,
            &TFrmMain::MnuCalcTotalEnergyClick);
    addItem(MnuRun, "MnuCalcMadelung", QStringLiteral("计算马德隆常数(&M)"), none, &TFrmMain::MnuCalcMadelungClick);

    MnuSetup = bar->addMenu(QStringLiteral("设置&Setup"));
    MnuSetup->setObjectName(QStringLiteral("MnuSetup"));
    // Each time the menu opens, the check mark is set from Setup.AutoClear, which every command's
    // context can reach.
    connect(MnuSetup, &QMenu::aboutToShow, this, &TFrmMain::MnuSetupClick);
    addItem(MnuSetup, "MnuCount", QStringLiteral("设置晶胞结构与数量&Count"), GlyphIcon(QStringLiteral("N"), setup),
            &TFrmMain::MnuCountClick);
    MnuAutoClear = addItem(MnuSetup, "MnuAutoClear", QStringLiteral("每次计算之前清空显示区&AutoClear"), none,
                           &TFrmMain::MnuAutoClearClick);
    // Being checkable, the action flips its own mark on a click, and MnuAutoClearClick flips Setup
    // to match.
    MnuAutoClear->setCheckable(true);
    MnuAutoClear->setChecked(false);
    MnuSetup->addSeparator()->setObjectName(QStringLiteral("N6"));
    addItem(MnuSetup, "MnuLatticeShape", QStringLiteral("设置晶格类型与规模&Lattice"), none,
            &TFrmMain::MnuLatticeShapeClick);

    MnuHelp = bar->addMenu(QStringLiteral("帮助&Help"));
    MnuHelp->setObjectName(QStringLiteral("MnuHelp"));
    addItem(MnuHelp, "MnuContent", QStringLiteral("帮助主题&Content"), ShapeIcon(TShape::Help),
            &TFrmMain::MnuContentClick)
        ->setShortcut(QKeySequence(QKeySequence::HelpContents));
    MnuHelp->addSeparator()->setObjectName(QStringLiteral("N1"));
    addItem(MnuHelp, "MnuAbout", QStringLiteral("关于本软件&About"), none, &TFrmMain::MnuAboutClick);
}

void TFrmMain::createToolBar()
{
    ToolBar = addToolBar(QStringLiteral("快捷工具栏Tools"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setFixedHeight(29);
    ToolBar->setMovable(false);
    // The menu's own actions: one command, one action, whichever way it is started.
    const struct {
        const char* name;
        const char* hint;
        const char* item;
    } buttons[] = {
        {"ToolButton1", "新建记录文件", "MnuNew"},
        {"ToolButton2", "打开记录文件", "MnuOpen"},
        {"ToolButton3", "保存记录文件", "MnuSave"},
        {"ToolButton4", "打印记录文件", "MnuPrint"},
    };
    for (const auto& b : buttons) {
        // Each item must name an action made in createMenus; the button and the menu item then
        // share one action, its shortcut and its enabled state.
        QAction* item = findChild<QAction*>(QString::fromUtf8(b.item));
        item->setToolTip(QString::fromUtf8(b.hint));
        ToolBar->addAction(item);
        // The tool button the tool bar made for the action, named so it can be found by that name.
        ToolBar->widgetForAction(item)->setObjectName(QString::fromUtf8(b.name));
    }
}

void TFrmMain::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StsBar"));
    bar->setFixedHeight(19);
    bar->setSizeGripEnabled(false);
    // Without a parent until addWidget puts it on the bar.
    auto* ready = new QLabel(QStringLiteral("就绪"));
    ready->setObjectName(QStringLiteral("StsPanel1"));
    ready->setFixedWidth(150);
    auto* notice = new QLabel(QStringLiteral("SI单位"));
    notice->setObjectName(QStringLiteral("StsPanel2"));
    notice->setFixedWidth(50);
    bar->addWidget(ready);
    bar->addWidget(notice);
    // Permanent, so that a menu item's tip does not hide it; it takes the room left and never
    // widens the window (the whole text is its tool tip).
    StsLattice = new QLabel;
    StsLattice->setObjectName(QStringLiteral("StsLattice"));
    // The ignored horizontal policy is what keeps a long lattice text from widening the window;
    // stretch 1 gives it the room left.
    StsLattice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addPermanentWidget(StsLattice, 1);
    showLatticeStatus();
}

void TFrmMain::showLatticeStatus()
{
    // Compares the built lattice in Nodes, the cell it was built from, the current cell and the
    // chosen shape; when they no longer match, Stale shows the text bold in dark red, and
    // otherwise the empty style sheet resets it.
    const TLatticeInUse status = LatticeInUse(Nodes, LatticeBuiltFrom, CrystalCell, LatticeShape);
    const QString text = QString::fromStdString(status.Text);
    StsLattice->setText(text);
    StsLattice->setToolTip(text);
    StsLattice->setStyleSheet(status.Stale ? QStringLiteral("color: #b00000; font-weight: bold;") : QString());
}

QFileDialog* TFrmMain::createFileDialog(const char* name, int acceptMode)
{
    // Parented to the window, so it lives as long as the window and keeps its folder and filter
    // between uses.
    auto* dialog = new QFileDialog(this);
    UseDialogFrame(dialog);
    dialog->setObjectName(QString::fromUtf8(name));
    dialog->setAcceptMode(static_cast<QFileDialog::AcceptMode>(acceptMode));
    if (acceptMode == QFileDialog::AcceptOpen)
        dialog->setFileMode(QFileDialog::AnyFile);
    const QStringList filters = {QStringLiteral("文本文件(*.txt)"), QStringLiteral("所有文件(*.*)")};
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.constFirst());
    // A name typed without an extension gets .txt added.
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setSizeGripEnabled(true);
    // Its own column widths fit English samples ("128.88 GB"): sizes, types and dates are shown
    // whole instead, and the names take the room left, so no row runs past the dialog's edge.
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // At least 760 pixels wide, height unchanged.
    dialog->resize(std::max(dialog->width(), 760), dialog->height());
    return dialog;
}

QFileDialog* TFrmMain::OpenDlg()
{
    // Made on first use and reused afterwards, so the last folder is still there next time.
    if (!FOpenDlg)
        FOpenDlg = createFileDialog("OpenDlg", QFileDialog::AcceptOpen);
    return FOpenDlg;
}

QFileDialog* TFrmMain::SaveDlg()
{
    // As with the open dialog, made once and kept.
    if (!FSaveDlg)
        FSaveDlg = createFileDialog("SaveDlg", QFileDialog::AcceptSave);
    return FSaveDlg;
}

void TFrmMain::createCrystalView()
{
    CrystalDock = new QDockWidget(QStringLiteral("晶胞视图"), this);
    CrystalDock->setObjectName(QStringLiteral("CrystalDock"));
    CrystalView = new TCrystalView(CrystalDock);
    CrystalDock->setWidget(CrystalView);
    addDockWidget(Qt::RightDockWidgetArea, CrystalDock);
    // The view shows the current cell before any command has run.
    CrystalView->ShowCell(CellBoxOf(Nodes, CrystalCell));
}

void TFrmMain::createViewMenu()
{
    // Before Help: whatever the tool bar's context menu hides comes back from here.
    MnuView = new QMenu(QStringLiteral("视图&View"), this);
    MnuView->setObjectName(QStringLiteral("MnuView"));
    // Inserted before Help's own action, so it sits just left of Help.
    menuBar()->insertMenu(MnuHelp->menuAction(), MnuView);
    // Owned by the tool bar; it shows and hides the bar and keeps its check mark in step, a hide
    // from the bar's context menu included.
    QAction* tools = ToolBar->toggleViewAction();
    tools->setObjectName(QStringLiteral("MnuViewToolBar"));
    tools->setText(QStringLiteral("快捷工具栏&Tools"));
    MnuView->addAction(tools);
    QAction* crystal = CrystalDock->toggleViewAction();
    crystal->setObjectName(QStringLiteral("MnuViewCrystal"));
    crystal->setText(QStringLiteral("晶胞视图&Crystal"));
    MnuView->addAction(crystal);
}

void TFrmMain::createBackground()
{
    // A field of its own beside the others, as wide as the longest text it shows.
    StsWork = new QLabel;
    StsWork->setObjectName(QStringLiteral("StsWork"));
    // Stretch 1, beside the fixed labels made earlier.
    statusBar()->addWidget(StsWork, 1);
    Background = std::make_unique<TQtBackground>(this, ResultEdit, StsWork);
    // The ready label says the work is running while it runs; if the label is not found, nothing
    // is attached.
    if (auto* ready = statusBar()->findChild<QLabel*>(QStringLiteral("StsPanel1")))
        Background->BusyChanged = [ready](bool busy) {
            ready->setText(busy ? QStringLiteral("正在工作…") : QStringLiteral("就绪"));
        };
}

// True only when no work is running. Otherwise the user is asked, and the answer is always false,
// for stop as well as keep: a stop sets FCloseAfterWork and cancels the work, and when the command
// that started the work returns, withContext's TCloseAfter posts the close again. Keep is both the
// default and the escape button, so Enter and Esc let the work go on.
bool TFrmMain::closeDuringWork()
{
    if (!Background || !Background->Running())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("系统提示"),
                    QStringLiteral("正在%1，是否停止它并退出？").arg(Background->What()), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("StopWorkBox"));
    UseDialogFrame(&box);
    QPushButton* stop = box.addButton(QStringLiteral("停止"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(QStringLiteral("继续"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == stop) {
        // Closing goes on (with its question about an unsaved log) once the work has stopped.
        FCloseAfterWork = true;
        Background->Cancel();
    } else if (TQtProgressBox* progress = Background->Box(); progress && progress->Dialog() &&
                                                            progress->Dialog()->isVisible()) {
        // The work goes on: the keyboard back to its box, where Esc stops it.
        progress->Dialog()->activateWindow();
    }
    return false;
}

// Each call makes new TQtForm wrappers and a new context over the window's shared state, so
// nothing from the context outlives the command.
void TFrmMain::withContext(const std::function<void(TCommandContext&)>& command)
{
    struct TCloseAfter {
        TFrmMain* Window;
        // Runs when withContext returns or unwinds by an exception. The flag is cleared before the
        // close is posted, so the second close, which finds no work running, goes on to the
        // unsaved-log question instead of asking about work again.
        ~TCloseAfter()
        {
            if (Window->FCloseAfterWork) {
                Window->FCloseAfterWork = false;
                // Posted rather than called, so the close runs after the command has fully
                // returned.
                QTimer::singleShot(0, Window, &QWidget::close);
            }
        }
    } closeAfter{this};
    // A field that does not convert is shown in the error box, and the form comes back.
    const auto showError = [](const std::string& message) { ShowException(message); };
    // Only the crystal setup form and the lattice shape form get the error callback.
    TQtForm setupCrystal(FrmSetupCrystal, showError), setItem(FrmSetItem), set2CellIndex(FrmSet2CellIndex);
    TCommandContext context{Setup,          CrystalCell,        Nodes,        Epsr,    *Lines,
                            *InputBoxService, *MessageBoxService, setupCrystal, setItem, set2CellIndex,
                            CrystalView};
    context.Background = Background.get();
    context.Table = &ResultTable;
    // Declared outside the test so the wrapper lives until the command returns; with no lattice
    // shape form the context's pointer keeps its default.
    std::optional<TQtForm> latticeShape;
    context.LatticeShape = &LatticeShape;
    if (FrmLatticeShape) {
        latticeShape.emplace(FrmLatticeShape, showError);
        context.FrmLatticeShape = &*latticeShape;
    }
    command(context);
}

void TFrmMain::runCommand(void (*command)(TCommandContext&), bool showsNoDialog)
{
    // A lattice built anew has particles of its own: the old ones live until it is complete.
    const TUnitCell* particles = Nodes.Cells.get();
    Guarded([&] {
        std::optional<TBusyCursor> busy;
        // The true case keeps the busy cursor for the command's whole run.
        if (showsNoDialog)
            busy.emplace();
        withContext(command);
    });
    // Reached even when Guarded caught an error, so the view and the status always follow what the
    // command left.
    if (Nodes.Cells && Nodes.Cells.get() != particles)
        LatticeBuiltFrom = CrystalCell;
    CrystalView->ShowCell(CellBoxOf(Nodes, CrystalCell));
    showLatticeStatus();
}

bool TFrmMain::runFileCommand(QFileDialog* dialog, void (*command)(TCommandContext&, const std::string&))
{
    // Stays false for a cancelled dialog and for a command that ends in an error, since both skip
    // the assignment.
    bool done = false;
    Guarded([&] {
        if (const auto path = ExecuteFileDialog(dialog)) {
            TBusyCursor busy;
            withContext([&](TCommandContext& c) { command(c, *path); });
            // A save stopped part-way wrote nothing: the log is as unsaved as before.
            done = !Background->LastStopped();
        }
    });
    return done;
}

void TFrmMain::MnuNewClick()
{
    // The log is offered for saving before New discards it; a refusal or a failed save leaves it
    // as it is.
    if (mayDiscardLog())
        runCommand(Commands::New);
}

void TFrmMain::MnuOpenClick()
{
    // The result of the file command is not used here.
    if (mayDiscardLog())
        runFileCommand(OpenDlg(), Commands::Open);
}

QFileDialog* TFrmMain::ExportDlg()
{
    // Made on first use and reused, as the log's dialogs are.
    if (FExportDlg)
        return FExportDlg;
    FExportDlg = new QFileDialog(this);
    UseDialogFrame(FExportDlg);
    FExportDlg->setObjectName(QStringLiteral("ExportDlg"));
    FExportDlg->setWindowTitle(QStringLiteral("导出晶格"));
    FExportDlg->setAcceptMode(QFileDialog::AcceptSave);
    FExportDlg->setOption(QFileDialog::DontUseNativeDialog);
    // One filter per format; the chosen one decides the format and the default extension.
    FExportDlg->setNameFilters({QString::fromUtf8(LammpsFilter), QString::fromUtf8(XyzFilter)});
    FExportDlg->setDefaultSuffix(QStringLiteral("data"));
    // Keeps the default extension in step with the chosen filter: an exact match with the XYZ
    // filter gives xyz, any other gives data.
    connect(FExportDlg, &QFileDialog::filterSelected, FExportDlg, [this](const QString& filter) {
        FExportDlg->setDefaultSuffix(filter == QString::fromUtf8(XyzFilter) ? QStringLiteral("xyz")
                                                                             : QStringLiteral("data"));
    });
    FExportDlg->resize(std::max(FExportDlg->width(), 760), FExportDlg->height());
    return FExportDlg;
}

void TFrmMain::MnuExportLatticeClick()
{
    QFileDialog* dialog = ExportDlg();
    Guarded([&] {
        const auto path = ExecuteFileDialog(dialog);
        if (!path)
            return;
        // The writer is chosen from the selected filter, not from the typed name: "a.data" saved
        // with the XYZ filter is still written as XYZ.
        const bool xyz = dialog->selectedNameFilter() == QString::fromUtf8(XyzFilter);
        TBusyCursor busy;
        // Called directly rather than through runCommand, so the view and the lattice status are
        // not refreshed afterwards.
        withContext([&](TCommandContext& c) {
            if (xyz)
                Commands::ExportXyz(c, *path);
            else
                Commands::ExportLammps(c, *path);
        });
    });
}

void TFrmMain::MnuSaveClick()
{
    saveLog();
}

bool TFrmMain::saveLog()
{
    const bool saved = runFileCommand(SaveDlg(), Commands::Save);
    // Cleared only after a save that finished, so a cancelled, failed or stopped save still counts
    // as unsaved.
    if (saved)
        ResultEdit->setModified(false);
    return saved;
}

bool TFrmMain::LogChanged() const
{
    // An edited log that is now empty counts as unchanged, so nothing is asked about it.
    return ResultEdit->isModified() && ResultEdit->Log().Size() > 0;
}

bool TFrmMain::mayDiscardLog()
{
    if (!LogChanged())
        return true;
    // Yes goes on only if the save succeeds, No goes on without saving, and any other answer, such
    // as cancel, stops the action.
    switch (AskSaveLog(this)) {
    case mrYes:
        return saveLog();
    case mrNo:
        return true;
    default:
        return false;
    }
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // Exit and the close box alike, as New and Open; work still running is stopped first, if the user says so.
    if (!closeDuringWork()) {
        // The close is posted again after the work stops, if the user chose to stop it.
        event->ignore();
        return;
    }
    if (mayDiscardLog()) {
        // A clean end: the log was saved or let go on purpose.
        Recovery->Discard();
        event->accept();
    } else {
        // The log stays, and so does its recovery copy.
        event->ignore();
    }
}

// False cancels the logout in main's handler. Asking happens only when the session allows it and
// no work is running; in every other case the recovery copy is written and the logout goes on.
bool TFrmMain::CommitData(bool mayAsk)
{
    if (mayAsk && (!Background || !Background->Running())) {
        if (!mayDiscardLog())
            return false;
        Recovery->Discard();
        return true;
    }
    // Nobody to ask: the unsaved log waits in its copy for the next start.
    Recovery->WriteNow();
    return true;
}

void TFrmMain::MnuPrintClick()
{
    // The job's title is the log's text, of which the print system keeps the first 255 bytes.
    Guarded([&] { PrintLog(ResultEdit->Log().Bytes(), Lines->TextStart(255)); });
}

void TFrmMain::MnuExitClick()
{
    // Goes through closeEvent, with the same questions as the close box.
    close();
}

// Each handler forwards one command to runCommand; those given true get the busy cursor for their
// whole run.
void TFrmMain::MnuCalcGClick() { runCommand(Commands::CalcG); }
void TFrmMain::MnuCalcSingleCrystalPositionClick() { runCommand(Commands::CalcSingleCrystalPosition); }
void TFrmMain::MnuCalcFqClick() { runCommand(Commands::CalcFq); }
void TFrmMain::MnuCalcFgClick() { runCommand(Commands::CalcFg); }
void TFrmMain::MnuInitFqCountClick() { runCommand(Commands::InitFqCount); }
void TFrmMain::MnuInitTempGravCountClick() { runCommand(Commands::InitTempGravCount); }
void TFrmMain::MnuSingle2TotalFqClick() { runCommand(Commands::Single2TotalFq); }
void TFrmMain::MnuCalcTotalAllFqClick() { runCommand(Commands::CalcTotalAllFq, true); }
void TFrmMain::MnuShowSepFqClick() { runCommand(Commands::ShowSepFq, true); }
void TFrmMain::MnuTotalFgClick() { runCommand(Commands::TotalFg); }
void TFrmMain::MnuToTalAllFgClick() { runCommand(Commands::ToTalAllFg, true); }
void TFrmMain::MnuShowAllTempFgClick() { runCommand(Commands::ShowAllTempFg, true); }
void TFrmMain::MnuCountClick() { runCommand(Commands::Count); }
void TFrmMain::MnuLatticeShapeClick() { runCommand(Commands::SetupLatticeShape); }
void TFrmMain::MnuCalcCellEnergyClick() { runCommand(Commands::CalcCellEnergy); }
void TFrmMain::MnuCalcTotalEnergyClick() { runCommand(Commands::CalcTotalEnergy, true); }
void TFrmMain::MnuCalcMadelungClick() { runCommand(Commands::CalcMadelung); }

void TFrmMain::MnuSetupClick()
{
    // Brings the check mark back in step with Setup before the menu is shown.
    MnuAutoClear->setChecked(Setup.AutoClear);
}

void TFrmMain::MnuAutoClearClick()
{
    // The action has already flipped its own mark; both flips start from the state that
    // MnuSetupClick set when the menu opened, so they stay in step.
    Setup.AutoClear = !Setup.AutoClear;
}

void TFrmMain::MnuContentClick()
{
    // One help window, beside the main one (not modal), kept with its page and history once made.
    Guarded([&] {
        // Parented to the main window and shown without being modal; later calls bring the same
        // window to the front.
        if (!FHelpWindow)
            FHelpWindow = new THelpWindow(this);
        FHelpWindow->show();
        FHelpWindow->raise();
        FHelpWindow->activateWindow();
    });
}

void TFrmMain::MnuAboutClick()
{
    // Modal; the global AboutBox must already exist here.
    Guarded([&] { AboutBox->exec(); });
}
