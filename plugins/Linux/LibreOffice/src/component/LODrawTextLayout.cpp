#include "LODrawTextLayout.h"

#include <algorithm>

#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/TextFitToSizeType.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XMasterPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapeDescriptor.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/presentation/XHandoutMasterSupplier.hpp>
#include <com/sun/star/presentation/XPresentationPage.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>

#include "LODocumentModel.h"
#include "LOHostFontView.h"
#include "LOUndoLock.h"
#include "PluginTraceLog.h"

using namespace css;

namespace
{
// A text attribute every text shape has, whose setting makes soffice format
// the text again.
const char kTextAttribute[] = "TextLeftDistance";

// The family names a text's attributes give, for each script.
const rtl::OUString kFamilyNames[] = {"CharFontName", "CharFontNameAsian", "CharFontNameComplex"};

const rtl::OUString kHeight("Height");

// Lays a table's rows out anew from their text: the rows at 0 and the box
// at its least fit each row to its text, or to its own height where that is
// larger; the box then ends at the rows' height.
void FitRowsToText(const uno::Reference<drawing::XShape>& box, const uno::Reference<table::XTableRows>& rows,
                   const std::vector<bool>& fromText)
{
    const awt::Size size = box->getSize();
    for (sal_Int32 row = 0; row < rows->getCount() && row < static_cast<sal_Int32>(fromText.size()); ++row)
        if (fromText[static_cast<size_t>(row)])
            uno::Reference<beans::XPropertySet>(rows->getByIndex(row), uno::UNO_QUERY_THROW)
                ->setPropertyValue(kHeight, uno::Any(sal_Int32(0)));
    box->setSize(awt::Size(size.Width, 1));
    sal_Int32 total = 0;
    for (sal_Int32 row = 0; row < rows->getCount(); ++row)
    {
        sal_Int32 height = 0;
        uno::Reference<beans::XPropertySet>(rows->getByIndex(row), uno::UNO_QUERY_THROW)->getPropertyValue(kHeight) >>=
            height;
        total += height;
    }
    box->setSize(awt::Size(size.Width, total));
}

std::vector<sal_Int32> Heights(const uno::Reference<table::XTableRows>& rows)
{
    std::vector<sal_Int32> heights;
    for (sal_Int32 row = 0; row < rows->getCount(); ++row)
    {
        sal_Int32 height = 0;
        uno::Reference<beans::XPropertySet>(rows->getByIndex(row), uno::UNO_QUERY_THROW)->getPropertyValue(kHeight) >>=
            height;
        heights.push_back(height);
    }
    return heights;
}

class Relayout
{
public:
    // Lays the text out again, or (given where to) remembers the tables' rows.
    Relayout(const std::set<std::string>& families, const LODrawTextLayout::STableRows& remembered,
             LODrawTextLayout::STableRows* remember)
        : mRemembered(remembered), mRemember(remember)
    {
        for (const std::string& family : families)
            mFamilies.insert(rtl::OUString(family.data(), static_cast<sal_Int32>(family.size()),
                                           RTL_TEXTENCODING_UTF8)
                                 .toAsciiLowerCase());
    }

    // The pages and, a presentation's, their notes pages.
    void Pages(const uno::Reference<container::XIndexAccess>& pages)
    {
        for (sal_Int32 i = 0; pages.is() && i < pages->getCount() && mLeft > 0; ++i)
        {
            const uno::Reference<uno::XInterface> page(pages->getByIndex(i), uno::UNO_QUERY);
            Shapes(uno::Reference<container::XIndexAccess>(page, uno::UNO_QUERY), 0);
            const uno::Reference<presentation::XPresentationPage> notes(page, uno::UNO_QUERY);
            if (notes.is())
                Shapes(uno::Reference<container::XIndexAccess>(notes->getNotesPage(), uno::UNO_QUERY), 0);
        }
    }

    void Page(const uno::Reference<uno::XInterface>& page)
    {
        Shapes(uno::Reference<container::XIndexAccess>(page, uno::UNO_QUERY), 0);
    }

