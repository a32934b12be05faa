/*
 * Builds the crystal set-up form: six labelled edits with starting texts, and a label that shows a
 * drawn cube. The cube picture is made on the first show rather than in the constructor. The tab
 * order starts at the a edge and puts the name last, followed by the yes and no buttons.
 */
#include "dialogs/UFrmSetupCrystal.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

TFrmSetupCrystal* FrmSetupCrystal = nullptr;

// The cube's size and place are fixed and do not depend on width or height. In the 160 by 125
// ImgCrystal, the front face spans x 25 to 95 and y 40 to 110, and the back face spans x 55 to 125
// and y 16 to 86, so both fit.
QPixmap DrawCrystalCube(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // Front face and the back face shifted up and right by the depth.
    const int side = 70, depth = 30, left = 25, top = 40;
    const QPointF f0(left, top), f1(left + side, top), f2(left + side, top + side), f3(left, top + side);
    // The back face is offset by (30, -24).
    const QPointF d(depth, -depth * 0.8);
    const QPointF b0 = f0 + d, b1 = f1 + d, b2 = f2 + d, b3 = f3 + d;

    QPen solid(Qt::black, 1.5);
    QPen dashed(Qt::black, 1, Qt::DashLine);
    p.setPen(solid);
    p.drawPolygon(QPolygonF({f0, f1, f2, f3}));
    p.drawLine(b0, b1);
    p.drawLine(b1, b2);
    p.drawLine(f0, b0);
    p.drawLine(f1, b1);
    p.drawLine(f2, b2);
    // The three edges that meet at b3, the back corner at lower left, lie behind the front face.
    p.setPen(dashed);
    p.drawLine(b2, b3);
    p.drawLine(b3, b0);
    p.drawLine(f3, b3);

    p.setPen(Qt::blue);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setItalic(true);
    p.setFont(font);
    // The letter a marks the back top edge, b marks the slanted left edge and c marks the back
    // right edge.
    p.drawText((b0 + b1) / 2 + QPointF(-4, -5), QStringLiteral("a"));
    p.drawText((f0 + b0) / 2 + QPointF(-12, 0), QStringLiteral("b"));
    p.drawText((b1 + b2) / 2 + QPointF(6, 4), QStringLiteral("c"));
    return pixmap;
}

void TFrmSetupCrystal::showEvent(QShowEvent* event)
{
    // Drawn on first show: its italic letters would load a font at start-up for a form
    // that many sessions never open.
    if (ImgCrystal->pixmap().isNull())
        ImgCrystal->setPixmap(DrawCrystalCube(ImgCrystal->width(), ImgCrystal->height()));
    TModalForm::showEvent(event);
}

TFrmSetupCrystal::TFrmSetupCrystal(QWidget* parent)
    : TModalForm(QStringLiteral("FrmSetupCrystal"), QStringLiteral("设置晶胞结构与数量"), 347, 305,
                 ProgramFont(), parent)
{
    auto* group = new QGroupBox(QStringLiteral("立方体晶胞参数区"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(8, 4, 331, 258);

    struct Field {
        const char* name;
        const char* label;
        const char* text;
    };
    const Field fields[] = {
        {"EditName", "名字：", "实例粒子"},  {"EditA", "边长a（m）：", "1E-8"}, {"EditB", "边长b（m）：", "1E-8"},
        {"EditC", "边长c（m）：", "1E-8"},   {"EditM", "质量m（kg）：", "1E-8"}, {"EditQ", "电量q(C)：", "1E-8"},
    };
    QLineEdit* edits[6];
    int top = 36;
    // The edits stand 37 pixels apart, from 36 to 221, leaving the right-hand side of the group
    // free for the picture.
    for (int i = 0; i < 6; ++i, top += 37) {
        edits[i] = AddLabeledEdit(group, QString::fromUtf8(fields[i].name), QString::fromUtf8(fields[i].label), 12,
                                  top, 140);
        edits[i]->setText(QString::fromUtf8(fields[i].text));
    }

    ImgCrystal = new QLabel(group);
    ImgCrystal->setObjectName(QStringLiteral("ImgCrystal"));
    ImgCrystal->setGeometry(165, 60, 160, 125);

    auto* yes = AddYesButton(QStringLiteral("接受&Yes"), QRect(72, 270, 95, 27));
    auto* no = AddNoButton(QStringLiteral("放弃&No"), QRect(180, 270, 95, 27));

    // The name comes last so that the focus starts in the a field.
    setTabOrder(edits[1], edits[2]);
    setTabOrder(edits[2], edits[3]);
    setTabOrder(edits[3], edits[4]);
    setTabOrder(edits[4], edits[5]);
    setTabOrder(edits[5], edits[0]);
    setTabOrder(edits[0], yes);
    setTabOrder(yes, no);
    // The focus goes to EditA, which TModalForm::showEvent records as the form's start field.
    edits[1]->setFocus();
}
