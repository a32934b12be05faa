#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>
#include <thread>

class TLogView;
class QWidget;

// A copy of the unsaved log kept in the user's state folder ($XDG_STATE_HOME/kalvoria/), so that a
// crash, a kill or a power cut loses nothing: written atomically on a thread of its own a few
// seconds after the changes stop, removed when the log is saved, cleared or the program ends
// cleanly. One file per running program, named after its process.
class TRecovery : public QObject {
    Q_OBJECT
public:
    TRecovery(TLogView* view, QObject* parent = nullptr);
    ~TRecovery() override;

    // The folder and this program's file in it.
    static QString Folder();
    QString File() const { return FFile; }
    // The quiet time after the last change before the copy is written, ms.
    static constexpr int QuietMs = 3000;

    // A copy left by a program that is no longer running (the newest one), or an empty string.
    static QString LeftBehind();
    // At start: offers a copy left behind; true when the log now holds it.
    static bool OfferRestore(QWidget* parent, TLogView* view);

    // Writes the copy now, waiting for the disk (the desktop session ends and nobody can be asked).
    void WriteNow();
    // A clean end: no copy is needed any more.
    void Discard();

private:
    void Changed();
    void Write(bool wait);
    void Join();

    TLogView* FView;
    QString FFile;
    QTimer FQuiet;
    std::thread FWriter;
};
