#include "LODocumentFontCollector.h"

#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/chart/XAxisXSupplier.hpp>
#include <com/sun/star/chart/XAxisYSupplier.hpp>
#include <com/sun/star/chart/XAxisZSupplier.hpp>
#include <com/sun/star/chart/XChartDocument.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XMasterPagesSupplier.hpp>
#include <com/sun/star/drawing/XShapeDescriptor.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/i18n/BreakIterator.hpp>
#include <com/sun/star/i18n/ScriptType.hpp>
#include <com/sun/star/presentation/XPresentationPage.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XHeaderFooterContent.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTable.hpp>
#include <com/sun/star/text/XEndnotesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "LOAdapter.h"
#include "LOFontNaming.h"
#include "LOSheetCells.h"
#include "LOUnoStrings.h"
#include "PluginTraceLog.h"

using namespace css;

namespace
{
// Nesting is bounded: a document nests tables in frames in tables, never without end.
constexpr int kMaxDepth = 16;
// Writer makes about ten page styles; a document of thousands is made to hold the opening up.
constexpr sal_Int32 kMaxPageStyles = 1000;
// Footnotes and endnotes together: a long book has a few thousand.
constexpr sal_Int32 kMaxNotes = 100000;
// Slides, masters and notes pages of a presentation, and sheets of a workbook.
constexpr sal_Int32 kMaxPages = 10000;
// Cell formats that differ from each other, over all sheets: a workbook
// has tens; each costs a few calls.
constexpr sal_Int64 kMaxCellFormats = 10000;
// Cells whose text is looked at for its scripts, and cells of rich text read
// portion by portion, in the whole document: a large workbook's data, read
// in bulk, is a fraction of a second.
constexpr sal_Int64 kMaxScannedCells = 4000000;
constexpr sal_Int64 kMaxRichTextCells = 100000;
// Cells of the tables of slides and drawings, in the whole document.
constexpr sal_Int64 kMaxTableCells = 100000;
// Charts of the whole document: each is loaded to be read.
constexpr int kMaxCharts = 1000;
// Character styles a list level or a note names, and their parents.
constexpr int kMaxStyleParents = 16;

// The family a text names: the first of a "A;B" list of alternatives.
std::string FirstFamily(const rtl::OUString& names)
{
    const sal_Int32 semicolon = names.indexOf(';');
    return ToUtf8((semicolon >= 0 ? names.copy(0, semicolon) : names).trim());
}

// The scripts soffice sets a text in apart from Western: each has a font of
// its own (a CJK face, an Arabic one), asked for as the Western is.
enum EScriptFont
{
    kScriptFont_Western,
    kScriptFont_Asian,
    kScriptFont_Complex,
    kScriptFontCount
};
using SScripts = std::array<bool, kScriptFontCount>;
constexpr SScripts kWesternOnly = {true, false, false};

void Log(const char* part, const uno::Exception& e)
{
    OutputIndentedAndFormattedString(0, "*** ERROR:  reading the document's fonts (%s): %s", part,
                                     ToUtf8(e.Message).c_str());
}

template <class T>
T Value(const uno::Reference<beans::XPropertySet>& properties, const char* name, T missing)
{
    T value = missing;
    try
    {
        if (properties.is())
            properties->getPropertyValue(rtl::OUString::createFromAscii(name)) >>= value;
    }
    catch (const uno::Exception&)
    {
    }
    return value;
}

class FontCollector
{
public:
    explicit FontCollector(const uno::Reference<frame::XModel>& model) : mModel(model) {}

    std::vector<LOUsedFont> Collect()
    {
        uno::Reference<text::XTextDocument> writer(mModel, uno::UNO_QUERY);
        // Writer's paragraphs start with their lists' labels; a shape's have none.
        mListLabels = writer.is();
        if (writer.is())
        {
            Part("body", [&] { CollectWriterBody(writer); });
            Part("page styles", [&] { CollectWriterPageStyles(); });
            Part("notes", [&] { CollectWriterNotes(); });
            // Found in the body's paragraphs, added once the parts above are.
            for (const LOUsedFont& font : mLabelFonts)
                mFonts.Add(font);
        }
        else
        {
            Part("pages", [&] { CollectDrawPages(); });
            Part("masters", [&] { CollectMasterPages(); });
            Part("notes pages", [&] { CollectNotesPages(); });
            Part("sheets", [&] { CollectSheets(); });
        }
        return mFonts.Fonts();
    }

private:
    // Runs one part of the collection; what it throws ends that part only.
    void Part(const char* name, const std::function<void()>& part)
    {
        try
        {
            part();
        }
        catch (const uno::Exception& e)
        {
            Log(name, e);
        }
    }

