/*
 * Draws the selection's strings on one line from left to right and records where each item and
 * separator went.
 */
#include "WebPreviewSelectionInfoView.h"

#include <QFontMetrics>
#include <QPainter>

WebPreviewSelectionInfoView::WebPreviewSelectionInfoView(QWidget* parent) : QWidget(parent)
{
    setObjectName("selectionInfoView");
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    setFixedHeight(QFontMetrics(small).height() + 6);
}

void WebPreviewSelectionInfoView::setStrings(const std::vector<std::string>& strings)
{
    mStrings = strings;
    update();
}

void WebPreviewSelectionInfoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    mTextPositions.clear();
    mSeparatorPositions.clear();
    int x = 0;
    for (size_t i = 0; i < mStrings.size(); ++i)
    {
        if (mStrings[i].empty())
            continue;
        // The test is on the index, not on what was drawn: with an empty first string the second
        // still gets its separator, at 0, and its text at 5. With a first text 30 wide, the
        // separator is at 35 and the next text at 40.
        if (i > 0)
        {
            painter.setPen(Qt::darkGray);
            painter.drawLine(x, 0, x, height());
            mSeparatorPositions.push_back(x);
            x += kGap;
        }
        const QString text = QString::fromStdString(mStrings[i]);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(x, baseline, text);
        mTextPositions.push_back(x);
        x += metrics.boundingRect(text).width() + kGap;
    }
}
