/*
 * Reads the shapes of OpenDocument pages and of presentation slides from XML into page records, in
 * the order the XML gives them. EachElement hands element starts to a callback, and SPageBuilder
 * works out from their depths which page, group or hyperlink is still open. A callback must
 * therefore call At before it tests or adds anything. The counts of shapes and rows carry over
 * from call to call, so the caps hold for the whole object. For slides, the order and the
 * relationships are read apart, and ReadSlide then appends one page a call.
 */
#include "LOStoredShapes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "LOXmlStream.h"
#include "PluginTraceLog.h"

namespace
{
const char kDraw[] = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
const char kDr3d[] = "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0";
const char kPresentation[] = "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0";
const char kStyle[] = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const char kSvg[] = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
const char kTable[] = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const char kSlide[] = "http://schemas.openxmlformats.org/presentationml/2006/main";
const char kDrawingML[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char kCompatibility[] = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const char kOfficeRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kPackageRelationships[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// The elements an OpenDocument page holds as shapes of soffice's, one each.
const char* const kOdfShapes[] = {"rect",    "line",      "polyline", "polygon",        "regular-polygon", "path",
                                  "circle",  "ellipse",   "g",        "page-thumbnail", "frame",           "measure",
                                  "caption", "connector", "control",  "custom-shape"};
// A slide's: one shape each (markup-compatibility's alternatives give one).
const char* const kSlideShapes[] = {"sp", "grpSp", "graphicFrame", "cxnSp", "pic", "contentPart"};

// EMU a 1/100 mm.
constexpr std::int64_t kEmu = 360;

bool HasAttribute(xmlTextReader* reader, const char* name, const char* ns)
{
    return LOXmlAttribute(reader, name, ns).has_value();
}

std::string Attribute(xmlTextReader* reader, const char* name, const char* ns)
{
    return LOXmlAttribute(reader, name, ns).value_or(std::string());
}

bool Is(xmlTextReader* reader, const char* localName, const char* ns)
{
    return LOXmlIs(reader, localName, ns);
}

template <size_t N>
bool IsOneOf(xmlTextReader* reader, const char* const (&names)[N], const char* ns)
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* name) { return Is(reader, name, ns); });
}

// A whole number of EMU in 1/100 mm, or -1.
std::int64_t Emu(const std::string& text)
{
    // Eighteen digits fit in 64 bits, so the conversion cannot overflow. A minus sign is no digit,
    // so a negative number gives -1 like a missing one.
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return -1;
    // Adding half the divisor rounds to the nearest: 914400 EMU, one inch, gives 2540.
    return (std::strtoll(text.c_str(), nullptr, 10) + kEmu / 2) / kEmu;
}

// The shapes of the pages read so far and where the reader stands among them.
class SPageBuilder
{
public:
    // Both counts belong to the caller and are lowered in place, so they must outlive the builder,
    // and the caller reads from them what was used.
    SPageBuilder(std::size_t& shapes, std::size_t& rows) : mShapesLeft(shapes), mRowsLeft(rows) {}

    // The element at depth ends what it does not lie inside.
    void At(int depth)
    {
        // No end tags are reported, so an open element is known to have ended when another comes
        // at its depth or above. A group at depth 5 stays open for an element at 6 and is closed
        // by one at 5.
        while (!mContainers.empty() && mContainers.back().depth >= depth)
            mContainers.pop_back();
        if (mShapeDepth >= depth)
        {
            mShape = nullptr;
            mShapeDepth = -1;
        }
        if (mLinkDepth >= depth)
            mLinkDepth = -1;
    }

    void StartPage(SStoredPage& page, int depth)
    {
        // Notes lie inside their page but replace it as the outermost container, so their shapes
        // go to the notes' own record.
        mContainers.clear();
        page.present = true;
        mPage = &page;
        // The builder keeps addresses into the page until the next StartPage. A caller that
        // appends a page, which may move the earlier ones, has to start it at once.
        mContainers.push_back({depth, &page.shapes});
    }

    // A hyperlink around a shape stands for nothing itself.
    void Link(int depth)
    {
        // Counts just directly inside the innermost page or group; a link deeper within a shape is
        // ignored.
        if (!mContainers.empty() && depth == mContainers.back().depth + 1)
            mLinkDepth = depth;
    }

    // Whether an element at depth is a shape of the innermost page or group.
    bool IsMemberDepth(int depth) const
    {
        if (mContainers.empty())
            return false;
        const int top = mContainers.back().depth;
        // With a page at depth 3, a shape stands at 4, or at 5 when a link is open at 4. Anything
        // deeper belongs to a shape's content.
        return depth == top + 1 || (mLinkDepth == top + 1 && depth == top + 2);
    }

