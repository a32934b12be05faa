/*
 * Builds the probe form: six empty labelled edits stacked in a group box, in tab order from the
 * first edit, followed by the yes and no buttons.
 */
#include "dialogs/UFrmSetItem.h"

#include <QGroupBox>
#include <QLineEdit>

TFrmSetItem* FrmSetItem = nullptr;

TFrmSetItem::TFrmSetItem(QWidget* parent)
    : TModalForm(QStringLiteral("FrmSetItem"), QStringLiteral("粒子相对作用的粒子参数"), 151, 335,
                 ProgramFont(), parent)
{
    auto* group = new QGroupBox(QStringLiteral("设置粒子参数"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(0, 0, 145, 265);

    const char* const fields[][2] = {
        {"EditX", "X轴坐标X（米）："}, {"EditY", "Y轴坐标Y（米）："}, {"EditZ", "Z轴坐标Z（米）："},
        {"EditM", "质量M（kg）："},    {"EditQ", "电量Q（C）："},     {"EditEpsr", "相对介电常数Epsr："},
    };
    QLineEdit* previous = nullptr;
    // The edits stand 40 pixels apart, from 40 to 240, inside the group's 265-pixel height.
    int top = 40;
    for (const auto& field : fields) {
        QLineEdit* edit = AddLabeledEdit(group, QString::fromUtf8(field[0]), QString::fromUtf8(field[1]), 8, top, 121);
        if (previous)
            setTabOrder(previous, edit);
        else
            edit->setFocus();
        previous = edit;
        top += 40;
    }
    AddYesButton(QStringLiteral("接受&Yes"), QRect(8, 272, 137, 25));
    AddNoButton(QStringLiteral("放弃&No"), QRect(8, 304, 137, 25));
}
