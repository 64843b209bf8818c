#include "LODrawTextLayout.h"

#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XMasterPagesSupplier.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/presentation/XHandoutMasterSupplier.hpp>
#include <com/sun/star/presentation/XPresentationPage.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>

#include "LODocumentModel.h"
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

class Relayout
{
public:
    explicit Relayout(const std::set<std::string>& families)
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
                if (service->supportsService("com.sun.star.drawing.TableShape"))
                {
                    if (Table(properties))
                        ++mCount;
                }
                else if (service->supportsService("com.sun.star.drawing.Text") && NamesAGivenFamily(shape) &&
                         LayOutAgain(properties))
                    ++mCount;
            }
            catch (const uno::Exception& e)
            {
                OutputIndentedAndFormattedString(0, "*** ERROR:  laying a shape's text out again: %s",
                                                 e.Message.toUtf8().getStr());
            }
        }
    }

    // Whether the attributes name a given family ("A;B" lists of alternatives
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
                if (mFamilies.count(names.getToken(0, ';', at).trim().toAsciiLowerCase()) != 0)
                    return true;
        }
        return false;
    }

    // The shape's own attributes, then its text's portions.
    bool NamesAGivenFamily(const uno::Reference<uno::XInterface>& shape) const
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
                if (NamesAGivenFamily(cell) && LayOutAgain(uno::Reference<beans::XPropertySet>(cell, uno::UNO_QUERY)))
                    laidOut = true;
            }
        return laidOut;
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

    std::set<rtl::OUString> mFamilies;
    int mLeft = LODrawTextLayout::kMaxShapes;
    int mCount = 0;
};
}  // namespace

int LODrawTextLayout::LayOutAgain(const uno::Reference<frame::XModel>& model, const std::set<std::string>& families)
{
    const uno::Reference<drawing::XMasterPagesSupplier> masters(model, uno::UNO_QUERY);
    const uno::Reference<drawing::XDrawPagesSupplier> pages(model, uno::UNO_QUERY);
    if (!masters.is() || !pages.is() || families.empty())
        return 0;
    Relayout relayout(families);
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
    OutputIndentedAndFormattedString(0, "%d shapes' text laid out again", relayout.Count());
    return relayout.Count();
}
