/*
 * Serves a font list view with its rows, drag data and per-font preview state on top of the base
 * layout cache. A new list enters through mergePurgeNewSelectedFontsList, which drops the cache
 * entries of fonts no longer listed and keeps each row's identifier for later lookups by font.
 * Preview requests pass through generateNSFontForFont, which records fonts whose activation is
 * pending; pendingFontIDs sweeps out those that ended elsewhere. A drag runs in two steps: the
 * chosen rows are stored first and turned into identifiers when the pasteboard asks for data.
 */
#include "FontPreviewsDataSourceCache.h"

#include "ActivationImagesCache.h"
#include "FontProxies.h"

const char* const FontPreviewsDataSourceCache::kFontsDragType = "fontsDragType";
const char* const FontPreviewsDataSourceCache::kDragFontsImageName = "DragFonts";

namespace
{
// Gives the identifier of a font or family item. Null items, other kinds and an identifier of 0
// all give nullopt, so callers can use 0 to mark a row without a font.
std::optional<TUInt32> IdentifierOf(const std::shared_ptr<GItem>& item)
{
    // Fonts and families are the only kinds of that base: no cast per row.
    const bool fontOrFamily =
        item && (item->kind() == GItem::kItem_FontProxy || item->kind() == GItem::kItem_FamilyProxy);
    // The kind test above is what makes this unchecked cast valid; a new kind admitted there must
    // also derive from FontAndFamilyBaseProxy.
    const auto* font = fontOrFamily ? static_cast<const FontAndFamilyBaseProxy*>(item.get()) : nullptr;
    // Read once: each read takes the item's lock, and a list has thousands.
    const TUInt32 fontID = font != nullptr ? font->coreAgentID() : 0;
    if (fontID == 0)
        return std::nullopt;
    return fontID;
}

// The pending set and the cancel path both rely on this one test, so a status added here changes
// what is tracked and what can be cancelled.
bool IsPending(TSInt32 status)
{
    return status == 3 || status == 6;
}
}  // namespace

FontPreviewsDataSourceCache::FontPreviewsDataSourceCache(IPreviewLayoutCacheHost* masterController,
                                                         IPreviewDragHost* dragHost)
    : FontPreviewLayoutCache(masterController), mDragHost(dragHost)
{
}

FontPreviewsDataSourceCache::~FontPreviewsDataSourceCache() = default;

std::unique_ptr<FontPreviewLayoutCache> FontPreviewsDataSourceCache::makeEmptyCopy() const
{
    // The copy has no master controller but keeps the drag host, so it can still serve drags.
    return std::make_unique<FontPreviewsDataSourceCache>(nullptr, mDragHost);
}

std::unique_ptr<FontPreviewsDataSourceCache> FontPreviewsDataSourceCache::copyDataSource() const
{
    auto result = std::make_unique<FontPreviewsDataSourceCache>(nullptr, mDragHost);
    copyInto(*result);
    // The copy gets its own list object, though the items in it are shared with the source.
    if (mDisplayedFontsList)
        result->mDisplayedFontsList = std::make_shared<const TItemList>(*mDisplayedFontsList);
    result->mDisplayedFontIDs = mDisplayedFontIDs;
    result->mRowsBeingDragged = mRowsBeingDragged;
    return result;
}

