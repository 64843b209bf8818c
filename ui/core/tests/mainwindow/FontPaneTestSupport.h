/*
 * Takes the place of the two partners a font pane controller talks to, so a test can drive the
 * controller and read back what it did. The list side computes its rows from the controller at
 * each question and stores only view state such as expansion, selection, columns and scrolling.
 * The owner side answers from public fields that a test sets beforehand, and appends what it is
 * told to vectors and counters that the test reads afterwards. The builder functions at the end
 * make the proxies and the UI state both sides work with. The list has no rows until its
 * controller pointer is set.
 */
#pragma once

// The font list pane's tests: a list that flattens the pane's rows as a
// tree view does (top-level rows, then the children of expanded families),
// a main window that records what the pane asked of it, and font and family
// items made cached with the values a test gives.

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FontListConstants.h"
#include "FontPaneController.h"
#include "LibraryProxies.h"

// Nothing about the rows is cached, so a change in the controller's items shows at the next
// question, even when the controller forgot to ask for a reload. Tests for reloading therefore
// look at the counters, not at the rows.
class FakeFontListView : public IFontListView
{
public:
    FontPaneController* pane = nullptr;
    // Keyed by the proxy's address, not its id: a family proxy made anew with the same id counts
    // as collapsed. The set does not keep the proxies alive.
    std::set<const FontAndFamilyBaseProxy*> expanded;
    // Row numbers, not items. With families at rows 0 and 1, expanding the first one with two
    // fonts moves the second to row 3, while a selection of 1 stays 1 and now names a font.
    std::vector<TSInt64> selection;
    std::vector<std::string> shownColumns;
    // Entries outlive removeColumn, so a column that is taken out and added again comes back with
    // its last width.
    std::map<std::string, double> widths;
    std::map<std::string, bool> resizable;
    std::pair<double, double> scroll{0, 0};
    std::string header;
    std::string sortColumn;
    bool sortAscending = true;
    bool familyIndentation = false;
    int reloads = 0;
    // Counts scrollToPosition only. scrollRowToVisible moves the position without counting, which
    // lets a test tell the two kinds of scrolling apart.
    int scrollSets = 0;
    std::vector<std::pair<TSInt64, std::string>> reloadedCells;
    std::vector<TUInt32> reloadedItems;

