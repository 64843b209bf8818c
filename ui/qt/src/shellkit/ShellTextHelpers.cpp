/*
 * Connects plain data (rectangles, color components, styled text) to Qt's tool tips, colors,
 * labels and text layout. Tool tips go through one event filter per view, found by its object
 * name, that keeps the rectangles and asks their owners for the text each time a tip is due. Color
 * comparisons and CSS text are left to ColorUtils after conversion to components. The horizontal
 * rule is a custom text object: its handler must be registered with a document's layout before the
 * layout can size and draw the character that insertRule puts in.
 */
#include "ShellTextHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>

namespace
{
// The tool-tip rectangles of one view, as an event filter the view owns.
class ToolTipRects : public QObject
{
public:
    struct SRect
    {
        QRect rect;
        IToolTipOwner* owner;
        void* userData;
    };

    // As a child of the view the filter is deleted with it, so the reference to the view needs no
    // check while events arrive.
    explicit ToolTipRects(QWidget& view) : QObject(&view), mView(view)
    {
        setObjectName("toolTipRects");
        view.installEventFilter(this);
    }

    static ToolTipRects& Of(QWidget& view)
    {
        // Only direct children are searched, otherwise the filter of a nested view could be taken
        // for this view's own.
        auto* rects = view.findChild<ToolTipRects*>("toolTipRects", Qt::FindDirectChildrenOnly);
        return rects != nullptr ? *rects : *new ToolTipRects(view);
    }

    void Add(const SRect& rect) { mRects.push_back(rect); }
    void Clear() { mRects.clear(); }

