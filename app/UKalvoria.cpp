/*
 * Sets up the application object with Qt's Chinese translations, turns exceptions that escape
 * event handlers or commands into one critical error box, and creates and destroys the main window
 * with its dialogs. notify and Guarded share the same three catch clauses, so a failure looks the
 * same whether it comes from an event or from a command. Both pass the text to ShowException,
 * which builds it through ErrorBoxText. CreateForms must run before anything uses the dialog
 * pointers, and DestroyForms leaves every one of them null.
 */
#include "app/UKalvoria.h"

#include "app/UAboutBox.h"
#include "app/UFrmMain.h"
#include "dialogs/UFrmLatticeShape.h"
#include "dialogs/UFrmSetItem.h"
#include "dialogs/UFrmSetupCrystal.h"
#include "dialogs/USet2CellIndex.h"
#include "text/UException.h"
#include "qt/UQtServices.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <exception>

const char* const ApplicationTitle = "Kalvoria晶体计算工具2021";

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt's own texts (file dialogs, OK/Cancel, context menus) in Chinese like the program's.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Each catalog gets its own translator, parented to the application; one whose file cannot be
    // loaded is deleted instead of installed, so a missing catalog is simply skipped.
    for (const char* catalog : {"qtbase", "qt"}) {
        auto* translator = new QTranslator(this);
        if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QString::fromLatin1(catalog),
                             QStringLiteral("_"), folder))
            installTranslator(translator);
        else
            delete translator;
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EInOutError& e) {
        ShowException(e.what(), e.Reason);
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException(std::string());
    }
    // Reached only after an exception: the event counts as not handled and the event loop goes on.
    return false;
}

std::string ErrorBoxText(const std::string& message, const std::string& reason)
{
    // Long texts (a megabyte pasted into a field) are cut so the box still fits the screen.
    std::string text = ShortMessage(message);
    // Adds a full stop unless the text already ends in '.' or in the three UTF-8 bytes of the
    // ideographic full stop: "File not found" becomes "File not found.", and an empty message
    // becomes ".".
    if (text.empty() || (text.back() != '.' && text.compare(text.size() - std::min<std::size_t>(3, text.size()), 3, "。") != 0))
        text += '.';
    if (!reason.empty())
        text += "\n" + ShortMessage(reason);
    return text;
}

void ShowException(const std::string& message, const std::string& reason)
{
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ApplicationTitle),
                    QString::fromStdString(ErrorBoxText(message, reason)), QMessageBox::Ok, FrmMain);
    UseDialogFrame(&box);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

void Guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const EInOutError& e) {
        ShowException(e.what(), e.Reason);
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException(std::string());
    }
}

void CreateForms()
{
    // The main window comes first because each dialog takes it as its parent.
    FrmMain = new TFrmMain;
    AboutBox = new TAboutBox(FrmMain);
    FrmSetupCrystal = new TFrmSetupCrystal(FrmMain);
    FrmSetItem = new TFrmSetItem(FrmMain);
    FrmSet2CellIndex = new TFrmSet2CellIndex(FrmMain);
    FrmLatticeShape = new TFrmLatticeShape(FrmMain);
}

void DestroyForms()
{
    // The dialogs are children of the main window and go with it.
    delete FrmMain;
    FrmMain = nullptr;
    AboutBox = nullptr;
    FrmSetupCrystal = nullptr;
    FrmSetItem = nullptr;
    FrmSet2CellIndex = nullptr;
    FrmLatticeShape = nullptr;
}