    int Count() const { return mCount; }

private:
    void Shapes(const uno::Reference<container::XIndexAccess>& shapes, int depth)
    {
        if (!shapes.is() || depth > LODrawTextLayout::kMaxDepth)
            return;
        for (sal_Int32 i = 0; i < shapes->getCount() && mLeft > 0; ++i, --mLeft)
        {
            const uno::Reference<uno::XInterface> shape(shapes->getByIndex(i), uno::UNO_QUERY);
            if (uno::Reference<drawing::XShapes>(shape, uno::UNO_QUERY).is())
            {
                Shapes(uno::Reference<container::XIndexAccess>(shape, uno::UNO_QUERY), depth + 1);
                continue;
            }
            const uno::Reference<lang::XServiceInfo> service(shape, uno::UNO_QUERY);
            const uno::Reference<beans::XPropertySet> properties(shape, uno::UNO_QUERY);
            if (!service.is() || !properties.is())
                continue;
            try
            {
                // A table names no service of its kind, only its type.
                const uno::Reference<drawing::XShapeDescriptor> kind(shape, uno::UNO_QUERY);
                if (kind.is() && kind->getShapeType() == "com.sun.star.drawing.TableShape")
                {
                    if (mRemember != nullptr)
                        Remember(properties);
                    else if (Table(properties))
                        ++mCount;
                }
                else if (mRemember != nullptr)
                    continue;
                else if (service->supportsService("com.sun.star.drawing.Text") && SizedByItsText(properties) &&
                         NamesAWantedFamily(shape) && LayOutAgain(properties))
                    ++mCount;
            }
            catch (const uno::Exception& e)
            {
                OutputIndentedAndFormattedString(0, "*** ERROR:  laying a shape's text out again: %s",
                                                 e.Message.toUtf8().getStr());
            }
        }
    }

    // Whether the shape's size or its text's scale follows its text: a box
    // of a fixed size draws its text in the faces soffice has when it draws,
    // only what the import sized after the text keeps the substitute's mark.
    // A shape whose growth cannot be read is taken to grow.
    static bool SizedByItsText(const uno::Reference<beans::XPropertySet>& shape)
    {
        static const rtl::OUString kSizing[] = {"TextAutoGrowHeight", "TextAutoGrowWidth", "TextFitToSize"};
        const uno::Reference<beans::XMultiPropertySet> multiple(shape, uno::UNO_QUERY);
        if (!multiple.is())
            return true;
        try
        {
            const uno::Sequence<uno::Any> values =
                multiple->getPropertyValues(uno::Sequence<rtl::OUString>(kSizing, std::size(kSizing)));
            bool grows = false;
            drawing::TextFitToSizeType fit = drawing::TextFitToSizeType_NONE;
            if (values.getLength() != 3 || !(values[2] >>= fit))
                return true;
            for (sal_Int32 i = 0; i < 2; ++i)
                if (!(values[i] >>= grows) || grows)
                    return true;
            return fit != drawing::TextFitToSizeType_NONE;
        }
        catch (const uno::Exception&)
        {
            return true;
        }
    }

    // Whether the family is a given one; remembering, whether soffice lacks
    // it (the import laid its text out in a substitute).
    bool Wanted(const rtl::OUString& family) const
    {
        if (mRemember == nullptr)
            return mFamilies.count(family.toAsciiLowerCase()) != 0;
        const rtl::OString utf8 = family.toUtf8();
        return !family.isEmpty() &&
               !LOHostFontView::Get().IsFamilyAvailable(std::string(utf8.getStr(), static_cast<size_t>(utf8.getLength())));
    }

    // Whether the attributes name a wanted family ("A;B" lists of alternatives
    // each name theirs).
    bool Names(const uno::Reference<beans::XPropertySet>& attributes) const
    {
        const uno::Reference<beans::XMultiPropertySet> multiple(attributes, uno::UNO_QUERY);
        if (!multiple.is())
            return false;
        uno::Sequence<uno::Any> values;
        try
        {
            values = multiple->getPropertyValues(uno::Sequence<rtl::OUString>(kFamilyNames, std::size(kFamilyNames)));
        }
        catch (const uno::Exception&)
        {
            return false;
        }
        for (const uno::Any& value : values)
        {
            rtl::OUString names;
            if (!(value >>= names))
                continue;
            for (sal_Int32 at = 0; at >= 0;)
                if (Wanted(names.getToken(0, ';', at).trim()))
                    return true;
        }
        return false;
    }

