// The activation commands of CoreAgentController: fonts, static sets,
// smart sets and libraries activated and deactivated as agent tasks, each
// followed by a FontActivationChangeOperation, and the reads and small
// requests beside them (favourites, set sharing, activation states).

#include "CoreAgentController.h"

#include <cstdio>

#include <boost/make_shared.hpp>

#include "AgentAnswerWatch.h"
#include "CoreErrorCodes.h"
#include "FontActivationChangeOperation.h"
#include "FontProxies.h"
#include "GErrorCodeRegistry.h"
#include "GFontManagerFacade.h"
#include "GFontQuery.h"
#include "GLocalizedStrings.h"
#include "GMacOrchidraTaskProxy.h"
#include "GMainThread.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacade.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "GWaitable.h"
#include "IAlertPresenter.h"
#include "IDialogSuppression.h"
#include "IMainWindowContext.h"
#include "LibraryProxies.h"
#include "OperationQueue.h"
#include "OrchidraErrors.h"
#include "OrchidraFacadeWrapper.h"

// Turns lists of proxies or ids into plain id lists and hands them to a facade call together with
// a task proxy bound to a new operation. The order is fixed for such commands: operation, proxy,
// call, and the queue only after a zero code, so a refused task leaves nothing queued. The handOn
// methods put the same work on mAnswerWatch's queue; those going through handOnCommand also judge
// the outcome there and bring a refusal or an offer to try again back to the main thread. The
// reads near the end query the data facade of the wrapper directly, several of them passing one
// running error code from step to step.
const char* const CoreAgentController::kSomeFontsCouldntActivateSuppressionKey =
    "kSomeFontsCouldntActivateSuppressionKey";

namespace
{
typedef std::vector<TUInt32> TIds;

// Null entries are left out, so the result can be shorter than the input, even empty. Order and
// duplicates are kept: proxies with ids 5, null, 9, 5 give 5, 9, 5.
template <typename TItem>
TIds IdsOf(const std::vector<std::shared_ptr<TItem>>& items)
{
    TIds ids;
    ids.reserve(items.size());
    for (const std::shared_ptr<TItem>& item : items)
        if (item)
            ids.push_back(item->coreAgentID());
    return ids;
}

// The mixed form for callers that hold some fonts only as ids. A bare id is taken as it is,
// without a check that such a font exists; a proxy is asked for its id, and a null proxy is
// dropped.
TIds IdsOf(const std::vector<CoreAgentController::TFontOrID>& fonts)
{
    TIds ids;
    ids.reserve(fonts.size());
    for (const CoreAgentController::TFontOrID& font : fonts)
    {
        if (const TUInt32* id = std::get_if<TUInt32>(&font))
            ids.push_back(*id);
        else if (const std::shared_ptr<FontProxy>& proxy = std::get<std::shared_ptr<FontProxy>>(font))
            ids.push_back(proxy->coreAgentID());
    }
    return ids;
}

// A plain cast with no range check, so a number that matches no enumerator reaches the facade as
// it stands. Mode 0 is turned into a deactivation by handOnActivationOfSets before it gets here;
// the direct activation methods make no such distinction.
EActivationMode ModeOf(TSInt32 mode)
{
    return static_cast<EActivationMode>(mode);
}
}  // namespace

// A task command's shape: a new activation operation bound to its proxy,
// the facade call under the rule, the operation queued only when the agent
// took the task.
template <typename TCall>
static bool RunActivationTask(CoreAgentController& controller, const std::shared_ptr<Operation>& operation, TCall call,
                              OrchidraErrors::TError* error, TUInt32* failedCode = nullptr)
{
    // The proxy has to exist before the call, because the facade is given it along with the
    // request. It is bound to the operation here, while the operation is still outside the queue.
    const boost::shared_ptr<GMacOrchidraTaskProxy> proxy = controller.createTaskProxyWithOperation(operation);
    const TUInt32 code = call(proxy);
    // Written on success as well, so a caller that passes failedCode finds 0 there when the task
    // was taken.
    if (failedCode != nullptr)
        *failedCode = code;
    if (code != 0)
    {
        // The error is written only on this path. After a success it keeps whatever the caller had
        // in it, so the return value is what tells the outcome.
        if (error != nullptr)
            *error = OrchidraErrors::createCoreAgentErrorWithCode(code);
        return false;
    }
    // Reached only with code 0. Queued any earlier, the operation of a refused request would sit
    // in the queue with no task behind it.
    OperationQueue::sharedInstance()->addOperation(operation);
    return true;
}

