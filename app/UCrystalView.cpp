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
#include <QPaintEngine>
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
constexpr std::size_t ManyArrows = 64;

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

// Many arrows in a few batched calls, a run of one boldness at a time so that the thin ones stay
// under the bold ones: a call per arrow, stroked with round caps, would take most of a frame.
// Flat-capped shafts and heads filled without an outline, a little larger to look as the others do.
void DrawManyArrows(QPainter& painter, const std::vector<TPictureArrow>& arrows, const TMapping& map)
{
    static const double Cos24 = std::cos(24 * M_PI / 180), Sin24 = std::sin(24 * M_PI / 180);
    std::vector<QLineF> shafts;
    std::vector<QPointF> rings, heads;
    for (std::size_t begin = 0, end = 0; begin < arrows.size(); begin = end) {
        const bool bold = arrows[begin].Bold;
        const TForceFamily family = arrows[begin].Family;
        while (end < arrows.size() && arrows[end].Bold == bold && arrows[end].Family == family)
            ++end;
        QColor c = Colour(family);
        if (!bold)
            c.setAlpha(170);
        const double width = bold ? 2.6 : 1.3;
        shafts.clear();
        rings.clear();
        heads.clear();
        for (std::size_t i = begin; i < end; ++i) {
            const QPointF from = map(arrows[i].From), to = map(arrows[i].To);
            const QPointF along = to - from;
            const double length = std::hypot(along.x(), along.y());
            if (length < 1) {
                rings.push_back(from);
                continue;
            }
            const QPointF d = along / length, n(-d.y(), d.x());
            const double head = std::min(bold ? 11.0 : 7.0, length);
            const QPointF base = to - d * (head * Cos24);
            shafts.emplace_back(from, base);
            const double half = width / 2;
            heads.push_back(to + d * half);
            heads.push_back(base - d * half + n * (head * Sin24 + half));
            heads.push_back(base - d * half - n * (head * Sin24 + half));
        }
        painter.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLines(shafts.data(), static_cast<int>(shafts.size()));
        // One path of all the heads would be filled over the whole picture's extent: each on its own is cheaper.
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        for (std::size_t i = 0; i < heads.size(); i += 3)
            painter.drawConvexPolygon(&heads[i], 3);
        painter.setPen(QPen(c, width));
        painter.setBrush(Qt::NoBrush);
        for (const QPointF& at : rings)
            painter.drawEllipse(at, 9, 9);
    }
}

// Small squares set straight into an image of their own, only where the particles are: a painter
// call per particle would take far longer than a frame.
void DrawManyParticles(QPainter& painter, const QRectF& area, const TCrystalScene& scene, const TViewAngles& view,
                       const TMapping& map, std::vector<TPoint2>& places, QImage& dots)
{
    scene.ProjectParticles(view, places);
    const QRect box = area.toAlignedRect();
    if (dots.size() != box.size())
        dots = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
    const int size = places.size() > 20000 ? 2 : 3;
    const int width = dots.width(), height = dots.height();
    const auto lit = static_cast<std::size_t>(scene.Highlighted());
    const QPointF litAt = lit < places.size() ? map(places[lit]) : QPointF();
    // The squares' corners first, and how far they reach.
    int left = width, top = height, right = 0, bottom = 0;
    for (TPoint2& p : places) {
        const QPointF at = map(p) - box.topLeft();
        const int x0 = static_cast<int>(at.x()) - size / 2, y0 = static_cast<int>(at.y()) - size / 2;
        p = {double(x0), double(y0)};
        left = std::min(left, x0);
        top = std::min(top, y0);
        right = std::max(right, x0 + size);
        bottom = std::max(bottom, y0 + size);
    }
    const QRect used = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & dots.rect();
    if (used.isEmpty())
        return;
    uchar* bits = dots.bits();
    const qsizetype perLine = dots.bytesPerLine();
    for (int y = used.top(); y <= used.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * perLine);
        std::fill(line + used.left(), line + used.right() + 1, QRgb(0));
    }
    const QRgb positive = PositiveColour.rgba(), negative = NegativeColour.rgba(), plain = ParticleColour.rgba(),
               highlighted = HighlightColour.rgba();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const int x0 = static_cast<int>(places[i].X), y0 = static_cast<int>(places[i].Y);
        const int charge = scene.Charge(i);
        const QRgb colour = i == lit ? highlighted : charge > 0 ? positive : charge < 0 ? negative : plain;
        for (int y = std::max(y0, 0); y < std::min(y0 + size, height); ++y) {
            auto* line = reinterpret_cast<QRgb*>(bits + y * perLine);
            for (int x = std::max(x0, 0); x < std::min(x0 + size, width); ++x)
                line[x] = colour;
        }
    }
    painter.drawImage(box.topLeft() + used.topLeft(), dots, used);
    if (lit < places.size()) {
        painter.setPen(QPen(HighlightColour.darker(140), 1.5));
        painter.setBrush(HighlightColour);
        painter.drawEllipse(litAt, 5.0, 5.0);
    }
}