    // ---- Writer

    void CollectWriterBody(const uno::Reference<text::XTextDocument>& writer)
    {
        AddText(writer->getText());
        uno::Reference<text::XTextFramesSupplier> frames(mModel, uno::UNO_QUERY);
        if (frames.is())
        {
            uno::Reference<container::XNameAccess> all = frames->getTextFrames();
            for (const rtl::OUString& name : all->getElementNames())
                AddText(uno::Reference<uno::XInterface>(all->getByName(name), uno::UNO_QUERY), 1);
        }
        uno::Reference<drawing::XDrawPageSupplier> page(mModel, uno::UNO_QUERY);
        if (page.is())
            AddShapes(uno::Reference<container::XIndexAccess>(page->getDrawPage(), uno::UNO_QUERY));
    }

    // Every page style's header and footer that is on: the right (or only)
    // text, the left where it is not shared, the first page's where it is
    // not shared. Only the styles the document has: Writer lists every
    // style it could make, and makes one for good (saved with the document)
    // when a property of it is read; one not made has no header or footer.
    void CollectWriterPageStyles()
    {
        const uno::Reference<container::XNameAccess> styles = StyleFamily("PageStyles");
        if (!styles.is())
            return;
        const uno::Sequence<rtl::OUString> names = styles->getElementNames();
        for (sal_Int32 i = 0; i < names.getLength() && i < kMaxPageStyles; ++i)
        {
            const uno::Reference<beans::XPropertySet> style(styles->getByName(names[i]), uno::UNO_QUERY);
            if (!IsInDocument(style))
                continue;
            for (const std::string part : {"Header", "Footer"})
            {
                if (!Value(style, (part + "IsOn").c_str(), false))
                    continue;
                AddTextProperty(style, part + "Text");
                if (!Value(style, (part + "IsShared").c_str(), true))
                    AddTextProperty(style, part + "TextLeft");
                if (!Value(style, "FirstIsShared", true))
                    AddTextProperty(style, part + "TextFirst");
            }
        }
    }

    // Whether Writer has made the style, so that reading it makes nothing
    // (a style without the property is taken as made).
    static bool IsInDocument(const uno::Reference<beans::XPropertySet>& style)
    {
        return style.is() && Value(style, "IsPhysical", true);
    }

    void AddTextProperty(const uno::Reference<beans::XPropertySet>& owner, const std::string& name)
    {
        try
        {
            AddText(uno::Reference<uno::XInterface>(
                        owner->getPropertyValue(rtl::OUString::createFromAscii(name.c_str())), uno::UNO_QUERY),
                    1);
        }
        catch (const uno::Exception&)
        {
            // A style without that text (an older soffice's first page) has none to read.
        }
    }

    // The notes' texts; each note's own number, drawn at the start of its
    // first paragraph in that paragraph's font as the notes' character style
    // changes it; and the anchors' character style where it names a font.
    void CollectWriterNotes()
    {
        sal_Int32 left = kMaxNotes;
        auto addNotes = [&](const uno::Reference<container::XIndexAccess>& notes,
                            const uno::Reference<beans::XPropertySet>& settings)
        {
            if (!notes.is() || notes->getCount() == 0)
                return;
            const LOCharAttributes numberStyle = CharStyleAttributes(Value(settings, "CharStyleName", rtl::OUString()));
            for (sal_Int32 i = 0; i < notes->getCount() && left > 0; ++i, --left)
            {
                const uno::Reference<uno::XInterface> note(notes->getByIndex(i), uno::UNO_QUERY);
                AddText(note, 1);
                const uno::Reference<container::XEnumerationAccess> paragraphs(note, uno::UNO_QUERY);
                const uno::Reference<container::XEnumeration> each =
                    paragraphs.is() ? paragraphs->createEnumeration() : nullptr;
                const uno::Reference<beans::XPropertySet> first(
                    each.is() && each->hasMoreElements() ? each->nextElement() : uno::Any(), uno::UNO_QUERY);
                if (first.is())
                    mLabelFonts.push_back(LONoteNumberFont(ParagraphAttributes(first), numberStyle));
            }
            const LOCharAttributes anchor =
                CharStyleAttributes(Value(settings, "AnchorCharStyleName", rtl::OUString()));
            if (anchor.family)
                mLabelFonts.push_back(LOListLabelFont(anchor, LOCharAttributes(), false, std::nullopt));
        };
        uno::Reference<text::XFootnotesSupplier> footnotes(mModel, uno::UNO_QUERY);
        if (footnotes.is())
            addNotes(footnotes->getFootnotes(), footnotes->getFootnoteSettings());
        uno::Reference<text::XEndnotesSupplier> endnotes(mModel, uno::UNO_QUERY);
        if (endnotes.is())
            addNotes(endnotes->getEndnotes(), endnotes->getEndnoteSettings());
    }

