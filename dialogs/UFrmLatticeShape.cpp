/*
 * Builds the lattice-shape form: three cell-count edits, a lattice-kind choice and a
 * charge-distribution choice inside one group box, followed by the yes and no buttons. KindChanged
 * is tied to the kind combo, so choosing the face-centred kind disables the alternating-charges
 * item and moves the charge choice off it.
 */
#include "dialogs/UFrmLatticeShape.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

TFrmLatticeShape* FrmLatticeShape = nullptr;

namespace {

// The face-centred kind is the third of the kinds; the alternating charges the second choice.
constexpr int FaceCentredRow = 2;
constexpr int AlternatingRow = 1;

// Works like TModalForm::AddLabeledEdit for a combo box. The label sits 3 pixels above the combo
// and is as tall as its font's line height; for example, top 150 with a 14-pixel label puts the
// label at 133.
QComboBox* AddLabeledChoice(QWidget* parent, const QString& name, const QString& label, const QStringList& items,
                            int left, int top, int width)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setGeometry(left, top, width, 22);
    auto* caption = new QLabel(label, parent);
    caption->setObjectName(name + QStringLiteral("Label"));
    const int labelHeight = caption->fontMetrics().height();
    caption->setGeometry(left, top - 3 - labelHeight, width, labelHeight);
    caption->setBuddy(combo);
    return combo;
}

} // namespace

TFrmLatticeShape::TFrmLatticeShape(QWidget* parent)
    : TModalForm(QStringLiteral("FrmLatticeShape"), QStringLiteral("晶格类型与规模"), 190, 320, ProgramFont(), parent)
{
    auto* group = new QGroupBox(QStringLiteral("晶格参数区"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(4, 2, 182, 240);

    const char* const fields[][2] = {
        {"EditNA", "晶胞数目na："},
        {"EditNB", "晶胞数目nb："},
        {"EditNC", "晶胞数目nc："},
    };
    QWidget* previous = nullptr;
    // The edits stand at 36, 74 and 112, and the kind and charge combos follow at 150 and 190.
    int top = 36;
    for (const auto& field : fields) {
        QLineEdit* edit =
            AddLabeledEdit(group, QString::fromUtf8(field[0]), QString::fromUtf8(field[1]), 6, top, 169, 21);
        edit->setText(QStringLiteral("1"));
        if (previous)
            setTabOrder(previous, edit);
        else
            edit->setFocus();
        previous = edit;
        top += 38;
    }
    FKind = AddLabeledChoice(group, QStringLiteral("ComboKind"), QStringLiteral("晶格类型："),
                             {QStringLiteral("简单晶格"), QStringLiteral("体心晶格"), QStringLiteral("面心晶格")}, 6,
                             top, 169);
    setTabOrder(previous, FKind);
    top += 40;
    FCharges = AddLabeledChoice(group, QStringLiteral("ComboCharges"), QStringLiteral("电荷分布："),
                                {QStringLiteral("同号电荷"), QStringLiteral("正负交替电荷")}, 6, top, 169);
    setTabOrder(FKind, FCharges);
    // KindChanged is not called here. The kind starts at index 0, which is not face-centred, so
    // every charge item stays enabled.
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    AddYesButton(QStringLiteral("确认数据&Yes"), QRect(4, 248, 182, 30));
    AddNoButton(QStringLiteral("放弃当前的输入&No"), QRect(4, 284, 182, 30));
}

void TFrmLatticeShape::KindChanged()
{
    // A face-centred lattice cannot alternate its charges so that every neighbour is opposite.
    const bool face = FKind->currentIndex() == FaceCentredRow;
    // When the model is not a QStandardItemModel the item stays enabled, but the reset below still
    // moves the choice away from the alternating charges.
    if (auto* model = qobject_cast<QStandardItemModel*>(FCharges->model()))
        if (QStandardItem* item = model->item(AlternatingRow))
            item->setEnabled(!face);
    // Index 0 is the same-sign charge item.
    if (face && FCharges->currentIndex() == AlternatingRow)
        FCharges->setCurrentIndex(0);
}