    // The visible rows, rebuilt on every question.
    TFontListItems Rows()
    {
        // A family comes directly before its children, one level deep. Family A expanded with
        // fonts a1 and a2, then family B collapsed, gives A, a1, a2, B as rows 0 to 3.
        TFontListItems rows;
        if (pane == nullptr)
            return rows;
        for (const TFontListItem& item : pane->itemsAtTopLevel())
        {
            rows.push_back(item);
            if (expanded.count(item.get()) != 0)
                for (const TFontListItem& child : pane->childrenOfItem(item))
                    rows.push_back(child);
        }
        return rows;
    }
    // The kind is part of the question because a family and a font may carry the same id. Gives
    // the first match, or -1 when there is none, as for a font whose family is collapsed.
    TSInt64 RowOf(TUInt32 id, GItem::EItemKind kind)
    {
        const TFontListItems rows = Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->coreAgentID() == id && rows[i]->kind() == kind)
                return TSInt64(i);
        return -1;
    }
    // A set, so the order of the selection is lost and rows with equal ids, such as a family and a
    // font both numbered 5, count once.
    std::set<TUInt32> SelectedIDs()
    {
        std::set<TUInt32> ids;
        const TFontListItems rows = Rows();
        for (TSInt64 row : selection)
            ids.insert(rows[size_t(row)]->coreAgentID());
        return ids;
    }

    void reloadData() override { ++reloads; }
    // Only the id is kept; the flag and the item's kind are not recorded.
    void reloadItem(const TFontListItem& item, bool) override { reloadedItems.push_back(item->coreAgentID()); }
    void reloadCell(TSInt64 row, const std::string& column) override { reloadedCells.emplace_back(row, column); }
    TSInt64 numberOfRows() override { return TSInt64(Rows().size()); }
    // Null for a row outside the list, including the -1 that RowOf gives for an item it did not
    // find.
    TFontListItem itemAtRow(TSInt64 row) override
    {
        const TFontListItems rows = Rows();
        return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : nullptr;
    }
    std::vector<TSInt64> selectedRows() override { return selection; }
    // Sorted so that selectedRows answers in ascending order whatever order the rows came in: {3,
    // 1} is read back as {1, 3}. Assigning the field directly skips this.
    void selectRows(const std::vector<TSInt64>& rows) override
    {
        selection = rows;
        std::sort(selection.begin(), selection.end());
    }
    bool isItemExpanded(const TFontListItem& item) override { return expanded.count(item.get()) != 0; }
    void expandItem(const TFontListItem& item) override { expanded.insert(item.get()); }
    void collapseItem(const TFontListItem& item) override { expanded.erase(item.get()); }
    std::pair<double, double> scrollPosition() override { return scroll; }
    void scrollToPosition(std::pair<double, double> position) override
    {
        scroll = position;
        ++scrollSets;
    }
    // The offset follows from the row number alone: row 10 gives 170.
    void scrollRowToVisible(TSInt64 row) override { scroll = {0, double(row) * 17}; }
    void setFamilyIndentation(bool familyView) override { familyIndentation = familyView; }
    void setHeaderText(const std::string& text) override { header = text; }
    std::vector<std::string> columns() override { return shownColumns; }
    // A width already known wins; otherwise the controller's column spec supplies it. The
    // identifier must be one that has a spec, because the result is dereferenced at once.
    void addColumn(const std::string& identifier) override
    {
        shownColumns.push_back(identifier);
        if (widths.count(identifier) == 0)
            widths[identifier] = FontPaneController::columnSpecForIdentifier(identifier)->width;
    }
    void removeColumn(const std::string& identifier) override
    {
        shownColumns.erase(std::remove(shownColumns.begin(), shownColumns.end(), identifier), shownColumns.end());
    }
    // The target index counts in the list after the column was taken out: moving 0 to 2 in a, b, c
    // gives b, c, a. Both indexes must be in range.
    void moveColumn(size_t from, size_t to) override
    {
        const std::string moved = shownColumns[from];
        shownColumns.erase(shownColumns.begin() + TSInt64(from));
        shownColumns.insert(shownColumns.begin() + TSInt64(to), moved);
    }
    // The lookup asks count first because operator[] would insert a width of 0, and addColumn
    // would then take that for a known width and skip the spec's.
    double columnWidth(const std::string& identifier) override
    {
        return widths.count(identifier) != 0 ? widths[identifier] : 0;
    }
    void setColumnWidth(const std::string& identifier, double width) override { widths[identifier] = width; }
    void setColumnResizable(const std::string& identifier, bool value) override { resizable[identifier] = value; }
    void setSortIndicator(const std::string& identifier, bool ascending) override
    {
        sortColumn = identifier;
        sortAscending = ascending;
    }
};

