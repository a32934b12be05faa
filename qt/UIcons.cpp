/*
 * Makes the program's pictures: its icon from bundled PNGs, and small menu pictures painted at
 * whatever size Qt asks for. TPaintedIconEngine turns a paint call into a pixmap on a transparent
 * background; TGlyphIconEngine and TShapeIconEngine draw in a 16-by-16 space scaled to the
 * requested rectangle, so one drawing serves every size. QIcon owns the engine it is given, and
 * clone rebuilds an engine from its fields when Qt needs a copy.
 */
#include "qt/UIcons.h"

#include <QIconEngine>
#include <QPainter>

QPixmap ProgramPixmap(int size)
{
    // The icon the desktop menu shows, rendered from its SVG when the program was built.
    QPixmap pixmap(QStringLiteral(":/icons/kalvoria-%1.png").arg(size));
    // A size with no bundled PNG gives a transparent square of that size, so the caller still gets
    // a pixmap of the size it asked for.
    if (pixmap.isNull()) {
        pixmap = QPixmap(size, size);
        pixmap.fill(Qt::transparent);
    }
    return pixmap;
}

QIcon ProgramIcon()
{
    QIcon icon;
    // A few sizes only; the desktop's menus use the installed icons.
    for (int size : {16, 32, 48})
        icon.addPixmap(ProgramPixmap(size));
    return icon;
}

namespace {

// Pictures painted on demand onto a transparent background.
class TPaintedIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        // The rectangle at the origin covers the whole pixmap; the subclass's paint fills it.
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
};

// Painted when a menu first shows it: drawing text at start-up would load fonts
// for pictures nobody has seen yet.
class TGlyphIconEngine : public TPaintedIconEngine {
public:
    TGlyphIconEngine(const QString& glyph, const QColor& colour) : FGlyph(glyph), FColour(colour) {}

    void paint(QPainter* p, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // save and restore keep the translation, scale, pen, brush and font changed below from
        // leaking into the painter Qt passed in.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->translate(rect.topLeft());
        // Every coordinate below is in a 16-unit square: a 32-pixel rectangle doubles them, a
        // 16-pixel one keeps them.
        p->scale(rect.width() / 16.0, rect.height() / 16.0);
        p->setPen(Qt::NoPen);
        p->setBrush(FColour);
        // With no pen, the tile is a filled rounded square inset half a unit on each side.
        p->drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        QFont font = p->font();
        // FGlyph.size() counts UTF-16 units: two or more (two characters, or one outside the BMP)
        // get 8 pixels so they fit the tile, a single unit gets 11.
        font.setPixelSize(FGlyph.size() > 1 ? 8 : 11);
        font.setBold(true);
        p->setFont(font);
        p->setPen(Qt::white);
        // The text is centred in the same 16-unit square, so it scales together with the tile.
        p->drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, FGlyph);
        p->restore();
    }

    // The engine has no state but the glyph and colour, so a copy is made from them.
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

namespace {

// The file pictures as plain shapes: the style's own icons would first search
// the icon themes on disk, several milliseconds of start-up.
class TShapeIconEngine : public TPaintedIconEngine {
public:
    explicit TShapeIconEngine(TShape shape) : FShape(shape) {}

    void paint(QPainter* p, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->translate(rect.topLeft());
        p->scale(rect.width() / 16.0, rect.height() / 16.0);
        const QPen outline(QColor(60, 60, 60), 1);
        p->setPen(outline);
        // File, folder, disk, printer and help use the grey outline with a fill; Exit, Yes and No
        // replace the pen with their own coloured, round-capped strokes and draw no fill.
        switch (FShape) {
        case TShape::NewFile:
            p->setBrush(Qt::white);
            p->drawPolygon(QPolygonF({{3, 1.5}, {10, 1.5}, {13, 4.5}, {13, 14.5}, {3, 14.5}}));
            // The folded corner is a polyline drawn over the page polygon.
            p->drawPolyline(QPolygonF({{10, 1.5}, {10, 4.5}, {13, 4.5}}));
            break;
        case TShape::OpenFile:
            p->setBrush(QColor(235, 190, 90));
            p->drawPolygon(QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}}));
            p->setBrush(QColor(250, 215, 120));
            // The lighter front of the folder is drawn after the back so it covers the lower part.
            p->drawPolygon(QPolygonF({{1.5, 13.5}, {3.5, 7.5}, {15.5, 7.5}, {14.5, 13.5}}));
            break;
        case TShape::SaveFile:
            p->setBrush(QColor(70, 110, 190));
            p->drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
            p->setBrush(Qt::white);
            // A white rectangle at the top and a grey one at the bottom, drawn over the blue body.
            p->drawRect(QRectF(4, 1.5, 8, 5));
            p->setBrush(QColor(220, 220, 220));
            p->drawRect(QRectF(4, 9.5, 8, 5));
            break;
        case TShape::Print:
            p->setBrush(Qt::white);
            // Drawn back to front: the paper above, then the grey body over its lower part, then
            // the sheet coming out below.
            p->drawRect(QRectF(4, 1.5, 8, 5));
            p->setBrush(QColor(150, 150, 150));
            p->drawRoundedRect(QRectF(1.5, 6, 13, 6), 1.5, 1.5);
            p->setBrush(Qt::white);
            p->drawRect(QRectF(4, 10, 8, 4.5));
            break;
        case TShape::Exit:
            p->setPen(QPen(QColor(190, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
            p->drawLine(QPointF(4, 4), QPointF(12, 12));
            p->drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        case TShape::Yes:
            p->setPen(QPen(QColor(30, 150, 60), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->drawPolyline(QPolygonF({{3, 8.5}, {6.5, 12}, {13, 4}}));
            break;
        case TShape::No:
            p->setPen(QPen(QColor(200, 50, 50), 2.2, Qt::SolidLine, Qt::RoundCap));
            p->drawEllipse(QRectF(2.5, 2.5, 11, 11));
            p->drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
            break;
        case TShape::Help:
            p->setBrush(QColor(40, 110, 200));
            p->drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p->setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
            p->setBrush(Qt::NoBrush);
            // Qt takes arc angles in sixteenths of a degree: from 180 degrees, a negative sweep of
            // 270 runs clockwise and forms the hook, then a short stem and a dot follow.
            p->drawArc(QRectF(5.5, 4, 5, 4.5), 180 * 16, -270 * 16);
            p->drawLine(QPointF(8, 8.5), QPointF(8, 9.5));
            p->drawPoint(QPointF(8, 12));
            break;
        }
        p->restore();
    }

    QIconEngine* clone() const override { return new TShapeIconEngine(FShape); }

private:
    TShape FShape;
};

} // namespace

QIcon ShapeIcon(TShape shape)
{
    return QIcon(new TShapeIconEngine(shape));
}