// Gives 0 when there is no main window or no library is selected in it. The answer follows the
// user's selection, so it belongs to the moment of the command and should be read then, not later
// on a queue.
TUInt32 CoreAgentController::WindowWorkgroupID()
{
    const std::shared_ptr<IMainWindowContext> window = GMainWindowContext::Get();
    const std::shared_ptr<WorkgroupProxy> library = window ? window->currentWorkgroupIfSelected() : nullptr;
    return library ? library->coreAgentID() : 0;
}

bool CoreAgentController::activateFonts(const std::vector<TFontOrID>& fonts, TSInt32 activationMode,
                                        bool overrideSystem, bool overrideConflict, TError* error)
{
    // Nothing to activate counts as success and sends no request. That covers an empty list as
    // well as one made up of null proxies.
    const TIds ids = IdsOf(fonts);
    if (ids.empty())
        return true;
    return ActivateFontsOfWorkgroup(ids, WindowWorkgroupID(), activationMode, overrideSystem, overrideConflict, error);
}

void CoreAgentController::handOnActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                                  TSInt32 activationMode, bool overrideSystem, bool overrideConflict)
{
    // Converts to ids at once, so the queued work keeps numbers and not the proxies.
    handOnActivationOfFonts(IdsOf(fonts), activationMode, overrideSystem, overrideConflict);
}

void CoreAgentController::handOnActivationOfFonts(const std::vector<TUInt32>& ids, TSInt32 activationMode,
                                                  bool overrideSystem, bool overrideConflict)
{
    if (ids.empty())
        return;
    // The workgroup is read in the capture list, that is, when the command is given and on the
    // caller's thread. If the user selects another library before the queue gets to the work, the
    // fonts still go by the first one. No error is passed and the result is dropped, so a refusal
    // is not shown, though the message about fonts that are not permitted still can be.
    mAnswerWatch->HandOn(
        [this, ids, workgroupID = WindowWorkgroupID(), activationMode, overrideSystem, overrideConflict] {
            (void)ActivateFontsOfWorkgroup(ids, workgroupID, activationMode, overrideSystem, overrideConflict, nullptr);
        });
}

void CoreAgentController::handOnFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite)
{
    // The command holds the proxies and reads their ids each time it runs, so a repeat after a
    // timeout sends the same fonts and the same favourite value again.
    handOnCommand([this, fonts, favorite](TError* failure) { return setFonts(fonts, favorite, failure); }, true,
                  GLocalizedStrings::Get(favorite ? "CommandMarkFavorite" : "CommandUnmarkFavorite"));
}

void CoreAgentController::handOnDeactivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    // Goes to the queue without handOnCommand, so a refused deactivation is dropped silently and
    // no retry is offered.
    mAnswerWatch->HandOn([this, fonts] { (void)deactivateFonts(fonts, nullptr); });
}

// Runs a command on the queue and works out what the user must hear. The command answers true when
// it is done; false with an error, or with a quiet code left in OrchidraErrors, when it was
// refused; and false with neither when the user declined. With showRefusal off, none of the
// failures is shown.
void CoreAgentController::handOnCommand(FCommand command, bool showRefusal, const std::string& name)
{
    mAnswerWatch->HandOn(
        [this, command, showRefusal, name]
        {
            // Takes away a quiet code left over from earlier work, so that the one read after the
            // command can be put down to this command.
            TError error;
            (void)OrchidraErrors::takeQuietCode();
            const bool done = command(&error);
            // A code the table keeps quiet still means the command was not
            // done; with no code and no error the user declined it.
            const TUInt32 quiet = OrchidraErrors::takeQuietCode();
            // With no error and quiet code 0 nothing is said. With no error but a quiet code of,
            // say, 5, the work goes on and SayRefused is given 5.
            if (done || !showRefusal || (!error && quiet == 0))
                return;
            // The alert is built later on the main thread, when the controller may be gone. The
            // weak pointer lets the closure find that out without keeping the controller alive.
            const std::weak_ptr<CoreAgentController> weak = weak_from_this();
            const std::string shownName = name.empty() ? GLocalizedStrings::Get("CommandUnnamed") : name;
            const auto show = [weak, command, shownName, error, quiet]
            {
                const std::shared_ptr<CoreAgentController> self = weak.lock();
                if (!self)
                    return;
                const std::shared_ptr<OrchidraErrors> errors = OrchidraErrors::sharedInstance();
                // The order of the tests matters. A timeout comes first because it is the one
                // failure that offers a retry; next come the errors the table shows by itself;
                // what is left goes to SayRefused, with the error's code or, without an error, the
                // quiet one.
                if (error && error->code == GTimedWaitable::kWaitTimedOutErr)
                    self->OfferToTryAgain(command, shownName);
                else if (errors->wouldShowAlert(error))
                    (void)errors->shouldStopErrorAlert(error);
                else
                    self->SayRefused(shownName, error ? error->code : quiet);
            };
            OnTheMainThread(show);
        },
        name);
}

