#include "app/UFrmMain.h"
#include "app/UKalvoria.h"

#include <csignal>
#include <exception>

int main(int argc, char** argv)
{
    // A save over a file-size limit must fail with a message, not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvoria"));
    // Lets the desktop match the window to kalvoria.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("kalvoria"));
    Guarded([] {
        CreateForms();
        FrmMain->showMaximized();
        QApplication::exec();
    });
    DestroyForms();
    return 0;
}