    // The shape's own attributes, then its text's portions.
    bool NamesAWantedFamily(const uno::Reference<uno::XInterface>& shape) const
    {
        if (Names(uno::Reference<beans::XPropertySet>(shape, uno::UNO_QUERY)))
            return true;
        const uno::Reference<container::XEnumerationAccess> paragraphs(shape, uno::UNO_QUERY);
        const uno::Reference<container::XEnumeration> each =
            paragraphs.is() ? paragraphs->createEnumeration() : nullptr;
        int left = LODrawTextLayout::kMaxPortions;
        while (each.is() && each->hasMoreElements() && left > 0)
        {
            const uno::Reference<container::XEnumerationAccess> portions(each->nextElement(), uno::UNO_QUERY);
            const uno::Reference<container::XEnumeration> portion =
                portions.is() ? portions->createEnumeration() : nullptr;
            for (; portion.is() && portion->hasMoreElements() && left > 0; --left)
                if (Names(uno::Reference<beans::XPropertySet>(portion->nextElement(), uno::UNO_QUERY)))
                    return true;
        }
        return false;
    }

    // A table's cells are texts of their own, which the shape's attributes do
    // not reach: each cell naming a given family has its text formatted
    // again, which lays the rows out again to the heights their text needs.
    bool Table(const uno::Reference<beans::XPropertySet>& shape)
    {
        const uno::Reference<table::XCellRange> cells(shape->getPropertyValue("Model"), uno::UNO_QUERY);
        const uno::Reference<table::XColumnRowRange> range(cells, uno::UNO_QUERY);
        if (!cells.is() || !range.is())
            return false;
        const sal_Int32 rows = range->getRows()->getCount();
        const sal_Int32 columns = range->getColumns()->getCount();
        bool laidOut = false;
        for (sal_Int32 row = 0; row < rows && mLeft > 0; ++row)
            for (sal_Int32 column = 0; column < columns && mLeft > 0; ++column, --mLeft)
            {
                const uno::Reference<uno::XInterface> cell(cells->getCellByPosition(column, row), uno::UNO_QUERY);
                if (NamesAWantedFamily(cell) && LayOutAgain(uno::Reference<beans::XPropertySet>(cell, uno::UNO_QUERY)))
                    laidOut = true;
            }
        const uno::Reference<uno::XInterface> identity(shape, uno::UNO_QUERY);
        for (const auto& [table, fromText] : mRemembered.tables)
            if (laidOut && table == identity)
                FitRowsToText(uno::Reference<drawing::XShape>(shape, uno::UNO_QUERY_THROW), range->getRows(), fromText);
        return laidOut;
    }

    // The rows at 0 and the box at its least lay each row out to its text's
    // height, which a row of that height or less held; the rows' heights and
    // the box are then put back.
    // Only a table whose text names a family soffice lacks is read so.
    void Remember(const uno::Reference<beans::XPropertySet>& shape)
    {
        const uno::Reference<table::XColumnRowRange> range(shape->getPropertyValue("Model"), uno::UNO_QUERY);
        const uno::Reference<table::XCellRange> cells(range, uno::UNO_QUERY);
        const uno::Reference<drawing::XShape> box(shape, uno::UNO_QUERY);
        if (!range.is() || !cells.is() || !box.is())
            return;
        bool substituted = false;
        const sal_Int32 columns = range->getColumns()->getCount();
        for (sal_Int32 row = 0; row < range->getRows()->getCount() && !substituted && mLeft > 0; ++row)
            for (sal_Int32 column = 0; column < columns && !substituted && mLeft > 0; ++column, --mLeft)
                substituted = NamesAWantedFamily(cells->getCellByPosition(column, row));
        if (!substituted)
            return;
        const uno::Reference<table::XTableRows> rows = range->getRows();
        const std::vector<sal_Int32> stored = Heights(rows);
        FitRowsToText(box, rows, std::vector<bool>(stored.size(), true));
        const std::vector<sal_Int32> text = Heights(rows);
        std::vector<bool> fromText;
        sal_Int32 total = 0;
        for (size_t row = 0; row < stored.size() && row < text.size(); ++row)
        {
            fromText.push_back(stored[row] <= text[row]);
            uno::Reference<beans::XPropertySet>(rows->getByIndex(static_cast<sal_Int32>(row)), uno::UNO_QUERY_THROW)
                ->setPropertyValue(kHeight, uno::Any(stored[row]));
            total += stored[row];
        }
        // Rows that fill the box are not spread over it again.
        box->setSize(awt::Size(box->getSize().Width, total));
        OutputIndentedAndFormattedString(0, "a table of %d rows, %d of them at their text's height",
                                         static_cast<int>(fromText.size()),
                                         static_cast<int>(std::count(fromText.begin(), fromText.end(), true)));
        mRemember->tables.emplace_back(uno::Reference<uno::XInterface>(shape, uno::UNO_QUERY), std::move(fromText));
    }

