/*
 * Builds the two-cell form with its own font: three labelled edits with starting texts and in tab
 * order, followed by the yes and no buttons.
 */
#include "dialogs/USet2CellIndex.h"

#include <QGroupBox>
#include <QLineEdit>

TFrmSet2CellIndex* FrmSet2CellIndex = nullptr;

TFrmSet2CellIndex::TFrmSet2CellIndex(QWidget* parent)
    : TModalForm(QStringLiteral("FrmSet2CellIndex"), QStringLiteral("计算指定的两个元胞的序号"), 190, 232,
                 FormFont(QStringLiteral("MS Sans Serif"), 11), parent)
{
    auto* group = new QGroupBox(QStringLiteral("计算参数区"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(4, 2, 182, 150);

    // The starting texts are cell numbers 0 and 1 and a relative permittivity of 1.0. Only the
    // constructor sets them; after that the form keeps whatever was typed.
    const char* const fields[][3] = {
        {"EditIndex1", "指定的元胞序号1：", "0"},
        {"EditIndex2", "指定的元胞序号2：", "1"},
        {"EditEpsr", "相对介电常数Epsr：", "1.0"},
    };
    QLineEdit* previous = nullptr;
    int top = 36;
    for (const auto& field : fields) {
        QLineEdit* edit =
            AddLabeledEdit(group, QString::fromUtf8(field[0]), QString::fromUtf8(field[1]), 6, top, 169, 21);
        edit->setText(QString::fromUtf8(field[2]));
        if (previous)
            setTabOrder(previous, edit);
        else
            edit->setFocus();
        previous = edit;
        top += 38;
    }
    AddYesButton(QStringLiteral("确认数据&Yes"), QRect(4, 158, 182, 30));
    AddNoButton(QStringLiteral("放弃当前的输入&No"), QRect(4, 196, 182, 30));
}
