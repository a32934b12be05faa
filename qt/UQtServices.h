#pragma once

#include "commands/UServices.h"

#include <QFont>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QDialog;
class QFileDialog;
class QLineEdit;
class QWidget;

// The platform services on Qt: real dialogs for the commands' questions.

class TQtInputBox : public TInputBox {
public:
    explicit TQtInputBox(QWidget* parent) : FParent(parent) {}
    std::string Ask(const std::string& caption, const std::string& prompt, const std::string& defaultText) override;

private:
    QWidget* FParent;
};

class TQtMessageBox : public TMessageBox {
public:
    explicit TQtMessageBox(QWidget* parent) : FParent(parent) {}
    int Show(const std::string& text, const std::string& caption, int style) override;

private:
    QWidget* FParent;
};

// A form that can be told to open next time in a given field, its text selected (a field
// whose text did not convert), instead of in its usual first field.
class TOpensAtField {
public:
    virtual void OpenAtField(QLineEdit* field) = 0;

protected:
    ~TOpensAtField() = default;
};

// A dialog form reached through the object names of its edits. showError shows a field's
// conversion message (the window's error box); without it the error ends the command.
class TQtForm : public TForm {
public:
    explicit TQtForm(QDialog* dialog, std::function<void(const std::string&)> showError = nullptr)
        : FDialog(dialog), FShowError(std::move(showError))
    {
    }
    std::string Text(const std::string& edit) const override;
    void SetText(const std::string& edit, const std::string& text) override;
    // Hides the edit together with its label; the place stays empty.
    void SetEditVisible(const std::string& edit, bool visible) override;
    int ShowModal() override;
    void FieldRefused(const std::string& edit, const EConvertError& error) override;

private:
    QDialog* FDialog;
    std::function<void(const std::string&)> FShowError;
};

// A wait cursor while long work (a large record, a huge listing) runs on the
// interface thread; restored however the work ends.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// The file chosen in a file dialog, or nothing when the user cancels.
std::optional<std::string> ExecuteFileDialog(QFileDialog* dialog);

// A dialog window with a title and a close box only.
void UseDialogFrame(QWidget* dialog);

// Prints the log's text (LF line breaks) on the default printer without a print dialog,
// in PrintFont within margins of PrintMarginMm, lines wrapped at the page's width,
// as many pages as it takes. Throws EInOutError when there is no default printer.
void PrintLog(const std::string& text, const std::string& title);
constexpr double PrintPointSize = 10.5;
constexpr double PrintMarginMm = 20;
QFont PrintFont();

// The job title as the print system takes it: at most 255 bytes, whole characters.
QString PrintJobTitle(const std::string& title);

// Asked before the window closes, or New or Open replaces the log, with a log changed since it
// was last saved or opened:
// "保存" gives mrYes, "不保存" mrNo, "取消" (also Esc and the close box) mrCancel.
int AskSaveLog(QWidget* parent);