// A refusal the error table would not show (a quiet, held-back or unknown
// code): nobody waits for the command's answer any more, so it is said here.
void CoreAgentController::SayRefused(const std::string& name, TUInt32 code)
{
    // The text takes ten characters and a terminator, eleven in all, so it fits the buffer. Code
    // 255 becomes 0x000000FF.
    char hex[16];
    (void)std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    SAlert alert;
    // The inner replacement puts the localised text for the code's name in place of %1, the outer
    // one the hex number in place of %2. The number lets the code be told apart whatever the text
    // says.
    alert.informativeText = GStringUtils::StringReplace(
        GStringUtils::StringReplace(GLocalizedStrings::Get("AgentRefusedCommandInfo"), "%1",
                                    OrchidraErrors::localizedErrorString(GetNameForErrorCode(code))),
        "%2", hex);
    alert.buttons = {GLocalizedStrings::Get("OK")};
    // There is one button and nothing hangs on the answer, hence the empty callback.
    BeginCommandSheet(alert, "AgentRefusedCommandFormat", name, [](int) {});
}

// Used when the agent gave no answer in time. The sheet keeps a copy of the command, so a retry
// runs the very same closure with the values it captured at first.
void CoreAgentController::OfferToTryAgain(FCommand command, const std::string& name)
{
    SAlert alert;
    alert.informativeText = GLocalizedStrings::Get("AgentLeftCommandUnansweredInfo");
    // The order of the buttons is part of the logic: the callback takes answer 0, the first
    // button, as the wish to try again. Reordering them would make Cancel repeat the command.
    alert.buttons = {GLocalizedStrings::Get("TryAgain"), GLocalizedStrings::Get("Cancel")};
    const std::weak_ptr<CoreAgentController> weak = weak_from_this();
    BeginCommandSheet(alert, "AgentLeftCommandUnansweredFormat", name,
                      [weak, command, name](int answer)
                      {
                          // The retry goes through handOnCommand with refusals shown, so another
                          // timeout brings the offer back. Nothing here limits the number of
                          // rounds; the user ends them by not choosing the first button.
                          if (const std::shared_ptr<CoreAgentController> self = weak.lock(); self && answer == 0)
                              self->handOnCommand(command, true, name);
                      });
}

// The common part of both command sheets. The caller supplies the informative text and the
// buttons; the style, the message with the command's name in place of %1, and the parent window
// are filled in here.
void CoreAgentController::BeginCommandSheet(SAlert alert, const char* format, const std::string& name,
                                            std::function<void(int)> answered)
{
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    // Without a presenter nothing is shown and the callback is not called, so a command waiting
    // for a retry simply ends.
    if (!presenter)
        return;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = GStringUtils::StringReplace(GLocalizedStrings::Get(format), "%1", name);
    // The agent may stay away a while yet: the window goes on meanwhile.
    alert.leavesWindowWorking = true;
    // A missing main window is no obstacle: the sheet is then begun with a null parent.
    const std::shared_ptr<IMainWindowContext> window = GMainWindowContext::Get();
    presenter->BeginSheet(alert, window ? window->GetWindow() : nullptr, std::move(answered));
}