    uno::Reference<container::XNameAccess> StyleFamily(const char* family)
    {
        uno::Reference<style::XStyleFamiliesSupplier> supplier(mModel, uno::UNO_QUERY);
        if (!supplier.is())
            return nullptr;
        const uno::Reference<container::XNameAccess> families = supplier->getStyleFamilies();
        const rtl::OUString name = rtl::OUString::createFromAscii(family);
        return families.is() && families->hasByName(name)
                   ? uno::Reference<container::XNameAccess>(families->getByName(name), uno::UNO_QUERY)
                   : nullptr;
    }

    // The Western font attributes a character style or its parents set
    // (none of them where every one leaves them to the text), once per style.
    LOCharAttributes CharStyleAttributes(const rtl::OUString& name)
    {
        if (name.isEmpty())
            return LOCharAttributes();
        if (const auto known = mCharStyles.find(name); known != mCharStyles.end())
            return known->second;
        LOCharAttributes found;
        if (!mCharStyleFamily.is())
            mCharStyleFamily = StyleFamily("CharacterStyles");
        rtl::OUString at = name;
        for (int step = 0; step < kMaxStyleParents && !at.isEmpty() && mCharStyleFamily.is(); ++step)
        {
            if (!mCharStyleFamily->hasByName(at))
                break;
            const uno::Reference<beans::XPropertySet> style(mCharStyleFamily->getByName(at), uno::UNO_QUERY);
            const uno::Reference<beans::XPropertyState> state(style, uno::UNO_QUERY);
            // A style Writer has not made sets no font.
            if (!style.is() || !state.is() || !IsInDocument(style))
                break;
            // A property the style lacks is one it leaves to the text.
            auto isSet = [&](const char* property)
            {
                try
                {
                    return state->getPropertyState(rtl::OUString::createFromAscii(property)) ==
                           beans::PropertyState_DIRECT_VALUE;
                }
                catch (const uno::Exception&)
                {
                    return false;
                }
            };
            if (!found.family && isSet("CharFontName"))
                found.family = FirstFamily(Value(style, "CharFontName", rtl::OUString()));
            if (!found.styleName && isSet("CharFontStyleName"))
                found.styleName = ToUtf8(Value(style, "CharFontStyleName", rtl::OUString()).trim());
            if (!found.weight && isSet("CharWeight"))
                found.weight = Value(style, "CharWeight", 100.0f);
            if (!found.posture && isSet("CharPosture"))
                found.posture = static_cast<int32_t>(Value(style, "CharPosture", awt::FontSlant_NONE));
            const uno::Reference<style::XStyle> asStyle(style, uno::UNO_QUERY);
            at = asStyle.is() ? asStyle->getParentStyle() : rtl::OUString();
        }
        mCharStyles.emplace(name, found);
        return found;
    }

    // The label a numbered or bulleted paragraph starts with, drawn in the
    // paragraph's font as its list level's character style and bullet font
    // change it.
    void AddListLabel(const uno::Reference<beans::XPropertySet>& paragraph)
    {
        // A paragraph of a list that is not counted (a continuation) has no label.
        if (!Value(paragraph, "NumberingIsNumber", false))
            return;
        const sal_Int16 level = Value(paragraph, "NumberingLevel", sal_Int16(0));
        const rtl::OUString list = Value(paragraph, "NumberingStyleName", rtl::OUString());
        const std::pair<rtl::OUString, sal_Int16> key{list, level};
        auto known = mListLevels.find(key);
        if (known == mListLevels.end() || list.isEmpty())
        {
            SListLevel read;
            const uno::Reference<container::XIndexAccess> rules(
                Value(paragraph, "NumberingRules", uno::Reference<container::XIndexAccess>()));
            uno::Sequence<beans::PropertyValue> values;
            if (rules.is() && level >= 0 && level < rules->getCount())
                rules->getByIndex(level) >>= values;
            for (const beans::PropertyValue& value : values)
            {
                if (value.Name == "CharStyleName")
                    value.Value >>= read.charStyle;
                else if (value.Name == "NumberingType")
                    read.bullet = value.Value.get<sal_Int16>() == style::NumberingType::CHAR_SPECIAL;
                else if (value.Name == "BulletFont")
                {
                    awt::FontDescriptor font;
                    if ((value.Value >>= font) && !font.Name.isEmpty())
                        read.bulletFont = LOCharAttributes{FirstFamily(font.Name), ToUtf8(font.StyleName.trim()),
                                                           std::nullopt, std::nullopt};
                }
            }
            known = mListLevels.insert_or_assign(key, read).first;
        }
        const SListLevel& at = known->second;
        // Writer spells out a number's label; a bullet's it leaves empty.
        if (!at.bullet && Value(paragraph, "ListLabelString", rtl::OUString()).isEmpty())
            return;
        mLabelFonts.push_back(LOListLabelFont(ParagraphAttributes(paragraph), CharStyleAttributes(at.charStyle),
                                              at.bullet, at.bulletFont));
    }

