// The window's commands on the results table: the per-particle energies that make one, and its CSV.
#include "app/UFrmMain.h"

#include "qt/UQtServices.h"

#include <QFileDialog>

namespace {

const char* const CsvFilter = "CSV文件(*.csv)";

} // namespace

void TFrmMain::MnuCalcAllEnergyClick()
{
    runCommand(Commands::CalcAllEnergy, true);
}

void TFrmMain::MnuExportCsvClick()
{
    if (!FCsvDlg) {
        FCsvDlg = new QFileDialog(this);
        UseDialogFrame(FCsvDlg);
        FCsvDlg->setObjectName(QStringLiteral("CsvDlg"));
        FCsvDlg->setWindowTitle(QStringLiteral("导出CSV"));
        FCsvDlg->setAcceptMode(QFileDialog::AcceptSave);
        FCsvDlg->setOption(QFileDialog::DontUseNativeDialog);
        FCsvDlg->setNameFilters({QString::fromUtf8(CsvFilter)});
        FCsvDlg->setDefaultSuffix(QStringLiteral("csv"));
    }
    // Nothing to export: said before any file is asked for.
    if (ResultTable.Empty()) {
        withContext([](TCommandContext& c) { Commands::ExportCsv(c, std::string()); });
        return;
    }
    runFileCommand(FCsvDlg, Commands::ExportCsv);
}