    // A new shape of the innermost page or group, or null past the caps (the
    // page is then no longer a whole record).
    SStoredShape* Add(SStoredShape::EKind kind, int depth)
    {
        if (mShapesLeft == 0 || mContainers.empty())
        {
            // Clearing ordered tells the user of the record that shapes are missing from it.
            if (mPage != nullptr)
                mPage->ordered = false;
            return nullptr;
        }
        --mShapesLeft;
        std::vector<SStoredShape>& into = *mContainers.back().shapes;
        // Growing the vector may move the shapes before this one. That harms no open container,
        // because At has already dropped any earlier group of the same parent, and an open group
        // receives its members in its own vector.
        into.push_back({});
        mShape = &into.back();
        mShape->kind = kind;
        mShapeDepth = depth;
        if (kind == SStoredShape::EKind::kGroup)
        {
            // The list holds the page as well, so kMaxDepth groups can be open within it. A group
            // nested deeper is kept as a shape, but its members are not.
            if (mContainers.size() <= static_cast<size_t>(LOStoredShapes::kMaxDepth))
                mContainers.push_back({depth, &mShape->members});
            else
                mPage->ordered = false;
        }
        return mShape;
    }

    void AddRow(std::int64_t height, std::int64_t repeated)
    {
        if (mShape == nullptr || mShape->kind != SStoredShape::EKind::kTable)
            return;
        // A repeated row is stored once for each repeat. With 3 repeats and room for 2, two are
        // stored, one is left over and the page loses its ordered mark.
        for (; repeated > 0 && mRowsLeft > 0; --repeated, --mRowsLeft)
            mShape->rowHeights.push_back(height);
        if (repeated > 0)
            mPage->ordered = false;
    }

    // Null once the last added shape has ended. After a group's member ends it is null as well,
    // though the group is still open, since the group is not restored as the current shape.
    SStoredShape* Shape() const { return mShape; }
    // Whether the reader stands inside a group.
    bool InGroup() const { return mContainers.size() > 1; }
    int ShapeDepth() const { return mShapeDepth; }
    SStoredPage* Page() const { return mPage; }

private:
    struct SContainer
    {
        int depth;
        std::vector<SStoredShape>* shapes;
    };
    // The page comes first, then the open groups from the outermost inwards; InGroup relies on
    // this.
    std::vector<SContainer> mContainers;
    SStoredPage* mPage = nullptr;
    SStoredShape* mShape = nullptr;
    int mShapeDepth = -1;
    int mLinkDepth = -1;
    std::size_t& mShapesLeft;
    std::size_t& mRowsLeft;
};

void SayFault(int result)
{
    // A negative result is the reader's error, while 0 is the normal end of the stream.
    if (result < 0)
        OutputIndentedAndFormattedString(0, "The document's XML ends in a fault; its shapes read before it are kept");
}
}  // namespace

// Gives 1/100 mm, so "2.5cm" becomes 2500 and "1in" 2540. The unit must follow the number directly
// and end the text; a bare number, a negative one or an unknown unit gives -1, as does an empty
// text.
std::int64_t LOStoredLength(const std::string& text)
{
    static const struct
    {
        const char* unit;
        double hundredthsOfAMillimetre;
    } kUnits[] = {{"cm", 1000.0},      {"mm", 100.0},      {"in", 2540.0},
                  {"pt", 2540.0 / 72}, {"pc", 2540.0 / 6}, {"px", 2540.0 / 96}};
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The upper limit keeps the product well within 64 bits for any unit, so the rounding below
    // cannot overflow.
    if (end == text.c_str() || !std::isfinite(value) || value < 0 || value > 1e7)
        return -1;
    for (const auto& unit : kUnits)
        if (std::strcmp(end, unit.unit) == 0)
            return static_cast<std::int64_t>(std::llround(value * unit.hundredthsOfAMillimetre));
    return -1;
}

namespace
{
// Calls element on each element of the stream until it returns false.
void EachElement(const LOStoredShapes::Source& source, const std::function<bool(xmlTextReader*)>& element)
{
    LOXmlStream stream(source, LOStoredShapes::kMaxXmlBytes);
    const LOXmlReader reader = stream.OpenReader();
    int result = 0;
    // A stream that cannot be opened leaves result at 0 and ends quietly. A callback that returns
    // false also leaves without a message, as stopping early is no fault.
    while (reader && (result = xmlTextReaderRead(reader.get())) == 1)
        if (xmlTextReaderNodeType(reader.get()) == XML_READER_TYPE_ELEMENT && !element(reader.get()))
            return;
    SayFault(result);
}
}  // namespace

