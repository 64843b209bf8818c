// The panel protocol: the JSON frame, the dispatch by message id and the
// notification queue.

#include "TressoryPanel.h"

#include <cstdio>
#include <iterator>

#include "CoreErrorCodes.h"
#include "CPILoader.h"
#include "GCheck.h"
#include "GJSONUtils.h"
#include "GStringUtils.h"
#include "PanelJSON.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

using namespace PanelKeys;

namespace
{
// Carries messages between the panel and the plug-in. An incoming text goes through
// CallMethodForMessage, which parses it, reads its id and finds the handler in a fixed table; the
// handler gets the raw text again and parses what it needs. In the other direction the Push
// methods gather ids and font ids in sets, and PopNotifications turns them into one message per
// id. Replication progress skips these sets. All outgoing objects built here leave through
// SendJSON, which adds the frame and calls the transport's SendMessage.
const char* const kLogID = "Miscellaneous";

// The longest progress text sent, in UTF-8 bytes.
constexpr unsigned int kMaxProgressTextBytes = 1023;

// Handlers get the message text, not the parsed object, so those that need members parse it a
// second time.
typedef uint32_t (*THandler)(TressoryPanel& panel, const std::string& message);

// Pairs one request id with the function that serves it.
struct SHandlerRow
{
    uint32_t messageID;
    THandler handler;
};

// The requests the panel may send, one row each; 48, 49, 51 and 59 are
// accepted and ignored.
#define ON_MESSAGE(id, call)                                       \
    {                                                              \
        id,                                                        \
            [](TressoryPanel& p, const std::string& m) -> uint32_t \
        {                                                          \
            (void)p;                                               \
            (void)m;                                               \
            return call;                                           \
        }                                                          \
    }
// The lambdas capture nothing, which lets them convert to the plain function pointer of a row.
// Rows whose call takes no message simply drop it.
const SHandlerRow kHandlers[] = {
    ON_MESSAGE(TressoryPanel::kDesignActivateFamilyForFont, p.DesignActivateFamilyForFont(m)),
    ON_MESSAGE(TressoryPanel::kEnableGoogleFonts, p.GoogleEnableWebFonts()),
    ON_MESSAGE(TressoryPanel::kAreGoogleFontsEnabled, p.IsGoogleWebFontsEnabled()),
    ON_MESSAGE(TressoryPanel::kGetDimensions, p.GetDimensions()),
    ON_MESSAGE(TressoryPanel::kSetDimensions, p.SetDimensions(m)),
    ON_MESSAGE(TressoryPanel::kDeleteFile, p.DeleteFile(m)),
    ON_MESSAGE(TressoryPanel::kIsWindows, p.IsWindows()),
    ON_MESSAGE(TressoryPanel::kSaveDropDownSelection, p.SaveDropDownSelection(m)),
    ON_MESSAGE(TressoryPanel::kGetDropDownSelection, p.GetDropDownSelection()),
    ON_MESSAGE(TressoryPanel::kGetFontPNG, p.GetFontPNGs(m)),
    ON_MESSAGE(TressoryPanel::kRenameSmartList, p.RenameSmartList(m)),
    ON_MESSAGE(TressoryPanel::kDeleteSmartList, p.DeleteSmartList(m)),
    ON_MESSAGE(TressoryPanel::kQueryForSmartListFonts, p.QueryForSmartListFonts(m)),
    ON_MESSAGE(TressoryPanel::kGetSmartList, p.GetSmartList(m)),
    ON_MESSAGE(TressoryPanel::kGetPanelSmartListTree, p.GetPanelSmartListTree(m)),
    ON_MESSAGE(TressoryPanel::kGetAllSmartLists, p.GetAllSmartLists()),
    ON_MESSAGE(TressoryPanel::kCreateSmartList, p.CreateSmartList(m)),
    ON_MESSAGE(TressoryPanel::kGetSmartListFonts, p.GetSmartListFonts(m)),
    ON_MESSAGE(TressoryPanel::kSetSmartListQuery, p.SetSmartListQuery(m)),
    ON_MESSAGE(TressoryPanel::kSetSmartListName, p.SetSmartListName(m)),
    ON_MESSAGE(TressoryPanel::kTrackFontClick, p.SendTrackFontClick(m)),
    ON_MESSAGE(48, 0),
    ON_MESSAGE(49, 0),
    ON_MESSAGE(51, 0),
    ON_MESSAGE(TressoryPanel::kCanAccessGoogleFonts, p.CanAccessGoogleFonts()),
    ON_MESSAGE(59, 0),
    ON_MESSAGE(TressoryPanel::kStartPanelInfo, p.StartPanelInfo()),
};
#undef ON_MESSAGE
// Of the 27 rows 23 call a handler. The check counts rows only: it does not notice an id entered
// twice, and FindHandler would then use the first.
static_assert(std::size(kHandlers) == 27, "one row per request id, the four ignored ones included");

// Returns a row of the static table, so the pointer stays valid; null means that the id is not a
// request.
const SHandlerRow* FindHandler(uint32_t messageID)
{
    for (const SHandlerRow& row : kHandlers)
        if (row.messageID == messageID)
            return &row;
    return nullptr;
}
}  // namespace

