#pragma once

// PreviewPagination: where a printed preview list breaks its pages. Every
// page ends after a whole row: from the first row not yet placed, rows are
// added (height plus the list's spacing) while their sum fits the page; the
// first that does not fit opens the next page. A single row taller than a
// page leaves the printer's own bottom standing (or the limit, when that
// lies lower), and the pages after it go on from the cut. Sums are single precision, as the list lays its rows out.
//
// Coordinates are the printed list's, y growing downwards: a page runs
// from top to a larger bottom. One object per printed copy of the list;
// main thread.

#include <vector>

#include "GTypes.h"

class PreviewPagination
{
public:
    // The fraction of a page that may be pushed to the next one, so that a
    // row is never cut: nearly all of it.
    static constexpr double kHeightAdjustLimit = 0.95;

    // Each row's height plus the spacing, in row order (0 for a row that
    // is not laid out).
    explicit PreviewPagination(std::vector<float> rowHeights) : mRowHeights(std::move(rowHeights)) {}

    // The sum of the rows' heights, in single precision; 0 for no rows.
    static float totalHeight(const std::vector<float>& rowHeights);
    float totalHeight() const { return totalHeight(mRowHeights); }

    // The bottom limit of a page from top to proposedBottom: the highest
    // the bottom may be pulled up to.
    static double bottomLimit(double top, double proposedBottom)
    {
        return proposedBottom - kHeightAdjustLimit * (proposedBottom - top);
    }

    // The page's bottom: platformBottom is the printer's own answer for the
    // page from top to proposedBottom. A top of 0 starts a new run.
    double adjustPageHeight(double platformBottom, double top, double proposedBottom, double limit);
    void resetPaginationState()
    {
        mLastRowPaginated = 0;
        mPlacedOfRow = 0;
    }
    // The first row not placed on a page yet.
    TSInt32 lastRowPaginated() const { return mLastRowPaginated; }

    // The pages' top and bottom edges of a run from 0 to the list's total
    // height on pages pageHeight high, as the printer asks them one by one.
    std::vector<std::pair<double, double>> paginate(double pageHeight);

private:
    std::vector<float> mRowHeights;
    TSInt32 mLastRowPaginated = 0;
    // How much of row mLastRowPaginated earlier pages already hold.
    float mPlacedOfRow = 0;
};
