#pragma once

// The previews' system font (placeholders, waterfall labels, the spaces of
// PostScript fonts) is fontconfig's match for the Qt application font's
// family; the program tells the previews that family once Qt is up.

#include <QApplication>
#include <QFont>

#include "DrawableFont.h"

inline void AdoptApplicationFontForPreviews()
{
    DrawableFont::SetSystemFontFamily(QApplication::font().family().toStdString());
}
