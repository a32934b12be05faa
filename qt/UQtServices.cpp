#include "qt/UQtServices.h"

#include "text/UException.h"
#include "text/UUtf8.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* FindEdit(const QDialog* dialog, const std::string& name)
{
    auto* edit = dialog->findChild<QLineEdit*>(Q(name));
    if (!edit)
        throw Exception("No edit " + name + " in " + dialog->objectName().toStdString());
    return edit;
}

// Some window managers (openbox) give every dialog a minimise button whatever its hints say,
// and minimising a dialog hides the whole program with it: the dialog comes straight back.
class TKeepDialogShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QWidget*>(watched);
        if (dialog && event->type() == QEvent::WindowStateChange && dialog->isMinimized())
            QTimer::singleShot(0, dialog, [dialog] {
                dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
                dialog->activateWindow();
            });
        return false;
    }
};

} // namespace

std::string TQtInputBox::Ask(const std::string& caption, const std::string& prompt, const std::string& defaultText)
{
    QInputDialog dialog(FParent);
    UseDialogFrame(&dialog);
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
    UseDialogFrame(&box);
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

void TQtForm::FieldRefused(const std::string& edit, const EConvertError& error)
{
    if (!FShowError)
        throw error;
    FShowError(error.what());
    QLineEdit* field = FindEdit(FDialog, edit);
    if (auto* form = dynamic_cast<TOpensAtField*>(FDialog)) {
        form->OpenAtField(field);
    } else {
        field->setFocus();
        field->selectAll();
    }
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
    // The name field's completion list is a window of its own that holds the keyboard. Left open
    // while the dialog closes (Enter after a typed name), it kept the desktop's change of the
    // active window from reaching us, and the next keys went into the hidden dialog. It goes
    // together with the dialog.
    const QMetaObject::Connection closing = QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        for (QCompleter* completer : dialog->findChildren<QCompleter*>())
            if (completer->popup() && completer->popup()->isVisible())
                completer->popup()->hide();
    });
    const int result = dialog->exec();
    QObject::disconnect(closing);
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst().toStdString();
}

QString PrintJobTitle(const std::string& title)
{
    // CUPS takes a job name of at most 255 bytes.
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(Utf8Prefix(title, 255)));
}

void UseDialogFrame(QWidget* dialog)
{
    // Minimising a dialog would hide the whole program with it, and maximising does nothing.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    dialog->installEventFilter(new TKeepDialogShown(dialog));
}

QFont PrintFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(PrintPointSize);
    return font;
}

void PrintLog(const std::string& text, const std::string& title)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // A plain QPrinter would quietly pick another queue or a nameless PDF file.
    if (info.isNull())
        throw EInOutError("There is no default printer currently selected");
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(PrintJobTitle(title));
    printer.setPageMargins(QMarginsF(PrintMarginMm, PrintMarginMm, PrintMarginMm, PrintMarginMm),
                           QPageLayout::Millimeter);
    // A copy of the text laid out for the page: the window's font is a screen font in pixels,
    // which at the printer's resolution would be a fraction of a millimetre high.
    QTextDocument page;
    page.documentLayout()->setPaintDevice(&printer);
    page.setDefaultFont(PrintFont());
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    page.setDefaultTextOption(wrapping);
    page.setDocumentMargin(0);
    page.setPlainText(QString::fromStdString(text));
    page.setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    page.print(&printer);
}

int AskSaveLog(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("系统提示"),
                    QStringLiteral("显示区的内容已经修改，尚未保存。是否保存？"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("SaveLogBox"));
    UseDialogFrame(&box);
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("不保存"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return mrYes;
    case QMessageBox::Discard:
        return mrNo;
    default:
        return mrCancel;
    }
}
