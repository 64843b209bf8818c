/*
 * Supplies what the font pane's table shows: cell values, the dark red mark, favorite tooltips and
 * the header line. A column, given by identifier or index, is first mapped to an internal code,
 * and one shared routine then reads the value from the font or family. Class and foundry names are
 * looked up through the owner, while most other values come from the item. The first cell
 * displayed in the process may also make the owner load the list again.
 */
#include "FontPaneCells.h"

#include <atomic>

#include "CoreAgentController.h"
#include "FontListConstants.h"
#include "FontPaneItems.h"
#include "GLocalizedStrings.h"
#include "LibraryProxies.h"
#include "StringUtils.h"

using namespace FontPaneItems;

namespace
{
using namespace FontList;

// The first cell ever prepared, by any pane of the process.
std::atomic<bool> sFirstCellPrepared{false};

// Both the localization key and, by its wording, the English text.
const char* const kLoadingKey = "Loading...";

// The columns a cell's value is read for. A screenful asks for hundreds of
// cells, so the identifier is matched once against lengths known up front.
enum ECellColumn
{
    kCell_Activation,
    kCell_Favorite,
    kCell_PostScriptName,
    kCell_DisplayName,
    kCell_AddedBy,
    kCell_Class,
    kCell_DateAdded,
    kCell_GlyphSeal,
    kCell_Foundry,
    kCell_Type,
    kCell_Version,
    kCell_Family,
    kCell_Location,
    kCell_None
};

// An unknown identifier gives kCell_None, which leads to an empty value rather than an error.
ECellColumn CellColumn(std::string_view column)
{
    struct SColumn
    {
        std::string_view identifier;
        ECellColumn cell;
    };
    // A new column needs an entry here as well as a case in CellValueOf; without the entry its
    // cells stay empty.
    static const SColumn kColumns[] = {{activationColumnIdentifier, kCell_Activation},
                                       {favoriteColumnIdentifier, kCell_Favorite},
                                       {postscriptNameColumnIdentifier, kCell_PostScriptName},
                                       {displayNameColumnIdentifier, kCell_DisplayName},
                                       {addedByColumnIdentifier, kCell_AddedBy},
                                       {classColumnIdentifier, kCell_Class},
                                       {dateAddedColumnIdentifier, kCell_DateAdded},
                                       {glyphSealColumnIdentifier, kCell_GlyphSeal},
                                       {foundryColumnIdentifier, kCell_Foundry},
                                       {typeColumnIdentifier, kCell_Type},
                                       {versionColumnIdentifier, kCell_Version},
                                       {familyColumnIdentifier, kCell_Family},
                                       {fontLocationColumnIdentifier, kCell_Location}};
    for (const SColumn& each : kColumns)
        if (each.identifier == column)
            return each.cell;
    return kCell_None;
}

// The cell of each column of the table, by the column's index.
ECellColumn CellColumnAt(size_t columnIndex)
{
    // Built once, on the first call, and kept for the life of the process, so the column specs
    // must not change order afterwards. Index i here stands for entry i of columnSpecs().
    static const std::vector<ECellColumn> kCells = []
    {
        std::vector<ECellColumn> cells;
        for (const FontPaneController::SColumnSpec& spec : FontPaneController::columnSpecs())
            cells.push_back(CellColumn(spec.identifier));
        return cells;
    }();
    // An index past the end counts as an unknown column; with 13 specs, index 13 gives kCell_None.
    return columnIndex < kCells.size() ? kCells[columnIndex] : kCell_None;
}
}  // namespace

FontPaneCells::FontPaneCells(FontPaneController& pane, IFontPaneOwner& owner, IFontListView& view)
    : mPane(pane), mOwner(owner), mView(view)
{
}

void FontPaneCells::resetFirstCellFlagForTesting()
{
    // The flag is shared by the whole process, so without a reset one test's first cell would use
    // it up for the next.
    sFirstCellPrepared.store(false);
}

FontPaneController::SCellValue FontPaneCells::cellValue(const TFontListItem& item, std::string_view column)
{
    return CellValueOf(item, CellColumn(column));
}

FontPaneController::SCellValue FontPaneCells::cellValueAt(const TFontListItem& item, size_t columnIndex)
{
    return CellValueOf(item, CellColumnAt(columnIndex));
}

bool FontPaneCells::cellValueComesFromItemAlone(size_t columnIndex)
{
    const ECellColumn cell = CellColumnAt(columnIndex);
    // Class and foundry depend on the owner's lookup tables as well as on the item, so a value
    // kept per item could go stale for them. A new case in CellValueOf that asks the owner must be
    // excluded here too.
    return cell != kCell_Class && cell != kCell_Foundry && cell != kCell_None;
}

