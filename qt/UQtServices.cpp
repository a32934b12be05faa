#include "qt/UQtServices.h"

#include "text/UException.h"
#include "text/UUtf8.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QUrl>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* FindEdit(const QDialog* dialog, const std::string& name)
{
    auto* edit = dialog->findChild<QLineEdit*>(Q(name));
    if (!edit)
        throw Exception("No edit " + name + " in " + dialog->objectName().toStdString());
    return edit;
}

} // namespace

std::string TQtInputBox::Ask(const std::string& caption, const std::string& prompt, const std::string& defaultText)
{
    QInputDialog dialog(FParent);
    dialog.setWindowTitle(Q(caption));
    dialog.setLabelText(Q(prompt));
    dialog.setTextValue(Q(defaultText));
    if (dialog.exec() != QDialog::Accepted)
        return defaultText;
    return dialog.textValue().toStdString();
}

int TQtMessageBox::Show(const std::string& text, const std::string& caption, int style)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if (style == mbStop)
        icon = QMessageBox::Critical;
    else if (style == mbExclamation)
        icon = QMessageBox::Warning;
    QMessageBox box(icon, Q(caption), Q(text), QMessageBox::Ok, FParent);
    box.exec();
    return mrOk;
}

std::string TQtForm::Text(const std::string& edit) const
{
    if (auto* choice = FDialog->findChild<QComboBox*>(Q(edit)))
        return choice->currentText().toStdString();
    return FindEdit(FDialog, edit)->text().toStdString();
}

void TQtForm::SetText(const std::string& edit, const std::string& text)
{
    // A choice is set by the text of one of its items.
    if (auto* choice = FDialog->findChild<QComboBox*>(Q(edit))) {
        const int index = choice->findText(Q(text));
        if (index < 0)
            throw Exception("No item " + text + " in " + edit);
        choice->setCurrentIndex(index);
        return;
    }
    FindEdit(FDialog, edit)->setText(Q(text));
}

void TQtForm::SetEditVisible(const std::string& edit, bool visible)
{
    QLineEdit* e = FindEdit(FDialog, edit);
    e->setVisible(visible);
    for (QLabel* label : FDialog->findChildren<QLabel*>())
        if (label->buddy() == e)
            label->setVisible(visible);
}

int TQtForm::ShowModal()
{
    return FDialog->exec();
}

TQtProgress::~TQtProgress()
{
    delete FDialog;
}

void TQtProgress::Step(long long done, long long total)
{
    // Short work finishes before anyone could read a dialog.
    if (total < FLongWork)
        return;
    if (!FDialog) {
        FDialog = new QProgressDialog(FLabel, QString(), 0, 1000, FParent);
        FDialog->setObjectName(QStringLiteral("ProgressDlg"));
        FDialog->setWindowTitle(QStringLiteral("系统提示"));
        FDialog->setWindowModality(Qt::NonModal);
        FDialog->setMinimumDuration(0);
        FDialog->setAutoClose(false);
        FDialog->setAutoReset(false);
    }
    FDialog->setValue(static_cast<int>(done * 1000 / total));
    if (done >= total)
        FDialog->hide();
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TBusyCursor::TBusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}

std::optional<std::string> ExecuteFileDialog(QFileDialog* dialog)
{
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst().toStdString();
}

QString PrintJobTitle(const std::string& title)
{
    // CUPS takes a job name of at most 255 bytes.
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(Utf8Prefix(title, 255)));
}

void PrintEditor(QPlainTextEdit* edit, const std::string& title)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // A plain QPrinter would quietly pick another queue or a nameless PDF file.
    if (info.isNull())
        throw EInOutError("There is no default printer currently selected");
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(PrintJobTitle(title));
    edit->print(&printer);
}

std::string ExeFolder()
{
    return QCoreApplication::applicationDirPath().toStdString() + "/";
}

bool FileExists(const std::string& path)
{
    return QFileInfo(Q(path)).isFile();
}

void ShellOpen(const std::string& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}