void CoreAgentController::handOnActivationOfSets(const std::vector<std::shared_ptr<SetProxy>>& sets,
                                                 const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets,
                                                 TSInt32 activationMode, bool overrideSystem, bool overrideConflict)
{
    if (sets.empty() && smartSets.empty())
        return;
    // Both kinds of set travel as one command with one name, so the user gets one answer for them,
    // and a retry repeats both halves, including a half that had succeeded the first time.
    handOnCommand(
        [this, sets, smartSets, activationMode, overrideSystem, overrideConflict](TError* error)
        {
            // Mode 0 stands for deactivation here and chooses the other pair of methods. It also
            // chooses the command's name below, so the two tests must stay alike.
            const bool deactivate = activationMode == 0;
            // Static sets go first, with their subsets included through the recursive flag. If
            // they fail, the smart sets are not tried and the static sets' error is the one
            // reported.
            if (!sets.empty() &&
                !(deactivate ? deactivateStaticSets(sets, true, error)
                             : activateStaticSets(sets, activationMode, overrideSystem, overrideConflict, true, error)))
                return false;
            // No smart sets means the command is done, since the static sets have already
            // succeeded or were not given. Otherwise the result of this second task decides.
            return smartSets.empty() ||
                   (deactivate ? deactivateSmartSets(smartSets, error)
                               : activateSmartSets(smartSets, activationMode, overrideSystem, overrideConflict, error));
        },
        true, GLocalizedStrings::Get(activationMode == 0 ? "CommandDeactivateSets" : "CommandActivateSets"));
}

void CoreAgentController::afterHandedOnCommands(std::function<void()> then)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    // Off the main thread, or where no main thread object exists, the callback runs at once on the
    // calling thread. From the main thread it passes through RunOffTheMainThread and is posted
    // back, so the caller does not block and the callback still runs on the main thread.
    if (!mainThread || !mainThread->IsMainThread())
    {
        then();
        return;
    }
    RunOffTheMainThread([mainThread, then = std::move(then)] { (void)mainThread->Post(then); });
}

// The shared end of activateFonts and the handed-on form. The workgroup is a parameter so that
// queued work need not look at the window. It does not use RunActivationTask because the message
// about fonts left out has to come between the call and the test of its code.
bool CoreAgentController::ActivateFontsOfWorkgroup(const std::vector<TUInt32>& ids, TUInt32 workgroupID,
                                                   TSInt32 activationMode, bool overrideSystem, bool overrideConflict,
                                                   TError* error)
{
    const auto operation = std::make_shared<FontActivationChangeOperation>();
    const boost::shared_ptr<GMacOrchidraTaskProxy> proxy = createTaskProxyWithOperation(operation);
    // Set before the request goes out, so the operation already has its offline text when the
    // agent starts to work on the task.
    operation->setOfflineString(GLocalizedStrings::Get("CannotActivateOffline"));
    bool someNotAllowed = false;
    const TUInt32 code = withFontManagerFacade(
        [&](GFontManagerFacade& font)
        {
            return font.ActivateFontsFromWorkgroup(ids, workgroupID, proxy, ModeOf(activationMode), overrideSystem,
                                                   overrideConflict, someNotAllowed);
        });
    // The permitted fonts went; the user hears that the others did not,
    // also when the call failed after filtering.
    if (someNotAllowed)
        showSomeFontsCantBeActivatedMessage();
    if (code != 0)
    {
        // The operation is let go here without having been queued. The user may have seen the
        // message about fonts left out and still get this error.
        SetError(error, code);
        return false;
    }
    OperationQueue::sharedInstance()->addOperation(operation);
    return true;
}

// Follows the same steps as ActivateFontsOfWorkgroup, but for whole sets and with no workgroup. An
// empty list is not stopped here, unlike in activateFonts: it goes to the facade, so callers
// should test for it first, as handOnActivationOfSets does.
bool CoreAgentController::activateStaticSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TSInt32 activationMode,
                                             bool overrideSystem, bool overrideConflict, bool recursive, TError* error)
{
    const TIds ids = IdsOf(sets);
    const auto operation = std::make_shared<FontActivationChangeOperation>();
    const boost::shared_ptr<GMacOrchidraTaskProxy> proxy = createTaskProxyWithOperation(operation);
    bool someNotAllowed = false;
    const TUInt32 code = withFontManagerFacade(
        [&](GFontManagerFacade& font)
        {
            return font.ActivateStaticSets(ids, recursive, proxy, ModeOf(activationMode), overrideSystem,
                                           overrideConflict, someNotAllowed);
        });
    // Comes before the test of the code for the same reason as with fonts: the facade can report
    // sets' fonts as not permitted and fail as well.
    if (someNotAllowed)
        showSomeFontsCantBeActivatedMessage();
    if (code != 0)
    {
        SetError(error, code);
        return false;
    }
    OperationQueue::sharedInstance()->addOperation(operation);
    return true;
}

