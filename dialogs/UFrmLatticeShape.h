#pragma once

#include "dialogs/UModalForm.h"

class QComboBox;

// The lattice shape: cells along a, b and c, the kind of lattice and how its charges go.
// The command fills it with the stored shape; the alternating charges cannot be chosen
// for a face-centred lattice.
class TFrmLatticeShape : public TModalForm {
    Q_OBJECT
public:
    explicit TFrmLatticeShape(QWidget* parent = nullptr);

private:
    QComboBox* FKind = nullptr;
    QComboBox* FCharges = nullptr;
    void KindChanged();
};

extern TFrmLatticeShape* FrmLatticeShape;