    // A paragraph's own Western font attributes (its style's and its own,
    // not those of the spans in it), which a label or a note's number starts from.
    static LOCharAttributes ParagraphAttributes(const uno::Reference<beans::XPropertySet>& paragraph)
    {
        LOCharAttributes own;
        own.family = FirstFamily(Value(paragraph, "CharFontName", rtl::OUString()));
        own.styleName = ToUtf8(Value(paragraph, "CharFontStyleName", rtl::OUString()).trim());
        own.weight = Value(paragraph, "CharWeight", 100.0f);
        own.posture = static_cast<int32_t>(Value(paragraph, "CharPosture", awt::FontSlant_NONE));
        return own;
    }

    // ---- Impress, Draw and Calc's shapes

    void CollectDrawPages()
    {
        uno::Reference<drawing::XDrawPagesSupplier> draw(mModel, uno::UNO_QUERY);
        if (draw.is())
            AddPages(uno::Reference<container::XIndexAccess>(draw->getDrawPages(), uno::UNO_QUERY), kShapes_All);
    }

    // A master's shapes are drawn on each of its slides, but for the
    // placeholders of titles and outlines, whose text only shows how the
    // slides' own look (their fonts are the slides' text's).
    void CollectMasterPages()
    {
        uno::Reference<drawing::XMasterPagesSupplier> masters(mModel, uno::UNO_QUERY);
        if (masters.is())
            AddPages(uno::Reference<container::XIndexAccess>(masters->getMasterPages(), uno::UNO_QUERY),
                     kShapes_WithoutMasterPlaceholders);
    }

    void CollectNotesPages()
    {
        uno::Reference<drawing::XDrawPagesSupplier> draw(mModel, uno::UNO_QUERY);
        if (draw.is())
            AddPages(uno::Reference<container::XIndexAccess>(draw->getDrawPages(), uno::UNO_QUERY),
                     kShapes_WithoutEmptyPlaceholders, true);
    }

    enum EShapes
    {
        kShapes_All,
        // An empty placeholder of a notes page is not drawn.
        kShapes_WithoutEmptyPlaceholders,
        kShapes_WithoutMasterPlaceholders,
    };

    // The shapes of each page, or of each slide's notes page.
    void AddPages(const uno::Reference<container::XIndexAccess>& pages, EShapes which, bool notes = false)
    {
        for (sal_Int32 i = 0; pages.is() && i < pages->getCount() && i < kMaxPages; ++i)
        {
            uno::Reference<uno::XInterface> page(pages->getByIndex(i), uno::UNO_QUERY);
            if (notes)
            {
                const uno::Reference<presentation::XPresentationPage> slide(page, uno::UNO_QUERY);
                page.set(slide.is() ? slide->getNotesPage() : nullptr, uno::UNO_QUERY);
            }
            AddShapes(uno::Reference<container::XIndexAccess>(page, uno::UNO_QUERY), 0, which);
        }
    }

    bool Skipped(const uno::Reference<uno::XInterface>& shape, EShapes which)
    {
        if (which == kShapes_All)
            return false;
        const uno::Reference<beans::XPropertySet> properties(shape, uno::UNO_QUERY);
        if (which == kShapes_WithoutEmptyPlaceholders)
            return Value(properties, "IsEmptyPresentationObject", false);
        const uno::Reference<drawing::XShapeDescriptor> descriptor(shape, uno::UNO_QUERY);
        const rtl::OUString type = descriptor.is() ? descriptor->getShapeType() : rtl::OUString();
        return type == "com.sun.star.presentation.TitleTextShape" ||
               type == "com.sun.star.presentation.OutlinerShape" || type == "com.sun.star.presentation.SubtitleShape";
    }