bool CoreAgentController::activateSmartSets(const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets,
                                            TSInt32 activationMode, bool overrideSystem, bool overrideConflict,
                                            TError* error)
{
    const TIds ids = IdsOf(smartSets);
    // The facade call for smart sets has no flag for fonts that are not permitted, so the common
    // task shape is enough and no message can follow.
    return RunActivationTask(
        *this, std::make_shared<FontActivationChangeOperation>(),
        [&](const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
        {
            return withFontManagerFacade(
                [&](GFontManagerFacade& font) {
                    return font.ActivateSmartSets(ids, proxy, ModeOf(activationMode), overrideSystem, overrideConflict);
                });
        },
        error);
}

bool CoreAgentController::deactivateFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TError* error)
{
    const TIds ids = IdsOf(fonts);
    // As with activation, an empty list is a success without a request and without an operation.
    if (ids.empty())
        return true;
    // Two nested closures: the outer one receives the proxy from RunActivationTask, the inner one
    // the facade from withFontManagerFacade. Both capture by reference, which holds because the
    // code is returned before this statement ends.
    return RunActivationTask(
        *this, std::make_shared<FontActivationChangeOperation>(),
        [&](const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
        { return withFontManagerFacade([&](GFontManagerFacade& font) { return font.DeactivateFonts(ids, proxy); }); },
        error);
}

bool CoreAgentController::deactivateStaticSets(const std::vector<std::shared_ptr<SetProxy>>& sets, bool recursive,
                                               TError* error)
{
    const TIds ids = IdsOf(sets);
    return RunActivationTask(
        *this, std::make_shared<FontActivationChangeOperation>(),
        [&](const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
        {
            return withFontManagerFacade([&](GFontManagerFacade& font)
                                         { return font.DeactivateStaticSets(ids, recursive, proxy); });
        },
        error);
}

bool CoreAgentController::deactivateSmartSets(const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets,
                                              TError* error)
{
    const TIds ids = IdsOf(smartSets);
    return RunActivationTask(
        *this, std::make_shared<FontActivationChangeOperation>(),
        [&](const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy) {
            return withFontManagerFacade([&](GFontManagerFacade& font)
                                         { return font.DeactivateSmartSets(ids, proxy); });
        },
        error);
}

bool CoreAgentController::deactivateWorkgroupWithID(TUInt32 workgroupID)
{
    // The facade takes a list, so the single id is wrapped. With no error passed, the caller
    // learns from the return value whether the task was taken, but not why it was refused.
    const TIds ids{workgroupID};
    return RunActivationTask(
        *this, std::make_shared<FontActivationChangeOperation>(),
        [&](const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy) {
            return withFontManagerFacade([&](GFontManagerFacade& font)
                                         { return font.DeactivateWorkgroups(ids, proxy); });
        },
        nullptr);
}

void CoreAgentController::handOnDeactivationOfSystemFonts(std::function<void()> notStarted)
{
    // Sends the same request as deactivateWorkgroupWithID, but needs the error, so that
    // handOnCommand can tell a timeout from a refusal and show either.
    handOnCommand(
        [this, notStarted](TError* error)
        {
            // The system library is looked up when the command runs on the queue, and again on a
            // retry.
            const TIds ids{getFirstWorkgroupForType(kWorkgroupType_System)};
            if (RunActivationTask(
                    *this, std::make_shared<FontActivationChangeOperation>(),
                    [&](const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy) {
                        return withFontManagerFacade([&](GFontManagerFacade& font)
                                                     { return font.DeactivateWorkgroups(ids, proxy); });
                    },
                    error))
                return true;
            // Called for each failed attempt, so a retry that fails too calls it a second time;
            // the callback must stand being repeated. It goes to the main thread, while a started
            // task does not call it at all.
            if (notStarted)
                OnTheMainThread(notStarted);
            return false;
        },
        true, GLocalizedStrings::Get("CommandDeactivateSystemFonts"));
}

bool CoreAgentController::setServerPermActive(bool serverPermActive, const std::vector<std::shared_ptr<SetProxy>>& sets,
                                              TError* error)
{
    const TIds ids = IdsOf(sets);
    // The request goes to the data facade, yet it is followed by the same kind of operation as an
    // activation.
    return RunActivationTask(
        *this, std::make_shared<FontActivationChangeOperation>(),
        [&](const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
        {
            return withDataFacade([&](GOrchidraDataFacade& data)
                                  { return data.SetIsServerPermActiveSet(ids, serverPermActive, proxy); });
        },
        error);
}

bool CoreAgentController::shareSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TError* error)
{
    const TIds ids = IdsOf(sets);
    // A plain Operation follows the task, in contrast to the activation commands. The ids are
    // meant for top-level sets, as the facade call sets the type at that level.
    return RunActivationTask(
        *this, std::make_shared<Operation>(),
        [&](const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
        {
            return withDataFacade([&](GOrchidraDataFacade& data)
                                  { return data.SetTopLevelSetType(ids, kSetType_Shared, proxy); });
        },
        error);
}

bool CoreAgentController::unshareSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TError* error)
{
    const TIds ids = IdsOf(sets);
    // The mirror of shareSets: the same call and the same plain operation, with the private type
    // in place of the shared one.
    return RunActivationTask(
        *this, std::make_shared<Operation>(),
        [&](const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
        {
            return withDataFacade([&](GOrchidraDataFacade& data)
                                  { return data.SetTopLevelSetType(ids, kSetType_Private, proxy); });
        },
        error);
}

void CoreAgentController::activateServerPermanentActiveSets()
{
    // A plain proxy: nothing follows this task.
    const GTaskProxy::TProxyPtr proxy = boost::make_shared<GTaskProxy>();
    (void)withFontManagerFacade([&](GFontManagerFacade& font) { return font.ActivateServerPermActiveSets(proxy); });
}

bool CoreAgentController::setFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite, TError* error)
{
    const TIds ids = IdsOf(fonts);
    if (ids.empty())
        return true;
    // There is no task proxy and no operation: the returned code is the whole answer, and success
    // means the call itself reported no error.
    const TUInt32 code =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.SetFavoriteFonts(ids, favorite); });
    SetError(error, code);
    return code == 0;
}

