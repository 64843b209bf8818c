/*
 * Drops a font from a glyph window once that font can no longer be shown. Two of the notification
 * handlers only find the font's proxy and pass it to handleFontDeath, which searches the recent
 * row, then the grid, then the selected cell, and stops at the first place with a hit. The
 * workgroup handler decides by library membership instead and asks the window to close directly.
 * Fonts are matched by coreAgentID throughout, and closing goes through performClose.
 */
#include "GlyphWindowFontWatcher.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMainThread.h"
#include "GSystemBeep.h"
#include "GlyphWindowCodePages.h"
#include "GlyphWindowMatrixLayout.h"
#include "GlyphWindowRecentRow.h"
#include "GlyphWindowSelection.h"
#include "GlyphWindowShared.h"
#include "LibraryProxies.h"
#include "PreviewActivationManager.h"
#include "StringUtils.h"

using namespace GlyphWindowShared;

void GlyphWindowFontWatcher::handleFontDeath(const std::shared_ptr<FontProxy>& proxy)
{
    if (!proxy || proxy->coreAgentID() == 0)
        return;
    const TUInt32 id = proxy->coreAgentID();
    bool found = false;
    // The IDs are gathered before anything is removed, so the loop over cells() never runs while
    // the row is changing.
    std::vector<std::string> ids;
    for (const auto& cell : mPane.mTopMatrix.cells())
        if (cell->fontForCell() && cell->coreAgentID() == id)
            ids.push_back(cell->uniqueID());
    for (const std::string& unique : ids)
    {
        mPane.topRowGlyphsRemoveGlyphWithID(unique);
        found = true;
    }
    if (found)
    {
        mPane.performClose();
        return;
    }
    // Reached only when the recent row held no cell of this font. Grid cells lose their font in
    // place, so the number of rows and columns stays the same.
    for (const auto& cell : mPane.mGlyphMatrix.cells())
        if (cell->fontForCell() && cell->coreAgentID() == id)
        {
            cell->setFontForCell(nullptr, nullptr, nullptr);
            found = true;
        }
    if (found)
    {
        mPane.performClose();
        return;
    }
    // The selected cell is held by its own pointer, so it can still carry the font when neither
    // matrix does. The point size is kept when the current font is cleared.
    if (mPane.mCurrentlySelectedCell && mPane.mCurrentlySelectedCell->coreAgentID() == id)
    {
        mPane.setSelectedCell(nullptr);
        mPane.setCurrentNSFont(nullptr, mPane.mCurrentFontSize, nullptr);
        mPane.performClose();
    }
}

void GlyphWindowFontWatcher::previewFontAboutToBeDeactivated(const GNotification& notification)
{
    if (std::shared_ptr<FontProxy> proxy = FontOf(notification))
        handleFontDeath(proxy);
}

void GlyphWindowFontWatcher::handleFontsDeleted(const GNotification& notification)
{
    const GDictValue* ids = notification.userInfo
                                ? notification.userInfo->Get(PreviewActivationManager::kFontsDeletedNotificationKey)
                                : nullptr;
    if (ids == nullptr || ids->GetArray() == nullptr)
        return;
    for (const GDictValue& value : *ids->GetArray())
    {
        // Handling one ID may close the window. With IDs 5 and 9, if 5 closes it, 9 is not looked
        // up.
        if (mPane.mClosed)
            return;
        const TUInt32 id = value.GetUInt32();
        // The notification carries bare IDs, but handleFontDeath needs a proxy, so it is borrowed
        // from the first matching cell. One cell is enough, because handleFontDeath finds the
        // others itself. The local shared pointer keeps the proxy alive while the cells let go of
        // it.
        auto byID = [id](const EFontGlyphCell::TPtr& cell) { return cell->coreAgentID() == id; };
        const auto& row = mPane.mTopMatrix.cells();
        auto inRow = std::find_if(row.begin(), row.end(), byID);
        if (inRow != row.end())
        {
            if (std::shared_ptr<FontProxy> proxy = (*inRow)->fontProxy())
                handleFontDeath(proxy);
            continue;
        }
        const auto& grid = mPane.mGlyphMatrix.cells();
        auto inGrid = std::find_if(grid.begin(), grid.end(), byID);
        if (inGrid != grid.end())
            if (std::shared_ptr<FontProxy> proxy = (*inGrid)->fontProxy())
                handleFontDeath(proxy);
    }
}

// The window stays if at least one of the font's libraries is among the loaded ones. Memberships 3
// and 7 against loaded 7 and 9 keep it; against loaded 9 alone they close it. A font in no
// library, or a notification without a list, also ends in closing.
void GlyphWindowFontWatcher::workgroupsReloaded(const GNotification& notification)
{
    if (!mPane.mCurrentFontProxy || !mPane.mHost)
        return;
    std::optional<std::vector<TUInt32>> memberships =
        mPane.mHost->workgroupIDsOfFont(mPane.mCurrentFontProxy->coreAgentID());
    if (!memberships)
    {
        // A failed query says nothing about the font's libraries.
        GLogger::GetSharedInstance().LogError(kLogId, "library membership of font %u unknown; the window stays",
                                              mPane.mCurrentFontProxy->coreAgentID());
        return;
    }
    std::set<TUInt32> loaded;
    const GDictValue* libraries =
        notification.userInfo ? notification.userInfo->Get("Notification_WorkgroupsKey") : nullptr;
    if (libraries != nullptr && libraries->GetArray() != nullptr)
        for (const GDictValue& value : *libraries->GetArray())
            if (const auto* item = value.GetObjectAs<std::shared_ptr<GItem>>();
                item && *item && (*item)->kind() == GItem::kItem_WorkgroupProxy)
                loaded.insert(std::static_pointer_cast<WorkgroupProxy>(*item)->workgroupID());
    for (TUInt32 id : *memberships)
        if (loaded.count(id) != 0)
            return;
    mPane.performClose();
}