    void AddShapes(const uno::Reference<container::XIndexAccess>& shapes, int depth = 0, EShapes which = kShapes_All)
    {
        if (!shapes.is() || depth > kMaxDepth)
            return;
        const SNoListLabels noLabels(mListLabels);
        for (sal_Int32 i = 0; i < shapes->getCount(); ++i)
        {
            uno::Reference<uno::XInterface> shape(shapes->getByIndex(i), uno::UNO_QUERY);
            if (Skipped(shape, which))
                continue;
            uno::Reference<drawing::XShapes> group(shape, uno::UNO_QUERY);
            if (group.is())
            {
                AddShapes(uno::Reference<container::XIndexAccess>(group, uno::UNO_QUERY), depth + 1, which);
                continue;
            }
            AddText(shape, depth + 1);
            Part("table or chart", [&] { AddTableOrChart(shape, depth + 1); });
        }
    }

    // A slide's table is the model of its shape; a chart the embedded object of its shape.
    void AddTableOrChart(const uno::Reference<uno::XInterface>& shape, int depth)
    {
        // A table shape does not name its service; its type says what it is.
        const uno::Reference<drawing::XShapeDescriptor> descriptor(shape, uno::UNO_QUERY);
        const rtl::OUString type = descriptor.is() ? descriptor->getShapeType() : rtl::OUString();
        const uno::Reference<beans::XPropertySet> properties(shape, uno::UNO_QUERY);
        if (type == "com.sun.star.drawing.TableShape")
        {
            const uno::Reference<table::XTable> table(Value(properties, "Model", uno::Reference<table::XTable>()));
            if (!table.is())
                return;
            const sal_Int32 rows = table->getRowCount(), columns = table->getColumnCount();
            for (sal_Int32 r = 0; r < rows && mTableCellsLeft > 0; ++r)
                for (sal_Int32 c = 0; c < columns && mTableCellsLeft > 0; ++c, --mTableCellsLeft)
                {
                    // Until its text is asked for, a cell read during the
                    // opening enumerates the paragraphs of the text soffice
                    // read last (another shape's).
                    const uno::Reference<text::XTextRange> cell(table->getCellByPosition(c, r), uno::UNO_QUERY);
                    if (cell.is())
                        (void)cell->getString();
                    AddText(cell, depth);
                }
            return;
        }
        uno::Reference<chart::XChartDocument> chart;
        if (type == "com.sun.star.drawing.OLE2Shape")
            chart.set(Value(properties, "Model", uno::Reference<frame::XModel>()), uno::UNO_QUERY);
        else if (const uno::Reference<document::XEmbeddedObjectSupplier> embedded(shape, uno::UNO_QUERY); embedded.is())
            chart.set(embedded->getEmbeddedObject(), uno::UNO_QUERY);
        if (chart.is() && mChartsLeft-- > 0)
            AddChart(chart);
    }

    // A chart's titles in the fonts of their text's scripts, its legend's and
    // axes' labels in their Western fonts.
    void AddChart(const uno::Reference<chart::XChartDocument>& chart)
    {
        const uno::Reference<beans::XPropertySet> properties(chart, uno::UNO_QUERY);
        auto addTitle = [&](const uno::Reference<uno::XInterface>& title)
        {
            const uno::Reference<beans::XPropertySet> text(title, uno::UNO_QUERY);
            if (text.is())
                AddFontsOf(text, [&] { return ScriptsOf(Value(text, "String", rtl::OUString())); });
        };
        auto addLabels = [&](const uno::Reference<uno::XInterface>& labels)
        {
            const uno::Reference<beans::XPropertySet> text(labels, uno::UNO_QUERY);
            if (text.is())
                AddFontsOf(text, [] { return kWesternOnly; });
        };
        if (Value(properties, "HasMainTitle", false))
            addTitle(chart->getTitle());
        if (Value(properties, "HasSubTitle", false))
            addTitle(chart->getSubTitle());
        if (Value(properties, "HasLegend", false))
            addLabels(chart->getLegend());
        const uno::Reference<chart::XDiagram> diagram = chart->getDiagram();
        const uno::Reference<beans::XPropertySet> axes(diagram, uno::UNO_QUERY);
        if (const uno::Reference<chart::XAxisXSupplier> x(diagram, uno::UNO_QUERY); x.is())
        {
            if (Value(axes, "HasXAxisTitle", false))
                addTitle(x->getXAxisTitle());
            if (Value(axes, "HasXAxis", false))
                addLabels(x->getXAxis());
        }
        if (const uno::Reference<chart::XAxisYSupplier> y(diagram, uno::UNO_QUERY); y.is())
        {
            if (Value(axes, "HasYAxisTitle", false))
                addTitle(y->getYAxisTitle());
            if (Value(axes, "HasYAxis", false))
                addLabels(y->getYAxis());
        }
        if (const uno::Reference<chart::XAxisZSupplier> z(diagram, uno::UNO_QUERY); z.is())
        {
            if (Value(axes, "HasZAxisTitle", false))
                addTitle(z->getZAxisTitle());
            if (Value(axes, "HasZAxis", false))
                addLabels(z->getZAxis());
        }
    }