bool CoreAgentController::refreshActivatedFontsWithError(TError* error)
{
    const TUInt32 code = withFontManagerFacade([](GFontManagerFacade& font) { return font.RefreshActivatedFonts(); });
    SetError(error, code);
    return code == 0;
}

bool CoreAgentController::startupSetsDisabled()
{
    bool disabled = false;
    const TUInt32 code =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.ServerPermActiveSetsDisabled(disabled); });
    // A failed read answers false, the same as sets that are enabled, so callers cannot tell the
    // two apart.
    return code == 0 && disabled;
}

TUInt32 CoreAgentController::getActivationStateOfSetWithID(std::optional<TUInt32> setID, TError* error)
{
    // A read of the database: no agent request, no relaunch rule.
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    // Returns 0 without touching the error, and so do a failed query and a set with no row below.
    // Only a state column that cannot be read sets the error, so 0 with no error does not prove
    // that a set was found.
    if (!setID || !wrapper || !wrapper->data)
        return 0;
    std::vector<GSqliteQuery::SDataColumnSpec> columns(3);
    columns[0].strColumnId = GOrchidraColumnID::GetSetPermActiveFontCountColumnName();
    columns[1].strColumnId = GOrchidraColumnID::GetSetTempActiveFontCountColumnName();
    columns[2].strColumnId = GOrchidraColumnID::GetSetActivationStateColumnName();
    GSqliteResultset rows;
    if (wrapper->data->GetSetDataByIDs(rows, {*setID}, columns) != 0 || rows.GetRowCount() == 0)
        return 0;
    // One id was asked for, so row 0 is the row that counts.
    unsigned int state = 0;
    const TUInt32 code = rows.GetValue(0, GOrchidraColumnID::GetSetActivationStateColumnName(), state);
    if (code != 0)
    {
        SetError(error, code);
        return 0;
    }
    return state;
}

