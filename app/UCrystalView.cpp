#include "app/UCrystalView.h"

#include "app/UKalvoria.h"
#include "text/UException.h"
#include "qt/UQtServices.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace {

const QColor ElectricColour(205, 45, 45);
const QColor GravityColour(30, 100, 210);
const QColor EdgeColour(120, 120, 120);
const QColor TextColour(60, 60, 60);
const QColor ParticleColour(45, 45, 45);
const QColor HighlightColour(245, 160, 0);
// Alternating charges: positive warm, negative cool.
const QColor PositiveColour(200, 60, 40);
const QColor NegativeColour(40, 90, 200);
// Beyond this many particles or arrows they are drawn as plain points and lines in a few
// batched calls: a frame of 100000 particles must still turn smoothly.
constexpr std::size_t ManyShapes = 2000;

QColor ParticleFill(const TPictureParticle& p)
{
    if (p.Highlighted)
        return HighlightColour;
    return p.Charge > 0 ? PositiveColour : p.Charge < 0 ? NegativeColour : ParticleColour;
}
constexpr double Padding = 16;
constexpr double LegendHeight = 44;
constexpr double DegreesPerPixel = 0.5;

QColor Colour(TForceFamily family)
{
    return family == TForceFamily::Electric ? ElectricColour : GravityColour;
}

QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

QPointF Pixels(const TPoint2& p, double scale)
{
    return {p.X * scale, -p.Y * scale};
}

// The label's text just outside its edge: the text's near side a few pixels from the edge's middle.
QRectF LabelRect(const QFontMetricsF& metrics, const TPictureLabel& label, const QPointF& middle)
{
    QRectF r = metrics.boundingRect(Text(label.Text));
    r.moveCenter(middle + QPointF(label.Away.X * (r.width() / 2 + 6), -label.Away.Y * (r.height() / 2 + 6)));
    return r;
}

// Picture units to pixels, y downwards: the largest scale at which the drawing and its labels fit the area.
class TMapping {
public:
    TMapping(const TCrystalPicture& picture, const QFontMetricsF& metrics, const QRectF& area)
    {
        const double width = std::max(picture.Max.X - picture.Min.X, 1e-9);
        const double height = std::max(picture.Max.Y - picture.Min.Y, 1e-9);
        FScale = std::max(std::min(area.width() / width, area.height() / height), 1e-3);
        QRectF used;
        // The labels keep their size while the drawing shrinks: a few rounds settle it.
        for (int round = 0; round < 6; ++round) {
            used = QRectF(Pixels({picture.Min.X, picture.Max.Y}, FScale), Pixels({picture.Max.X, picture.Min.Y}, FScale));
            for (const TPictureLabel& label : picture.Labels)
                used |= LabelRect(metrics, label, Pixels(label.At, FScale));
            const double shrink = std::min(area.width() / used.width(), area.height() / used.height());
            if (shrink >= 1)
                break;
            FScale = std::max(FScale * shrink * 0.99, 1e-3);
        }
        FOffset = area.center() - used.center();
    }

    QPointF operator()(const TPoint2& p) const { return FOffset + Pixels(p, FScale); }

private:
    double FScale = 1;
    QPointF FOffset;
};

