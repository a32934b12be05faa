// Start-up to the main window being mapped (its first expose), printed in ms since the
// launcher's KALVORIA_LAUNCH_NS; then the program quits. Built twice: as
// Kalvoria's own start-up, and as the floor, a bare window with one editor.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#ifdef KALVORIA_PROBE
#include "app/UFrmMain.h"
#include "app/UKalvoria.h"
#endif

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !FDone) {
            FDone = true;
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            const long long now = ts.tv_sec * 1000000000LL + ts.tv_nsec;
            const char* launch = std::getenv("KALVORIA_LAUNCH_NS");
            std::printf("%.3f\n", launch ? (now - std::atoll(launch)) / 1e6 : 0.0);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool FDone = false;
};

} // namespace

int main(int argc, char** argv)
{
    FirstPaint probe;
#ifdef KALVORIA_PROBE
    TApplication app(argc, argv);
    CreateForms();
    FrmMain->winId();
    FrmMain->windowHandle()->installEventFilter(&probe);
    FrmMain->showMaximized();
    const int rc = QApplication::exec();
    DestroyForms();
    return rc;
#else
    QApplication app(argc, argv);
    QPlainTextEdit window;
    // The main window's restored size: Xvfb has no window manager to maximise either window,
    // and the pixels of a window (shared with the X server) count in its resident memory.
    window.resize(928, 479);
    window.winId();
    window.windowHandle()->installEventFilter(&probe);
    window.showMaximized();
    return QApplication::exec();
#endif
}
