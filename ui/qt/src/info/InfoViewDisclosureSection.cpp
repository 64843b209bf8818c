/*
 * Turns the committed lines of an InfoSectionModel into a text document, measures it and sets the
 * section's height to fit. commitChanges rewrites the text, then brings the button widgets up to
 * date, then calls updateFrame, which ends by placing the buttons from the laid-out lines. A
 * resize enters at updateFrame as well, because a new width wraps the text differently. The order
 * matters: placing needs both the widgets and a finished layout.
 */
#include "InfoViewDisclosureSection.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QIcon>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "ShellTextHelpers.h"

namespace
{
constexpr int kTextPixelSize = 11;
constexpr double kParagraphSpacing = 4;
constexpr double kListHeadIndent = 14;

QFont SectionFont(bool bold)
{
    // The desktop's sans-serif stands in for the system face.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(kTextPixelSize);
    font.setBold(bold);
    return font;
}

// The two text styles, made once for every section.
const QTextCharFormat& RunFormat(bool bold)
{
    // Made on the first call, which needs a running GUI application for its font. A later change
    // of the desktop font is not picked up.
    static const QTextCharFormat regular = []
    {
        QTextCharFormat format;
        format.setFont(SectionFont(false));
        return format;
    }();
    static const QTextCharFormat heavy = []
    {
        QTextCharFormat format;
        format.setFont(SectionFont(true));
        return format;
    }();
    return bold ? heavy : regular;
}
}  // namespace

InfoViewDisclosureSection::InfoViewDisclosureSection(double width, QWidget* parent)
    : QWidget(parent), mLabel(new QTextBrowser(this))
{
    const int w = static_cast<int>(width);
    setGeometry(0, 0, w, 2);
    // The geometry helper starts from the same frame as the widget, since updateFrame reports
    // changes against the frame it remembers.
    mGeometry.setPreviousFrame({0, 0, width, 2});
    mLabel->setGeometry(static_cast<int>(InfoSectionGeometry::kLabelX), static_cast<int>(InfoSectionGeometry::kLabelY),
                        std::max(0, w - static_cast<int>(InfoSectionGeometry::kLabelWidthInset)), 0);
    // setReadOnly sets the text interaction flags itself, so it has to come before
    // setTextInteractionFlags below, or text could be selected again.
    mLabel->setReadOnly(true);
    mLabel->setFocusPolicy(Qt::NoFocus);
    mLabel->setFrameShape(QFrame::NoFrame);
    mLabel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Otherwise QTextBrowser would follow a clicked link itself and replace the section's text
    // with the target.
    mLabel->setOpenLinks(false);
    mLabel->setOpenExternalLinks(false);
    mLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Without a margin the document's height is that of the text alone, and line positions count
    // from the label's corner.
    mLabel->document()->setDocumentMargin(0);
    mLabel->setFont(SectionFont(false));
    QPalette palette = mLabel->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, Qt::transparent);
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    mLabel->setPalette(palette);
    mLabel->viewport()->setAutoFillBackground(false);
    HorizontalRuleTextObject::Install(*mLabel);
    mLabel->setPlainText(QStringLiteral("\u2264Font Info\u2265"));
}

void InfoViewDisclosureSection::commitChanges()
{
    // The base class commits first, because the code below reads committedLines() and buttons().
    InfoSectionModel::commitChanges();
    QTextDocument* document = mLabel->document();
    // One edit block: the document is laid out once, not after each line.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setCharFormat(RunFormat(false));
    bool first = true;
    for (const SLine& line : committedLines())
    {
        QTextBlockFormat block;
        block.setBottomMargin(kParagraphSpacing);
        if (line.kind == kLine_List)
        {
            // The margin moves the whole paragraph in by 14 and the negative indent takes its
            // first line back to 0, so the bullet hangs and wrapped lines start at 14.
            block.setLeftMargin(kListHeadIndent);
            block.setTextIndent(-kListHeadIndent);
        }
        // An emptied document still has one block. The first line takes that block over instead of
        // inserting one, which would leave a blank paragraph on top. Each line thus starts a block
        // of its own, in order.
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        if (line.kind == kLine_Rule)
        {
            QTextCharFormat rule = RunFormat(false);
            rule.setObjectType(HorizontalRuleTextObject::kObjectType);
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), rule);
            continue;
        }
        // Counts the characters of the line already inserted, because the two unlinked characters
        // may be spread over several runs.
        int offset = 0;
        for (const SRun& run : line.runs)
        {
            const QString text = QString::fromStdString(run.text);
            QTextCharFormat format = RunFormat(run.bold);
            if (line.url && offset + text.size() > 2)
            {
                // The bullet and its space stay unlinked.
                const int plain = std::max(0, 2 - offset);
                cursor.insertText(text.left(plain), format);
                QTextCharFormat link = format;
                link.setAnchor(true);
                link.setAnchorHref(QString::fromStdString(*line.url));
                link.setForeground(Qt::blue);
                link.setFontUnderline(true);
                cursor.insertText(text.mid(plain), link);
            }
            else
                cursor.insertText(text, format);
            offset += text.size();
        }
    }
    cursor.endEditBlock();
    // The widgets must match the model before updateFrame, which reads their widths to place them.
    RebuildButtons();
    updateFrame();
}

const QIcon& InfoViewDisclosureSection::ButtonIcon(EButtonKind kind)
{
    // Looked up once: a theme look-up per refresh costs more than the layout.
    static const QIcon edit = QIcon::fromTheme(QStringLiteral("document-edit"));
    static const QIcon search = QIcon::fromTheme(QStringLiteral("edit-find"));
    return kind == kButton_Edit ? edit : search;
}

