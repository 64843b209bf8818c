#include "LODrawTextLayout.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/HomogenMatrix3.hpp>
#include <com/sun/star/drawing/TextFitToSizeType.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XMasterPageTarget.hpp>
#include <com/sun/star/drawing/XMasterPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapeDescriptor.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/presentation/XHandoutMasterSupplier.hpp>
#include <com/sun/star/presentation/XPresentationPage.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XBroadcaster.hpp>

#include "LODocumentModel.h"
#include "LODrawOutliner.h"
#include "LOHostFontView.h"
#include "LOStoredDocumentShapes.h"
#include "LOUndoLock.h"
#include "LOUnoStrings.h"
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
const rtl::OUString kFontIndependentLineSpacing("FontIndependentLineSpacing");

// How a text shape's box follows its text. A box of a fixed size draws its
// text in the faces soffice has when it draws: only what the import sized
// after the text keeps the substitute's mark. A shape that grows with its
// text fits itself in the document's outliner (LODrawOutliner.h), which it
// leaves measuring lines as it does; one whose text is scaled to its box
// does not. A shape whose growth cannot be read is taken to be sized by its
// text, and to leave the outliner alone.
struct STextSizing
{
    bool readable = false;
    bool grows = false;
    drawing::TextFitToSizeType fit = drawing::TextFitToSizeType_NONE;

    bool SizedByItsText() const { return !readable || grows || fit != drawing::TextFitToSizeType_NONE; }
    bool FitsInTheOutliner() const
    {
        return readable && grows && fit != drawing::TextFitToSizeType_PROPORTIONAL &&
               fit != drawing::TextFitToSizeType_ALLLINES;
    }
};

STextSizing ReadSizing(const uno::Reference<beans::XPropertySet>& shape)
{
    static const rtl::OUString kSizing[] = {"TextAutoGrowHeight", "TextAutoGrowWidth", "TextFitToSize"};
    STextSizing sizing;
    const uno::Reference<beans::XMultiPropertySet> multiple(shape, uno::UNO_QUERY);
    if (!multiple.is())
        return sizing;
    try
    {
        const uno::Sequence<uno::Any> values =
            multiple->getPropertyValues(uno::Sequence<rtl::OUString>(kSizing, std::size(kSizing)));
        bool height = false;
        bool width = false;
        sizing.readable =
            values.getLength() == 3 && (values[0] >>= height) && (values[1] >>= width) && (values[2] >>= sizing.fit);
        sizing.grows = height || width;
    }
    catch (const uno::Exception&)
    {
        sizing.readable = false;
    }
    return sizing;
}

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

// A table lays its rows out again after each change of one of its cells;
// held, it does so once, as the hold ends, for all the changes meanwhile.
class SHeldTableLayout
{
public:
    explicit SHeldTableLayout(const uno::Reference<table::XCellRange>& table) : mTable(table, uno::UNO_QUERY)
    {
        if (mTable.is())
            mTable->lockBroadcasts();
    }
    ~SHeldTableLayout()
    {
        if (!mTable.is())
            return;
        try
        {
            mTable->unlockBroadcasts();
        }
        catch (const uno::Exception&)
        {
        }
    }
    SHeldTableLayout(const SHeldTableLayout&) = delete;
    SHeldTableLayout& operator=(const SHeldTableLayout&) = delete;

private:
    const uno::Reference<util::XBroadcaster> mTable;
};

class Relayout
{
public:
    // Lays the text out again, or (given where to) remembers the tables' rows.
    Relayout(const uno::Reference<frame::XModel>& model, const std::string& filter,
             const std::set<std::string>& families, const LODrawTextLayout::STableRows& remembered,
             LODrawTextLayout::STableRows* remember)
        : mModel(model),
          mFilter(filter),
          mRemembered(remembered),
          mRemember(remember),
          mStored(remembered.stored)
    {
        for (const std::string& family : families)
            mFamilies.insert(FromUtf8(family).toAsciiLowerCase());
    }

