#pragma once

#include "dialogs/UModalForm.h"

// The probe dialog: position, mass, charge and permittivity of a free particle.
class TFrmSetItem : public TModalForm {
    Q_OBJECT
public:
    explicit TFrmSetItem(QWidget* parent = nullptr);
};

extern TFrmSetItem* FrmSetItem;