    // Sets the attribute to its value, which formats the text, and puts its
    // state back: a value the shape did not hold itself is cleared again.
    static bool LayOutAgain(const uno::Reference<beans::XPropertySet>& properties)
    {
        const rtl::OUString name = rtl::OUString::createFromAscii(kTextAttribute);
        const uno::Reference<beans::XPropertyState> state(properties, uno::UNO_QUERY);
        if (!properties.is() || !state.is())
            return false;
        const bool ownValue = state->getPropertyState(name) == beans::PropertyState_DIRECT_VALUE;
        properties->setPropertyValue(name, properties->getPropertyValue(name));
        if (!ownValue)
            state->setPropertyToDefault(name);
        return true;
    }

    const LODrawTextLayout::STableRows& mRemembered;
    LODrawTextLayout::STableRows* mRemember;
    std::set<rtl::OUString> mFamilies;
    int mLeft = LODrawTextLayout::kMaxShapes;
    int mCount = 0;
};
}  // namespace

namespace
{
// Walks the document's pages as the relayout says, its modified state kept
// and no undo step recorded; false for a document other than a drawing or
// a presentation.
bool Walk(const uno::Reference<frame::XModel>& model, Relayout& relayout)
{
    const uno::Reference<drawing::XMasterPagesSupplier> masters(model, uno::UNO_QUERY);
    const uno::Reference<drawing::XDrawPagesSupplier> pages(model, uno::UNO_QUERY);
    if (!masters.is() || !pages.is())
        return false;
    const bool modified = LODocumentModel::IsModified(model);
    try
    {
        // Changes no undo step records: the document is as it was opened.
        const SLOUndoLock undoLock(model);
        relayout.Pages(uno::Reference<container::XIndexAccess>(masters->getMasterPages(), uno::UNO_QUERY));
        relayout.Pages(uno::Reference<container::XIndexAccess>(pages->getDrawPages(), uno::UNO_QUERY));
        const uno::Reference<presentation::XHandoutMasterSupplier> handout(model, uno::UNO_QUERY);
        if (handout.is())
            relayout.Page(handout->getHandoutMasterPage());
    }
    catch (const uno::Exception& e)
    {
        OutputIndentedAndFormattedString(0, "*** ERROR:  laying the pages' text out again: %s",
                                         e.Message.toUtf8().getStr());
    }
    LODocumentModel::SetModified(model, modified);
    return true;
}
}  // namespace

LODrawTextLayout::STableRows LODrawTextLayout::RememberTableRows(const uno::Reference<frame::XModel>& model)
{
    static const STableRows kNone;
    STableRows rows;
    Relayout remember({}, kNone, &rows);
    (void)Walk(model, remember);
    return rows;
}

int LODrawTextLayout::LayOutAgain(const uno::Reference<frame::XModel>& model, const std::set<std::string>& families,
                                  const STableRows& rows)
{
    if (families.empty())
        return 0;
    Relayout relayout(families, rows, nullptr);
    if (!Walk(model, relayout))
        return 0;
    OutputIndentedAndFormattedString(0, "%d shapes' text laid out again", relayout.Count());
    return relayout.Count();
}