    // The pages and, a presentation's, their notes pages; the file stores
    // its own pages' shapes (drawn), not the masters'. An OpenDocument
    // presentation's import reads every master before the slides, and takes
    // the slide a new document holds for its first: each later slide is
    // made (made), as a PowerPoint file's are.
    void Pages(const uno::Reference<container::XIndexAccess>& pages, bool drawn, bool made = false)
    {
        for (sal_Int32 i = 0; pages.is() && i < pages->getCount() && mLeft > 0; ++i)
        {
            if (made && i > 0)
                SlideMade();
            PageAndNotes(uno::Reference<uno::XInterface>(pages->getByIndex(i), uno::UNO_QUERY), drawn ? i : -1);
        }
    }

    // A PowerPoint file's pages as its import takes them: each slide is made
    // first, then its master when no slide before it had that master, then
    // the slide's shapes and its notes page; the masters no slide has last.
    void SlidesWithTheirMasters(const uno::Reference<container::XIndexAccess>& masters,
                                const uno::Reference<container::XIndexAccess>& pages)
    {
        std::set<uno::Reference<uno::XInterface>> taken;
        const auto master = [&](const uno::Reference<uno::XInterface>& page)
        {
            if (page.is() && taken.insert(page).second)
                PageAndNotes(page, -1);
        };
        for (sal_Int32 i = 0; pages.is() && i < pages->getCount() && mLeft > 0; ++i)
        {
            const uno::Reference<uno::XInterface> page(pages->getByIndex(i), uno::UNO_QUERY);
            SlideMade();
            const uno::Reference<drawing::XMasterPageTarget> target(page, uno::UNO_QUERY);
            if (target.is())
                master(uno::Reference<uno::XInterface>(target->getMasterPage(), uno::UNO_QUERY));
            PageAndNotes(page, i);
        }
        for (sal_Int32 i = 0; masters.is() && i < masters->getCount() && mLeft > 0; ++i)
            master(uno::Reference<uno::XInterface>(masters->getByIndex(i), uno::UNO_QUERY));
    }

    // A page and, a presentation's, its notes page, the file's page of that
    // index (-1: none).
    void PageAndNotes(const uno::Reference<uno::XInterface>& page, sal_Int32 index)
    {
        Page(page, index, false);
        const uno::Reference<presentation::XPresentationPage> notes(page, uno::UNO_QUERY);
        if (notes.is())
            Page(notes->getNotesPage(), index, true);
    }

    // A page, the file's page of that index (-1: none) or its notes page.
    void Page(const uno::Reference<uno::XInterface>& page, sal_Int32 index = -1, bool notes = false)
    {
        mPage = uno::Reference<container::XIndexAccess>(page, uno::UNO_QUERY);
        mPageIndex = index;
        mNotesPage = notes;
        mPageShapes.reset();
        mPath.clear();
        Shapes(mPage, 0);
    }

    int Count() const { return mCount; }

private:
    void Shapes(const uno::Reference<container::XIndexAccess>& shapes, int depth)
    {
        if (!shapes.is() || depth > LODrawTextLayout::kMaxDepth)
            return;
        mPath.push_back(0);
        for (sal_Int32 i = 0; i < shapes->getCount() && mLeft > 0; ++i, --mLeft)
        {
            mPath.back() = i;
            const uno::Reference<uno::XInterface> shape(shapes->getByIndex(i), uno::UNO_QUERY);
            if (uno::Reference<drawing::XShapes>(shape, uno::UNO_QUERY).is())
            {
                Shapes(uno::Reference<container::XIndexAccess>(shape, uno::UNO_QUERY), depth + 1);
                continue;
            }
            Shape(shape);
        }
        mPath.pop_back();
    }