// The code travels as an int because ECellColumn is local to this source file; the switch casts it
// back.
FontPaneController::SCellValue FontPaneCells::CellValueOf(const TFontListItem& item, int cell)
{
    FontPaneController::SCellValue value;
    if (!item)
        return value;
    // Until the item's data is cached, just the name column shows a placeholder and the rest stay
    // empty. This test must precede the reads below.
    if (!item->cached())
    {
        if (cell == kCell_DisplayName)
            value.text = GLocalizedStrings::Get(kLoadingKey);
        return value;
    }
    // Plain pointers: a screenful asks for hundreds of cells at a time.
    const FontProxy* font =
        item->kind() == GItem::kItem_FontProxy ? static_cast<const FontProxy*>(item.get()) : nullptr;
    const FamilyProxy* family =
        item->kind() == GItem::kItem_FamilyProxy ? static_cast<const FamilyProxy*>(item.get()) : nullptr;
    // Items of any other kind, such as sets or libraries, give an empty value; past this point
    // exactly one of the two pointers is set.
    if (!font && !family)
        return value;

    switch (ECellColumn(cell))
    {
        case kCell_Activation:
            if (font)
                value.text = "0";
            else
                value.number = family->familyActivationState();
            break;
        case kCell_Favorite:
            // A font gives 1 or 0, while a family passes on its own state value, which sums up its
            // fonts and need not be a plain yes or no.
            value.number = font ? TSInt64(font->isFavorite() ? 1 : 0) : family->favoriteState();
            break;
        case kCell_PostScriptName:
            value.text = item->postScriptName();
            break;
        case kCell_DisplayName:
            value.text = font ? font->menuAKADisplayName() : family->familyGroupName();
            break;
        case kCell_AddedBy:
            value.text = item->addedBy();
            break;
        case kCell_Class:
            value.text = mOwner.classificationWithID(item->classificationID());
            break;
        case kCell_DateAdded:
            // Without a date isDate stays unset, so a missing date can be told from a date whose
            // number is 0.
            if (const TItemDate date = item->dateAdded())
            {
                value.number = TSInt64(*date);
                value.isDate = true;
            }
            break;
        case kCell_GlyphSeal:
            value.text = item->glyphSealString();
            break;
        case kCell_Foundry:
            value.text = mOwner.foundryWithID(item->foundryID());
            break;
        case kCell_Type:
            value.text = item->type();
            break;
        case kCell_Version:
            value.text = item->version();
            break;
        case kCell_Family:
            value.text = item->familyName();
            break;
        case kCell_Location:
        {
            const TSInt32 locationType = item->locationType();
            // The vault test comes first, so an item in the vault shows as such even if its
            // location type is the Typekit one.
            if (item->isInVault() || locationType == 10)
                value.text = "Vault";
            else if (locationType == FontAndFamilyBaseProxy::kLocationType_Typekit)
                value.text =
                    CoreAgentController::getWorkgroupTypeNameForType(FontPaneController::kWorkgroupType_Typekit)
                        .value_or("");
            else
                value.text = item->location();
            break;
        }
        case kCell_None:
            break;
    }
    return value;
}

bool FontPaneCells::cellTextIsDarkRed(const TFontListItem& item)
{
    if (!item)
        return false;
    // Being unavailable counts just while the agent is offline; with the agent online the answer
    // rests on the corruption check alone.
    if (!mOwner.isAgentOnline() && !item->available())
        return true;
    return CoreAgentController::itemFullyCorrupt(item.get(), *mPane.currentUIState());
}

std::string FontPaneCells::toolTipKeyForCell(const TFontListItem& item, const std::string& column)
{
    // An empty key means no tooltip; that holds for every column but the favorite one.
    if (column != favoriteColumnIdentifier || !item)
        return "";
    bool favorite = false;
    if (auto font = AsFont(item))
        favorite = font->isFavorite();
    else if (auto family = AsFamily(item))
        favorite = family->isFavorite();
    // The key names what a click would do, so a favorite gets the text for removing it.
    return favorite ? "ClickToUnfavoriteToolTip" : "ClickToFavoriteToolTip";
}

void FontPaneCells::willDisplayCell(const TFontListItem& item)
{
    // exchange sets the flag and returns its old value in one step, so a single call in the
    // process gets past it. A font or null item uses up that chance too, and no reload follows.
    if (sFirstCellPrepared.exchange(true))
        return;
    // The first list ever shown may have been built before the family view
    // was known; a family row asks for the list again.
    if (item && item->kind() == GItem::kItem_FamilyProxy)
        mOwner.getFontListAndDisplay();
}

std::string FontPaneCells::headerText()
{
    // Decides which selection names the header: with a library selected the static sets are read,
    // otherwise the smart sets.
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroupIfSelected();
    std::vector<std::string> setNames;
    if (workgroup)
        for (const auto& set : mOwner.selectedSets())
            setNames.push_back(set->name());
    else
        for (const auto& set : mOwner.selectedSmartSets())
            setNames.push_back(set->name());

    std::string name;
    // A selected set wins over find results, and those win over the library's name. If none
    // applies the name stays empty and the counts still appear.
    if (setNames.size() == 1)
        name = setNames.front();
    else if (setNames.size() > 1)
        name = GLocalizedStrings::Get("MultipleSets");
    else if (mOwner.currentFindAndSmartSetUIState() == 1)
        name = GLocalizedStrings::Get("Find Results");
    else if (workgroup)
        name = workgroup->name();

    // Selected rows come before the total: a set named Serif with 2 of 40 rows selected gives
    // "Serif (2/40)".
    std::string text = StringUtils::stringWithFormat(
        "%@ (%ld/%ld)", {GFormatArg(name), GFormatArg(static_cast<long long>(mView.selectedRows().size())),
                         GFormatArg(static_cast<long long>(mView.numberOfRows()))});
    // The workgroup test must stand before the type test, since the pointer is null when no
    // library is selected.
    if (mOwner.isPreviewPaneHidden() && workgroup &&
        workgroup->workgroupType() == FontPaneController::kWorkgroupType_PreviewOnly)
        text +=
            StringUtils::stringWithFormat(" %@", {GFormatArg(GLocalizedStrings::Get("WorkgroupNamePreviewOnlyLabel"))});
    return text;
}
