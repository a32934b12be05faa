#include "app/UIcons.h"

#include <QPainter>

QPixmap ProgramPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);

    // A cubic cell in oblique view with its eight corner particles.
    const QPointF d(8, -6);
    const QPointF f[4] = {{5, 11}, {21, 11}, {21, 27}, {5, 27}};
    p.setPen(QPen(QColor(40, 60, 120), 1.2));
    for (int i = 0; i < 4; ++i) {
        p.drawLine(f[i], f[(i + 1) % 4]);
        p.drawLine(f[i] + d, f[(i + 1) % 4] + d);
        p.drawLine(f[i], f[i] + d);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    for (const QPointF& corner : f) {
        p.drawEllipse(corner, 2.6, 2.6);
        p.drawEllipse(corner + d, 2.6, 2.6);
    }
    return pixmap;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(ProgramPixmap(size));
    return icon;
}

QIcon GlyphIcon(const QString& glyph, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = p.font();
    font.setPixelSize(glyph.size() > 1 ? 8 : 11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}
