#pragma once

#include "dialogs/UModalForm.h"

// The two-cell dialog of the pair commands. No command fills it: it keeps what
// was typed last.
class TFrmSet2CellIndex : public TModalForm {
    Q_OBJECT
public:
    explicit TFrmSet2CellIndex(QWidget* parent = nullptr);
};

extern TFrmSet2CellIndex* FrmSet2CellIndex;
