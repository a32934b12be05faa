/*
 * Builds the about dialog by hand at fixed pixel positions, with no layout: a raised panel holding
 * the program icon and four text labels, and below it a single default OK button that ends the
 * dialog with mrOk. keyPressEvent swallows Escape, so only that button, Enter or the close box end
 * it.
 */
#include "app/UAboutBox.h"

#include "qt/UIcons.h"
#include "dialogs/UModalForm.h"
#include "qt/UQtServices.h"
#include "commands/UServices.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

// Null until assigned; TFrmMain::MnuAboutClick calls exec on it without a check.
TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    UseDialogFrame(this);
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于本软件About"));
    setFont(ProgramFont());
    // Every child below is placed by absolute geometry inside these 298 by 213 pixels, so moving
    // one means checking it still fits.
    setFixedSize(298, 213);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(8, 8, 281, 161);

    ProgramIcon = new QLabel(panel);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(16, 16, 33, 33);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(ProgramPixmap(32));

    // Parented to the panel, so each rect is in the panel's coordinates, not the dialog's.
    auto label = [panel](const char* name, const QString& text, const QRect& rect) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(QString::fromUtf8(name));
        l->setGeometry(rect);
        return l;
    };
    label("ProductName", QStringLiteral("Kalvoria晶体计算工具"), QRect(64, 16, 181, 15));
    label("Version", QStringLiteral("版本号：2021"), QRect(64, 40, 97, 15));
    label("Copyright", QStringLiteral("晶胞中粒子间的万有引力与静电力计算"), QRect(8, 80, 265, 15));
    auto* comments = label("Comments", QStringLiteral("所有数值均采用国际单位制：米、千克、库仑、牛顿。"),
                           QRect(8, 120, 257, 33));
    comments->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("关闭&OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(111, 180, 75, 25);
    ok->setDefault(true);
    // mrOk becomes the value that exec returns.
    connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    // There is no cancel button, so Esc does nothing.
    if (event->key() == Qt::Key_Escape)
        return;
    // Any other key, Enter on the default button among them, keeps QDialog's handling.
    QDialog::keyPressEvent(event);
}
