/*
 * Keeps the view's columns and the layout dictionary in the user defaults in step. The dictionary
 * maps a column identifier to an entry with its index, width and identifier, and the presence of
 * an entry is what makes a column wanted. Changes from the menu are saved first and then read back
 * by rebuildTableColumns, which picks the columns, and setColumnOrderAndWidth, which places and
 * sizes them. Moves and resizes made in the view go the other way, into the defaults. Two flags
 * keep the code's own moves and resizes from being taken for the user's.
 */
#include "FontPaneColumnLayout.h"

#include <algorithm>

#include "FontListConstants.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"
#include "TableAutosaving.h"

using namespace FontList;

FontPaneColumnLayout::FontPaneColumnLayout(IFontPaneOwner& owner, IFontListView& view) : mOwner(owner), mView(view) {}

// None means that no library is selected, and then no column is hidden on account of a type.
std::optional<TSInt32> FontPaneColumnLayout::SelectedWorkgroupType()
{
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroupIfSelected();
    if (!workgroup)
        return std::nullopt;
    return workgroup->workgroupType();
}

// The index is the place in columnSpecs, counting the columns not shown at first, so it can have
// gaps: if only specs 0 and 2 are shown, the indexes are 0 and 2. sortLayoutInfo closes them.
GDictionaryPtr FontPaneColumnLayout::dictionaryForInitialTableColumns()
{
    GDictionaryPtr layout = GDictionary::Make();
    const std::vector<FontPaneController::SColumnSpec>& specs = FontPaneController::columnSpecs();
    for (size_t i = 0; i < specs.size(); ++i)
    {
        if (!specs[i].initiallyShown)
            continue;
        GDictionaryPtr entry = GDictionary::Make();
        entry->Set(TableAutosaving::kIndexKey, GDictValue::Double(double(i)));
        entry->Set(TableAutosaving::kWidthKey, GDictValue::Double(specs[i].width));
        entry->Set(TableAutosaving::kIdentifierKey, GDictValue::String(specs[i].identifier));
        layout->Set(specs[i].identifier, GDictValue::Dictionary(entry));
    }
    return layout;
}

GDictionaryPtr FontPaneColumnLayout::retrieveTableLayoutInformation()
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    if (GDictionaryPtr layout = defaults.GetDictionary(FontPaneController::kSavedColumnLayoutKey))
        return layout;
    if (GDictionaryPtr old = defaults.GetDictionary(FontPaneController::kOldSavedColumnLayoutKey))
    {
        // Removed once read, so the older layout is carried over a single time and cannot replace
        // a newer one later.
        defaults.Remove(FontPaneController::kOldSavedColumnLayoutKey);
        defaults.SetDictionary(FontPaneController::kSavedColumnLayoutKey, *old);
        return old;
    }
    GDictionaryPtr initial = dictionaryForInitialTableColumns();
    defaults.SetDictionary(FontPaneController::kSavedColumnLayoutKey, *initial);
    return initial;
}

// Indexes may be fractional or have gaps on the way in, and come out as 0, 1, 2 and so on: 0, 1,
// 1.5, 2 becomes 0, 1, 2, 3. Entries that are not dictionaries are dropped, and those with equal
// indexes stay in the order of GetKeys.
GDictionaryPtr FontPaneColumnLayout::sortLayoutInfo(const GDictionary& layout)
{
    std::vector<std::pair<std::string, GDictionaryPtr>> entries;
    for (const std::string& key : layout.GetKeys())
        if (const GDictValue* value = layout.Get(key))
            if (GDictionaryPtr entry = value->GetDictionary())
                entries.emplace_back(key, entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b)
                     { return TableAutosaving::compareByAutosavedIndex(*a.second, *b.second) < 0; });
    GDictionaryPtr sorted = GDictionary::Make();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        GDictionaryPtr entry = std::make_shared<GDictionary>(*entries[i].second);
        entry->Set(TableAutosaving::kIndexKey, GDictValue::Double(double(i)));
        sorted->Set(entries[i].first, GDictValue::Dictionary(entry));
    }
    return sorted;
}

void FontPaneColumnLayout::saveColumnOrderAndWidth()
{
    std::vector<TableAutosaving::SColumn> columns;
    for (const std::string& identifier : mView.columns())
        columns.push_back({identifier, mView.columnWidth(identifier)});
    saveColumnOrderAndWidthOfThisDictionary(TableAutosaving::dictionaryForAutosavingLayout(columns));
}

