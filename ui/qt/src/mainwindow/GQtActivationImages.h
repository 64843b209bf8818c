#pragma once

// GQtActivationImages: the pictures behind ActivationImagesCache's names
// and the library list's row names, each loaded once for the life of the
// process and kept by the name's text: the application's picture resource
// ":/pictures/<name>.png" when there is one, else the icon theme's picture
// of that name, else one drawn here for the activation states and the
// library, set and smart-set rows, else an empty picture. The drag picture
// of previews carries the count as a badge. Main thread.

#include <QPixmap>
#include <QPoint>

class GQtActivationImages
{
public:
    // Null for a null name (no picture).
    static QPixmap pixmap(const char* name);
    // "DragFonts" at 32 by 32 with the count; the offset, when asked,
    // (-16, the picture's height - 16).
    static QPixmap dragImageForPreviews(int count, QPoint* offset);
};