void LOStoredShapes::ReadOpenDocument(const Source& source)
{
    // What earlier calls used is taken off the caps. The inner minimum keeps the unsigned
    // subtraction from wrapping round, and the totals are written back after the reading.
    std::size_t shapesLeft = kMaxShapes - std::min(mShapes, kMaxShapes);
    std::size_t rowsLeft = kMaxRows - std::min(mRows, kMaxRows);
    SPageBuilder pages(shapesLeft, rowsLeft);
    // The row style being read: its depth and name.
    int styleDepth = -1;
    std::string styleName;
    EachElement(
        source,
        [&](xmlTextReader* r)
        {
            const int depth = xmlTextReaderDepth(r);
            // Comes before every test below, which would otherwise see shapes and groups that have
            // already ended.
            pages.At(depth);
            if (styleDepth >= depth)
                styleDepth = -1;
            // Row styles are gathered in the same pass that reads the rows, so a style has to come
            // before the tables that name it. They are kept in the object and serve later streams
            // too.
            if (Is(r, "style", kStyle) && Attribute(r, "family", kStyle) == "table-row")
            {
                styleDepth = depth;
                styleName = Attribute(r, "name", kStyle);
            }
            else if (styleDepth >= 0 && Is(r, "table-row-properties", kStyle))
            {
                std::int64_t height = LOStoredLength(Attribute(r, "row-height", kStyle));
                // An exact row height wins; the minimum height is the fallback when it is absent
                // or unusable.
                if (height < 0)
                    height = LOStoredLength(Attribute(r, "min-row-height", kStyle));
                if (height >= 0 && mRowStyles.size() < kMaxRows)
                    mRowStyles[styleName] = height;
            }
            else if (Is(r, "page", kDraw) && mPages.size() < kMaxPages)
            {
                // Pages and notes grow together, so the same index gives a page and its notes. A
                // page past the cap opens no container, and its shapes are passed over because
                // they are members of nothing.
                mPages.emplace_back();
                mNotes.emplace_back();
                pages.StartPage(mPages.back(), depth);
            }
            else if (Is(r, "notes", kPresentation) && pages.IsMemberDepth(depth) && pages.Page() == &mPages.back())
                pages.StartPage(mNotes.back(), depth);
            else if (Is(r, "a", kDraw))
                pages.Link(depth);
            else if (pages.IsMemberDepth(depth) && (IsOneOf(r, kOdfShapes, kDraw) || Is(r, "scene", kDr3d)))
            {
                using EKind = SStoredShape::EKind;
                const EKind kind = Is(r, "g", kDraw)              ? EKind::kGroup
                                   : Is(r, "custom-shape", kDraw) ? EKind::kCustom
                                                                  : EKind::kOther;
                // An explicit z-index can stack shapes otherwise than the XML lists them, so the
                // page's order is no longer relied on.
                if (HasAttribute(r, "z-index", kDraw))
                    pages.Page()->ordered = false;
                // Past the cap on shapes nothing more is kept: the reading ends.
                SStoredShape* shape = pages.Add(kind, depth);
                if (shape == nullptr)
                    return false;
                shape->width = LOStoredLength(Attribute(r, "width", kSvg));
                shape->height = LOStoredLength(Attribute(r, "height", kSvg));
                // With a transform, x and y keep their initial values, as they alone would not
                // give the shape's place.
                if (!HasAttribute(r, "transform", kDraw))
                {
                    shape->x = LOStoredLength(Attribute(r, "x", kSvg));
                    shape->y = LOStoredLength(Attribute(r, "y", kSvg));
                }
            }
            else if (pages.Shape() != nullptr && Is(r, "table", kTable) && depth == pages.ShapeDepth() + 1 &&
                     pages.Shape()->kind == SStoredShape::EKind::kOther)
                pages.Shape()->kind = SStoredShape::EKind::kTable;
            else if (pages.Shape() != nullptr && Is(r, "table-row", kTable))
            {
                const auto style = mRowStyles.find(Attribute(r, "style-name", kTable));
                const std::string repeated = Attribute(r, "number-rows-repeated", kTable);
                // Text that is no number converts to 0 and the clamp makes it 1, so a row counts
                // at least once; a huge count is cut to kMaxRows.
                const long count = repeated.empty() ? 1 : std::strtol(repeated.c_str(), nullptr, 10);
                // A row whose style is unknown still takes its place in the list, with height 0.
                pages.AddRow(style != mRowStyles.end() ? style->second : 0, std::clamp<long>(count, 1, kMaxRows));
            }
            return true;
        });
    mShapes = kMaxShapes - shapesLeft;
    mRows = kMaxRows - rowsLeft;
}

