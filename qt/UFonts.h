#pragma once

#include <QFont>
#include <QString>

// A font by family and height in pixels, as the forms are described.
inline QFont FormFont(const QString& family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

// "宋体" 12 pixels high: the window, its log, the about box and most forms.
inline QFont ProgramFont()
{
    return FormFont(QStringLiteral("宋体"), 12);
}
