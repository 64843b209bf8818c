#pragma once

// The cells of a Calc sheet by their formats, as the adapter reads them for
// their fonts: only the used area, and of each format only the cells with
// content (a format on empty cells draws nothing). A sheet has as many
// formats as differ from each other, tens in a workbook; the caller bounds
// how many it takes over a document.
//
// Threads: the caller's, under the adapter lock, as LODocumentModel.

#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/XCellRange.hpp>

#include <functional>

namespace LOSheetCells
{
// The sheet's used area, or null for a sheet that answers none.
css::uno::Reference<css::table::XCellRange> UsedArea(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet);

// Calls use with the cells of each format of the area that content cells
// have (the ranges' properties are the format's) and those content cells,
// taking at most formatsLeft formats and counting it down.
void ForEachFormatWithContent(
    const css::uno::Reference<css::table::XCellRange>& area, sal_Int64& formatsLeft,
    const std::function<void(const css::uno::Reference<css::sheet::XSheetCellRanges>& format,
                             const css::uno::Reference<css::sheet::XSheetCellRanges>& content)>& use);
}  // namespace LOSheetCells
