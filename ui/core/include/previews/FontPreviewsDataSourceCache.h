#pragma once

// FontPreviewsDataSourceCache: the preview list's data source and, being a
// FontPreviewLayoutCache, the layout cache of the fonts it lists. It holds
// the shown fonts in row order, merges a new selection into its entries
// (dropping the entries of fonts no longer shown), cancels pending
// activations of rows the list scrolled away from, answers the list's row
// questions and serves drags out of the list: the font identifiers of
// "fontsDragType", provided once per drag when a reader first asks, the
// badged drag image, and the export of the fonts' files into a folder.
//
// Speed: the merge looks identifiers up in hash sets, never walks the shown
// list per entry; the pending entries (status 3 and 6) and an identifier to
// row map are kept for the pane's cancel pass.
//
// Main thread only (list, drag and merge callbacks); the export runs in the
// bridge's background operation.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "FontPreviewLayoutCache.h"
#include "NListView.h"

class GItem;

// What the data source needs of the main window for drags out.
class IPreviewDragHost
{
public:
    virtual ~IPreviewDragHost() = default;
    // Declares "fontsDragType" (and, where the platform has them, promised
    // files) on the pasteboard with owner as the lazy provider.
    virtual void writeFontTypesToPasteboard(IListPasteboard& pasteboard, IListPasteboardOwner* owner) = 0;
    // The bytes of "fontsDragType" for the identifiers (the fonts-drag codec).
    virtual std::string encodeDraggedFontIDs(const std::vector<TUInt32>& fontIDs) = 0;
    virtual TUInt32 currentOrSmartSearchWorkgroupID() = 0;
    // Exports the fonts' files into a subfolder of the destination as a
    // background operation.
    virtual void exportThings(const std::vector<TUInt32>& fontIDs, const std::string& destinationFolder,
                              TUInt32 workgroupID, bool ignoreUnavailableFonts) = 0;
};

class FontPreviewsDataSourceCache : public FontPreviewLayoutCache,
                                    public INListViewDataSource,
                                    public IListPasteboardOwner
{
public:
    typedef std::vector<std::shared_ptr<GItem>> TItemList;
    static const char* const kFontsDragType;       // "fontsDragType"
    static const char* const kDragFontsImageName;  // "DragFonts"
    static constexpr double kDragImageSide = 32;

    explicit FontPreviewsDataSourceCache(IPreviewLayoutCacheHost* masterController = nullptr,
                                         IPreviewDragHost* dragHost = nullptr);
    ~FontPreviewsDataSourceCache() override;
    // The base copy plus the shown list and the remembered rows.
    std::unique_ptr<FontPreviewsDataSourceCache> copyDataSource() const;

    void setDragHost(IPreviewDragHost* host) { mDragHost = host; }
    IPreviewDragHost* dragHost() const { return mDragHost; }

    // Null until the first merge.
    const std::shared_ptr<const TItemList>& displayedFontsList() const { return mDisplayedFontsList; }
    // Whether the shown list changed; the new list is then shown (the same
    // object).
    bool mergePurgeNewSelectedFontsList(const std::shared_ptr<const TItemList>& fonts);
    // Whether the font had a pending activation, now dropped from its entry
    // (purged, status -1).
    bool willCancelPendingPreviewActivationForFont(TUInt32 fontID);
    // The identifiers of the entries whose request is pending (3 or 6).
    const std::unordered_set<TUInt32>& pendingFontIDs();
    // The shown row of the font, -1 when it is not shown.
    TSInt64 rowOfFontID(TUInt32 fontID) const;

    // The list's data source.
    TSInt64 numberOfRowsInListView(NListView& list) override;
    std::shared_ptr<GItem> listViewObjectValueForRow(NListView& list, TSInt64 row) override;
    FontPreviewCachedInfo* getCachedInfoForFontProxy(const std::shared_ptr<FontProxy>& font, bool build) override
    {
        return FontPreviewLayoutCache::getCachedInfoForFontProxy(font, build);
    }
    bool answersWriteRows() const override { return true; }
    bool listViewWriteRowsWithIndexes(NListView& list, const TListIndexSet& rows, IListPasteboard& pasteboard) override;
    void pasteboardProvideDataForType(IListPasteboard& pasteboard, const std::string& type) override;
    SListDragImage listViewDragImageForRowsWithIndexes(NListView& list, const TListIndexSet& rows,
                                                       const SListMouseEvent& event, SListPoint& offset) override;
    bool answersPromisedFiles() const override { return true; }
    std::optional<std::vector<std::string>> listViewNamesOfPromisedFilesDroppedAtDestination(
        NListView& list, const std::string& destination, const TListIndexSet& rows) override;
    const TListIndexSet& rowsBeingDragged() const { return mRowsBeingDragged; }

    // Keeps the pending set in step with the entries' statuses.
    TSInt32 generateNSFontForFont(const std::shared_ptr<FontProxy>& font, float size,
                                  DrawableFont::TPtr& drawable) override;

protected:
    std::unique_ptr<FontPreviewLayoutCache> makeEmptyCopy() const override;

private:
    std::shared_ptr<const TItemList> mDisplayedFontsList;
    // The shown rows' identifiers (0 for a row without one), in row order.
    std::vector<TUInt32> mDisplayedFontIDs;
    TListIndexSet mRowsBeingDragged;
    IPreviewDragHost* mDragHost = nullptr;
    // Built on first use after the shown list changed.
    mutable std::unordered_map<TUInt32, TSInt64> mRowOfFontID;
    mutable bool mRowMapStale = true;
    std::unordered_set<TUInt32> mPendingFontIDs;
};