// ---- the JSON readers of the panel ----

uint32_t PanelJSON::GetLow32ForKey(const restful_mapper::Json::Node& object, const std::string& key, uint32_t& out)
{
    // A missing key gives kNotFound and a value that is not an integer gives kError; out is left
    // alone in both cases.
    restful_mapper::Json::Node value;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogID, object.find(key, value), CoreErrorCodes::kNotFound);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogID, !value.is_int(), CoreErrorCodes::kError);
    // The cast keeps the low 32 bits: 4294967301 reads as 5.
    out = static_cast<uint32_t>(value.to_int64());
    return 0;
}

uint32_t PanelJSON::GetIDsForKey(const restful_mapper::Json::Node& object, const std::string& key,
                                 std::vector<uint32_t>& out)
{
    restful_mapper::Json::Node value;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogID, object.find(key, value), CoreErrorCodes::kNotFound);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogID, !value.is_array(), CoreErrorCodes::kError);
    // The ids are gathered in a local list and swapped in at the end, so one bad element leaves
    // the caller's list unchanged. An empty array is valid and empties that list.
    std::vector<uint32_t> ids;
    for (const restful_mapper::Json::Node& element : value.to_array())
    {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogID, !element.is_int(), CoreErrorCodes::kError);
        ids.push_back(static_cast<uint32_t>(element.to_int64()));
    }
    out.swap(ids);
    return 0;
}

// ---- the frame ----

uint32_t TressoryPanel::GetJSONValueFromMessage(const std::string& message, Node& jsonValue, Parser& parser)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::Parse(parser, message, jsonValue));
    // Text can be valid JSON and still be an array or a number; that is refused here because the
    // readers look members up by key.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogID, !jsonValue.is_object(), CoreErrorCodes::kError);
    return 0;
}

uint32_t TressoryPanel::GetMessageFromJSONValue(const Node& jsonValue, std::string& message)
{
    // A message with only its id goes out as ({"messageID":56}).
    message = "(" + jsonValue.dump() + ")";
    return 0;
}

uint32_t TressoryPanel::SendJSON(const Node& root)
{
    std::string responseMessage;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GetMessageFromJSONValue(root, responseMessage));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, SendMessage(responseMessage));
    return 0;
}

// Returns an error only when the message cannot be parsed or has no integer id. An unknown id is
// traced and answered with 0, as is a handler that failed.
uint32_t TressoryPanel::CallMethodForMessage(std::string message)
{
    // This test comes before the parse, so while services are off even a malformed message gives
    // 0.
    if (!TressoryGlobals::ArePluginServicesEnabled())
        return 0;
    Parser jsonObject;
    Node root;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GetJSONValueFromMessage(message, root, jsonObject));
    uint32_t operatorID = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelJSON::GetLow32ForKey(root, kMessageIDKey, operatorID));
    const SHandlerRow* row = FindHandler(operatorID);
    if (row == nullptr)
    {
        OutputIndentedAndFormattedString(0, "Unknown operator ID from panel '%d'.", static_cast<int>(operatorID));
        return 0;
    }
    // The handler logs its own failures; the next message must still come.
    (void)row->handler(*this, message);
    return 0;
}

// ---- notifications ----

uint32_t TressoryPanel::PushNotificationWithFontSet(uint32_t fontID, operatorIDs notification,
                                                    std::set<uint32_t>& fontIDs)
{
    // Without a connection the font id is dropped, not kept for later.
    if (!TressoryGlobals::ConnectedToCore())
        return 0;
    // A font id sits in at most one of the four sets. If font 7 is activated and then deactivated
    // before a flush, the activated set is empty and the deactivated set holds 7, but both 24 and
    // 25 are pending. The flush then sends 24 with an empty array and 25 with 7.
    fontIDs.insert(fontID);
    // The sets are compared by address, so fontIDs has to be one of these four members and not a
    // copy; a copy would not keep the id, which would be erased from all four.
    for (std::set<uint32_t>* other :
         {&mActivatedFontIDs, &mDeactivatedFontIDs, &mMissingFontIDs, &mNonCompliantFontIDs})
        if (other != &fontIDs)
            other->erase(fontID);
    mPendingNotifications.insert(notification);
    return 0;
}