// Asks the database which of the given fonts are inactive, by joining two conditions in one query:
// the ids, and a smart set term on the activation state. For fonts 3, 7 and 9 with 7 active the
// result holds 3 and 9, in the order of the rows and not of the input.
std::vector<TUInt32> CoreAgentController::getFontIDsNotActivated(const std::vector<TUInt32>& fontIDs, TError* error)
{
    std::vector<TUInt32> notActive;
    if (fontIDs.empty())
        return notActive;
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    // From here one code runs through the steps: the first failure makes the later ones skip and
    // reaches SetError below. A missing facade starts the chain as a failure, so it is reported
    // too.
    TUInt32 code = wrapper && wrapper->data ? 0 : static_cast<TUInt32>(CoreErrorCodes::kNullPointer);
    GFontQuery query;
    if (code == 0)
        code = query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
    if (code == 0)
        code = query.FontsByIds(fontIDs);
    if (code == 0)
    {
        auto notActivated = boost::make_shared<GSmartSetQuery>(kFontMatchCriteria_All, true);
        code = notActivated->AddQueryTerm(kQueryTarget_ActivationState, kQueryOperator_Matches,
                                          GSmartSetQuery::GetStrActivationState_NotActive());
        if (code == 0)
            code = query.AddSmartSet(notActivated);
    }
    GSqliteResultset rows;
    // The wrapper may be used without another test, since a zero code means it was found present
    // above.
    if (code == 0)
        code = wrapper->data->QueryForFontData(rows, query);
    if (code != 0)
    {
        SetError(error, code);
        return notActive;
    }
    for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
    {
        // A row whose id cannot be read is passed over without an error, so the list can be
        // shorter than the row count.
        unsigned int id = 0;
        if (rows.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName(), id) == 0)
            notActive.push_back(id);
    }
    return notActive;
}

TUInt32 CoreAgentController::FontIDsOfWorkgroup(TUInt32 workgroupID, std::vector<TUInt32>& ids)
{
    // A read of the database: no agent request, no relaunch rule.
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    TUInt32 code = wrapper && wrapper->data ? 0 : static_cast<TUInt32>(CoreErrorCodes::kNullPointer);
    GFontQuery query;
    if (code == 0)
        code = query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
    if (code == 0)
        code = query.FilterByFontsInWorkgroups({workgroupID});
    GSqliteResultset rows;
    if (code == 0)
        code = wrapper->data->QueryForFontData(rows, query);
    // A library without fonts is a success, but the column is not read then and ids stays as it
    // was handed in. Callers must therefore pass an empty vector, as getFontIDsFromWorkgroupID
    // does.
    if (code == 0 && rows.GetRowCount() > 0)
        code = rows.GetColumnAsTUInt32Vector(GOrchidraColumnID::GetFontFaceIdColumnName(), ids);
    // On failure the caller gets no half-filled list.
    if (code != 0)
        ids.clear();
    return code;
}

std::vector<TUInt32> CoreAgentController::getFontIDsFromWorkgroupID(std::optional<TUInt32> workgroupID, TError* error)
{
    std::vector<TUInt32> ids;
    // With no id the list is empty and the error is left alone.
    if (workgroupID)
        SetError(error, FontIDsOfWorkgroup(*workgroupID, ids));
    return ids;
}

std::vector<std::shared_ptr<FontProxy>> CoreAgentController::getFontProxiesFromWorkgroupID(
    std::optional<TUInt32> workgroupID, TError* error)
{
    std::vector<std::shared_ptr<FontProxy>> fonts;
    // A failed read gives an empty id list, so the loop does nothing and the error tells the
    // reason. Fonts for which no proxy is found are left out, so the result can be shorter than
    // the list of ids.
    for (const TUInt32 id : getFontIDsFromWorkgroupID(workgroupID, error))
        if (const std::shared_ptr<FontProxy> font = getFontProxyFromFontID(id, true))
            fonts.push_back(font);
    return fonts;
}

void CoreAgentController::showSomeFontsCantBeActivatedMessage()
{
    // A command handed on to the agent writes' queue finds out there.
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
        mainThread && !mainThread->IsMainThread())
    {
        // The method posts a call to itself. On the main thread the test above fails and the alert
        // is shown, so there is just one hop; if the controller is gone by then, the message is
        // dropped.
        const std::weak_ptr<CoreAgentController> weak = weak_from_this();
        (void)mainThread->Post(
            [weak]
            {
                if (const auto self = weak.lock())
                    self->showSomeFontsCantBeActivatedMessage();
            });
        return;
    }
    SAlert alert;
    alert.style = SAlert::kStyle_Informational;
    alert.messageText = GLocalizedStrings::Get("SomeFontsCouldNotBeActivatedMessage");
    alert.buttons = {GLocalizedStrings::Get("OK")};
    const std::shared_ptr<IMainWindowContext> window = GMainWindowContext::Get();
    // The key at the top of the file goes with the alert, tying this message to its own
    // suppression choice.
    GDialogSuppression::Get()->RunSuppressionAlert(alert, window ? window->GetWindow() : nullptr,
                                                   kSomeFontsCouldntActivateSuppressionKey, nullptr);
}