    void Shape(const uno::Reference<uno::XInterface>& shape)
    {
        const uno::Reference<lang::XServiceInfo> service(shape, uno::UNO_QUERY);
        const uno::Reference<beans::XPropertySet> properties(shape, uno::UNO_QUERY);
        if (!service.is() || !properties.is())
            return;
        try
        {
            // A table names no service of its kind, only its type.
            const rtl::OUString type = ShapeType(shape);
            if (type == kTableShape)
            {
                if (mRemember != nullptr)
                    Remember(properties);
                else if (Table(properties))
                    ++mCount;
            }
            else if (service->supportsService("com.sun.star.drawing.Text"))
            {
                const STextSizing sizing = ReadSizing(properties);
                if (sizing.FitsInTheOutliner())
                    mFitters.push_back(properties);
                if (mRemember != nullptr || !sizing.SizedByItsText() || !NamesAWantedFamily(shape))
                    return;
                if (type != kCustomShape)
                {
                    if (LayOutAgain(properties))
                        ++mCount;
                    return;
                }
                // A turned or upside-down shape grows about a place of its
                // turned box that a file's place does not give: it is laid
                // out from where the host left it, as the import would have
                // gone on, until its size holds.
                sal_Int32 substitutes = -1;
                if (Upright(properties))
                {
                    substitutes = uno::Reference<drawing::XShape>(shape, uno::UNO_QUERY_THROW)->getSize().Height;
                    PutBackStoredSize(shape);
                }
                if (FitToItsText(properties, substitutes))
                    ++mCount;
            }
        }
        catch (const uno::Exception& e)
        {
            OutputIndentedAndFormattedString(0, "*** ERROR:  laying a shape's text out again: %s",
                                             e.Message.toUtf8().getStr());
        }
    }

    static rtl::OUString ShapeType(const uno::Reference<uno::XInterface>& shape)
    {
        const uno::Reference<drawing::XShapeDescriptor> kind(shape, uno::UNO_QUERY);
        return kind.is() ? kind->getShapeType() : rtl::OUString();
    }

    // Whether the page's shapes are the file's, one for one and of their kinds.
    static bool Match(const uno::Reference<container::XIndexAccess>& shapes, const std::vector<SStoredShape>& stored,
                      int depth)
    {
        using EKind = SStoredShape::EKind;
        if (!shapes.is() || depth > LODrawTextLayout::kMaxDepth ||
            shapes->getCount() != static_cast<sal_Int32>(stored.size()))
            return false;
        for (sal_Int32 i = 0; i < shapes->getCount(); ++i)
        {
            const uno::Reference<uno::XInterface> shape(shapes->getByIndex(i), uno::UNO_QUERY);
            const rtl::OUString type = ShapeType(shape);
            const SStoredShape& own = stored[static_cast<size_t>(i)];
            const bool matches =
                own.kind == EKind::kTable    ? type == kTableShape
                : own.kind == EKind::kCustom ? type == kCustomShape
                : own.kind == EKind::kGroup
                    ? type == kGroupShape &&
                          Match(uno::Reference<container::XIndexAccess>(shape, uno::UNO_QUERY), own.members, depth + 1)
                : own.kind == EKind::kAny ? type != kTableShape
                                          : type != kTableShape && type != kCustomShape && type != kGroupShape;
            if (!matches)
                return false;
        }
        return true;
    }

    // The file's sizes, read at the first need.
    const LOStoredShapes& Stored()
    {
        if (!mStored)
            mStored = std::make_shared<const LOStoredShapes>(LOStoredDocumentShapes::Read(mModel, mFilter));
        return *mStored;
    }

    // The file's record of the shape being visited, or null where the file's
    // page is not the page soffice holds.
    const SStoredShape* StoredShape()
    {
        if (mPageIndex < 0 || mPath.empty())
            return nullptr;
        if (!mPageShapes)
        {
            const std::vector<SStoredPage>& pages = mNotesPage ? Stored().NotesPages() : Stored().Pages();
            const SStoredPage* page =
                static_cast<size_t>(mPageIndex) < pages.size() ? &pages[static_cast<size_t>(mPageIndex)] : nullptr;
            mPageShapes = page != nullptr && page->present && page->ordered && Match(mPage, page->shapes, 0)
                              ? &page->shapes
                              : nullptr;
        }
        const std::vector<SStoredShape>* shapes = *mPageShapes;
        const SStoredShape* at = nullptr;
        for (const sal_Int32 index : mPath)
        {
            if (shapes == nullptr || static_cast<size_t>(index) >= shapes->size())
                return nullptr;
            at = &(*shapes)[static_cast<size_t>(index)];
            shapes = &at->members;
        }
        return at;
    }