// Holds next to no logic: most answers are a field's value, so a test fixes the situation by
// assigning fields and need not build a main window.
class FakeFontPaneOwner : public IFontPaneOwner
{
public:
    GDictionaryPtr uiState = GDictionary::Make();
    std::shared_ptr<WorkgroupProxy> workgroup;
    // Turned off, currentWorkgroupIfSelected gives null while the two other workgroup questions
    // still give the workgroup, as when another list has the focus.
    bool workgroupHasFocus = true;
    std::vector<std::shared_ptr<SetProxy>> sets;
    std::vector<std::shared_ptr<SmartSetProxy>> smartSets;
    std::vector<std::shared_ptr<GItem>> libraryItems;
    TSInt32 findState = 0;
    bool previewHidden = false;
    bool thumbnails = false;
    TFontListItems previewSelection;
    bool online = true;
    bool kinseekerShowing = false;
    int kinseekerCalls = 0;
    int queries = 0;
    // Answers only the overload without arguments. The one with arguments returns its own sorted
    // flag and records the question.
    bool reloadAfterAttribute = false;
    std::vector<std::pair<bool, std::string>> attributeQuestions;
    std::vector<std::pair<std::vector<TUInt32>, TSInt32>> activations;
    std::vector<std::pair<std::vector<TUInt32>, bool>> favorites;
    bool deleteAllowed = true;
    std::vector<std::string> deleteQuestions;
    bool problemWindowVisible = false;
    bool allowAdd = true;
    std::vector<bool> addQuestions;
    bool canCollect = false;
    bool addInPlace = false;
    struct SAdd
    {
        std::vector<std::string> paths;
        TUInt32 workgroupID;
        std::optional<TUInt32> setID;
        TSInt32 location;
    };
    std::vector<SAdd> adds;
    std::vector<TUInt32> flushedFamilies;
    // Filling in is counted but changes no proxy, so a font made with cached set to false stays
    // uncached unless the test caches it.
    int fills = 0;
    size_t filledFonts = 0;
    // What fontsInFamilies finds for a family, by the proxy's address; the test must keep that
    // proxy alive while it uses the entry.
    std::map<const FamilyProxy*, std::vector<std::shared_ptr<FontProxy>>> uncachedFamilyFonts;
    int familyLookups = 0;
    std::vector<TUInt32> missingDialogs;
    int escapes = 0;
    int beeps = 0;
    int defaultActivations = 0;
    bool canOperate = true;
    std::vector<std::string> operateQuestions;
    int deactivations = 0;

    GDictionaryPtr uiStateDictionary() override { return uiState; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override
    {
        return workgroupHasFocus ? workgroup : nullptr;
    }
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override { return workgroup; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override { return workgroup; }
    std::vector<std::shared_ptr<SetProxy>> selectedSets() override { return sets; }
    std::vector<std::shared_ptr<SmartSetProxy>> selectedSmartSets() override { return smartSets; }
    std::vector<std::shared_ptr<GItem>> librarySelectedItems() override { return libraryItems; }
    TSInt32 currentFindAndSmartSetUIState() override { return findState; }
    bool isPreviewPaneHidden() override { return previewHidden; }
    bool currentModeUsesThumbnails() override { return thumbnails; }
    TFontListItems previewPaneSelection(const GDictionary&) override { return previewSelection; }
    // Id 0 means no classification and gives an empty text; 3 gives "Class 3". Foundries work the
    // same way.
    std::string classificationWithID(TUInt32 id) override { return id == 0 ? "" : "Class " + std::to_string(id); }
    std::string foundryWithID(TUInt32 id) override { return id == 0 ? "" : "Foundry " + std::to_string(id); }
    bool isAgentOnline() override { return online; }
    bool isShowingKinseeker() override { return kinseekerShowing; }
    void kinseekerFollowSelection() override { ++kinseekerCalls; }
    void getFontListAndDisplay() override { ++queries; }
    bool shouldReloadAfterAttributeChange(bool sorted, const std::string& key) override
    {
        attributeQuestions.emplace_back(sorted, key);
        return sorted;
    }
    bool shouldReloadAfterAttributeChange() override { return reloadAfterAttribute; }
    // Ids are kept in the order given, one entry per call, so a test can compare a whole command
    // with a literal list.
    void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) override
    {
        std::vector<TUInt32> ids;
        for (const auto& font : fonts)
            ids.push_back(font->coreAgentID());
        activations.emplace_back(ids, mode);
    }
    void setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite) override
    {
        std::vector<TUInt32> ids;
        for (const auto& font : fonts)
            ids.push_back(font->coreAgentID());
        favorites.emplace_back(ids, favorite);
    }
    bool validateSelectorCanOperateNow(const std::string& action) override
    {
        operateQuestions.push_back(action);
        return canOperate;
    }
    void activateSelectedItemsDefaultForFontPane() override { ++defaultActivations; }
    void deactivateSelectedItemsForFontPane() override { ++deactivations; }
    // The question is recorded even when the answer is no, and an empty selection is refused
    // whatever deleteAllowed says.
    bool shouldEnableDeleteMenuForFontProxySelection(const TFontListItems& selection,
                                                     const std::string& action) override
    {
        deleteQuestions.push_back(action);
        return deleteAllowed && !selection.empty();
    }
    bool isProblemFontsWindowVisible() override { return problemWindowVisible; }
    bool shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy&, bool temporary) override
    {
        addQuestions.push_back(temporary);
        return allowAdd;
    }
    std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy&) override { return canCollect; }
    bool isVaultPrefAddInPlace() override { return addInPlace; }
    void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                      TSInt32 location) override
    {
        adds.push_back({paths, workgroupID, setID, location});
    }
    void flushFamilyCache(TUInt32 id) override { flushedFamilies.push_back(id); }
    void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts) override
    {
        ++fills;
        filledFonts += fonts.size();
    }
    // Counts the lookup even for an empty request. The fonts come in the order of the families,
    // and a family without an entry adds none.
    std::vector<std::shared_ptr<FontProxy>> fontsInFamilies(const std::vector<std::shared_ptr<FamilyProxy>>& families,
                                                            const GDictionary&) override
    {
        ++familyLookups;
        std::vector<std::shared_ptr<FontProxy>> fonts;
        for (const auto& family : families)
            for (const auto& font : uncachedFamilyFonts[family.get()])
                fonts.push_back(font);
        return fonts;
    }
    void openFindMissingFontDialogForFontID(TUInt32 id) override { missingDialogs.push_back(id); }
    void handleEsc() override { ++escapes; }
    void beep() override { ++beeps; }
};

