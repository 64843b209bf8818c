#pragma once

// Small helpers of the GUI's views: tool-tip rectangles that show their
// tip at once when the mouse already rests inside, the CSS text and the
// comparison of QColors (ColorUtils.h on their sRGB float components),
// styled texts drawn by Qt (middle elision, links), the engraved
// horizontal rule of a text edit, and the link label. GUI thread.

#include <optional>

#include <QColor>
#include <QLabel>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTextObjectInterface>

#include "ColorUtils.h"
#include "StyledText.h"

class QFontMetrics;
class QTextEdit;
class QWidget;

// Answers the tip of a rectangle.
class IToolTipOwner
{
public:
    virtual ~IToolTipOwner() = default;
    virtual QString stringForToolTip(QWidget& view, const QRect& rect, const QPoint& point, void* userData) = 0;
};

class ToolTipUtils
{
public:
    // Registers the rectangle (view coordinates) with its owner; a tool-tip
    // event inside it shows the owner's tip. When the mouse already rests
    // inside, the tip shows now (QToolTip::showText), without a move. The
    // registration lasts as long as the view; the owner must outlive it.
    static void addToolTipRectAndCheckMouseLocation(QWidget& view, const QRect& rect, IToolTipOwner* owner,
                                                    void* userData);
    static void removeAllToolTips(QWidget& view);
};

class QtColors
{
public:
    static SColorComponents Components(const QColor& color);
    static QColor FromComponents(const SColorComponents& color);
    static std::string htmlRGBA(const QColor& color);
    static bool isSimilarToColor(const QColor& color, const std::optional<QColor>& other, double percent);
    static bool isEqualToColor(const QColor& color, const std::optional<QColor>& other);
};

class StyledTextDrawing
{
public:
    // The text as it fits the width: elided in the middle when its
    // attributes say so.
    static QString DisplayText(const StyledText& text, const QFontMetrics& metrics, int width);
    // Rich text for a label: a link is an anchor, blue and underlined.
    static QString Html(const StyledText& text);
    static Qt::Alignment Alignment(const StyledText& text);
};

// The rule spans the text edit's width less 8 pixels, as two 1-pixel lines
// (light grey, then white) across the middle of its line; its place in the
// text is as wide as the text edit, or as a line of the text when that is
// narrower. Insert with
// insertRule at the cursor of a text edit whose document has the object
// registered (Install).
class HorizontalRuleTextObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static const int kObjectType;  // QTextFormat::UserObject + 0x52

    explicit HorizontalRuleTextObject(QTextEdit* textView);

    // Registers a rule object for the text edit's document; owned by it.
    static HorizontalRuleTextObject* Install(QTextEdit& textView);
    static void insertRule(QTextEdit& textView);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

    QTextEdit* textView() const { return mTextView; }
    void setTextView(QTextEdit* textView) { mTextView = textView; }

private:
    QTextEdit* mTextView;  // not owned
};

// A label that shows the pointing hand over all of itself.
class LinkableTextField : public QLabel
{
public:
    explicit LinkableTextField(QWidget* parent = nullptr);
    void resetCursorRects();
};