    // A custom shape fits itself to its text from the size it has, which the
    // substitute gave it: an upright one starts again from the file's place
    // and size.
    void PutBackStoredSize(const uno::Reference<uno::XInterface>& shape)
    {
        const SStoredShape* own = StoredShape();
        const uno::Reference<drawing::XShape> box(shape, uno::UNO_QUERY);
        if (own == nullptr || !box.is() || own->width <= 0 || own->height <= 0 ||
            (own->kind != SStoredShape::EKind::kCustom && own->kind != SStoredShape::EKind::kAny))
            return;
        if (own->x >= 0 && own->y >= 0)
            box->setPosition(awt::Point(static_cast<sal_Int32>(own->x), static_cast<sal_Int32>(own->y)));
        // Only a shape that grows in width took its width from its text; the
        // others keep the import's, which rounds the file's its own way.
        bool growsInWidth = false;
        (void)(uno::Reference<beans::XPropertySet>(shape, uno::UNO_QUERY_THROW)
                   ->getPropertyValue("TextAutoGrowWidth") >>= growsInWidth);
        box->setSize(awt::Size(growsInWidth ? static_cast<sal_Int32>(own->width) : box->getSize().Width,
                               static_cast<sal_Int32>(own->height)));
    }

    // Whether the shape is neither turned nor flipped upside down: its box's
    // corner is its Position and the file's place (soffice holds a vertical
    // flip as a turn, where Position names another corner).
    static bool Upright(const uno::Reference<beans::XPropertySet>& shape)
    {
        drawing::HomogenMatrix3 matrix;
        if (!(shape->getPropertyValue("Transformation") >>= matrix) || matrix.Line1.Column2 != 0 ||
            matrix.Line2.Column1 != 0 || matrix.Line1.Column1 <= 0 || matrix.Line2.Column2 <= 0)
            return false;
        uno::Sequence<beans::PropertyValue> geometry;
        (void)(shape->getPropertyValue("CustomShapeGeometry") >>= geometry);
        bool flipped = false;
        for (const beans::PropertyValue& each : geometry)
            if (each.Name == "MirroredY")
                (void)(each.Value >>= flipped);
        return !flipped;
    }

    // Whether the family is a given one; remembering, whether soffice lacks
    // it (the import laid its text out in a substitute).
    bool Wanted(const rtl::OUString& family) const
    {
        if (mRemember == nullptr)
            return mFamilies.count(family.toAsciiLowerCase()) != 0;
        const rtl::OString utf8 = family.toUtf8();
        return !family.isEmpty() && !LOHostFontView::Get().IsFamilyAvailable(
                                        std::string(utf8.getStr(), static_cast<size_t>(utf8.getLength())));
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
        // Until its text is asked for, a table's cell read during the opening
        // enumerates the paragraphs of the text soffice read last (another
        // shape's): a family on a cell's span or paragraph style went unseen.
        if (const uno::Reference<table::XCell> cell(shape, uno::UNO_QUERY); cell.is())
            if (const uno::Reference<text::XTextRange> text(shape, uno::UNO_QUERY); text.is())
                (void)text->getString();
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
        // A cell's text formatted again lays the rows out again: held, once
        // for all of the table's cells. The outliner is set up at the first
        // cell laid out again: most tables of a long deck need none.
        bool measured = false;
        bool laidOut = false;
        {
            const SHeldTableLayout held(cells);
            for (sal_Int32 row = 0; row < rows && mLeft > 0; ++row)
                for (sal_Int32 column = 0; column < columns && mLeft > 0; ++column, --mLeft)
                {
                    const uno::Reference<uno::XInterface> cell(cells->getCellByPosition(column, row), uno::UNO_QUERY);
                    if (!NamesAWantedFamily(cell))
                        continue;
                    if (!measured)
                        MeasureAsTheImport();
                    measured = true;
                    if (LayOutAgain(uno::Reference<beans::XPropertySet>(cell, uno::UNO_QUERY)))
                        laidOut = true;
                }
        }
        if (!laidOut)
            return false;
        const uno::Reference<drawing::XShape> box(shape, uno::UNO_QUERY_THROW);
        if (const SStoredShape* own = StoredTable(rows))
        {
            // The rows at the file's heights and the box at its size lay each
            // row out as the import does: to its height, or its text's where
            // that is larger.
            const uno::Reference<table::XTableRows> each = range->getRows();
            std::int64_t total = 0;
            for (sal_Int32 row = 0; row < rows; ++row)
            {
                const std::int64_t height = own->rowHeights[static_cast<size_t>(row)];
                uno::Reference<beans::XPropertySet>(each->getByIndex(row), uno::UNO_QUERY_THROW)
                    ->setPropertyValue(kHeight, uno::Any(static_cast<sal_Int32>(height)));
                total += height;
            }
            box->setSize(
                awt::Size(box->getSize().Width, static_cast<sal_Int32>(own->height > 0 ? own->height : total)));
            OutputIndentedAndFormattedString(0, "a table of %d rows laid out from the file's heights",
                                             static_cast<int>(rows));
            return true;
        }
        const uno::Reference<uno::XInterface> identity(shape, uno::UNO_QUERY);
        for (const auto& [table, fromText] : mRemembered.tables)
            if (table == identity)
                FitRowsToText(box, range->getRows(), fromText);
        return true;
    }