void LOStoredShapes::ReadFlatFile(const std::string& path)
{
    LOXmlReadRegularFile(path, [this](const LOXmlSource& source) { ReadOpenDocument(source); });
}

std::vector<std::string> LOStoredShapes::ReadSlideOrder(const Source& source)
{
    std::vector<std::string> ids;
    EachElement(source,
                [&](xmlTextReader* r)
                {
                    // Collects relationship ids, not part names; the map from ReadRelationships
                    // turns them into targets.
                    if (Is(r, "sldId", kSlide))
                        ids.push_back(Attribute(r, "id", kOfficeRelationships));
                    return ids.size() < kMaxPages;
                });
    return ids;
}

std::map<std::string, std::string> LOStoredShapes::ReadRelationships(const Source& source)
{
    std::map<std::string, std::string> targets;
    EachElement(source,
                [&](xmlTextReader* r)
                {
                    // These attributes carry no namespace, hence the null. When an Id repeats, the
                    // last target stays.
                    if (Is(r, "Relationship", kPackageRelationships))
                        targets[Attribute(r, "Id", nullptr)] = Attribute(r, "Target", nullptr);
                    return targets.size() < kMaxPages * 4;
                });
    return targets;
}

void LOStoredShapes::ReadSlide(const Source& source)
{
    if (mPages.size() >= kMaxPages)
        return;
    // Appended before the stream is read, so a slide that fails to open still takes its place and
    // later slides keep their index. Its notes entry stays as created.
    mPages.emplace_back();
    mNotes.emplace_back();
    std::size_t shapesLeft = kMaxShapes - std::min(mShapes, kMaxShapes);
    std::size_t rowsLeft = kMaxRows - std::min(mRows, kMaxRows);
    SPageBuilder pages(shapesLeft, rowsLeft);
    EachElement(source,
                [&](xmlTextReader* r)
                {
                    const int depth = xmlTextReaderDepth(r);
                    pages.At(depth);
                    using EKind = SStoredShape::EKind;
                    // The null test lets just the first shape tree start the page.
                    if (Is(r, "spTree", kSlide) && pages.Page() == nullptr)
                        pages.StartPage(mPages.back(), depth);
                    else if (pages.IsMemberDepth(depth) &&
                             (IsOneOf(r, kSlideShapes, kSlide) || Is(r, "AlternateContent", kCompatibility)))
                    {
                        // An alternatives element counts as one shape here. The shapes within its
                        // branches lie two levels down, so they are not members and are not
                        // counted again.
                        if (pages.Add(Is(r, "grpSp", kSlide) ? EKind::kGroup : EKind::kAny, depth) == nullptr)
                            return false;
                    }
                    else if (pages.Shape() == nullptr)
                        return true;
                    else if (Is(r, "tbl", kDrawingML) && pages.Shape()->kind == EKind::kAny)
                        pages.Shape()->kind = EKind::kTable;
                    // A shape's own place and size come first; an extension's a:ext has
                    // none. A group and its members stand in the group's own scale:
                    // their places and sizes are left.
                    else if (pages.InGroup())
                        return true;
                    else if (Is(r, "off", kDrawingML) && pages.Shape()->x < 0)
                    {
                        // The test for a negative x lets the first usable offset stand against
                        // later ones inside the same shape.
                        pages.Shape()->x = Emu(Attribute(r, "x", nullptr));
                        pages.Shape()->y = Emu(Attribute(r, "y", nullptr));
                    }
                    else if (Is(r, "ext", kDrawingML) && pages.Shape()->width < 0 && HasAttribute(r, "cx", nullptr))
                    {
                        pages.Shape()->width = Emu(Attribute(r, "cx", nullptr));
                        pages.Shape()->height = Emu(Attribute(r, "cy", nullptr));
                    }
                    return true;
                });
    mShapes = kMaxShapes - shapesLeft;
    // No rows are added for slides, where a table gets its kind but no row heights, so this leaves
    // the total as it was.
    mRows = kMaxRows - rowsLeft;
}
