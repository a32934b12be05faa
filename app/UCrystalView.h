#pragma once

#include "commands/UForceObserver.h"
#include "picture/UCrystalPicture.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <optional>
#include <vector>

class QAction;
class QFontMetricsF;
class QFileDialog;
class QPainter;

// The crystal view: paints the picture that view/ works out from the cell box and
// the vectors of the last calculation. Drag turns and tilts it, a double click
// brings back the default angle, the context menu exports it as PNG or SVG.
class TCrystalView : public QWidget, public TForceObserver {
    Q_OBJECT
public:
    explicit TCrystalView(QWidget* parent = nullptr);

    // Called after every command. Forces computed on another box are dropped.
    void ShowCell(const TCellBox& box);
    void ForcesComputed(const TComputedForces& forces) override;

    TCrystalPicture Picture() const;
    // Where the edge labels and the particle numbers are written when the view fills `area`:
    // no label covers a number or another label.
    struct TTextPlace {
        QString Text;
        QRectF Rect;
    };
    struct TTextPlaces {
        QList<TTextPlace> Labels;
        QList<TTextPlace> Numbers;
    };
    TTextPlaces TextPlaces(const QRectF& area) const;
    const TViewAngles& View() const { return FView; }
    void ResetView();

    // The picture at the view's size; false when the file cannot be written.
    bool ExportPng(const QString& path) const;
    bool ExportSvg(const QString& path) const;

    QFileDialog* ExportDlg = nullptr;
    QAction* ExportPngAction = nullptr;
    QAction* ExportSvgAction = nullptr;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void paint(QPainter& painter, const QRectF& area) const;
    TTextPlaces textPlaces(const TCrystalPicture& picture, const QFontMetricsF& metrics, const QRectF& area) const;
    // Made again after a command, kept while the view turns.
    const TCrystalScene& scene() const;
    QSize exportSize() const;
    // Asks for the file through the export dialog; a file that cannot be written ends in the error box.
    void exportAs(bool svg);

    TCellBox FBox;
    std::optional<TComputedForces> FForces;
    TCellBox FForcesBox;
    bool FForcesNew = false;
    TViewAngles FView;
    std::optional<QPoint> FDragFrom;
    mutable std::optional<TCrystalScene> FScene;
    // Room kept from frame to frame for drawing many particles.
    mutable std::vector<TPoint2> FPlaces;
    mutable QImage FDots;
};
