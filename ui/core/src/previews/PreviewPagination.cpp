/*
 * Cuts a column of rows into pages, moving each page's bottom up to the end of the last row that
 * fits. Progress is kept between calls, so pages must be asked for from the top down; a top of 0
 * starts afresh.
 */
#include "PreviewPagination.h"

#include <algorithm>

float PreviewPagination::totalHeight(const std::vector<float>& rowHeights)
{
    float total = 0;
    for (const float height : rowHeights)
        total += height;
    return total;
}

// Rows of 40 with pages of 100 end the first page at 80. A single row of 250 gives bottoms 100,
// 200 and 250, with mPlacedOfRow at 100 and then 200. These figures hold while limit, the least
// bottom allowed, stays below them.
double PreviewPagination::adjustPageHeight(double platformBottom, double top, double proposedBottom, double limit)
{
    if (top == 0)
        resetPaginationState();
    double newBottom = platformBottom;
    const float available = static_cast<float>(proposedBottom - top);
    // A row taller than a page was cut at the previous page's bottom: only
    // its rest is still to place, so the rows after it keep their breaks.
    float sum = -mPlacedOfRow;
    size_t row = static_cast<size_t>(std::max<TSInt32>(mLastRowPaginated, 0));
    const size_t first = row;
    for (; row < mRowHeights.size(); ++row)
    {
        sum += mRowHeights[row];
        if (sum > available)
            break;
        newBottom = top + sum;
    }
    newBottom = std::max(newBottom, limit);
    if (row == first && row < mRowHeights.size())
        mPlacedOfRow += static_cast<float>(newBottom - top);
    else
        mPlacedOfRow = 0;
    mLastRowPaginated = row < mRowHeights.size() ? static_cast<TSInt32>(row) : 0;
    return newBottom;
}

std::vector<std::pair<double, double>> PreviewPagination::paginate(double pageHeight)
{
    std::vector<std::pair<double, double>> pages;
    const double total = totalHeight();
    if (pageHeight <= 0)
        return pages;
    double top = 0;
    while (top < total)
    {
        const double proposed = top + pageHeight;
        const double bottom = adjustPageHeight(proposed, top, proposed, bottomLimit(top, proposed));
        pages.emplace_back(top, bottom);
        top = bottom;
    }
    return pages;
}
