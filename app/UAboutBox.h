#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;

// The about box: closes with its OK button (Enter) or the close box, never with Esc.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProgramIcon = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern TAboutBox* AboutBox;
