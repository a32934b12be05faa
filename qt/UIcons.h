#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures: its icon from packaging/kalvoria.svg, the menu glyphs drawn here.
// ProgramPixmap has the sizes 16, 32 and 48.
QPixmap ProgramPixmap(int size);
QIcon ProgramIcon();
// A small menu picture: a rounded tile with a short text on it.
QIcon GlyphIcon(const QString& glyph, const QColor& colour);

enum class TShape { NewFile, OpenFile, SaveFile, Print, Exit, Help, Yes, No };
// The file, help and yes/no pictures, drawn as shapes.
QIcon ShapeIcon(TShape shape);
