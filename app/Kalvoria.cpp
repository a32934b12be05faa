#include "app/UFrmMain.h"
#include "app/UKalvoria.h"
#include "app/URecovery.h"

#include <QSessionManager>
#include <QTimer>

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
    Guarded([&app] {
        CreateForms();
        FrmMain->showMaximized();
        // A log left unsaved by a crash or a kill is offered back once the window is up.
        QTimer::singleShot(0, FrmMain, [] { TRecovery::OfferRestore(FrmMain, FrmMain->ResultEdit); });
        // Logging out asks as closing does, or keeps the unsaved log's copy when it cannot ask.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, FrmMain, [](QSessionManager& manager) {
            const bool mayAsk = manager.allowsInteraction();
            if (!FrmMain->CommitData(mayAsk))
                manager.cancel();
            if (mayAsk)
                manager.release();
        });
        QApplication::exec();
    });
    DestroyForms();
    return 0;
}