uint32_t TressoryPanel::PushFontActivatedNotification(uint32_t fontID)
{
    return PushNotificationWithFontSet(fontID, kFontsActivated, mActivatedFontIDs);
}

uint32_t TressoryPanel::PushFontDeactivatedNotification(uint32_t fontID)
{
    return PushNotificationWithFontSet(fontID, kFontsDeactivated, mDeactivatedFontIDs);
}

uint32_t TressoryPanel::PushFontMissingNotification(uint32_t fontID)
{
    return PushNotificationWithFontSet(fontID, kFontsMissing, mMissingFontIDs);
}

uint32_t TressoryPanel::PushFontNonCompliantNotification(uint32_t fontID)
{
    return PushNotificationWithFontSet(fontID, kFontsNonCompliant, mNonCompliantFontIDs);
}

// The server type is not used: a change on whichever server queues the same id, and several
// changes before a flush become one message.
uint32_t TressoryPanel::PushLoggedInStateChangedNotification(EServerType)
{
    if (TressoryGlobals::ConnectedToCore())
        mPendingNotifications.insert(kLoggedInStateChanged);
    return 0;
}

uint32_t TressoryPanel::PushOnlineStateChangedNotification(bool isOnline)
{
    // The value stays 0 when the library lacks either function or leaves it untouched, and then
    // isOnline alone decides.
    uint32_t standalone = 0;
    CPILoader* loader = CPILoader::GetSharedInstance();
    if (loader->pfGetIsStandaloneMode != nullptr && loader->pfGetPluginFacadeInstance != nullptr)
        (void)loader->pfGetIsStandaloneMode(loader->pfGetPluginFacadeInstance(), &standalone);
    // Standalone mode counts as online, so isOnline false with standalone 1 queues 62. There is no
    // connection test here; the id waits until PopNotifications finds a connection.
    mPendingNotifications.insert(isOnline || standalone != 0 ? kOnline : kOffline);
    return 0;
}

uint32_t TressoryPanel::PushGoogleWebFontsEnabledNotificaton(bool enabled)
{
    if (TressoryGlobals::ConnectedToCore())
        mPendingNotifications.insert(enabled ? kGoogleFontsEnabled : kGoogleFontsDisabled);
    return 0;
}

uint32_t TressoryPanel::PushTypekitEnabledNotification(bool enabled)
{
    // Queued without a connection too, so the result of an early Typekit check is not lost.
    mPendingNotifications.insert(enabled ? kTypekitEnabled : kTypekitDisabled);
    return 0;
}

// The notifications without font ids that wait for the connection.
#define PANEL_PUSH_PENDING(name, id)            \
    uint32_t TressoryPanel::name()              \
    {                                           \
        if (TressoryGlobals::ConnectedToCore()) \
            mPendingNotifications.insert(id);   \
        return 0;                               \
    }
// The result of the send is dropped, so a panel that cannot be reached does not end the manager's
// fan-out to the others.
#define PANEL_PUSH_PROGRESS(name, id)                     \
    uint32_t TressoryPanel::name(CFDictionaryRef details) \
    {                                                     \
        if (TressoryGlobals::ConnectedToCore())           \
            (void)SendReplicationProgress(id, details);   \
        return 0;                                         \
    }
// Each kind of replication has a progress message sent at once and a stopped message that waits
// for the next flush.
PANEL_PUSH_PROGRESS(PushBulkReplicationProgressNotification, kBulkReplicationProgress)
PANEL_PUSH_PENDING(PushBulkReplicationStoppedNotification, kBulkReplicationStopped)
PANEL_PUSH_PROGRESS(PushIncrementalReplicationProgressNotification, kIncrementalReplicationProgress)
PANEL_PUSH_PENDING(PushIncrementalReplicationStoppedNotification, kIncrementalReplicationStopped)
PANEL_PUSH_PROGRESS(PushGoogleReplicationProgressNotification, kGoogleReplicationProgress)
PANEL_PUSH_PENDING(PushGoogleReplicationStoppedNotification, kGoogleReplicationStopped)
PANEL_PUSH_PROGRESS(PushFontServerReplicationProgressNotification, kFontServerReplicationProgress)
PANEL_PUSH_PENDING(PushFontServerReplicationStoppedNotification, kFontServerReplicationStopped)
PANEL_PUSH_PENDING(PushDataChangedNotification, kDataChanged)
PANEL_PUSH_PENDING(PushSmartListsChangedNotification, kSmartListsChanged)
PANEL_PUSH_PENDING(PushOfflineDownloadFinishedNotification, kOfflineDownloadFinished)
#undef PANEL_PUSH_PENDING
#undef PANEL_PUSH_PROGRESS

