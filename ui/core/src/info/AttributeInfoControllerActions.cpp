// The attributes pane's editing actions: assign and remove by a click in
// the state column, revert, add, rename and delete.

#include <algorithm>

#include "AttributeInfoController.h"
#include "CoreErrorCodes.h"
#include "GLocalizedStrings.h"
#include "GSystemBeep.h"
#include "GWaitable.h"
#include "IAlertPresenter.h"
#include "IDialogSuppression.h"
#include "InfoNotificationItems.h"
#include "OrchidraErrors.h"
#include "StringUtils.h"

namespace
{
struct STypeTexts
{
    const char* newNameKey;
    const char* suppressionKey;  // null: the type has no revert
    const char* revertMessageKey;
};

// One row per type, in type order.
const STypeTexts kTypeTexts[] = {
    {"NewClassificationName", "kResetAttributesClassificationSuppressionKey", "ResetFontsClassificationInfoPanel"},
    {"NewFoundryName", "kResetAttributesFoundrySuppressionKey", "ResetFontsFoundryInfoPanel"},
    {"NewKeywordName", nullptr, nullptr},
    {"NewStyleName", "kResetAttributesStyleSuppressionKey", "ResetFontsStyleInfoPanel"}};
static_assert(sizeof(kTypeTexts) / sizeof(kTypeTexts[0]) == 4, "one row per attribute type");

// A name the agent keeps refusing as existing ends the search for a free one.
constexpr TSInt64 kMaxNewNameAttempts = 10000;
// Requests sent again to an agent that does not answer (each waits for its
// time-out) before a command is given up as unanswered: some ten minutes.
constexpr int kMaxAgentWaits = 20;

// The first made-up name of the type from suffix on that is not taken;
// suffix then follows it.
std::string FreeNewName(TSInt32 type, const std::vector<std::string>& taken, TSInt64& suffix)
{
    std::string name;
    do
        name = AttributeInfoController::getNewAttributeNameWithSuffix(type, suffix++);
    while (std::find(taken.begin(), taken.end(), name) != taken.end() && suffix < kMaxNewNameAttempts);
    return name;
}

// The agent did not answer the request in time; it may still carry it out.
bool IsTimedOut(const IAttributeInfoHost::TError& error)
{
    return error && error->code == GTimedWaitable::kWaitTimedOutErr;
}

bool IsSingleValued(TSInt32 type)
{
    return type == kAttributeType_Classification || type == kAttributeType_Foundry;
}

TFontProxyList FontsOf(const TMainWindowItemList& items)
{
    TFontProxyList fonts;
    fonts.reserve(items.size());
    for (const auto& item : items)
        if (auto font = std::dynamic_pointer_cast<FontProxy>(item))
            fonts.push_back(std::move(font));
    return fonts;
}

std::shared_ptr<AttributeProxy> NewItemOfType(TSInt32 type)
{
    switch (type)
    {
        case kAttributeType_Classification:
            return std::make_shared<ClassificationProxy>();
        case kAttributeType_Foundry:
            return std::make_shared<FoundryProxy>();
        case kAttributeType_Keyword:
            return std::make_shared<KeywordProxy>();
        case kAttributeType_Style:
            return std::make_shared<StyleProxy>();
        default:
            return nullptr;
    }
}

// Spaces and tabs off both ends; line breaks stay.
std::string TrimSpacesAndTabs(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

void OkAlertWithMessage(const std::string& message, void* window)
{
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    if (!presenter)
        return;
    SAlert alert;
    alert.messageText = message;
    alert.buttons = {GLocalizedStrings::Get("OK")};
    presenter->BeginSheet(alert, window, nullptr);
}
}  // namespace

std::string AttributeInfoController::getNewAttributeNameWithSuffix(TSInt32 type, TSInt64 n)
{
    if (type < 0 || type > 3)
        return std::string();
    return GLocalizedStrings::Get(kTypeTexts[type].newNameKey) + " " + std::to_string(n);
}

bool AttributeInfoController::checkPermissionToApplyAttribute(std::optional<TUInt32>* workgroupID)
{
    const std::shared_ptr<WorkgroupProxy> workgroup = mHost->currentWorkgroupIfSelected();
    if (workgroup)
    {
        const TSInt32 type = workgroup->workgroupType();
        if (type == kWorkgroupType_Unknown || type == kWorkgroupType_QuillchestDeprecated ||
            type == kWorkgroupType_WorkgroupAdmin || type == kWorkgroupType_Unnamed5)
        {
            OkAlertWithMessage(StringUtils::stringWithFormat(GLocalizedStrings::Get("CannotModifyAttributesLibrary"),
                                                             {GFormatArg(workgroup->name())}),
                               mHost->window());
            return false;
        }
    }
    if (!mHost->userIsOnlineShowingErrors(OrchidraErrors::kIsOfflineApplyingAttributes))
        return false;
    if (workgroupID)
        *workgroupID = workgroup ? std::optional<TUInt32>(workgroup->workgroupID()) : std::nullopt;
    return true;
}

bool AttributeInfoController::alertIfError(const IAttributeInfoHost::TError& error)
{
    if (!error)
        return false;
    RunOnMainAndWait(
        [&]
        {
            SAlert alert;
            alert.style = SAlert::kStyle_Warning;
            alert.messageText = error->message;
            alert.informativeText = error->recovery;
            OrchidraErrors::sharedInstance()->presentAlertAsSheet(alert, mHost->window(), error);
        });
    return true;
}

// ---- Assign and remove ----

void AttributeInfoController::assignAttribute()
{
    mInlineEdit.store(false);
    if (!checkPermissionToApplyAttribute(nullptr))
        return;
    const std::shared_ptr<AttributeProxy> item = mClickedAttribute;
    if (!item)
        return;
    // A new row the agent has not answered has nothing to assign yet.
    if (item == mPendingAdd)
    {
        GSystemBeep::Beep();
        return;
    }
    const std::optional<TSInt64> row = rowForAttributeID(item->attributeID());
    const ERowState state = row ? getStateOfRow(*row) : kRowState_Off;
    const TSInt32 type = mType.load();
    const TMainWindowItemList fonts = fontsCurrentlySelected();

    // The row shows the outcome at once; the next recomputation corrects it.
    if (!mStates)
        mStates.emplace();
    if (state != kRowState_On)
    {
        if (IsSingleValued(type))
            mStates->clear();
        (*mStates)[item->attributeID()] = static_cast<TUInt32>(fonts.size());
    }
    else if (!IsSingleValued(type))
        mStates->erase(item->attributeID());

    mChangingAttributes.store(true);
    showOrHideSpinnerIfNecessary();
    if (mView)
        mView->redraw();
    StartBackground([item, state, fonts, type](AttributeInfoController& self)
                    { self.AssignInBackground(item, state, fonts, type); });
}

void AttributeInfoController::AssignInBackground(const std::shared_ptr<AttributeProxy>& item, ERowState state,
                                                 const TMainWindowItemList& fonts, TSInt32 type)
{
    bool allowed = false;
    std::optional<TUInt32> workgroupID;
    RunOnMainAndWait([&] { allowed = checkPermissionToApplyAttribute(&workgroupID); });
    if (!allowed)
    {
        mChangingAttributes.store(false);
        postUpdateSpinnerNotification();
        return;
    }
    IAttributeInfoHost::TError error;
    if (state != kRowState_On)
        mHost->assignAttribute(item, FontsOf(fonts), workgroupID.value_or(0), &error);
    else if (IsSingleValued(type))
    {
        mChangingAttributes.store(false);
        return;
    }
    else
        mHost->removeAttribute(item, FontsOf(fonts), workgroupID.value_or(0), &error);
    // An accepted request stays busy until its done notification, which may
    // already have cleared the flag: only a refusal clears it here.
    if (alertIfError(error))
        mChangingAttributes.store(false);
    postUpdateSpinnerNotification();
}

// ---- Revert ----

void AttributeInfoController::revertAttribute()
{
    mInlineEdit.store(false);
    std::optional<TUInt32> workgroupID;
    if (!checkPermissionToApplyAttribute(&workgroupID))
        return;
    const TSInt32 type = mType.load();
    if (type < 0 || type > 3 || kTypeTexts[type].suppressionKey == nullptr)
        return;
    SAlert alert;
    alert.messageText = GLocalizedStrings::Get(kTypeTexts[type].revertMessageKey);
    alert.buttons = {GLocalizedStrings::Get("Reset"), GLocalizedStrings::Get("Cancel")};
    // The store skips a suppressed question and answers its first button.
    const int answer = GDialogSuppression::Get()->RunSuppressionAlertModal(alert, kTypeTexts[type].suppressionKey);
    if (answer != IDialogSuppression::kModalDefaultReturn)
        return;
    IAttributeInfoHost::TError error;
    mHost->revertToScanned(type, FontsOf(fontsCurrentlySelected()), workgroupID.value_or(0), &error);
    alertIfError(error);
}

// ---- Add ----

void AttributeInfoController::addAttribute()
{
    mInlineEdit.store(false);
    // One new row at a time: the next waits for the agent's answer.
    if (mPendingAdd)
    {
        GSystemBeep::Beep();
        return;
    }
    const TSInt32 type = mType.load();
    std::shared_ptr<AttributeProxy> item = NewItemOfType(type);
    if (!item)
        return;
    // The names are read here: only the main thread replaces the list.
    std::vector<std::string> names;
    auto shown = std::make_shared<TAttributeList>();
    if (const std::shared_ptr<const TAttributeList> list = currentAttributeArray())
        for (const std::shared_ptr<AttributeProxy>& listed : *list)
            if (listed)
            {
                names.push_back(listed->name());
                shown->push_back(listed);
            }
    TSInt64 suffix = 1;
    item->setName(FreeNewName(type, names, suffix));
    // The row shows at once, its name open for typing, whether or not the
    // agent answers.
    shown->push_back(item);
    mPendingAdd = item;
    mPendingType = type;
    mPendingTyped = false;
    MainThreadSetAttributeArray(shown, type);
    if (mView)
    {
        mView->reloadData();
        const TSInt64 row = static_cast<TSInt64>(shown->size()) - 1;
        mView->selectRows({row});
        mView->editNameAtRow(row);
    }
    StartBackground([item, type, names = std::move(names), suffix](AttributeInfoController& self) mutable
                    { self.AddInBackground(item, type, std::move(names), suffix); });
}

void AttributeInfoController::AddInBackground(const std::shared_ptr<AttributeProxy>& item, TSInt32 type,
                                              std::vector<std::string> names, TSInt64 suffix)
{
    const std::shared_ptr<AttributeProxy> sent = NewItemOfType(type);
    IAttributeInfoHost::TError error;
    bool added = false;
    while (!mClosing.load())
    {
        // The name the row shows now: what was typed, else the one made up.
        std::string name;
        bool typed = false;
        RunOnMainAndWait(
            [&]
            {
                name = item->name();
                typed = mPendingTyped;
            });
        sent->setName(name);
        error.reset();
        added = mHost->addAttribute(sent, &error);
        // An agent that did not answer in time still takes the request once
        // it goes on: the same add sent again waits behind it, and finds the
        // name taken by it.
        for (int wait = 0; !added && IsTimedOut(error) && wait < kMaxAgentWaits && !mClosing.load(); ++wait)
        {
            error.reset();
            added = mHost->addAttribute(sent, &error);
            const std::optional<TUInt32> id = !added && error && error->code == CoreErrorCodes::kItemAlreadyExists
                                                  ? IdOfName(type, name)
                                                  : std::nullopt;
            if (id)
            {
                sent->setAttributeID(*id);
                added = true;
                error.reset();
            }
        }
        if (added || !error || error->code != CoreErrorCodes::kItemAlreadyExists || typed ||
            suffix >= kMaxNewNameAttempts)
            break;
        // A made-up name the agent already holds: the next free one.
        names.push_back(name);
        const std::string next = FreeNewName(type, names, suffix);
        RunOnMainAndWait(
            [&]
            {
                if (item->name() == name)
                    item->setName(next);
                if (mView)
                    mView->redraw();
            });
    }
    // The answer ends the row's wait: the name typed until now goes with
    // the rename, a later edit renames as any other.
    std::string wanted;
    RunOnMainAndWait(
        [&]
        {
            if (added)
                item->setAttributeID(sent->attributeID());
            wanted = item->name();
            if (mPendingAdd == item)
                mPendingAdd.reset();
        });
    if (mClosing.load())
        return;
    if (!added)
    {
        alertIfError(error);
        reloadAttributeListOfType(type);
        return;
    }
    if (wanted != sent->name() && !SendRename(type, sent->attributeID(), wanted, &error))
        alertIfError(error);
    reloadAttributeListOfType(type);
    // The row, in its place in the list now, stays selected.
    const TUInt32 id = sent->attributeID();
    Enqueue(
        [id](AttributeInfoController& self)
        {
            self.RunOnMainAndWait(
                [&]
                {
                    if (const std::optional<TSInt64> row = self.rowForAttributeID(id);
                        row && self.mView && !self.mInlineEdit.load())
                        self.mView->selectRows({*row});
                });
        });
}

void AttributeInfoController::editAttributeWithID(TUInt32 id)
{
    const std::optional<TSInt64> row = rowForAttributeID(id);
    if (!row || !mView)
        return;
    mView->selectRows({*row});
    mView->editNameAtRow(*row);
}

// ---- Rename ----

bool AttributeInfoController::shouldEditNameOfRow(TSInt64 row)
{
    const std::shared_ptr<AttributeProxy> item = attributeProxyAtRow(row);
    if (!item || item->locked())
        return false;
    mHost->setDeleteMainMenuItemTitleToDelete();
    return true;
}

void AttributeInfoController::setNameOfRow(const std::string& value, TSInt64 row)
{
    mInlineEdit.store(false);
    const std::shared_ptr<AttributeProxy> item = attributeProxyAtRow(row);
    if (!item)
        return;
    const TSInt32 type = mType.load();
    if (item->locked())
    {
        reloadAttributeListOfType(type);
        return;
    }
    const std::string name = TrimSpacesAndTabs(value);
    if (name.empty())
        return;
    // A row the agent has not answered yet keeps the name; its add sends it.
    if (item == mPendingAdd)
    {
        item->setName(name);
        mPendingTyped = true;
        return;
    }
    // An edit that ends with the name as it was is no rename: sent, it
    // would race a deletion of the attribute given meanwhile.
    if (name == item->name())
        return;
    saveSelection();
    const std::string oldName = item->name();
    // Shown at once; sent without the window waiting for the agent.
    item->setName(name);
    StartBackground([item, type, name, oldName](AttributeInfoController& self)
                    { self.RenameInBackground(item, type, name, oldName); });
    if (const std::optional<TSInt64> renamed = rowForAttributeName(name); renamed && mView)
        mView->selectRows({*renamed});
}

void AttributeInfoController::RenameInBackground(const std::shared_ptr<AttributeProxy>& item, TSInt32 type,
                                                 const std::string& name, const std::string& oldName)
{
    TUInt32 id = 0;
    RunOnMainAndWait([&] { id = item->attributeID(); });
    IAttributeInfoHost::TError error;
    if (SendRename(type, id, name, &error) || mClosing.load())
        return;
    alertIfError(error);
    RunOnMainAndWait(
        [&]
        {
            if (item->name() == name)
                item->setName(oldName);
            if (mView)
                mView->reloadData();
        });
    reloadAttributeListOfType(type);
}

bool AttributeInfoController::SendRename(TSInt32 type, TUInt32 id, const std::string& name,
                                         IAttributeInfoHost::TError* error)
{
    const std::shared_ptr<AttributeProxy> renamed = NewItemOfType(type);
    if (!renamed)
        return false;
    renamed->setAttributeID(id);
    renamed->setName(name);
    if (mHost->renameAttribute(renamed, error))
        return true;
    // Sent again after a time-out, it waits behind the first, which the
    // agent carries out once it goes on.
    for (int wait = 0; IsTimedOut(*error) && wait < kMaxAgentWaits && !mClosing.load(); ++wait)
    {
        error->reset();
        if (mHost->renameAttribute(renamed, error))
            return true;
        if (*error && (*error)->code == CoreErrorCodes::kItemAlreadyExists && IdOfName(type, name) == id)
        {
            error->reset();
            return true;
        }
    }
    return false;
}

std::optional<TUInt32> AttributeInfoController::IdOfName(TSInt32 type, const std::string& name)
{
    IAttributeInfoHost::TError error;
    if (const std::optional<TAttributeList> list = mHost->getAttributes(type, &error))
        for (const std::shared_ptr<AttributeProxy>& listed : *list)
            if (listed && listed->name() == name)
                return listed->attributeID();
    return std::nullopt;
}

// ---- Delete ----

bool AttributeInfoController::canDeleteSomeSelectedAttributes()
{
    for (const std::shared_ptr<AttributeProxy>& item : selectedAttributes())
        if (!item->locked())
            return true;
    return false;
}

std::string AttributeInfoController::deleteMenuItemTitle()
{
    const size_t selected = mView ? mView->selectedRows().size() : 0;
    return GLocalizedStrings::Get(selected < 2 ? "DeleteAttribute" : "DeleteAttributes");
}

void AttributeInfoController::deleteAttributes()
{
    mInlineEdit.store(false);
    if (!canDeleteSomeSelectedAttributes())
    {
        GSystemBeep::Beep();
        return;
    }
    const TAttributeList selected = selectedAttributes();
    IAttributeInfoHost::TError error;
    if (!mHost->deleteAttribute(selected, &error))
    {
        alertIfError(error);
        return;
    }
    if (mView)
    {
        const std::vector<TSInt64> rows = mView->selectedRows();
        if (!rows.empty())
        {
            const TSInt64 first = *std::min_element(rows.begin(), rows.end());
            mView->selectRows({std::max<TSInt64>(first - 1, 0)});
        }
    }
    const TSInt32 type = mType.load();
    auto remaining = std::make_shared<TAttributeList>();
    if (const std::shared_ptr<const TAttributeList> list = currentAttributeArray())
        for (const std::shared_ptr<AttributeProxy>& item : *list)
        {
            const bool gone = !item->locked() && std::find(selected.begin(), selected.end(), item) != selected.end();
            if (!gone)
                remaining->push_back(item);
        }
    setAttributeArray(remaining, type);
    if (mView)
        mView->reloadData();
}