    // ---- Calc

    // Each sheet's cells by their formats: the fonts of a format that
    // content cells have, for the scripts of those cells' text; the cells of
    // rich text portion by portion; then the headers and footers of the
    // sheets' page styles.
    void CollectSheets()
    {
        uno::Reference<sheet::XSpreadsheetDocument> workbook(mModel, uno::UNO_QUERY);
        if (!workbook.is())
            return;
        uno::Reference<container::XIndexAccess> sheets(workbook->getSheets(), uno::UNO_QUERY);
        std::vector<rtl::OUString> pageStyles;
        for (sal_Int32 i = 0; sheets.is() && i < sheets->getCount() && i < kMaxPages; ++i)
        {
            const uno::Reference<sheet::XSpreadsheet> sheet(sheets->getByIndex(i), uno::UNO_QUERY);
            if (!sheet.is())
                continue;
            Part("cells", [&] { AddCells(sheet); });
            const rtl::OUString pageStyle =
                Value(uno::Reference<beans::XPropertySet>(sheet, uno::UNO_QUERY), "PageStyle", rtl::OUString());
            if (!pageStyle.isEmpty() && std::find(pageStyles.begin(), pageStyles.end(), pageStyle) == pageStyles.end())
                pageStyles.push_back(pageStyle);
        }
        const uno::Reference<container::XNameAccess> styles = StyleFamily("PageStyles");
        for (const rtl::OUString& name : pageStyles)
            if (styles.is() && styles->hasByName(name))
                AddSheetHeadersAndFooters(uno::Reference<beans::XPropertySet>(styles->getByName(name), uno::UNO_QUERY));
    }

    void AddCells(const uno::Reference<sheet::XSpreadsheet>& sheet)
    {
        const uno::Reference<table::XCellRange> area = LOSheetCells::UsedArea(sheet);
        if (!area.is())
            return;
        LOSheetCells::ForEachFormatWithContent(area, mCellFormatsLeft,
                                               [&](const uno::Reference<sheet::XSheetCellRanges>& format,
                                                   const uno::Reference<sheet::XSheetCellRanges>& cells)
                                               {
                                                   AddFontsOf(
                                                       uno::Reference<beans::XPropertySet>(format, uno::UNO_QUERY),
                                                       [&] { return ScriptsOfCells(sheet, cells); });
                                               });
        const uno::Reference<sheet::XCellRangesQuery> query(area, uno::UNO_QUERY);
        const uno::Reference<sheet::XSheetCellRanges> rich(
            query.is() ? query->queryContentCells(sheet::CellFlags::FORMATTED) : nullptr);
        const uno::Reference<container::XEnumerationAccess> richCells(rich.is() ? rich->getCells() : nullptr);
        const uno::Reference<container::XEnumeration> each(richCells.is() ? richCells->createEnumeration() : nullptr);
        while (each.is() && each->hasMoreElements() && mRichTextCellsLeft > 0)
        {
            --mRichTextCellsLeft;
            AddText(uno::Reference<uno::XInterface>(each->nextElement(), uno::UNO_QUERY), 1);
        }
    }

    // The scripts of the text of those cells, read range by range in bulk;
    // a number is Western. Cells past the document's cap are not looked at.
    SScripts ScriptsOfCells(const uno::Reference<sheet::XSpreadsheet>& sheet,
                            const uno::Reference<sheet::XSheetCellRanges>& cells)
    {
        SScripts found = kWesternOnly;
        for (const table::CellRangeAddress& range : cells->getRangeAddresses())
        {
            const sal_Int64 count =
                sal_Int64(range.EndColumn - range.StartColumn + 1) * sal_Int64(range.EndRow - range.StartRow + 1);
            if (count > mScannedCellsLeft || (found[kScriptFont_Asian] && found[kScriptFont_Complex]))
                break;
            mScannedCellsLeft -= count;
            const uno::Reference<sheet::XCellRangeData> data(
                sheet->getCellRangeByPosition(range.StartColumn, range.StartRow, range.EndColumn, range.EndRow),
                uno::UNO_QUERY);
            if (!data.is())
                continue;
            for (const uno::Sequence<uno::Any>& row : data->getDataArray())
                for (const uno::Any& cell : row)
                {
                    rtl::OUString text;
                    if (!(cell >>= text))
                        continue;
                    const SScripts scripts = ScriptsOf(text);
                    found[kScriptFont_Asian] = found[kScriptFont_Asian] || scripts[kScriptFont_Asian];
                    found[kScriptFont_Complex] = found[kScriptFont_Complex] || scripts[kScriptFont_Complex];
                }
        }
        return found;
    }