namespace
{
// Appends the ids in ascending order, as the set holds them; an empty set leaves the array empty.
uint32_t PopulateJSONArrayFromSet(const std::set<uint32_t>& fontIDs, restful_mapper::Json::Node& jsonArray)
{
    for (auto it = fontIDs.begin(); it != fontIDs.end(); ++it)
    {
        restful_mapper::Json::Node jsonValue;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::AddValueToArray(*it, jsonArray, jsonValue));
    }
    return 0;
}
}  // namespace

// Sends one message per pending id. Without a connection the queue is left as it is for a later
// call.
uint32_t TressoryPanel::PopNotifications()
{
    if (!TressoryGlobals::ConnectedToCore())
        return 0;
    bool refreshFontList = false;
    for (auto notification = mPendingNotifications.begin(); notification != mPendingNotifications.end(); ++notification)
    {
        // Each message gets a parser of its own, so that members of one do not end up in the next.
        Parser parser;
        Node root = parser.root();
        Node jsonValue;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                GJSONUtils::SetValueForKey(*notification, kMessageIDKey, root, jsonValue));
        // Only the four font kinds carry an array; for all other ids this stays null and the
        // message holds just its id.
        std::set<uint32_t>* fontIDs = nullptr;
        switch (*notification)
        {
            case kFontsActivated:
                fontIDs = &mActivatedFontIDs;
                break;
            case kFontsDeactivated:
                fontIDs = &mDeactivatedFontIDs;
                break;
            case kFontsMissing:
                fontIDs = &mMissingFontIDs;
                break;
            case kFontsNonCompliant:
                fontIDs = &mNonCompliantFontIDs;
                break;
            default:
                break;
        }
        if (fontIDs != nullptr)
        {
            Node jsonArray;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::AddArrayForKey(kFontIDsKey, root, jsonArray));
            (void)PopulateJSONArrayFromSet(*fontIDs, jsonArray);
            // The ids have been copied into the message, and clearing them here keeps the next
            // flush from reporting them again.
            fontIDs->clear();
            // Fonts gone or refused change what the host lists.
            if (*notification != kFontsActivated)
                refreshFontList = true;
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, SendJSON(root));
    }
    // Reached only when all messages were sent. An earlier return leaves the pending ids in the
    // queue.
    mPendingNotifications.clear();
    // The refresh runs once after the loop, however many kinds asked for it; activations alone do
    // not cause it.
    if (refreshFontList)
        TressoryGlobals::RefreshActiveFontList(nullptr, nullptr);
    return 0;
}

// Builds and sends one progress message without touching the pending sets. A null dictionary is
// allowed and sends the defaults: empty text, step 0 of 1.
uint32_t TressoryPanel::SendReplicationProgress(int32_t messageID, CFDictionaryRef progress)
{
    if (!TressoryGlobals::ConnectedToCore())
        return 0;
    std::string text;
    int32_t stepIndex = 0;
    int32_t numSteps = 1;
    if (progress != nullptr)
    {
        CFTypeRef value = CFDictionaryGetValue(progress, CFSTR("text"));
        // The type is tested before the cast because a dictionary can hold values of different
        // types; a value of the wrong type is ignored and the default stays.
        if (value != nullptr && CFGetTypeID(value) == CFStringGetTypeID())
            text = GetStdString(static_cast<CFStringRef>(value));
        // Longer texts are cut between characters, never mid-sequence.
        (void)GStringUtils::OSTruncateUTF8String(text, kMaxProgressTextBytes);
        value = CFDictionaryGetValue(progress, CFSTR("stepIndex"));
        if (value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID())
            (void)CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &stepIndex);
        value = CFDictionaryGetValue(progress, CFSTR("numSteps"));
        if (value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID())
            (void)CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &numSteps);
    }
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(messageID, kMessageIDKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(text, kTextKey, root, jsonValue));
    // The cast makes the value unsigned, so a step of -1 would go out as 4294967295.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(static_cast<uint32_t>(stepIndex), kStepIndexKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(static_cast<uint32_t>(numSteps), kNumStepsKey, root, jsonValue));
    return SendJSON(root);
}
