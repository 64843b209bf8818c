#pragma once

// What a preview row's painter asks of the widget it paints into on the
// screen: the tool tips it records, where the pointer is, and whether a
// button is held (hover areas are not recorded then). The preview list is
// one; a single row drawn outside a list (the similar-font view's matched
// font) is another. GUI thread only.

#include <QRectF>
#include <QString>

#include "NListView.h"

class IPreviewPaintHost
{
public:
    virtual ~IPreviewPaintHost() = default;
    virtual void addToolTip(const QRectF& rect, const QString& text) = 0;
    virtual SListPoint mouseLocation() const = 0;
    virtual bool inEventTrackingMode() const = 0;
};