// Returns true when the shown list changed, and only then stores the new one; a null list counts
// as empty. With entries for 5 and 7 and incoming fonts 7 and 9, 7 is kept, 9 has no entry and
// marks a change, and 5 is purged. A font that still has no entry therefore reports a change even
// if the same list is passed again.
bool FontPreviewsDataSourceCache::mergePurgeNewSelectedFontsList(const std::shared_ptr<const TItemList>& fonts)
{
    static const TItemList kEmpty;
    const TItemList& incoming = fonts ? *fonts : kEmpty;
    bool changed = false;
    // Only the entries' identifiers are hashed: the new list is walked once
    // against them, never copied into a set of its own.
    std::unordered_set<TUInt32> stillShown;
    stillShown.reserve(entries().size());
    // The rows' identifiers, read in this one walk, later give the row map
    // without touching (and locking) every item again.
    std::vector<TUInt32> ids;
    ids.reserve(incoming.size());
    for (const std::shared_ptr<GItem>& item : incoming)
    {
        const std::optional<TUInt32> fontID = IdentifierOf(item);
        // Rows without an identifier store 0 rather than being skipped, so that position in ids
        // stays equal to the row number.
        ids.push_back(fontID.value_or(0));
        if (!fontID)
            continue;
        if (entries().count(*fontID) != 0)
            stillShown.insert(*fontID);
        else
            changed = true;
    }
    // Collected first because removing an entry while walking entries() would disturb the
    // iteration.
    std::vector<TUInt32> gone;
    for (const auto& entry : entries())
        if (stillShown.count(entry.first) == 0)
            gone.push_back(entry.first);
    for (TUInt32 fontID : gone)
    {
        removeFromCacheByFontProxyID(fontID);
        mPendingFontIDs.erase(fontID);
        changed = true;
    }
    const size_t shownCount = mDisplayedFontsList ? mDisplayedFontsList->size() : 0;
    // A list of another length is a change even when each of its fonts has
    // an entry: the similar-font view's matched row keeps one for a face
    // its results leave out.
    changed = changed || incoming.size() != shownCount;
    // Reached with no change only when both lists have the same length, so the index fits both.
    // Items are compared by pointer: a reordered list, or a new object for the same font, counts
    // as a change.
    for (size_t i = 0; i < shownCount && !changed; ++i)
        changed = (*mDisplayedFontsList)[i] != incoming[i];
    if (!changed)
        return false;
    mDisplayedFontsList = fonts;
    mDisplayedFontIDs = std::move(ids);
    // The row map is rebuilt at the next rowOfFontID call, so a list replaced several times
    // without lookups costs no rebuild.
    mRowMapStale = true;
    return true;
}

// Returns true only if the font had an entry with a pending request. The status becomes -1, which
// IsPending rejects, so a second call for the same font returns false.
bool FontPreviewsDataSourceCache::willCancelPendingPreviewActivationForFont(TUInt32 fontID)
{
    FontPreviewCachedInfo* entry = infoForID(fontID);
    if (entry == nullptr || !IsPending(entry->lastFontRequestStatus()))
        return false;
    entry->purgeCachedLayoutInfo();
    entry->setLastFontRequestStatus(-1);
    mPendingFontIDs.erase(fontID);
    return true;
}

// Drops fonts whose entry is gone or no longer pending before returning the set. The result refers
// to the member itself, so later requests and cancellations alter what the caller holds.
const std::unordered_set<TUInt32>& FontPreviewsDataSourceCache::pendingFontIDs()
{
    // An activation that ended set the entry's status without passing here.
    for (auto it = mPendingFontIDs.begin(); it != mPendingFontIDs.end();)
    {
        const FontPreviewCachedInfo* entry = infoForID(*it);
        if (entry == nullptr || !IsPending(entry->lastFontRequestStatus()))
            it = mPendingFontIDs.erase(it);
        else
            ++it;
    }
    return mPendingFontIDs;
}

// Gives the font's row, or -1 if there is no list or the font isn't in it. Although const, it
// rebuilds the map when the list has changed since the last lookup.
TSInt64 FontPreviewsDataSourceCache::rowOfFontID(TUInt32 fontID) const
{
    if (!mDisplayedFontsList)
        return -1;
    if (mRowMapStale)
    {
        mRowOfFontID.clear();
        mRowOfFontID.reserve(mDisplayedFontIDs.size());
        // emplace keeps an existing key, so a font listed twice maps to its first row. Identifiers
        // 7, 0, 9, 7 give 7 at row 0 and 9 at row 2, while 0 is left out.
        for (size_t row = 0; row < mDisplayedFontIDs.size(); ++row)
            if (mDisplayedFontIDs[row] != 0)
                mRowOfFontID.emplace(mDisplayedFontIDs[row], static_cast<TSInt64>(row));
        mRowMapStale = false;
    }
    const auto found = mRowOfFontID.find(fontID);
    return found != mRowOfFontID.end() ? found->second : -1;
}

TSInt32 FontPreviewsDataSourceCache::generateNSFontForFont(const std::shared_ptr<FontProxy>& font, float size,
                                                           DrawableFont::TPtr& drawable)
{
    // The base class does the work and its status is passed on unchanged; this override only keeps
    // mPendingFontIDs in step with it.
    const TSInt32 status = FontPreviewLayoutCache::generateNSFontForFont(font, size, drawable);
    if (font && font->coreAgentID() != 0)
    {
        if (IsPending(status))
            mPendingFontIDs.insert(font->coreAgentID());
        else
            mPendingFontIDs.erase(font->coreAgentID());
    }
    return status;
}

