/*
 * Runs a command's work on a second thread while the interface thread waits in a local event loop,
 * so the window keeps painting. Run starts the worker, and only if the work has not ended within
 * QuickMs does it grey the window's enabled actions, guard the log and tick every 200 ms. Each
 * tick writes the status field and feeds TQtProgressBox, which opens its dialog only for work
 * likely to last. The worker and the interface thread share FDone, FTotal and FCancel through
 * TSharedProgress, whose Step publishes progress and throws EWorkCancelled once Cancel has set the
 * flag. An exception from the work is carried across and rethrown on the interface thread after
 * the join.
 */
#include "qt/UQtBackground.h"

#include "qt/UQtServices.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <exception>
#include <future>
#include <thread>

namespace {

// Two decimals of seconds, e.g. 1234 ms gives "1.23".
QString Seconds(qint64 ms)
{
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 2);
}

// While work runs the log can be read, scrolled, selected and copied, not changed; Esc stops the work.
class TLogGuard : public QObject {
public:
    TLogGuard(QObject* parent, std::function<void()> cancel) : QObject(parent), FCancel(std::move(cancel)) {}

protected:
    // Returning true swallows the event before the log sees it: Escape cancels the work, reading
    // keys pass, and every other key is dropped.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                FCancel();
                return true;
            }
            return !Reading(key);
        }
        case QEvent::ShortcutOverride:
            // Claimed and then refused: no shortcut of the window acts through the log either.
            return !Reading(static_cast<QKeyEvent*>(event));
        // Each of these could put text into the log or open its editing menu, so all are
        // swallowed.
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        // Only the middle button is swallowed; left presses still pass so the log can be selected.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        default:
            return false;
        }
    }

private:
    // Keys that only move the cursor or extend the selection with Shift, lone modifiers, and the
    // Copy and SelectAll shortcuts.
    static bool Reading(const QKeyEvent* key)
    {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            return true;
        default:
            return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll);
        }
    }

    std::function<void()> FCancel;
};

// Esc means 取消 in the progress box, whether it comes as a key or as the box's own shortcut.
class TEscapeCancels : public QObject {
public:
    TEscapeCancels(QObject* parent, std::function<void()> cancel) : QObject(parent), FCancel(std::move(cancel)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            FCancel();
            return true;
        }
        return false;
    }

private:
    std::function<void()> FCancel;
};

// The work's own progress: every step says how far it is and stops it once cancelled.
class TSharedProgress : public TProgress {
public:
    TSharedProgress(std::atomic<long long>& done, std::atomic<long long>& total, const std::atomic<bool>& cancel)
        : FDone(done), FTotal(total), FCancel(cancel)
    {
    }
    // Cancellation takes effect only here, so work stops at its next Step call and unwinds through
    // the exception caught in Run.
    void Step(long long done, long long total) override
    {
        FTotal.store(total);
        FDone.store(done);
        if (FCancel.load())
            throw EWorkCancelled();
    }

private:
    std::atomic<long long>& FDone;
    std::atomic<long long>& FTotal;
    const std::atomic<bool>& FCancel;
};

} // namespace

QString WorkRunningText(const QString& what, qint64 elapsedMs)
{
    // Whole seconds, truncated: 1999 ms shows 1.
    return QStringLiteral("正在%1… 已用时 %2 秒").arg(what).arg(elapsedMs / 1000);
}

QString WorkDoneText(const QString& what, qint64 elapsedMs)
{
    return QStringLiteral("%1：用时 %2 秒").arg(what, Seconds(elapsedMs));
}

QString WorkCancelledText(const QString& what, qint64 elapsedMs)
{
    return QStringLiteral("已取消：%1（%2 秒后）").arg(what, Seconds(elapsedMs));
}

TQtProgressBox::TQtProgressBox(QWidget* parent, const QString& what, std::function<void()> cancel)
    : FParent(parent), FWhat(what), FCancel(std::move(cancel))
{
}

