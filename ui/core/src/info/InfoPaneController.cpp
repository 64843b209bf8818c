/*
 * Switches the tabs of the info pane, remembers the chosen one in the user defaults and loads or
 * unloads the page behind the inspiration tab. Tabs are addressed by identifier and turned into
 * positions by IndexOf just before use, so their order in the view is free to change. A switch
 * goes through selectTabViewItem, which also sets the buttons; tabWillSelect loads the page and
 * tabDidSelect stores the choice and unloads the page again.
 */
#include "InfoPaneController.h"

#include "GNotificationCenter.h"
#include "GUserDefaults.h"

const char* const InfoPaneController::kInfoPanelSelectedTab2 = "kInfoPanelSelectedTab2";
const char* const InfoPaneController::kInfoPanelSelectedTab = "kInfoPanelSelectedTab";
const char* const InfoPaneController::kUpdateInfoViewLayoutNotification = "Notification_UpdateInfoViewLayout";
const char* const InfoPaneController::kInfoIdentifier = "info";
const char* const InfoPaneController::kAttributesIdentifier = "attributes";
const char* const InfoPaneController::kInspirationIdentifier = "inspiration";

InfoPaneController::InfoPaneController(IInfoTabView* view, std::shared_ptr<ILustrellePage> page)
    : mView(view), mPage(std::move(page))
{
}

// Gives -1 both for an unknown identifier and for a missing view, so a result has to be checked
// before it is compared with another index that may be -1.
int InfoPaneController::IndexOf(const std::string& identifier)
{
    if (!mView)
        return -1;
    const std::vector<std::string> identifiers = mView->tabIdentifiers();
    for (size_t i = 0; i < identifiers.size(); ++i)
        if (identifiers[i] == identifier)
            return static_cast<int>(i);
    return -1;
}

void InfoPaneController::awakeFromNibEarly()
{
    if (!mView)
        return;
    GUserDefaults& defaults = GUserDefaults::Standard();
    int wanted = -1;
    if (defaults.HasStoredValue(kInfoPanelSelectedTab2))
        wanted = IndexOf(defaults.GetString(kInfoPanelSelectedTab2));
    else
    {
        // With no stored choice the inspiration tab is wanted, and the flag lets
        // showLustrelleOnLaunch report this later. The value under the older key is dropped, not
        // carried over.
        mShowLustrelleOnLaunch = true;
        wanted = IndexOf(kInspirationIdentifier);
        defaults.Remove(kInfoPanelSelectedTab);
    }
    // Without its button the inspiration tab is replaced by the information tab, even if it was
    // the stored choice.
    if (wanted == IndexOf(kInspirationIdentifier) && !mView->hasLustrelleButton())
        wanted = IndexOf(kInfoIdentifier);
    if (wanted >= 0)
        mView->selectTab(wanted);
    // A stored identifier that matches no tab leaves wanted at -1 and the view untouched; if the
    // view then has no selection, the first tab is taken.
    if (mView->selectedTabIndex() < 0 && !mView->tabIdentifiers().empty())
        mView->selectTab(0);
    const int selected = mView->selectedTabIndex();
    tabWillSelect(selected);
    updateButtons(selected);
}

// An index of -1 matches no button and so turns them all off.
void InfoPaneController::updateButtons(int index)
{
    if (!mView)
        return;
    const int count = static_cast<int>(mView->tabIdentifiers().size());
    for (int i = 0; i < count; ++i)
        mView->setTabButtonOn(i, i == index);
}

void InfoPaneController::selectTabViewItem(int index)
{
    if (!mView)
        return;
    mView->selectTab(index);
    updateButtons(index);
    // The information tab is not kept up to date while another tab shows:
    // coming back it describes the face selected now.
    if (index >= 0 && index == IndexOf(kInfoIdentifier))
    {
        GNotification notification;
        notification.name = kUpdateInfoViewLayoutNotification;
        GNotificationCenter::Default().Post(notification);
    }
}

void InfoPaneController::showInfo()
{
    selectTabViewItem(IndexOf(kInfoIdentifier));
}

void InfoPaneController::showAttributes()
{
    selectTabViewItem(IndexOf(kAttributesIdentifier));
}

void InfoPaneController::showLustrelle()
{
    selectTabViewItem(IndexOf(kInspirationIdentifier));
    if (mPage && !mPage->isContentLoaded())
        mPage->loadContent();
}

void InfoPaneController::unloadLustrelle()
{
    if (mPage && mPage->isContentLoaded())
        mPage->unloadContent();
}

bool InfoPaneController::infoShowing()
{
    // The test for a non-negative index is needed: with no tab selected and no such tab in the
    // view, both sides would be -1 and compare equal.
    return mView && mView->selectedTabIndex() >= 0 && mView->selectedTabIndex() == IndexOf(kInfoIdentifier);
}

bool InfoPaneController::attributesShowing()
{
    return mView && mView->selectedTabIndex() >= 0 && mView->selectedTabIndex() == IndexOf(kAttributesIdentifier);
}

bool InfoPaneController::lustrelleShowing()
{
    return mView && mView->selectedTabIndex() >= 0 && mView->selectedTabIndex() == IndexOf(kInspirationIdentifier);
}

bool InfoPaneController::showLustrelleOnLaunch()
{
    return mShowLustrelleOnLaunch && mView && mView->hasLustrelleButton();
}

void InfoPaneController::tabWillSelect(int index)
{
    if (index >= 0 && index == IndexOf(kInspirationIdentifier) && mPage)
        mPage->loadContent();
}

void InfoPaneController::tabDidSelect(int index)
{
    if (!mView || index < 0)
        return;
    const std::vector<std::string> identifiers = mView->tabIdentifiers();
    // The identifier is stored, not the position, because awakeFromNibEarly looks it up again
    // through IndexOf.
    if (static_cast<size_t>(index) < identifiers.size())
        GUserDefaults::Standard().SetString(kInfoPanelSelectedTab2, identifiers[static_cast<size_t>(index)]);
    if (index != IndexOf(kInspirationIdentifier))
        unloadLustrelle();
}