TSInt64 FontPreviewsDataSourceCache::numberOfRowsInListView(NListView&)
{
    return mDisplayedFontsList ? static_cast<TSInt64>(mDisplayedFontsList->size()) : 0;
}

std::shared_ptr<GItem> FontPreviewsDataSourceCache::listViewObjectValueForRow(NListView&, TSInt64 row)
{
    if (!mDisplayedFontsList || row < 0 || row >= static_cast<TSInt64>(mDisplayedFontsList->size()))
        return nullptr;
    return (*mDisplayedFontsList)[static_cast<size_t>(row)];
}

bool FontPreviewsDataSourceCache::listViewWriteRowsWithIndexes(NListView&, const TListIndexSet& rows,
                                                               IListPasteboard& pasteboard)
{
    // Only row numbers are kept here. The identifiers are worked out in
    // pasteboardProvideDataForType, since this object is handed over as the provider of the data.
    mRowsBeingDragged = rows;
    if (mDragHost != nullptr)
        mDragHost->writeFontTypesToPasteboard(pasteboard, this);
    else
        pasteboard.declareTypes({kFontsDragType}, this);
    return true;
}

void FontPreviewsDataSourceCache::pasteboardProvideDataForType(IListPasteboard& pasteboard, const std::string&)
{
    if (mRowsBeingDragged.empty())
        return;
    std::vector<TUInt32> fontIDs;
    fontIDs.reserve(mRowsBeingDragged.size());
    const TSInt64 count = mDisplayedFontsList ? static_cast<TSInt64>(mDisplayedFontsList->size()) : 0;
    for (TSInt64 row : mRowsBeingDragged)
    {
        // Rows were stored when the drag began, so they are checked against the list as it stands
        // now.
        if (row < 0 || row >= count)
            continue;
        const std::shared_ptr<GItem>& item = (*mDisplayedFontsList)[static_cast<size_t>(row)];
        // Only single fonts go into the drag data; families and null items fail this cast. The
        // file promise below differs, as IdentifierOf accepts families too.
        if (const auto* font = dynamic_cast<const FontProxy*>(item.get()))
            fontIDs.push_back(font->coreAgentID());
    }
    // The stored rows serve one request: a further one returns early until a new drag writes rows
    // again.
    mRowsBeingDragged.clear();
    if (mDragHost != nullptr)
        pasteboard.setData(mDragHost->encodeDraggedFontIDs(fontIDs), kFontsDragType);
}

SListDragImage FontPreviewsDataSourceCache::listViewDragImageForRowsWithIndexes(NListView&, const TListIndexSet& rows,
                                                                                const SListMouseEvent&,
                                                                                SListPoint& offset)
{
    SListDragImage image;
    image.imageName = ActivationImagesCache::dragFontsImage();
    // Counts the dragged rows, including those that yield no identifier.
    image.badgeCount = static_cast<TSInt64>(rows.size());
    image.width = kDragImageSide;
    image.height = kDragImageSide;
    // The height equals kDragImageSide, so the offset is minus half the side across and plus half
    // the side in y.
    offset = {-kDragImageSide / 2, image.height - kDragImageSide / 2};
    return image;
}

std::optional<std::vector<std::string>> FontPreviewsDataSourceCache::listViewNamesOfPromisedFilesDroppedAtDestination(
    NListView&, const std::string& destination, const TListIndexSet& rows)
{
    std::vector<TUInt32> fontIDs;
    const TSInt64 count = mDisplayedFontsList ? static_cast<TSInt64>(mDisplayedFontsList->size()) : 0;
    for (TSInt64 row : rows)
        if (row >= 0 && row < count)
            if (const std::optional<TUInt32> id = IdentifierOf((*mDisplayedFontsList)[static_cast<size_t>(row)]))
                fontIDs.push_back(*id);
    if (mDragHost != nullptr)
        mDragHost->exportThings(fontIDs, destination, mDragHost->currentOrSmartSearchWorkgroupID(), false);
    // The host carries out the export itself, so no file names are reported back to the list view.
    return std::nullopt;
}