TQtProgressBox::~TQtProgressBox()
{
    // FDialog is a QPointer, so if its parent already destroyed the dialog this deletes null.
    delete FDialog;
}

QString TQtProgressBox::Text(const QString& what, long long done, long long total, qint64 elapsedMs)
{
    // The share done is the bar's; the text names the work and the time left.
    const QString text = QStringLiteral("正在%1…\n").arg(what);
    if (done <= 0 || total <= 0 || elapsedMs < ShowAfterMs)
        return text + QStringLiteral("正在估计剩余时间…");
    // Remaining time is elapsed time scaled by remaining over done, in double so the product
    // cannot overflow qint64: 2000 ms with 250 of 1000 done gives 2000*750/250 = 6000 ms. Rounded
    // up to whole seconds, 6001 ms shows 7, and 75 s shows as 1 分 15 秒.
    const qint64 leftMs = static_cast<qint64>(static_cast<double>(elapsedMs) * static_cast<double>(total - done) /
                                              static_cast<double>(done));
    const qint64 left = (leftMs + 999) / 1000;
    if (left >= 60)
        return text + QStringLiteral("预计还需 %1 分 %2 秒").arg(left / 60).arg(left % 60);
    return text + QStringLiteral("预计还需 %1 秒").arg(left);
}

void TQtProgressBox::Update(long long done, long long total)
{
    // The clock starts at the first Update, not at construction.
    if (!FClock.isValid())
        FClock.start();
    const qint64 ms = FClock.elapsed();
    if (!FDialog) {
        // Short work finishes before anyone could read a box.
        if (total <= 0 || done >= total || ms < ShowAfterMs || (done > 0 && ms * total / done < LongMs))
            return;
        // Reached e.g. at 400 ms with 200 of 1000 done: the projected 400*1000/200 = 2000 ms is
        // not below LongMs. With 500 done the 800 ms projection would have returned. With nothing
        // done yet the box opens once ShowAfterMs has passed.
        FDialog = new QProgressDialog(FParent);
        UseDialogFrame(FDialog);
        FDialog->setObjectName(QStringLiteral("ProgressDlg"));
        FDialog->setWindowTitle(QStringLiteral("请稍候"));
        FDialog->setWindowModality(Qt::NonModal);
        // Per-mille range: done*1000/total below maps 250 of 1000 to 250.
        FDialog->setRange(0, 1000);
        FDialog->setMinimumDuration(0);
        // Neither closed nor reset when the value reaches the maximum; the box stays until Hide or
        // destruction.
        FDialog->setAutoClose(false);
        FDialog->setAutoReset(false);
        auto* cancel = new QPushButton(QStringLiteral("取消"), FDialog);
        cancel->setObjectName(QStringLiteral("CancelButton"));
        FDialog->setCancelButton(cancel);
        FDialog->setMinimumWidth(360);
        // 取消, Esc and the close box alike.
        QObject::connect(FDialog, &QProgressDialog::canceled, FDialog, [this] { FCancel(); });
        QObject::connect(FDialog, &QDialog::rejected, FDialog, [this] { FCancel(); });
        FDialog->installEventFilter(new TEscapeCancels(FDialog, [this] { FCancel(); }));
        FDialog->setLabelText(Text(FWhat, done, total, ms));
        FDialog->show();
        FDialog->raise();
        FDialog->activateWindow();
    }
    // Once Hide has run after a cancel, the box is neither updated nor shown again.
    if (!FDialog->isVisible())
        return;
    FDialog->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
    FDialog->setLabelText(Text(FWhat, done, total, ms));
}

void TQtProgressBox::Hide()
{
    if (FDialog)
        FDialog->hide();
}

TQtBackground::TQtBackground(QMainWindow* window, QWidget* log, QLabel* status)
    : FWindow(window), FLog(log), FStatus(status)
{
}

