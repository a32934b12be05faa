#pragma once

#include "commands/UServices.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMainWindow;
class QWidget;

// The progress box of long work: made only for work still running after ShowAfterMs and not
// about to end (LongMs or more in all, as far as its share done tells). It names the work, shows
// the share done and the time left, and has 取消; Esc and its close box mean 取消 too. It is not
// modal: the window keeps painting, resizing and scrolling meanwhile.
class TQtProgressBox {
public:
    TQtProgressBox(QWidget* parent, const QString& what, std::function<void()> cancel);
    ~TQtProgressBox();
    TQtProgressBox(const TQtProgressBox&) = delete;
    TQtProgressBox& operator=(const TQtProgressBox&) = delete;

    // The work's share done, from the interface thread; the clock starts at the first call.
    void Update(long long done, long long total);
    void Hide();
    QProgressDialog* Dialog() const { return FDialog; }
    // The box's text for a share done after elapsed milliseconds.
    static QString Text(const QString& what, long long done, long long total, qint64 elapsedMs);
    static constexpr qint64 ShowAfterMs = 300;
    static constexpr qint64 LongMs = 1000;

private:
    QWidget* FParent;
    QString FWhat;
    std::function<void()> FCancel;
    QElapsedTimer FClock;
    QPointer<QProgressDialog> FDialog;
};

// Runs a command's long part on a thread of its own while the window stays live: it paints,
// resizes and scrolls its log, but its commands (every action of the window: menus, tool bar,
// shortcuts) and typing into the log are refused the moment they are given, so nothing can
// change the lattice or the log under the work and nothing given meanwhile acts afterwards.
// The status field tells what runs, for how long, and how the last work ended.
class TQtBackground : public TBackground {
public:
    TQtBackground(QMainWindow* window, QWidget* log, QLabel* status);
    ~TQtBackground() override;

    bool Run(const std::string& what, const std::function<void(TProgress&)>& work) override;
    bool Running() const { return FRunning; }
    // Stops the running work at its next step (within a fraction of a second).
    void Cancel();
    QString What() const { return FWhat; }
    // The last work was stopped by the user (a save stopped so has written nothing).
    bool LastStopped() const { return FLastStopped; }
    TQtProgressBox* Box() const { return FBox; }
    // Told when the window turns busy and back (work that ends at once never turns it busy).
    std::function<void(bool busy)> BusyChanged;
    // Work that ends within this time leaves the window as it was, not even greyed for a moment.
    static constexpr int QuickMs = 50;

private:
    void SetBusy(bool busy);
    void Tick();

    QMainWindow* FWindow;
    QWidget* FLog;
    QLabel* FStatus;
    QObject* FLogGuard = nullptr;
    bool FRunning = false;
    bool FLastStopped = false;
    QString FWhat;
    QElapsedTimer FClock;
    std::atomic<bool> FCancel{false};
    std::atomic<long long> FDone{0}, FTotal{0};
    TQtProgressBox* FBox = nullptr;
    std::vector<QPointer<QAction>> FDisabled;
};

// The status field's texts.
QString WorkRunningText(const QString& what, qint64 elapsedMs);
QString WorkDoneText(const QString& what, qint64 elapsedMs);
QString WorkCancelledText(const QString& what, qint64 elapsedMs);