// The family name is the text before the first space: "Garamond Bold" gives "Garamond". Without a
// space, find returns npos and substr takes the whole name.
inline std::shared_ptr<FontProxy> MakeFont(TUInt32 id, const std::string& name, bool cached = true)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setMenuAKADisplayName(name);
    font->setPostScriptName(name + "-PS");
    font->setFamilyName(name.substr(0, name.find(' ')));
    font->setAvailable(true);
    font->setLocationType(2);
    font->setCached(cached);
    return font;
}

// The fonts are stored together with the UI state they were fetched for, so pass the state the
// controller under test will use, or an older one on purpose to make the family stale.
inline std::shared_ptr<FamilyProxy> MakeFamily(TUInt32 id, const std::string& name,
                                               const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                               const GDictionary& uiState)
{
    auto family = std::make_shared<FamilyProxy>();
    family->setCoreAgentID(id);
    family->setFamilyGroupName(name);
    family->setAvailable(true);
    family->setCached(true);
    family->setFontsInFamily(fonts, uiState);
    return family;
}

inline std::shared_ptr<WorkgroupProxy> MakeWorkgroup(TUInt32 id, TSInt32 type, const std::string& name = "Library")
{
    auto workgroup = std::make_shared<WorkgroupProxy>();
    workgroup->setWorkgroupID(id);
    workgroup->setWorkgroupType(type);
    workgroup->setName(name);
    return workgroup;
}

// A UI state whose family view part is the given library id.
inline GDictionaryPtr MakeUIState(TUInt32 workgroupID)
{
    GDictionaryPtr state = GDictionary::Make();
    // The id lies one level down, inside the family view part, and not at the top of the state.
    GDictionaryPtr familyView = GDictionary::Make();
    familyView->Set("workgroup", GDictValue::UInt32(workgroupID));
    state->Set(FontList::kFamilyViewKey, GDictValue::Dictionary(familyView));
    return state;
}
