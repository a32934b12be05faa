#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures, drawn rather than shipped as bitmaps.
QPixmap ProgramPixmap(int size);
QIcon ProgramIcon();
// A small menu picture: a rounded tile with a short text on it.
QIcon GlyphIcon(const QString& glyph, const QColor& colour);