void DrawArrow(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& colour, bool bold)
{
    QColor c = colour;
    if (!bold)
        c.setAlpha(170);
    painter.setPen(QPen(c, bold ? 2.6 : 1.3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(c);
    const QLineF line(from, to);
    // A force straight towards or away from the viewer shows as a ring round the particle.
    if (line.length() < 1) {
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(from, 9, 9);
        return;
    }
    QLineF back(to, from);
    back.setLength(std::min(bold ? 11.0 : 7.0, line.length()));
    QLineF left = back, right = back;
    left.setAngle(back.angle() + 24);
    right.setAngle(back.angle() - 24);
    painter.drawLine(QLineF(from, back.p2()));
    painter.drawPolygon(QPolygonF({to, left.p2(), right.p2()}));
}

// Readable over an edge or an arrow.
void DrawHaloText(QPainter& painter, const QRectF& r, const QString& text)
{
    painter.setPen(Qt::white);
    for (const QPointF& d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
        painter.drawText(r.translated(d), Qt::AlignCenter, text);
    painter.setPen(TextColour);
    painter.drawText(r, Qt::AlignCenter, text);
}

} // namespace

TCrystalView::TCrystalView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CrystalView"));
    setToolTip(QStringLiteral("拖动：旋转与俯仰；双击：恢复默认角度；右键：导出图片"));
    setCursor(Qt::OpenHandCursor);

    ExportPngAction = new QAction(QStringLiteral("导出为PNG图片(&P)…"), this);
    ExportPngAction->setObjectName(QStringLiteral("ExportPng"));
    connect(ExportPngAction, &QAction::triggered, this, [this] { exportAs(false); });
    ExportSvgAction = new QAction(QStringLiteral("导出为SVG图片(&S)…"), this);
    ExportSvgAction->setObjectName(QStringLiteral("ExportSvg"));
    connect(ExportSvgAction, &QAction::triggered, this, [this] { exportAs(true); });

}

void TCrystalView::ShowCell(const TCellBox& box)
{
    // Forces belong to the box they were computed on: the box seen right after their command.
    if (FForcesNew) {
        FForcesBox = box;
        FForcesNew = false;
    } else if (FForces && box != FForcesBox) {
        FForces.reset();
    }
    FBox = box;
    update();
}

void TCrystalView::ForcesComputed(const TComputedForces& forces)
{
    FForces = forces;
    FForcesNew = true;
    update();
}

TCrystalPicture TCrystalView::Picture() const
{
    return DrawCrystal(FBox, FForces ? &*FForces : nullptr, FView);
}

void TCrystalView::ResetView()
{
    FView = TViewAngles();
    update();
}

QSize TCrystalView::sizeHint() const
{
    return {380, 380};
}

QSize TCrystalView::minimumSizeHint() const
{
    return {160, 160};
}

void TCrystalView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect());
}

namespace {

QRectF DrawingArea(const TCrystalPicture& picture, const QFontMetricsF& metrics, const QRectF& area)
{
    const double noteHeight = picture.Note.empty() ? 0 : metrics.height() + 4;
    return area.adjusted(Padding, Padding + noteHeight, -Padding, -LegendHeight);
}

} // namespace

TCrystalView::TTextPlaces TCrystalView::TextPlaces(const QRectF& area) const
{
    return textPlaces(Picture(), QFontMetricsF(font()), area);
}

TCrystalView::TTextPlaces TCrystalView::textPlaces(const TCrystalPicture& picture, const QFontMetricsF& metrics,
                                                   const QRectF& area) const
{
    const TMapping map(picture, metrics, DrawingArea(picture, metrics, area));
    TTextPlaces places;
    for (const TPictureParticle& p : picture.Particles) {
        if (p.Number.empty())
            continue;
        const QString number = Text(p.Number);
        QRectF r = metrics.boundingRect(number);
        r.moveCenter(map(p.At) + QPointF(p.Away.X, -p.Away.Y) * std::max(13.0, 8 + r.width() / 2));
        places.Numbers.append({number, r});
    }
    // A label that would cover a number, a particle or a label already placed moves to the nearest
    // free place (a zero edge puts it among its particles and their numbers).
    // Only a lattice small enough to be numbered: a large one fills its box with particles anyway,
    // and checking each place against all of them would take far longer than a frame.
    QList<QRectF> dots;
    if (picture.Particles.size() <= std::size_t(CrystalPicture::MostNumbered))
        for (const TPictureParticle& p : picture.Particles)
            dots.append(QRectF(map(p.At) - QPointF(7, 7), QSizeF(14, 14)));
    const auto covers = [&places, &dots](const QRectF& r) {
        for (const TTextPlace& other : places.Numbers + places.Labels)
            if (r.intersects(other.Rect))
                return true;
        return std::any_of(dots.begin(), dots.end(), [&r](const QRectF& dot) { return r.intersects(dot); });
    };
    for (const TPictureLabel& l : picture.Labels) {
        const QRectF at = LabelRect(metrics, l, map(l.At));
        QPointF out(l.Away.X, -l.Away.Y);
        if (out.manhattanLength() < 1e-9)
            out = QPointF(0, 1);
        const QPointF across(-out.y(), out.x());
        // The nearest free place inside the view: further out first, then to either side, then in.
        std::optional<QRectF> free, freeOutside;
        for (int k = 0; k < 200 && !free; ++k)
            for (const QPointF& d : {out, across, -across, -out}) {
                const QRectF r = at.translated(d * 2 * k);
                if (covers(r))
                    continue;
                if (area.contains(r)) {
                    free = r;
                    break;
                }
                if (!freeOutside)
                    freeOutside = r;
            }
        places.Labels.append({Text(l.Text), free ? *free : freeOutside ? *freeOutside : at});
    }
    return places;
}

