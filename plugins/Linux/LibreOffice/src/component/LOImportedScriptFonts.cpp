/*
 * Gives the cell formats of an imported Excel workbook their Western font for Asian and complex
 * text too, where that font has glyphs for the script. Reapply first lets ChoseScriptFontsByGlyphs
 * check the document and filter, then walks the formats of each sheet through LOSheetCells and
 * asks the document's reference device for each format's font. Changes are made under an undo
 * lock, and a document that was unmodified before is set back to unmodified after.
 */
#include "LOImportedScriptFonts.h"

#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/XDevice.hpp>
#include <com/sun/star/awt/XFont2.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <iterator>
#include <tuple>

#include "LOSheetCells.h"
#include "LOUndoLock.h"
#include "PluginTraceLog.h"

using namespace css;

namespace
{
// The importers' filters, by soffice's names.
const char* const kFilters[] = {"Calc MS Excel 2007 XML",
                                "Calc MS Excel 2007 VBA XML",
                                "Calc Office Open XML",
                                "MS Excel 97",
                                "MS Excel 97 Vorlage/Template",
                                "MS Excel 95",
                                "MS Excel 5.0/95"};
// A workbook's formats that differ from each other, over all sheets, and its sheets.
constexpr sal_Int64 kMaxFormats = 10000;
constexpr sal_Int32 kMaxSheets = 10000;

// The characters the importers ask a font for, per script: one of them is enough.
const sal_Unicode kAsian[] = {0x3041, 0x30A1, 0x3111, 0x3131, 0x3401, 0x4E01, 0xAC01, 0xF901};
const sal_Unicode kComplex[] = {0x05D1, 0x0631, 0x0721, 0x0787, 0x0E01, 0x0915};

// Asks for one character at a time, because hasGlyphs on a longer string would want all of them
// present. Stops at the first one found.
bool HasAny(const uno::Reference<awt::XFont2>& font, const sal_Unicode* characters, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (font->hasGlyphs(rtl::OUString(characters[i])))
            return true;
    return false;
}
}  // namespace

bool LOImportedScriptFonts::ChoseScriptFontsByGlyphs(const uno::Reference<frame::XModel>& model,
                                                     const std::string& filter)
{
    // A null model fails this query too, so callers need not test it first.
    if (!uno::Reference<sheet::XSpreadsheetDocument>(model, uno::UNO_QUERY).is())
        return false;
    // The whole name has to match, case included; another spreadsheet filter gives false.
    for (const char* name : kFilters)
        if (filter == name)
            return true;
    return false;
}

int LOImportedScriptFonts::Reapply(const uno::Reference<frame::XModel>& model, const std::string& filter)
{
    // Declared outside the try, so formats changed before an exception are still counted in the
    // result.
    int changed = 0;
    try
    {
        // Also what makes the unchecked uses of the model below hold: past this point it is known
        // to be a spreadsheet document.
        if (!ChoseScriptFontsByGlyphs(model, filter))
            return 0;
        const uno::Reference<beans::XPropertySet> document(model, uno::UNO_QUERY);
        const uno::Reference<awt::XDevice> device(document->getPropertyValue("ReferenceDevice"), uno::UNO_QUERY);
        const uno::Reference<container::XIndexAccess> sheets(
            uno::Reference<sheet::XSpreadsheetDocument>(model, uno::UNO_QUERY)->getSheets(), uno::UNO_QUERY);
        if (!device.is() || !sheets.is())
            return 0;
        const uno::Reference<util::XModifiable> modifiable(model, uno::UNO_QUERY);
        // Read before the first change, since setting cell properties can mark the document
        // modified.
        const bool wasModified = modifiable.is() && modifiable->isModified();
        {
            const SLOUndoLock locked(model);
            // One allowance for the whole workbook, handed on from sheet to sheet; once it is used
            // up, the remaining sheets stay as imported.
            sal_Int64 formatsLeft = kMaxFormats;
            for (sal_Int32 i = 0; i < sheets->getCount() && i < kMaxSheets && formatsLeft > 0; ++i)
                LOSheetCells::ForEachFormatWithContent(
                    LOSheetCells::UsedArea(uno::Reference<sheet::XSpreadsheet>(sheets->getByIndex(i), uno::UNO_QUERY)),
                    formatsLeft,
                    [&](const uno::Reference<sheet::XSheetCellRanges>& format,
                        const uno::Reference<sheet::XSheetCellRanges>&)
                    {
                        const uno::Reference<beans::XPropertySet> properties(format, uno::UNO_QUERY);
                        awt::FontDescriptor wanted;
                        // A value that is not a string, or an empty name, leaves no font to ask
                        // about, so the format is skipped.
                        if (!properties.is() || !(properties->getPropertyValue("CharFontName") >>= wanted.Name) ||
                            wanted.Name.isEmpty())
                            return;
                        properties->getPropertyValue("CharFontStyleName") >>= wanted.StyleName;
                        properties->getPropertyValue("CharWeight") >>= wanted.Weight;
                        properties->getPropertyValue("CharPosture") >>= wanted.Slant;
                        // hasGlyphs belongs to XFont2, so a device font without that interface
                        // cannot be asked and the format stays as it is.
                        const uno::Reference<awt::XFont2> font(device->getFont(wanted), uno::UNO_QUERY);
                        if (!font.is())
                            return;
                        bool changedHere = false;
                        // The tuples hold the arrays as pointers, so both have the same type
                        // though the arrays differ in length; the count therefore travels along.
                        // Each script is decided by itself: a font with Asian glyphs but no
                        // complex ones changes only the Asian properties.
                        for (const auto& [suffix, characters, count] :
                             {std::tuple{"Asian", kAsian, std::size(kAsian)},
                              std::tuple{"Complex", kComplex, std::size(kComplex)}})
                        {
                            const rtl::OUString name =
                                rtl::OUString("CharFontName") + rtl::OUString::createFromAscii(suffix);
                            // Starts empty for each script, so a property without a string value
                            // counts as different from the wanted name.
                            rtl::OUString current;
                            properties->getPropertyValue(name) >>= current;
                            // The names are compared first, which spares the glyph queries where
                            // nothing would change. A format with "One" as its Western and "Two"
                            // as its Asian font gets "One" for Asian text if "One" has any of the
                            // kAsian characters, and keeps "Two" otherwise.
                            if (current == wanted.Name || !HasAny(font, characters, count))
                                continue;
                            properties->setPropertyValue(name, uno::Any(wanted.Name));
                            // The style goes with the name, as it belongs to the same font; the
                            // script's weight and posture are not touched.
                            properties->setPropertyValue(
                                rtl::OUString("CharFontStyleName") + rtl::OUString::createFromAscii(suffix),
                                uno::Any(wanted.StyleName));
                            changedHere = true;
                        }
                        // Counts formats, not properties: one changed for both scripts adds 1.
                        changed += changedHere ? 1 : 0;
                    });
        }
        // Clears only a flag raised during this run; a document already modified before keeps its
        // state.
        if (modifiable.is() && !wasModified && modifiable->isModified())
            modifiable->setModified(false);
    }
    catch (const uno::Exception& e)
    {
        OutputIndentedAndFormattedString(0, "*** ERROR:  giving the cells' fonts to their scripts: %s",
                                         rtl::OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8).getStr());
    }
    if (changed > 0)
        OutputIndentedAndFormattedString(0, "%d cell formats take their font for Asian or complex text", changed);
    return changed;
}
