/*
 * Carries out the user's commands on rows and on the selection: switching activation and
 * favourites, and deleting fonts. Activation and favourite changes go straight to the owner, with
 * a family row standing for its fonts in the current UI state. Deletion is only announced here, as
 * a notification sent in the pane's name.
 */
#include "FontPaneCommands.h"

#include "FontManagerAlgorithms.h"
#include "FontPaneItems.h"
#include "GNotificationCenter.h"
#include "LibraryProxies.h"

using namespace FontPaneItems;

FontPaneCommands::FontPaneCommands(FontPaneController& pane, IFontPaneOwner& owner, IFontListView& view)
    : mPane(pane), mOwner(owner), mView(view)
{
}

// FontManagerAlgorithms picks the next mode, with reverse passed on to it; 0 counts as
// deactivating. Nothing changes if the location type forbids that step, or if the row holds
// neither a font nor a family.
void FontPaneCommands::fontActivationToggleOnRow(TSInt64 row, bool reverse)
{
    const TFontListItem item = mView.itemAtRow(row);
    if (auto font = AsFont(item))
    {
        if (font->isOtherPlatformFont())
            return;
        const TSInt32 next =
            FontManagerAlgorithms::nextActivationModeFromMode(font->activationMode(), reverse, font->locationType());
        if (FontManagerAlgorithms::canActivateOrDeactivate(next != 0, font->locationType()))
            mOwner.changeActivationOfFonts({font}, next);
    }
    else if (auto family = AsFamily(item))
    {
        const TSInt32 next =
            FontManagerAlgorithms::nextSetActivationModeFromState(family->familyActivationState(), reverse);
        if (!FontManagerAlgorithms::canActivateOrDeactivate(next != 0, family->locationType()))
            return;
        mOwner.changeActivationOfFonts(family->fontsInFamily(*mPane.currentUIState()), next);
        // Flushed after the change and before the row is reloaded, so the row is not drawn from
        // the family's old cached state.
        mOwner.flushFamilyCache(family->coreAgentID());
        mView.reloadItem(family, false);
    }
}

// A family's fonts all get one value, the opposite of the family's own flag, rather than being
// flipped one by one. If the flag is false and two of five fonts are favourites, all five are set
// to true.
void FontPaneCommands::toggleFavoriteOnRow(TSInt64 row)
{
    const TFontListItem item = mView.itemAtRow(row);
    if (!item)
        return;
    if (auto family = AsFamily(item))
        mOwner.setFontsFavorite(family->fontsInFamily(*mPane.currentUIState()), !family->isFavorite());
    else if (auto font = AsFont(item))
        mOwner.setFontsFavorite({font}, !font->isFavorite());
}

void FontPaneCommands::PostDeleteFonts(const TFontListItems& fonts, bool removeFromWorkgroup)
{
    GDictionaryPtr info = GDictionary::Make();
    info->Set(FontPaneController::kFontsToBeDeletedArrayKey, ItemsValue(fonts));
    info->Set(FontPaneController::kRemoveFontFromWorkgroupKey, GDictValue::Bool(removeFromWorkgroup));
    GNotification notification;
    notification.name = FontPaneController::kDeleteFontsNotification;
    notification.sender = &mPane;
    notification.userInfo = info;
    GNotificationCenter::Default().Post(notification);
}

void FontPaneCommands::deleteSelection(bool optionDown)
{
    const TFontListItems fonts = mPane.itemProxiesForSelection(*mPane.currentUIState());
    const char* action = optionDown ? "deleteFromWorkgroup:" : "delete:";
    // The owner judges the same action that is then posted: optionDown selects both the action
    // name and the removeFromWorkgroup flag.
    if (mOwner.shouldEnableDeleteMenuForFontProxySelection(fonts, action))
    {
        PostDeleteFonts(fonts, optionDown);
        return;
    }
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroup();
    if (!workgroup)
        return;
    const TSInt32 type = workgroup->workgroupType();
    // A refused delete beeps only for these three library types; for others it ends silently.
    if (type == FontPaneController::kWorkgroupType_System || type == FontPaneController::kWorkgroupType_MasterGoogle ||
        type == FontPaneController::kWorkgroupType_Typekit)
        mOwner.beep();
}

// Posts at once, without asking the owner as deleteSelection does.
void FontPaneCommands::deleteFromWorkgroup()
{
    PostDeleteFonts(mPane.itemProxiesForSelection(*mPane.currentUIState()), true);
}