    // The import laid each table out in the outliner as the last shape before
    // it that fitted itself to its text had left it (the walk keeps the
    // import's order): the outliner is set so before a table is laid out,
    // whatever the shapes laid out again meanwhile left. A shape without
    // text fits nothing.
    bool ImportsMeasure()
    {
        for (auto at = mFitters.rbegin(); at != mFitters.rend(); ++at)
        {
            const uno::Reference<text::XTextRange> text(*at, uno::UNO_QUERY);
            if (!text.is() || text->getString().isEmpty())
                continue;
            (void)((*at)->getPropertyValue(kFontIndependentLineSpacing) >>= mFontIndependent);
            break;
        }
        mFitters.clear();
        return mFontIndependent;
    }

    void MeasureAsTheImport() { mMeasured = LODrawOutliner::SetFontIndependentLineSpacing(mModel, ImportsMeasure()); }

    // A slide the import makes, with its notes page and the placeholders
    // soffice gives it, leaves the outliner measuring by ascent and descent
    // again, whatever fitted itself before: its table measures so unless its
    // master, new with it, or its own shapes before it fit themselves
    // otherwise.
    void SlideMade()
    {
        mFitters.clear();
        mFontIndependent = false;
    }

public:
    // Leaves the outliner as the import left it, once a table had it set.
    void LeaveMeasureAsTheImport()
    {
        if (mMeasured)
            (void)LODrawOutliner::SetFontIndependentLineSpacing(mModel, ImportsMeasure());
    }

private:
    // The file's record of the table being visited, when it holds its rows.
    const SStoredShape* StoredTable(sal_Int32 rows)
    {
        const SStoredShape* own = StoredShape();
        return own != nullptr && own->kind == SStoredShape::EKind::kTable &&
                       own->rowHeights.size() == static_cast<size_t>(rows)
                   ? own
                   : nullptr;
    }