    // Calc's headers and footers: left, centre and right text of the right
    // (or only) pages, of the left pages where they are not shared, and of
    // the first page where soffice has one (a soffice without has no such
    // property).
    void AddSheetHeadersAndFooters(const uno::Reference<beans::XPropertySet>& style)
    {
        for (const std::string part : {"Header", "Footer"})
        {
            if (!Value(style, (part + "IsOn").c_str(), false))
                continue;
            std::vector<std::string> contents = {"RightPage" + part + "Content", "FirstPage" + part + "Content"};
            if (!Value(style, (part + "IsShared").c_str(), true))
                contents.push_back("LeftPage" + part + "Content");
            for (const std::string& name : contents)
            {
                const uno::Reference<sheet::XHeaderFooterContent> content(
                    Value(style, name.c_str(), uno::Reference<sheet::XHeaderFooterContent>()));
                if (!content.is())
                    continue;
                AddText(content->getLeftText(), 1);
                AddText(content->getCenterText(), 1);
                AddText(content->getRightText(), 1);
            }
        }
    }

    // ---- Every text

    // Paragraphs, with their portions, and the tables among them.
    void AddText(const uno::Reference<uno::XInterface>& text, int depth = 0)
    {
        if (depth > kMaxDepth)
            return;
        uno::Reference<container::XEnumerationAccess> paragraphs(text, uno::UNO_QUERY);
        if (!paragraphs.is())
            return;
        uno::Reference<container::XEnumeration> each = paragraphs->createEnumeration();
        while (each.is() && each->hasMoreElements())
        {
            uno::Reference<uno::XInterface> paragraph(each->nextElement(), uno::UNO_QUERY);
            uno::Reference<text::XTextTable> table(paragraph, uno::UNO_QUERY);
            if (table.is())
            {
                AddTable(table, depth);
                continue;
            }
            uno::Reference<container::XEnumerationAccess> portions(paragraph, uno::UNO_QUERY);
            if (!portions.is())
                continue;
            uno::Reference<container::XEnumeration> portion = portions->createEnumeration();
            while (portion.is() && portion->hasMoreElements())
                AddPortion(uno::Reference<beans::XPropertySet>(portion->nextElement(), uno::UNO_QUERY));
            if (mListLabels)
                Part("list label",
                     [&] { AddListLabel(uno::Reference<beans::XPropertySet>(paragraph, uno::UNO_QUERY)); });
        }
    }

    void AddTable(const uno::Reference<text::XTextTable>& table, int depth)
    {
        for (const rtl::OUString& cell : table->getCellNames())
            AddText(uno::Reference<uno::XInterface>(table->getCellByName(cell), uno::UNO_QUERY), depth + 1);
    }

    void AddPortion(const uno::Reference<beans::XPropertySet>& portion)
    {
        AddFontsOf(portion,
                   [&]
                   {
                       const uno::Reference<text::XTextRange> range(portion, uno::UNO_QUERY);
                       return ScriptsOf(range.is() ? range->getString() : rtl::OUString());
                   });
    }