// With a library selected, the new layout may lack columns just because its type hides them. Those
// are copied from the saved layout; a missing column that the type does allow was removed on
// purpose and stays out.
void FontPaneColumnLayout::saveColumnOrderAndWidthOfThisDictionary(const GDictionary& layout)
{
    GDictionary merged = layout;
    GUserDefaults& defaults = GUserDefaults::Standard();
    const std::optional<TSInt32> type = SelectedWorkgroupType();
    if (type)
        if (GDictionaryPtr saved = defaults.GetDictionary(FontPaneController::kSavedColumnLayoutKey))
            // A column hidden only by this library's type keeps its place.
            for (const std::string& key : saved->GetKeys())
                if (!FontPaneController::columnVisibleForWorkgroupType(key, *type) && !merged.Contains(key))
                    merged.Set(key, *saved->Get(key));
    defaults.SetDictionary(FontPaneController::kSavedColumnLayoutKey, *sortLayoutInfo(merged));
}

// Skips an identifier without a column spec, which a saved layout may hold. Without a type the
// column is added unconditionally.
void FontPaneColumnLayout::AddColumnIfVisible(const std::string& identifier, std::optional<TSInt32> workgroupType)
{
    if (!FontPaneController::columnSpecForIdentifier(identifier))
        return;
    if (workgroupType && !FontPaneController::columnVisibleForWorkgroupType(identifier, *workgroupType))
        return;
    mView.addColumn(identifier);
}

void FontPaneColumnLayout::rebuildTableColumns()
{
    // Resizes reported while the columns are half built must not be saved, or they would overwrite
    // the layout being read here.
    mAdjustingColumns = true;
    const std::vector<std::string> before = mView.columns();
    for (const std::string& identifier : before)
        mView.setColumnResizable(identifier, false);
    // Runs over the copy taken above, since removeColumn changes the view's own list. The name
    // column is kept throughout.
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        if (*it != displayNameColumnIdentifier)
            mView.removeColumn(*it);
    if (mView.columns().empty())
        mView.addColumn(displayNameColumnIdentifier);

    const GDictionaryPtr layout = sortLayoutInfo(*retrieveTableLayoutInformation());
    const std::optional<TSInt32> type = SelectedWorkgroupType();
    std::vector<std::pair<double, std::string>> ordered;
    // The chained lookups rely on sortLayoutInfo, which lets only dictionaries through and sets an
    // index in each.
    for (const std::string& key : layout->GetKeys())
        ordered.emplace_back(layout->Get(key)->GetDictionary()->Get(TableAutosaving::kIndexKey)->GetDouble(), key);
    std::sort(ordered.begin(), ordered.end());
    for (const auto& [index, identifier] : ordered)
        if (identifier != displayNameColumnIdentifier)
            AddColumnIfVisible(identifier, type);

    const std::vector<std::string> now = mView.columns();
    // The activation column is added even when the saved layout has no entry for it. It lands at
    // the end here, and keepImageColumnsFarLeft then brings it to the front.
    if (std::find(now.begin(), now.end(), activationColumnIdentifier) == now.end())
        AddColumnIfVisible(activationColumnIdentifier, type.value_or(0));
    keepImageColumnsFarLeft();
    // The activation column is left out, so it stays fixed in width.
    for (const std::string& identifier : before)
        if (identifier != activationColumnIdentifier)
            mView.setColumnResizable(identifier, true);
    mAdjustingColumns = false;
}

// Positions are looked up anew for each move, because the first one shifts the others. From name,
// favourite, activation, moving activation from 2 to 0 puts favourite at 2, and moving that to 1
// gives activation, favourite, name. Without an activation column the favourite goes to 0.
void FontPaneColumnLayout::keepImageColumnsFarLeft()
{
    auto position = [this](const char* identifier) -> std::optional<size_t>
    {
        const std::vector<std::string> columns = mView.columns();
        const auto it = std::find(columns.begin(), columns.end(), identifier);
        if (it == columns.end())
            return std::nullopt;
        return size_t(it - columns.begin());
    };
    if (position(activationColumnIdentifier) == size_t(0) && position(favoriteColumnIdentifier) == size_t(1))
        return;
    // Otherwise outlineViewColumnDidMove would take these moves for the user's, move the columns
    // back and save.
    mObservingColumnMoves = false;
    size_t next = 0;
    if (const auto activation = position(activationColumnIdentifier))
    {
        mView.moveColumn(*activation, 0);
        next = 1;
    }
    if (const auto favorite = position(favoriteColumnIdentifier))
        mView.moveColumn(*favorite, next);
    mObservingColumnMoves = true;
}

void FontPaneColumnLayout::setColumnOrderAndWidth()
{
    const GDictionaryPtr layout = retrieveTableLayoutInformation();
    mAdjustingColumns = true;
    for (const TableAutosaving::SMove& move :
         TableAutosaving::adjustLayoutForAutosavedDictionary(*layout, mView.columns()))
    {
        // Read again for each move, as the moves before it may have shifted the columns.
        const std::vector<std::string> columns = mView.columns();
        const size_t from = size_t(std::find(columns.begin(), columns.end(), move.identifier) - columns.begin());
        mObservingColumnMoves = false;
        if (from != move.index)
            mView.moveColumn(from, move.index);
        mObservingColumnMoves = true;
        mView.setColumnWidth(move.identifier, move.width);
    }
    mAdjustingColumns = false;
}