    // Whether the file's record of the table being visited stands for its
    // rows: they are the table's, or the file gives none (a PowerPoint
    // file's, whose import measures them its own way, which stands).
    bool FileHoldsTheRows(sal_Int32 rows)
    {
        const SStoredShape* own = StoredShape();
        return own != nullptr && own->kind == SStoredShape::EKind::kTable &&
               (own->rowHeights.empty() || own->rowHeights.size() == static_cast<size_t>(rows));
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
        if (!substituted || FileHoldsTheRows(range->getRows()->getCount()))
            return;
        const uno::Reference<table::XTableRows> rows = range->getRows();
        const std::vector<sal_Int32> stored = Heights(rows);
        MeasureAsTheImport();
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

    // A custom shape's text area follows its size (a round rectangle's
    // corners take more of a taller box), and a layout fits the box to its
    // text as the size before it let it: from the file's size one layout
    // ends where the import ends, or, where the taller box's text area holds
    // fewer words a line, higher than the text needs (up to some times
    // higher than the substitute left it). A box that ends higher than the
    // substitute's height (any box, for a height of -1) is laid out until
    // its size holds, at most kMaxFittings times: soffice's own layouts of
    // its text end there.
    static bool FitToItsText(const uno::Reference<beans::XPropertySet>& properties, sal_Int32 substitutes)
    {
        const uno::Reference<drawing::XShape> box(properties, uno::UNO_QUERY);
        if (!LayOutAgain(properties))
            return false;
        if (!box.is() || box->getSize().Height <= substitutes)
            return true;
        for (int fitting = 0; fitting < kMaxFittings; ++fitting)
        {
            const awt::Size before = box->getSize();
            (void)LayOutAgain(properties);
            const awt::Size after = box->getSize();
            if (after.Width == before.Width && after.Height == before.Height)
                break;
        }
        return true;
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

public:
    std::shared_ptr<const LOStoredShapes> TakeStored() { return std::move(mStored); }

private:
    // A box settles in a few layouts; one whose lines flip between two
    // sizes stops here.
    static constexpr int kMaxFittings = 8;
    static inline const rtl::OUString kTableShape = "com.sun.star.drawing.TableShape";
    static inline const rtl::OUString kCustomShape = "com.sun.star.drawing.CustomShape";
    static inline const rtl::OUString kGroupShape = "com.sun.star.drawing.GroupShape";

    const uno::Reference<frame::XModel> mModel;
    const std::string mFilter;
    const LODrawTextLayout::STableRows& mRemembered;
    LODrawTextLayout::STableRows* mRemember;
    std::shared_ptr<const LOStoredShapes> mStored;
    // The page being visited, the file's page of that index (-1 for none) or
    // its notes page, and the file's record of its shapes once looked up.
    uno::Reference<container::XIndexAccess> mPage;
    sal_Int32 mPageIndex = -1;
    bool mNotesPage = false;
    std::optional<const std::vector<SStoredShape>*> mPageShapes;
    // The shape's index in its page and in each group around it.
    std::vector<sal_Int32> mPath;
    std::set<rtl::OUString> mFamilies;
    // The shapes that fitted themselves in the outliner since it was last set
    // up for a table (or since the slide was made), in order, and how the
    // outliner measured lines after the ones before (a model's outliner
    // starts measuring by ascent and descent).
    std::vector<uno::Reference<beans::XPropertySet>> mFitters;
    bool mFontIndependent = false;
    bool mMeasured = false;
    int mLeft = LODrawTextLayout::kMaxShapes;
    int mCount = 0;
};
}  // namespace

namespace
{
// Walks the document's pages as the relayout says, its modified state kept
// and no undo step recorded; false for a document other than a drawing or
// a presentation.
bool Walk(const uno::Reference<frame::XModel>& model, const std::string& filter, Relayout& relayout)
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
        const uno::Reference<container::XIndexAccess> masterPages(masters->getMasterPages(), uno::UNO_QUERY);
        const uno::Reference<container::XIndexAccess> drawPages(pages->getDrawPages(), uno::UNO_QUERY);
        // A presentation's slides are made with placeholders; a drawing's
        // pages are not.
        const uno::Reference<presentation::XHandoutMasterSupplier> handout(model, uno::UNO_QUERY);
        if (LOStoredDocumentShapes::IsPowerPoint(filter))
            relayout.SlidesWithTheirMasters(masterPages, drawPages);
        else
        {
            relayout.Pages(masterPages, false);
            relayout.Pages(drawPages, true, handout.is());
        }
        if (handout.is())
            relayout.Page(handout->getHandoutMasterPage());
        relayout.LeaveMeasureAsTheImport();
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

LODrawTextLayout::STableRows LODrawTextLayout::RememberTableRows(const uno::Reference<frame::XModel>& model,
                                                                const std::string& filter)
{
    static const STableRows kNone;
    STableRows rows;
    // A table the file's rows match takes their heights; the others (cells
    // over whole rows, which soffice makes into fewer rows) are read here.
    Relayout remember(model, filter, {}, kNone, &rows);
    (void)Walk(model, filter, remember);
    rows.stored = remember.TakeStored();
    return rows;
}

int LODrawTextLayout::LayOutAgain(const uno::Reference<frame::XModel>& model, const std::string& filter,
                                  const std::set<std::string>& families, const STableRows& rows)
{
    if (families.empty())
        return 0;
    Relayout relayout(model, filter, families, rows, nullptr);
    if (!Walk(model, filter, relayout))
        return 0;
    OutputIndentedAndFormattedString(0, "%d shapes' text laid out again", relayout.Count());
    return relayout.Count();
}
