#pragma once

#include "dialogs/UModalForm.h"

class QLabel;
class QPixmap;

// The crystal set-up dialog: name, cell edges a, b, c, mass and charge.
class TFrmSetupCrystal : public TModalForm {
    Q_OBJECT
public:
    explicit TFrmSetupCrystal(QWidget* parent = nullptr);

    QLabel* ImgCrystal = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TFrmSetupCrystal* FrmSetupCrystal;

// A wire-frame cube, hidden edges dashed, with the edges a, b and c marked.
QPixmap DrawCrystalCube(int width, int height);