    // Shows the tip of the rectangle under the point; false when none.
    bool ShowAt(const QPoint& point, const QPoint& global)
    {
        // Where rectangles overlap, the one added first wins; entries with a null owner are
        // skipped.
        for (const SRect& entry : mRects)
            if (entry.rect.contains(point) && entry.owner != nullptr)
            {
                // Qt hides the tip once the mouse leaves the rectangle passed here, so moving to a
                // neighbour brings up that one's own tip.
                QToolTip::showText(global, entry.owner->stringForToolTip(mView, entry.rect, point, entry.userData),
                                   &mView, entry.rect);
                return true;
            }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &mView && event->type() == QEvent::ToolTip)
        {
            auto* help = static_cast<QHelpEvent*>(event);
            // Returning true ends the event here, so the view's own tool tip does not replace this
            // one; outside the rectangles the event goes on as usual.
            if (ShowAt(help->pos(), help->globalPos()))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& mView;
    std::vector<SRect> mRects;
};
}  // namespace

void ToolTipUtils::addToolTipRectAndCheckMouseLocation(QWidget& view, const QRect& rect, IToolTipOwner* owner,
                                                       void* userData)
{
    ToolTipRects& rects = ToolTipRects::Of(view);
    rects.Add({rect, owner, userData});
    const QPoint global = QCursor::pos();
    const QPoint local = view.mapFromGlobal(global);
    if (rect.contains(local) && view.isVisible())
        (void)rects.ShowAt(local, global);
}

void ToolTipUtils::removeAllToolTips(QWidget& view)
{
    // Only the list is emptied: the filter stays on the view and is used again by the next
    // rectangle added.
    ToolTipRects::Of(view).Clear();
}

SColorComponents QtColors::Components(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return SColorComponents{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

QColor QtColors::FromComponents(const SColorComponents& color)
{
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

std::string QtColors::htmlRGBA(const QColor& color)
{
    return ColorUtils::htmlRGBA(Components(color));
}

bool QtColors::isSimilarToColor(const QColor& color, const std::optional<QColor>& other, double percent)
{
    // A missing color stays an empty optional, so ColorUtils decides how it compares.
    std::optional<SColorComponents> components;
    if (other)
        components = Components(*other);
    return ColorUtils::isSimilarToColor(Components(color), components, percent);
}

bool QtColors::isEqualToColor(const QColor& color, const std::optional<QColor>& other)
{
    return isSimilarToColor(color, other, 0);
}

QString StyledTextDrawing::DisplayText(const StyledText& text, const QFontMetrics& metrics, int width)
{
    const QString plain = QString::fromStdString(text.text);
    if (!text.attributes.middleTruncation)
        return plain;
    return metrics.elidedText(plain, Qt::ElideMiddle, width);
}

QString StyledTextDrawing::Html(const StyledText& text)
{
    const STextAttributes& a = text.attributes;
    // Only attributes that are set add to the style: a size of 12 alone gives font-size:12pt; and
    // no attributes at all give the bare escaped body. Text, family and link are escaped, as they
    // would otherwise be read as markup.
    QString style;
    if (a.foreground)
        style += "color:" + QString::fromStdString(ColorUtils::htmlRGBA(*a.foreground)) + ";";
    if (a.underlineStyle != 0)
        style += "text-decoration:underline;";
    if (!a.fontFamily.empty())
        style += "font-family:'" + QString::fromStdString(a.fontFamily).toHtmlEscaped() + "';";
    if (a.fontSize > 0)
        style += "font-size:" + QString::number(a.fontSize) + "pt;";
    const QString body = QString::fromStdString(text.text).toHtmlEscaped();
    if (!a.link.empty())
        return "<a href=\"" + QString::fromStdString(a.link).toHtmlEscaped() + "\" style=\"" + style + "\">" + body +
               "</a>";
    return style.isEmpty() ? body : "<span style=\"" + style + "\">" + body + "</span>";
}

Qt::Alignment StyledTextDrawing::Alignment(const StyledText& text)
{
    // Only horizontal flags come back; a caller that wants vertical placement has to add its own.
    switch (text.attributes.alignment)
    {
        case STextAttributes::kAlignment_Right:
            return Qt::AlignRight;
        case STextAttributes::kAlignment_Center:
            return Qt::AlignHCenter;
        case STextAttributes::kAlignment_Justified:
            return Qt::AlignJustify;
        case STextAttributes::kAlignment_Left:
            return Qt::AlignLeft;
        case STextAttributes::kAlignment_Natural:
            break;
    }
    return Qt::AlignLeading;
}

// Qt leaves the values from UserObject up to applications. Install and insertRule must use the
// same one, as the layout finds the handler by it.
const int HorizontalRuleTextObject::kObjectType = QTextFormat::UserObject + 0x52;

HorizontalRuleTextObject::HorizontalRuleTextObject(QTextEdit* textView) : QObject(textView), mTextView(textView) {}

HorizontalRuleTextObject* HorizontalRuleTextObject::Install(QTextEdit& textView)
{
    auto* rule = new HorizontalRuleTextObject(&textView);
    // The handler belongs to the layout of the document set now; a document given to the text edit
    // later needs its own Install.
    textView.document()->documentLayout()->registerHandler(kObjectType, rule);
    return rule;
}

void HorizontalRuleTextObject::insertRule(QTextEdit& textView)
{
    QTextCharFormat format;
    format.setObjectType(kObjectType);
    // The rule is a single character in the text, so the cursor, deletion and undo treat it as
    // one.
    textView.textCursor().insertText(QString(QChar::ObjectReplacementCharacter), format);
}

QSizeF HorizontalRuleTextObject::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format)
{
    double width = mTextView != nullptr ? mTextView->width() : 0;
    // Never wider than a line of the laid-out document, which would make the
    // text edit scroll sideways; the drawn lines keep their length.
    if (doc != nullptr && doc->textWidth() > 0)
        width = std::min(width, doc->textWidth() - 2 * doc->documentMargin());
    // The line's height: that of the format's font.
    const QFontMetricsF metrics(format.toCharFormat().font());
    // Margins wider than the text would make the width negative, hence the floor at 0.
    return QSizeF(std::max(0.0, width), metrics.height());
}

void HorizontalRuleTextObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                          const QTextFormat&)
{
    // Rounded down so that both lines fall on whole steps from the top: a height of 17 puts them
    // at 8 and 9. Their length comes from the text edit and not from the rectangle, so 400 wide
    // draws 392.
    const double y = rect.y() + std::floor(rect.height() * 0.5);
    const double w = (mTextView != nullptr ? mTextView->width() : 0) - 8.0;
    if (w <= 0)
        return;
    painter->fillRect(QRectF(rect.x(), y, w, 1.0), QColor(Qt::lightGray));
    painter->fillRect(QRectF(rect.x(), y + 1.0, w, 1.0), QColor(Qt::white));
}

LinkableTextField::LinkableTextField(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    // With this off, a clicked link is reported through linkActivated and not opened by the label.
    setOpenExternalLinks(false);
    resetCursorRects();
}

void LinkableTextField::resetCursorRects()
{
    setCursor(Qt::PointingHandCursor);
}