void TCrystalView::paint(QPainter& painter, const QRectF& area) const
{
    const TCrystalPicture picture = Picture();
    painter.fillRect(area, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QFontMetricsF metrics(painter.font());
    const TMapping map(picture, metrics, DrawingArea(picture, metrics, area));
    const TTextPlaces places = textPlaces(picture, metrics, area);

    for (const TPictureEdge& e : picture.Edges) {
        painter.setPen(QPen(EdgeColour, 1.3, e.Dashed ? Qt::DashLine : Qt::SolidLine));
        painter.drawLine(map(e.From), map(e.To));
    }
    for (const TTextPlace& l : places.Labels)
        DrawHaloText(painter, l.Rect, l.Text);

    if (picture.Particles.size() > ManyShapes) {
        // Small squares set straight into an image of their own: a painter call per particle
        // would take far longer than a frame.
        const QRect box = area.toAlignedRect();
        QImage dots(box.size(), QImage::Format_ARGB32_Premultiplied);
        dots.fill(Qt::transparent);
        const int size = picture.Particles.size() > 20000 ? 2 : 3;
        const QRgb positive = PositiveColour.rgba(), negative = NegativeColour.rgba(),
                   plain = ParticleColour.rgba(), highlighted = HighlightColour.rgba();
        uchar* bits = dots.bits();
        const qsizetype perLine = dots.bytesPerLine();
        const int width = dots.width(), height = dots.height();
        for (const TPictureParticle& p : picture.Particles) {
            const QPointF at = map(p.At) - box.topLeft();
            const int x0 = static_cast<int>(at.x()) - size / 2, y0 = static_cast<int>(at.y()) - size / 2;
            const QRgb colour = p.Highlighted ? highlighted : p.Charge > 0 ? positive : p.Charge < 0 ? negative : plain;
            for (int y = std::max(y0, 0); y < std::min(y0 + size, height); ++y) {
                auto* line = reinterpret_cast<QRgb*>(bits + y * perLine);
                for (int x = std::max(x0, 0); x < std::min(x0 + size, width); ++x)
                    line[x] = colour;
            }
        }
        painter.drawImage(box.topLeft(), dots);
        for (const TPictureParticle& p : picture.Particles)
            if (p.Highlighted) {
                painter.setPen(QPen(HighlightColour.darker(140), 1.5));
                painter.setBrush(HighlightColour);
                painter.drawEllipse(map(p.At), 5.0, 5.0);
            }
    } else {
        // Few enough to be told apart: smaller as there are more of them.
        const double radius = picture.Particles.size() > 64 ? 3.5 : 5.0;
        for (const TPictureParticle& p : picture.Particles) {
            const QPointF at = map(p.At);
            painter.setPen(QPen(p.Highlighted ? HighlightColour.darker(140) : Qt::white, 1.5));
            painter.setBrush(ParticleFill(p));
            painter.drawEllipse(at, p.Highlighted ? radius + 2 : radius, p.Highlighted ? radius + 2 : radius);
        }
    }
    for (const TTextPlace& n : places.Numbers)
        DrawHaloText(painter, n.Rect, n.Text);

    for (const TPictureArrow& a : picture.Arrows)
        DrawArrow(painter, map(a.From), map(a.To), Colour(a.Family), a.Bold);

    painter.setPen(TextColour);
    if (!picture.Note.empty())
        painter.drawText(QPointF(area.left() + 8, area.top() + 6 + metrics.ascent()), Text(picture.Note));
    // The legend: both colours always, the largest force when arrows are drawn.
    const double line = area.bottom() - LegendHeight + 12;
    double x = area.left() + 10;
    for (TForceFamily family : {TForceFamily::Electric, TForceFamily::Gravity}) {
        DrawArrow(painter, QPointF(x, line), QPointF(x + 26, line), Colour(family), true);
        painter.setPen(TextColour);
        const QString name = Text(ForceFamilyName(family));
        painter.drawText(QPointF(x + 32, line + metrics.ascent() / 2 - 1), name);
        x += 32 + metrics.horizontalAdvance(name) + 18;
    }
    if (!picture.LargestText.empty())
        painter.drawText(QPointF(area.left() + 10, line + 18 + metrics.ascent() / 2), Text(picture.LargestText));
}

QSize TCrystalView::exportSize() const
{
    // A closed or squeezed view still exports a picture worth looking at.
    return width() >= 240 && height() >= 240 ? size() : QSize(600, 520);
}

bool TCrystalView::ExportPng(const QString& path) const
{
    QImage image(exportSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paint(painter, image.rect());
    painter.end();
    return image.save(path, "PNG");
}

bool TCrystalView::ExportSvg(const QString& path) const
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(exportSize());
    svg.setViewBox(QRect(QPoint(0, 0), exportSize()));
    svg.setTitle(QStringLiteral("晶胞视图"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    paint(painter, QRectF(QPointF(0, 0), exportSize()));
    return painter.end();
}

void TCrystalView::exportAs(bool svg)
{
    Guarded([&] {
        if (!ExportDlg) {
            // Made on first use: a file dialog costs more than the rest of the view at start-up.
            ExportDlg = new QFileDialog(this);
            ExportDlg->setObjectName(QStringLiteral("ExportDlg"));
            ExportDlg->setWindowTitle(QStringLiteral("导出晶胞视图"));
            ExportDlg->setAcceptMode(QFileDialog::AcceptSave);
            ExportDlg->setOption(QFileDialog::DontUseNativeDialog);
        }
        ExportDlg->setNameFilter(svg ? QStringLiteral("SVG图片(*.svg)") : QStringLiteral("PNG图片(*.png)"));
        ExportDlg->setDefaultSuffix(svg ? QStringLiteral("svg") : QStringLiteral("png"));
        const auto path = ExecuteFileDialog(ExportDlg);
        if (!path)
            return;
        const QString file = QString::fromStdString(*path);
        if (!(svg ? ExportSvg(file) : ExportPng(file)))
            throw EInOutError("Cannot create file " + *path);
    });
}

void TCrystalView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    FDragFrom = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void TCrystalView::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragFrom || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const QPoint now = event->position().toPoint();
    const QPoint moved = now - *FDragFrom;
    FDragFrom = now;
    FView.Rotate(moved.x() * DegreesPerPixel, moved.y() * DegreesPerPixel);
    update();
}

void TCrystalView::mouseReleaseEvent(QMouseEvent* event)
{
    FDragFrom.reset();
    setCursor(Qt::OpenHandCursor);
    QWidget::mouseReleaseEvent(event);
}

void TCrystalView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ResetView();
}

void TCrystalView::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("CrystalViewMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(ExportPngAction);
    menu->addAction(ExportSvgAction);
    menu->popup(event->globalPos());
}
