#include "app/UIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

QPixmap ProgramPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    // The icon the desktop menu shows, so the window and the about box show the same picture.
    QSvgRenderer renderer(QStringLiteral(":/icons/kalvoria.svg"));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    return pixmap;
}

QIcon ProgramIcon()
{
    QIcon icon;
    // A few sizes only: each is an SVG rendering at start-up; the desktop's menus use the installed icons.
    for (int size : {16, 32, 48})
        icon.addPixmap(ProgramPixmap(size));
    return icon;
}

namespace {

// Painted when a menu first shows it: drawing text at start-up would load fonts
// for pictures nobody has seen yet.
class TGlyphIconEngine : public QIconEngine {
public:
    TGlyphIconEngine(const QString& glyph, const QColor& colour) : FGlyph(glyph), FColour(colour) {}

    void paint(QPainter* p, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->translate(rect.topLeft());
        p->scale(rect.width() / 16.0, rect.height() / 16.0);
        p->setPen(Qt::NoPen);
        p->setBrush(FColour);
        p->drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        QFont font = p->font();
        font.setPixelSize(FGlyph.size() > 1 ? 8 : 11);
        font.setBold(true);
        p->setFont(font);
        p->setPen(Qt::white);
        p->drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, FGlyph);
        p->restore();
    }

    QIconEngine* clone() const override { return new TGlyphIconEngine(FGlyph, FColour); }

private:
    QString FGlyph;
    QColor FColour;
};

} // namespace

QIcon GlyphIcon(const QString& glyph, const QColor& colour)
{
    return QIcon(new TGlyphIconEngine(glyph, colour));
}
