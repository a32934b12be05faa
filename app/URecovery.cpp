/*
 * Keeps an on-disk copy of the unsaved log and offers it back at the next start. Each change in
 * the view restarts a single-shot timer. When the timer fires, Write takes the log's bytes and
 * hands them to a worker thread that writes the file atomically. Join keeps at most one worker
 * alive, so each new write waits for the last one. Saving or emptying the log removes the copy,
 * and the destructor joins the worker; at start, LeftBehind picks the newest file whose process is
 * gone, and OfferRestore loads it into the view.
 */
#include "app/URecovery.h"

#include "qt/ULogView.h"
#include "qt/UQtServices.h"
#include "text/URecordFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <string>

namespace {

// Signal 0 only checks whether the process exists: EPERM means it exists under another user. A pid
// of 0 or less is refused because kill would then address a process group.
bool ProcessRunning(qint64 pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

TRecovery::TRecovery(TLogView* view, QObject* parent) : QObject(parent), FView(view)
{
    FFile = Folder() + QStringLiteral("/recovery-%1.txt").arg(QCoreApplication::applicationPid());
    FQuiet.setSingleShot(true);
    FQuiet.setInterval(QuietMs);
    connect(&FQuiet, &QTimer::timeout, this, [this] { Write(false); });
    connect(view, &TLogView::textChanged, this, &TRecovery::Changed);
    connect(view, &TLogView::modificationChanged, this, &TRecovery::Changed);
}

TRecovery::~TRecovery()
{
    Join();
}

QString TRecovery::Folder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/kalvoria");
}

void TRecovery::Changed()
{
    // Saved, cleared or emptied: nothing to keep. Otherwise the copy follows once typing rests.
    if (!FView->isModified() || FView->Log().Size() == 0) {
        FQuiet.stop();
        Discard();
        return;
    }
    // Restarting the timer on every change means the copy is written QuietMs after the last
    // change, not after the first.
    FQuiet.start();
}

void TRecovery::Join()
{
    if (FWriter.joinable())
        FWriter.join();
}

void TRecovery::Write(bool wait)
{
    if (!FView->isModified() || FView->Log().Size() == 0)
        return;
    Join(); // one write at a time, the newest last
    // The bytes are copied out here, so the worker thread never touches the view while the user
    // goes on typing.
    std::string text = FView->Log().Bytes();
    const std::string path = FFile.toStdString();
    QDir().mkpath(Folder());
    FWriter = std::thread([path, text = std::move(text)] {
        try {
            WriteFileAtomic(path, text);
        } catch (...) {
            // No copy this time; the log itself is untouched and the next change tries again.
        }
    });
    if (wait)
        Join();
}

void TRecovery::WriteNow()
{
    FQuiet.stop();
    Write(true);
}

void TRecovery::Discard()
{
    // Waits for a write in flight, so that write cannot recreate the file after it has been
    // removed.
    Join();
    QFile::remove(FFile);
}

QString TRecovery::LeftBehind()
{
    const QDir dir(Folder());
    QString newest;
    QDateTime newestTime;
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("recovery-*.txt")}, QDir::Files)) {
        // Strips the nine characters of "recovery-": "recovery-4242" gives 4242. A name that does
        // not parse gives 0, which counts as not running.
        const qint64 pid = info.completeBaseName().mid(9).toLongLong();
        if (ProcessRunning(pid) && pid != QCoreApplication::applicationPid())
            continue; // another Kalvoria's own copy
        if (newest.isEmpty() || info.lastModified() > newestTime) {
            newest = info.filePath();
            newestTime = info.lastModified();
        }
    }
    return newest;
}

bool TRecovery::OfferRestore(QWidget* parent, TLogView* view)
{
    const QString file = LeftBehind();
    if (file.isEmpty())
        return false;
    QMessageBox box(QMessageBox::Question, QStringLiteral("系统提示"), QStringLiteral("发现上次未保存的记录，是否恢复？"),
                    QMessageBox::NoButton, parent);
    UseDialogFrame(&box);
    box.setObjectName(QStringLiteral("RecoveryBox"));
    QPushButton* restore = box.addButton(QStringLiteral("恢复(&Y)"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("不恢复(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(restore);
    box.exec();
    bool restored = false;
    if (box.clickedButton() == restore) {
        try {
            // The copy is the log's own UTF-8 text, byte for byte.
            std::string text = ReadRecordFile(file.toStdString());
            view->SetText(std::move(text));
            // The restored text counts as unsaved until the user saves it.
            view->setModified(true);
            restored = true;
        } catch (...) {
            return false; // left where it is for another try
        }
    }
    // The file is removed whether it was restored or declined, so the question comes up only once.
    QFile::remove(file);
    return restored;
}