TQtBackground::~TQtBackground() = default;

// Only sets the flag; the worker stops at its next Step. The box is hidden at once so the user
// sees the cancel taken.
void TQtBackground::Cancel()
{
    if (!FRunning)
        return;
    FCancel = true;
    if (FBox)
        FBox->Hide();
}

void TQtBackground::SetBusy(bool busy)
{
    if (BusyChanged)
        BusyChanged(busy);
    if (busy) {
        // Only actions enabled now are disabled and recorded, so turning busy off restores exactly
        // those and leaves ones disabled for other reasons as they were.
        for (QAction* action : FWindow->findChildren<QAction*>())
            if (action->isEnabled()) {
                action->setEnabled(false);
                FDisabled.emplace_back(action);
            }
        auto* guard = new TLogGuard(FLog, [this] { Cancel(); });
        // Installed on the viewport too, because a scroll area's mouse events go to its viewport
        // rather than to the widget itself.
        FLog->installEventFilter(guard);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(FLog))
            area->viewport()->installEventFilter(guard);
        FLogGuard = guard;
        return;
    }
    // QPointer skips actions destroyed while the work ran.
    for (const QPointer<QAction>& action : FDisabled)
        if (action)
            action->setEnabled(true);
    FDisabled.clear();
    delete FLogGuard;
    FLogGuard = nullptr;
}

void TQtBackground::Tick()
{
    if (FStatus)
        FStatus->setText(WorkRunningText(FWhat, FClock.elapsed()));
    // Not fed after a cancel, so the hidden box is left alone.
    if (FBox && !FCancel)
        FBox->Update(FDone.load(), FTotal.load());
}

bool TQtBackground::Run(const std::string& what, const std::function<void(TProgress&)>& work)
{
    // Commands are refused while work runs, so none can start another; in place if one did.
    if (FRunning) {
        // A nested call runs on the current thread with the same shared counters and flag, so its
        // steps also see a cancel.
        TSharedProgress progress(FDone, FTotal, FCancel);
        work(progress);
        return true;
    }
    FWhat = QString::fromStdString(what);
    // Reset before the worker starts, so it never sees a previous run's cancel or counts.
    FCancel = false;
    FDone = 0;
    FTotal = 0;
    FClock.start();
    FRunning = true;

    QEventLoop loop;
    bool cancelled = false;
    std::exception_ptr error;
    std::promise<void> ended;
    std::future<void> end = ended.get_future();
    TSharedProgress progress(FDone, FTotal, FCancel);
    // Captures the locals by reference; each of them outlives the join below.
    std::thread worker([&] {
        try {
            work(progress);
        } catch (const EWorkCancelled&) {
            cancelled = true;
        } catch (...) {
            error = std::current_exception();
        }
        // Posted first: the loop exists until this thread has been joined.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        ended.set_value();
    });
    // Work that ends within QuickMs never turns the window busy or enters the loop.
    if (end.wait_for(std::chrono::milliseconds(QuickMs)) != std::future_status::ready) {
        SetBusy(true);
        // On the stack for the loop's duration only; FBox is cleared before the box is destroyed.
        TQtProgressBox box(FWindow, FWhat, [this] { Cancel(); });
        FBox = &box;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [this] { Tick(); });
        tick.start(200);
        // Immediately, so the status shows the work before the first 200 ms timeout.
        Tick();
        // Returns when the worker's queued quit arrives.
        loop.exec();
        FBox = nullptr;
        SetBusy(false);
    }
    worker.join();
    FRunning = false;
    FLastStopped = cancelled;
    const qint64 took = FClock.elapsed();
    if (FStatus)
        FStatus->setText(cancelled ? WorkCancelledText(FWhat, took) : WorkDoneText(FWhat, took));
    // Rethrown only after the thread is joined, FRunning is cleared and the status is written.
    if (error)
        std::rethrow_exception(error);
    return !cancelled;
}