    // The fonts of a text's attributes (a portion's, a cell format's, a
    // title's) for each script its text is set in; scriptsOf is asked once,
    // when a font of a script other than Western is there to be used.
    void AddFontsOf(const uno::Reference<beans::XPropertySet>& portion, const std::function<SScripts()>& scriptsOf)
    {
        if (!portion.is())
            return;
        // The Western four and the other scripts' families at once where the
        // portion can: Writer reads a portion's attributes once per call, and
        // a document's open reads every portion. A value missing from the
        // answer is asked alone, as before, so that a property the portion
        // lacks still throws. A script's other three are asked only for text
        // in that script.
        static const rtl::OUString kNames[kScriptFontCount][4] = {
            {"CharFontName", "CharFontStyleName", "CharWeight", "CharPosture"},
            {"CharFontNameAsian", "CharFontStyleNameAsian", "CharWeightAsian", "CharPostureAsian"},
            {"CharFontNameComplex", "CharFontStyleNameComplex", "CharWeightComplex", "CharPostureComplex"}};
        static const rtl::OUString kFirstList[] = {kNames[0][0], kNames[0][1], kNames[0][2],
                                                   kNames[0][3], kNames[1][0], kNames[2][0]};
        static const uno::Sequence<rtl::OUString> kFirst(kFirstList, 6);
        uno::Sequence<uno::Any> values;
        try
        {
            if (const uno::Reference<beans::XMultiPropertySet> multiple(portion, uno::UNO_QUERY); multiple.is())
                values = multiple->getPropertyValues(kFirst);
        }
        catch (const uno::Exception&)
        {
        }
        // The kth of a script's four, from kFirst's answer where it holds it.
        auto value = [&](int script, int k)
        {
            const sal_Int32 at = script == kScriptFont_Western ? k : k == 0 ? 3 + script : -1;
            return at >= 0 && at < values.getLength() && values[at].hasValue()
                       ? values[at]
                       : portion->getPropertyValue(kNames[script][k]);
        };
        std::optional<SScripts> scripts;
        for (int script = kScriptFont_Western; script < kScriptFontCount; ++script)
        {
            try
            {
                rtl::OUString name, styleName;
                float weight = 100.0f;
                awt::FontSlant posture = awt::FontSlant_NONE;
                value(script, 0) >>= name;
                LOUsedFont font{FirstFamily(name), std::string()};
                if (font.family.empty())
                    continue;
                // Every text names a font for each script; only those its
                // text is set in are used.
                if (script != kScriptFont_Western)
                {
                    if (!scripts)
                        scripts = scriptsOf();
                    if (!(*scripts)[script])
                        continue;
                }
                value(script, 1) >>= styleName;
                value(script, 2) >>= weight;
                value(script, 3) >>= posture;
                font.style = ToUtf8(styleName.trim());
                if (font.style.empty())
                    font.style = StyleFromWeightAndPosture(weight, static_cast<int32_t>(posture));
                mFonts.Add(font);
            }
            catch (const uno::Exception&)
            {
                // A text without its Western font names none.
                if (script == kScriptFont_Western)
                    return;
            }
        }
    }

    // Which of the scripts the text holds, as soffice tells them apart (its
    // break iterator's script types; weak characters go with their
    // neighbours). Text below Hebrew is Western and weak only.
    SScripts ScriptsOf(const rtl::OUString& text)
    {
        SScripts found = kWesternOnly;
        bool plain = true;
        for (sal_Int32 i = 0; plain && i < text.getLength(); ++i)
            plain = text[i] < 0x0590;
        if (plain)
            return found;
        if (!mBreakIterator.is() && !mNoBreakIterator)
        {
            try
            {
                mBreakIterator = i18n::BreakIterator::create(LOAdapter::Get().GetContext());
            }
            catch (const uno::Exception&)
            {
            }
            mNoBreakIterator = !mBreakIterator.is();
        }
        // Without soffice's iterator a text of other scripts may use either font.
        if (!mBreakIterator.is())
            return {true, true, true};
        for (sal_Int32 at = 0; at < text.getLength();)
        {
            const sal_Int16 type = mBreakIterator->getScriptType(text, at);
            if (type == i18n::ScriptType::ASIAN)
                found[kScriptFont_Asian] = true;
            else if (type == i18n::ScriptType::COMPLEX)
                found[kScriptFont_Complex] = true;
            const sal_Int32 end = mBreakIterator->endOfScript(text, at, type);
            at = end > at ? end : at + 1;
        }
        return found;
    }

    // Clears the flag for its scope, whatever ends it.
    struct SNoListLabels
    {
        explicit SNoListLabels(bool& flag) : flag(flag), was(flag) { flag = false; }
        ~SNoListLabels() { flag = was; }
        bool& flag;
        const bool was;
    };

    struct SListLevel
    {
        rtl::OUString charStyle;
        bool bullet = false;
        std::optional<LOCharAttributes> bulletFont;
    };

    const uno::Reference<frame::XModel> mModel;
    LOUsedFontList mFonts;
    // The lists' labels and notes' numbers, added after every other text.
    std::vector<LOUsedFont> mLabelFonts;
    // Whether the paragraphs read now are Writer's, whose lists' labels are read.
    bool mListLabels = false;
    std::map<std::pair<rtl::OUString, sal_Int16>, SListLevel> mListLevels;
    std::map<rtl::OUString, LOCharAttributes> mCharStyles;
    uno::Reference<container::XNameAccess> mCharStyleFamily;
    sal_Int64 mCellFormatsLeft = kMaxCellFormats;
    sal_Int64 mScannedCellsLeft = kMaxScannedCells;
    sal_Int64 mRichTextCellsLeft = kMaxRichTextCells;
    sal_Int64 mTableCellsLeft = kMaxTableCells;
    int mChartsLeft = kMaxCharts;
    uno::Reference<i18n::XBreakIterator> mBreakIterator;
    bool mNoBreakIterator = false;
};
}  // namespace

std::vector<LOUsedFont> LODocumentFontCollector::Collect(const uno::Reference<frame::XModel>& model)
{
    return FontCollector(model).Collect();
}