void InfoViewDisclosureSection::RebuildButtons()
{
    // The widgets are kept from commit to commit; a click asks the model
    // for the action of the button at its index.
    const std::vector<SButton>& models = buttons();
    // The pool only grows. Widgets beyond the model's count are hidden below and used again when a
    // later commit needs them.
    while (mButtonWidgets.size() < models.size())
    {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(12, 12));
        button->setFixedSize(16, 16);
        // Taken before push_back, so it is the new widget's own position: 0 for the first.
        const size_t index = mButtonWidgets.size();
        QObject::connect(button, &QToolButton::clicked, button,
                         [this, index]
                         {
                             // The index is checked at the click, as the current commit may have
                             // fewer buttons than the one the widget was made for.
                             if (index < buttons().size() && buttons()[index].action)
                                 buttons()[index].action();
                         });
        mButtonWidgets.push_back(button);
    }
    for (size_t i = 0; i < mButtonWidgets.size(); ++i)
    {
        QToolButton* button = mButtonWidgets[i];
        if (i >= models.size())
        {
            button->hide();
            continue;
        }
        const QIcon& icon = ButtonIcon(models[i].kind);
        if (!icon.isNull())
            button->setIcon(icon);
        else
            button->setText(models[i].kind == kButton_Edit ? QStringLiteral("\u270E") : QStringLiteral("\u2315"));
        button->setToolTip(QString::fromStdString(models[i].value.value_or(std::string())));
    }
}

bool InfoViewDisclosureSection::updateFrame()
{
    // setGeometry below can send a resize event, whose handler calls updateFrame again; the flag
    // ends that inner call at once.
    if (mMeasuring)
        return false;
    mMeasuring = true;
    QTextDocument* document = mLabel->document();
    // Setting the width lays the whole text out again even when it is the
    // same; the commit has laid it out at that width already.
    if (document->textWidth() != mLabel->width())
        document->setTextWidth(mLabel->width());
    // An empty document still reports the height of one line, so emptiness is settled first and
    // the used height forced to 0.
    const bool empty = document->isEmpty() || committedLines().empty();
    const double used = empty ? 0 : document->documentLayout()->documentSize().height();
    const QRect current = geometry();
    const bool changed = mGeometry.updateFrame(
        {double(current.x()), double(current.y()), double(current.width()), double(current.height())}, empty, used);
    const auto& frame = mGeometry.previousFrame();
    // Rounded up so that the last line is not cut: a text height of 30.2 gives a label of 31.
    const int labelHeight = static_cast<int>(std::ceil(used));
    if (mLabel->height() != labelHeight)
        mLabel->resize(mLabel->width(), labelHeight);
    if (changed)
        setGeometry(static_cast<int>(frame.x), static_cast<int>(frame.y), static_cast<int>(frame.width),
                    static_cast<int>(std::ceil(frame.height)));
    setMeasuredHeight(frame.height);
    if (!empty)
        updateButtons();
    else
        for (QToolButton* button : mButtonWidgets)
            button->hide();
    mMeasuring = false;
    return changed;
}

void InfoViewDisclosureSection::updateButtons()
{
    std::vector<InfoSectionGeometry::SParagraph> paragraphs;
    QTextDocument* document = mLabel->document();
    // Each block adds an entry, even one without a laid-out line, so that a paragraph's position
    // in the list stays that of its block.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    {
        InfoSectionGeometry::SParagraph paragraph;
        const QTextLayout* layout = block.layout();
        if (layout && layout->lineCount() > 0)
        {
            // The first line alone counts for a wrapped paragraph. naturalTextWidth is the width
            // of the text, not of the column, which lets a button follow the last word.
            const QTextLine line = layout->lineAt(0);
            const QPointF origin = layout->position();
            paragraph.lineRect = {origin.x() + line.x(), origin.y() + line.y(), line.naturalTextWidth(), line.height()};
            paragraph.baselineOffset = static_cast<float>(line.ascent());
        }
        paragraphs.push_back(paragraph);
    }
    std::vector<TSInt64> tags;
    std::vector<double> widths;
    for (const SButton& model : buttons())
        tags.push_back(model.tag);
    // Widths run parallel to tags; the second bound keeps the loop inside the pool of widgets.
    for (size_t i = 0; i < tags.size() && i < mButtonWidgets.size(); ++i)
        widths.push_back(mButtonWidgets[i]->width());
    const auto placements = InfoSectionGeometry::placeButtons(paragraphs, tags, widths);
    for (size_t i = 0; i < mButtonWidgets.size(); ++i)
    {
        QToolButton* button = mButtonWidgets[i];
        // Covers spare widgets of the pool as well as buttons that placeButtons marked as not
        // visible.
        if (i >= placements.size() || !placements[i].visible)
        {
            button->hide();
            continue;
        }
        // The label's x: the line rectangles are in its coordinates.
        button->move(static_cast<int>(placements[i].x + InfoSectionGeometry::kLabelX),
                     static_cast<int>(std::lround(placements[i].y)));
        button->show();
        button->raise();
    }
}

void InfoViewDisclosureSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The label gets its width first, because updateFrame wraps and measures the text at the
    // label's width. Its height is left for updateFrame to correct.
    mLabel->resize(std::max(0, width() - static_cast<int>(InfoSectionGeometry::kLabelWidthInset)), mLabel->height());
    updateFrame();
}