// A particle's disc as it is drawn, centred in a small image.
constexpr int StampSize = 12;
QImage Stamp(const QColor& fill, double radius)
{
    QImage stamp(StampSize, StampSize, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::transparent);
    QPainter painter(&stamp);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(StampSize / 2.0, StampSize / 2.0), radius, radius);
    return stamp;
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
    FScene.reset();
    update();
}

void TCrystalView::ForcesComputed(const TComputedForces& forces)
{
    FForces = forces;
    FForcesNew = true;
    FScene.reset();
    update();
}

TCrystalPicture TCrystalView::Picture() const
{
    return scene().Draw(FView);
}

const TCrystalScene& TCrystalView::scene() const
{
    if (!FScene)
        FScene.emplace(FBox, FForces ? &*FForces : nullptr);
    return *FScene;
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
    const TCrystalScene& scene = this->scene();
    const bool many = scene.ParticleCount() > ManyShapes;
    const TCrystalPicture picture = scene.Draw(FView, !many);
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

    if (many) {
        DrawManyParticles(painter, area, scene, FView, map, FPlaces, FDots);
    } else {
        // Few enough to be told apart: smaller as there are more of them.
        const bool small = picture.Particles.size() > std::size_t(CrystalPicture::MostNumbered);
        const double radius = small ? 3.5 : 5.0;
        // Onto pixels many small ones are stamped from a disc drawn once for each colour: drawing
        // each would take most of a frame. An SVG gets every one drawn.
        const bool stamped = small && painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
        QList<QPair<QRgb, QImage>> stamps;
        for (const TPictureParticle& p : picture.Particles) {
            const QPointF at = map(p.At);
            if (stamped && !p.Highlighted) {
                const QColor fill = ParticleFill(p);
                auto stamp = std::find_if(stamps.begin(), stamps.end(),
                                          [&fill](const auto& s) { return s.first == fill.rgba(); });
                if (stamp == stamps.end())
                    stamp = stamps.insert(stamps.end(), {fill.rgba(), Stamp(fill, radius)});
                painter.drawImage(at - QPointF(StampSize / 2.0, StampSize / 2.0), stamp->second);
                continue;
            }
            painter.setPen(QPen(p.Highlighted ? HighlightColour.darker(140) : Qt::white, 1.5));
            painter.setBrush(ParticleFill(p));
            painter.drawEllipse(at, p.Highlighted ? radius + 2 : radius, p.Highlighted ? radius + 2 : radius);
        }
    }
    for (const TTextPlace& n : places.Numbers)
        DrawHaloText(painter, n.Rect, n.Text);

    if (picture.Arrows.size() > ManyArrows)
        DrawManyArrows(painter, picture.Arrows, map);
    else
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
