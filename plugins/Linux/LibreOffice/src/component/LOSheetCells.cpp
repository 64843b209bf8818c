#include "LOSheetCells.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XUniqueCellFormatRangesSupplier.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>

using namespace css;

uno::Reference<table::XCellRange> LOSheetCells::UsedArea(const uno::Reference<sheet::XSpreadsheet>& sheet)
{
    const uno::Reference<sheet::XUsedAreaCursor> cursor(sheet.is() ? sheet->createCursor() : nullptr, uno::UNO_QUERY);
    const uno::Reference<sheet::XCellRangeAddressable> address(cursor, uno::UNO_QUERY);
    if (!cursor.is() || !address.is())
        return nullptr;
    cursor->gotoStartOfUsedArea(false);
    cursor->gotoEndOfUsedArea(true);
    const table::CellRangeAddress used = address->getRangeAddress();
    return sheet->getCellRangeByPosition(used.StartColumn, used.StartRow, used.EndColumn, used.EndRow);
}

void LOSheetCells::ForEachFormatWithContent(
    const uno::Reference<table::XCellRange>& area, sal_Int64& formatsLeft,
    const std::function<void(const uno::Reference<sheet::XSheetCellRanges>&,
                             const uno::Reference<sheet::XSheetCellRanges>&)>& use)
{
    const sal_Int16 content =
        sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME | sheet::CellFlags::STRING | sheet::CellFlags::FORMULA;
    const uno::Reference<sheet::XUniqueCellFormatRangesSupplier> unique(area, uno::UNO_QUERY);
    const uno::Reference<container::XIndexAccess> formats(unique.is() ? unique->getUniqueCellFormatRanges() : nullptr);
    for (sal_Int32 i = 0; formats.is() && i < formats->getCount() && formatsLeft > 0; ++i, --formatsLeft)
    {
        const uno::Reference<sheet::XSheetCellRanges> format(formats->getByIndex(i), uno::UNO_QUERY);
        const uno::Reference<sheet::XCellRangesQuery> query(format, uno::UNO_QUERY);
        const uno::Reference<sheet::XSheetCellRanges> cells(query.is() ? query->queryContentCells(content) : nullptr);
        if (cells.is() && cells->getCount() > 0)
            use(format, cells);
    }
}