bool FontPaneColumnLayout::showingColumn(const std::string& identifier)
{
    const std::vector<std::string> columns = mView.columns();
    return std::find(columns.begin(), columns.end(), identifier) != columns.end();
}

// Remembers where a column switched on from this menu will go, never left of the name column. With
// activation, favourite and name at 0, 1 and 2, a click on activation gives 2. No clicked column
// gives the name's place, and an identifier not shown gives the last column.
void FontPaneColumnLayout::menuWillOpen(std::optional<std::string> clickedIdentifier)
{
    const std::vector<std::string> columns = mView.columns();
    const auto name = std::find(columns.begin(), columns.end(), displayNameColumnIdentifier);
    const TSInt64 namePosition = name == columns.end() ? 0 : TSInt64(name - columns.begin());
    mClickedColumnIndex = namePosition;
    if (!clickedIdentifier)
        return;
    const auto it = std::find(columns.begin(), columns.end(), *clickedIdentifier);
    if (it == columns.end())
        mClickedColumnIndex = TSInt64(columns.size()) - 1;
    else
        mClickedColumnIndex = std::max(TSInt64(it - columns.begin()), namePosition);
}

std::optional<bool> FontPaneColumnLayout::toggleColumnForMenuTag(TSInt32 tag)
{
    const FontPaneController::SColumnSpec* spec = FontPaneController::columnSpecForMenuTag(tag);
    if (!spec)
        return std::nullopt;
    GDictionary layout = *retrieveTableLayoutInformation();
    const std::string identifier = spec->identifier;
    bool fetchesMore = false;
    if (layout.Contains(identifier))
        layout.Remove(identifier);
    else
    {
        GDictionaryPtr entry = GDictionary::Make();
        // Half a place on: the column lands just after the clicked one.
        entry->Set(TableAutosaving::kIndexKey, GDictValue::Double(double(mClickedColumnIndex) + 0.5));
        const double width = mView.columnWidth(identifier);
        // A column the view has no positive width for starts with the width from its spec.
        entry->Set(TableAutosaving::kWidthKey, GDictValue::Double(width > 0 ? width : spec->width));
        entry->Set(TableAutosaving::kIdentifierKey, GDictValue::String(identifier));
        layout.Set(identifier, GDictValue::Dictionary(entry));
        fetchesMore = identifier == dateAddedColumnIdentifier;
    }
    // Saved before the rebuild, because both calls below read the layout back from the defaults.
    // After a click at 2 the new entry's 2.5 is saved as a whole index, and the entries behind it
    // move up.
    saveColumnOrderAndWidthOfThisDictionary(layout);
    rebuildTableColumns();
    setColumnOrderAndWidth();
    return fetchesMore;
}

FontPaneController::SMenuState FontPaneColumnLayout::validateFontColumnsMenuItem(TSInt32 tag)
{
    FontPaneController::SMenuState state;
    const FontPaneController::SColumnSpec* spec = FontPaneController::columnSpecForMenuTag(tag);
    if (!spec)
        return state;
    // The check mark follows the saved layout, not the shown columns, so a column hidden by the
    // library's type can be checked and disabled at once.
    state.checked = retrieveTableLayoutInformation()->Contains(spec->identifier);
    const std::optional<TSInt32> type = SelectedWorkgroupType();
    state.enabled = !type || FontPaneController::columnVisibleForWorkgroupType(spec->identifier, *type);
    return state;
}

// The move has already happened, so the column at the target is the moved one. It is put back if
// it is activation, favourite or name, or if it landed left of name: with name at 2, dragging a
// column from 3 to 2 pushes name to 3, and 2 <= 3 undoes it. A missing column has position -1,
// which no target matches.
void FontPaneColumnLayout::outlineViewColumnDidMove(size_t from, size_t to)
{
    if (!mObservingColumnMoves)
        return;
    const std::vector<std::string> columns = mView.columns();
    auto position = [&columns](const char* identifier) -> TSInt64
    {
        const auto it = std::find(columns.begin(), columns.end(), identifier);
        return it == columns.end() ? -1 : TSInt64(it - columns.begin());
    };
    const TSInt64 target = TSInt64(to);
    if (target == position(activationColumnIdentifier) || target == position(favoriteColumnIdentifier) ||
        target <= position(displayNameColumnIdentifier))
    {
        mObservingColumnMoves = false;
        mView.moveColumn(to, from);
        mObservingColumnMoves = true;
    }
    // Runs after an undone move as well, and then saves the order as put back.
    saveColumnOrderAndWidth();
}

void FontPaneColumnLayout::outlineViewColumnDidResize()
{
    if (mAdjustingColumns)
        return;
    saveColumnOrderAndWidth();
}
