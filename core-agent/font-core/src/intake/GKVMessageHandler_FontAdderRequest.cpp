// The add-fonts request: reading and checking it, resolving where its files
// live, gathering them, running the analysis and answering.

#include <algorithm>
#include <set>
#include <type_traits>

#include "CoreErrorCodes.h"
#include "GAgentAppController.h"
#include "GAgentConstants.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GErrorInfo.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GSqliteDatabase.h"
#include "GStartRefusal.h"
#include "GFontAdderTexts.h"
#include "GFontManagerConstants.h"
#include "GFontMetaDataManager.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GKinseekerManager.h"
#include "GProgressInfo.h"
#include "GShapeforgeKeys.h"
#include "GShapeforgeResults.h"
#include "GStringUtils.h"
#include "GVaultLeftovers.h"
#include "GTaskManager.h"
#include "GTaskThread.h"
#include "GVaultWriteFailure.h"

namespace
{
// Takes one add request from message to reply. HandleMessage reads it and refuses unusable paths,
// then AddFonts settles library, location and server and gathers the files, and ProcessFonts runs
// the metadata manager over them. The Google and Typekit entries join at ProcessFonts, without a
// request. Progress counters, the first error text, the first write failure and the added fonts
// are members: they are filled while the work runs and read when the reply is worded. That is why
// the reply must be built last, on the same object.
const char* const kLogId = "FontAdderHandler";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
namespace T = GFontAdderTexts;

// These codes steer the reply: SendReplyForCode gives several of them a fault of their own.
// kRestrictedWorkgroup and kFailedToConnect have no branch of their own there.
constexpr TUInt32 kNotLoggedIn = FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kNotLoggedIn);
constexpr TUInt32 kOffline = FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kOffline);
constexpr TUInt32 kServerConnectFailed = FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kServerConnectFailed);
constexpr TUInt32 kAuthenticationFailed = FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kAuthenticationFailed);
constexpr TUInt32 kServerReplyTimeout = FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kServerReplyTimeout);
constexpr TUInt32 kRestrictedWorkgroup = FM_REGISTERED_ERROR_CODE(GOrchidraWorkgroupManager, kRestrictedWorkgroup);
constexpr TUInt32 kFailedToConnect = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kFailedToConnect);

// For these two types AddFonts turns an in-place add into a vault add and starts replication when
// it is done, also after a failure.
bool IsServerLibrary(EWorkgroupType type)
{
    return type == kWorkgroupType_FontServer || type == kWorkgroupType_Cohortia;
}

// A value of the request's data: absent leaves value as it is; present but
// of another type is kInvalidParam.
template <typename TValue>
TUInt32 ReadOptional(const GKVMessage& msg, const char* key, TValue& value)
{
    const GKVTree* data = msg.GetMessageData();
    const GValue* present = data != nullptr ? data->GetValuePtrForKey(key) : nullptr;
    if (present == nullptr)
        return 0;
    // An empty list carries no element type on the wire.
    if constexpr (!std::is_arithmetic_v<TValue>)
    {
        // The type check is skipped here, so an empty list of whatever type reads as an empty
        // value. A request with no paths and fontIds of 5 thus passes as one by id.
        if (present->GetCount() == 0)
        {
            value = TValue();
            return 0;
        }
    }
    // Read into a copy, so that a value of the wrong type leaves the caller's default untouched.
    // The condition given to CHK_COND is the one that fails: a non-zero result here returns
    // kInvalidParam.
    TValue read = value;
    CHK_COND(kErr, kLogId, msg.GetMessageDataValue(key, read) != 0, CoreErrorCodes::kInvalidParam);
    value = read;
    return 0;
}

// Asks for the key's presence, not for content: an empty list passes. That paths and fontIds are
// not both empty is checked later, in AddFonts.
template <typename TValue>
TUInt32 ReadRequired(const GKVMessage& msg, const char* key, TValue& value)
{
    const GKVTree* data = msg.GetMessageData();
    CHK_COND(kErr, kLogId, data == nullptr || data->GetValuePtrForKey(key) == nullptr, CoreErrorCodes::kInvalidParam);
    return ReadOptional(msg, key, value);
}

// The defaults stand for keys the request leaves out. A workgroupID of 0 is refused by AddFonts,
// so that key has to be sent although it is read as optional. addLocation stays a plain int here;
// its range is checked in AddFonts after the cast.
struct SAddRequest
{
    int addLocation = kAddFontLocation_Vault;
    unsigned int workgroupID = 0;
    std::vector<unsigned int> setIDs;
    bool autocreateSets = false;
    bool addCorruptOnly = false;
    std::vector<std::string> paths;
    std::vector<unsigned int> fontIds;
};

// Why the paths cannot be taken: a path that is empty or relative would be
// found from the agent's own working folder (a user unit's is the home,
// which holds the vault), not from the client's. The root folder, however
// written, is never walked whole. "" when they can.
std::string RefusedPaths(const std::vector<std::string>& paths)
{
    // One unusable path refuses the whole request, and the first one found gives the words: with
    // "/fonts/a.otf" and "b.otf" nothing is added and the sentence names "b.otf".
    for (const std::string& path : paths)
    {
        if (path.empty())
            return T::kPathEmpty;
        if (path[0] != '/')
            return T::kPathRelativeBefore + GStringUtils::EscapeURL(path, false) + T::kPathRelativeAfter;
        if (GFileSystemSpec::GetNormalizedComponents(path).empty())
            return T::kPathRootBefore + GStringUtils::EscapeURL(path, false) + T::kPathRootAfter;
    }
    return std::string();
}

// Stops at the first value that cannot be read, leaving the later ones at their defaults. Both
// paths and fontIds must be present, though one of them may be empty.
TUInt32 ReadRequest(const GKVMessage& msg, SAddRequest& request)
{
    CHK_ERR(kErr, kLogId, ReadOptional(msg, T::kAddLocation, request.addLocation));
    CHK_ERR(kErr, kLogId, ReadOptional(msg, T::kTargetWorkgroupID, request.workgroupID));
    CHK_ERR(kErr, kLogId, ReadOptional(msg, T::kTargetSetIDs, request.setIDs));
    CHK_ERR(kErr, kLogId, ReadOptional(msg, T::kAutocreateSets, request.autocreateSets));
    CHK_ERR(kErr, kLogId, ReadOptional(msg, T::kAddCorruptOnly, request.addCorruptOnly));
    CHK_ERR(kErr, kLogId, ReadRequired(msg, T::kPaths, request.paths));
    CHK_ERR(kErr, kLogId, ReadRequired(msg, T::kFontIds, request.fontIds));
    return 0;
}
}  // namespace

// The returned code and the reply's code can differ: the return value is the add's own result,
// while a request that did not pass the checks is answered as kInvalidParam.
TUInt32 GKVMessageHandler_FontAdder::HandleMessage(const GKVMessage& msg)
{
    SAddRequest request;
    TAddedFonts added;
    bool valid = false;
    // Known from the start, so that a refused request gets its items too.
    m_pTaskThread = GTaskManager::GetSharedInstance().GetCurrentTaskThread();
    // From here code holds the first failure: a later stage runs only while it is 0, and
    // CHK_ERR_LOG logs without leaving, so that control still reaches the final progress and the
    // reply.
    TUInt32 code = ReadRequest(msg, request);
    const std::string refused = code == 0 ? RefusedPaths(request.paths) : std::string();
    if (!refused.empty())
    {
        CHK_FAIL_LOG(kErr, kLogId, CoreErrorCodes::kInvalidParam);
        RefuseRequest(msg, CoreErrorCodes::kInvalidParam, refused);
        return CoreErrorCodes::kInvalidParam;
    }
    if (code == 0)
    {
        // Being logged out is no error of the query itself, so it is turned into kError below. As
        // valid is still false then, the client gets the invalid-data reply.
        bool canAdd = false;
        code = CanAddFonts(canAdd);
        CHK_ERR_LOG(kErr, kLogId, code);
        if (code == 0 && !canAdd)
            code = CoreErrorCodes::kError;
    }
    if (code == 0)
    {
        // What a killed add left in the vault is taken in first, once.
        CHK_ERR_LOG(kErr, kLogId, GVaultLeftovers::GetShared().SweepOnce());
        code = AddFonts(request.paths, request.fontIds, request.workgroupID, valid,
                        static_cast<EAddFontLocation>(request.addLocation), request.autocreateSets,
                        request.addCorruptOnly, request.setIDs, added);
        CHK_ERR_LOG(kErr, kLogId, code);
    }
    // A file the vault could not take fails the add, in the first such
    // failure's words.
    if (code == 0 && m_WriteFailureCode != 0)
        code = m_WriteFailureCode;
    // Nothing to process and a stop are outcomes, not errors, so they get no error item. For a
    // write failure, NoteWriteFailure returns the words of the first one noted, which may be for
    // another code than this one.
    if (code != 0 && code != kNothingToProcess && code != CoreErrorCodes::kStopped)
        CHK_ERR_LOG(kErr, kLogId,
                    NotifyError(code, "", "", 0, "", IsWriteFailure(code) ? NoteWriteFailure(code) : std::string()));
    CHK_ERR_LOG(kErr, kLogId,
                NotifyProgress(m_ProgressTotal, m_ProgressTotal, T::kProgressTitle_Finished, T::kProgressMsg_Finished,
                               "", "", 0));
    // A request refused before its checks passed is still answered, so
    // that its client does not wait in vain: invalid data. Its first error
    // item says why where it is about the refusal (a file's own failure
    // need not be the add's), else its code.
    const TUInt32 replyCode = valid ? code : CoreErrorCodes::kInvalidParam;
    // Example: a damaged file is reported with a reason, then the add fails because the session is
    // offline. The codes differ, so the damaged file's words are not used and the sentence for the
    // offline code is taken.
    const bool itemSaysWhy = !m_FirstErrorText.empty() && (!valid || m_FirstErrorCode == code);
    const std::string why =
        itemSaysWhy ? m_FirstErrorText : GetSentenceForErrorCode(code != 0 ? code : replyCode);
    CHK_ERR_LOG(kErr, kLogId, SendReplyForCode(msg, replyCode, added, why));
    return code;
}

// Answers a request without running it. It sets the task thread itself, since the error item and
// the final progress are reported through it and would be dropped without one. The code given goes
// into the error item alone; the reply is built for kInvalidParam.
void GKVMessageHandler_FontAdder::RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence)
{
    m_pTaskThread = GTaskManager::GetSharedInstance().GetCurrentTaskThread();
    CHK_ERR_LOG(kErr, kLogId, NotifyError(code, "", "", 0, "", sentence));
    CHK_ERR_LOG(kErr, kLogId,
                NotifyProgress(m_ProgressTotal, m_ProgressTotal, T::kProgressTitle_Finished, T::kProgressMsg_Finished,
                               "", "", 0));
    // Its fault text is the one clients know; the error item says why.
    CHK_ERR_LOG(kErr, kLogId, SendReplyForCode(msg, CoreErrorCodes::kInvalidParam, TAddedFonts(), sentence));
}

// Success and a stop are answered with font ids, since a stopped add keeps what it had added.
// Other codes are answered with a fault and no ids, even if some fonts went in before the failure.
TUInt32 GKVMessageHandler_FontAdder::SendReplyForCode(const GKVMessage& msg, TUInt32 code,
                                                      const TAddedFonts& addedFonts, const std::string& why)
{
    if (code == 0 || code == CoreErrorCodes::kStopped)
    {
        std::vector<unsigned int> ids;
        // Ids can repeat: AddFonts drops only pairs equal in both parts, so (7, "a") and (7, "b")
        // give 7 twice.
        for (const std::pair<TUInt32, std::string>& added : addedFonts)
            ids.push_back(added.first);
        GKVReplyMessage reply(msg, code);
        if (code == CoreErrorCodes::kStopped)
            reply.SetMessageFault(StoppedText());
        reply.SetMessageDataValue(GFontManagerConstants::GetOptionsKeyString_fontIDs(), GValue(ids));
        reply.SetMessageDataValue(T::kHeldFontIDs, GValue(HeldFontIDs()));
        (void)SendReply(reply);
        return 0;
    }

    // The codes with fixed faults are tested before the write failures, and their texts take no
    // account of why. The words in why are used only by the last branch.
    std::unique_ptr<GKVReplyMessage> reply;
    if (code == kNotLoggedIn)
        reply = std::make_unique<GKVReplyMessage>(msg, "fault.loggedout", "Not logged in");
    else if (code == kServerConnectFailed)
        reply = std::make_unique<GKVReplyMessage>(msg, "fault.server.connect", "Failed to connect to server.");
    else if (code == kAuthenticationFailed)
        reply = std::make_unique<GKVReplyMessage>(msg, "fault.server.authentication", "Server authentication failed.");
    else if (code == kOffline)
        reply = std::make_unique<GKVReplyMessage>(msg, "fault.offline", "Offline");
    else if (code == kNothingToProcess)
        reply = std::make_unique<GKVReplyMessage>(msg, GAgentConstants::kStrFault_invalidData, "Nothing to process.");
    else if (code == kServerReplyTimeout || IsWriteFailure(code))
    {
        // A fault a client can tell from success, with the text as its fault.
        reply = std::make_unique<GKVReplyMessage>(msg, code);
        // The words come from NoteWriteFailure, so if several writes failed, the reply tells of
        // the first, the same one HandleMessage took as the add's code.
        reply->SetMessageFault(code == kServerReplyTimeout ? std::string("Server reply timed out")
                                                           : NoteWriteFailure(code));
    }
    else
        reply = std::make_unique<GKVReplyMessage>(
            msg, GAgentConstants::kStrFault_invalidData,
            "Error handling request: " + (why.empty() ? GetSentenceForErrorCode(code) : why));
    CHK_ERR(kErr, kLogId, SendReply(*reply));
    return 0;
}

std::string GKVMessageHandler_FontAdder::StoppedText()
{
    const GAgentAppController::ShutdownReason reason = GAgentAppController::GetSharedInstance().GetShutdownReason();
    const std::string kept = "; the fonts added before it stay, add the others again";
    // This reason must be tested first: it also differs from kShutdownReason_NotShuttingDown, so
    // the next test would otherwise report an archive or restore as a shutdown.
    if (reason == GAgentAppController::kShutdownReason_ChangingVault)
        return "the add was stopped because the vault is being archived or restored" + kept + " once that has ended";
    if (reason != GAgentAppController::kShutdownReason_NotShuttingDown)
        return "the add was stopped because Typewarden is shutting down" + kept + " once it runs again";
    return "the add was stopped at the request of its client" + kept;
}

bool GKVMessageHandler_FontAdder::IsWriteFailure(TUInt32 code)
{
    return GVaultWriteFailure::HasWords(code);
}

std::string GKVMessageHandler_FontAdder::NoteWriteFailure(TUInt32 code)
{
    // The first failure is kept and later ones do not replace it: after one call for code A, a
    // call for code B still returns A's words. HandleMessage relies on the stored code to fail an
    // add whose own result was 0.
    if (m_WriteFailureCode != 0)
        return m_WriteFailureText;
    m_WriteFailureCode = code;
    m_WriteFailureText = GVaultWriteFailure::Describe(code);
    return m_WriteFailureText;
}

// Gives the added fonts that were held before this add, ascending and without duplicates. A font
// met both as new and as held counts as new: ids 4, 4, 9 with held flags true, false, true give
// only 9.
std::vector<unsigned int> GKVMessageHandler_FontAdder::HeldFontIDs() const
{
    std::set<TUInt32> brought;
    // The two lists are read in step, entry i of one describing entry i of the other. Stopping at
    // the shorter one leaves out an entry that has no partner.
    for (size_t i = 0; i < m_AddedFonts.size() && i < m_AddedWasHeld.size(); ++i)
        if (!m_AddedWasHeld[i])
            brought.insert(m_AddedFonts[i].first);
    std::set<unsigned int> held;
    for (size_t i = 0; i < m_AddedFonts.size() && i < m_AddedWasHeld.size(); ++i)
        if (m_AddedWasHeld[i] && brought.count(m_AddedFonts[i].first) == 0)
            held.insert(m_AddedFonts[i].first);
    return std::vector<unsigned int>(held.begin(), held.end());
}

// Runs the add for a request. Failures before bValidMessage is set mean the request itself was
// wrong; later ones are reported to the client under their own code. Paths take precedence: when
// both lists are filled, vFontIds is ignored.
TUInt32 GKVMessageHandler_FontAdder::AddFonts(const std::vector<std::string>& vPaths,
                                              const std::vector<TUInt32>& vFontIds, TUInt32 workgroupID,
                                              bool& bValidMessage, EAddFontLocation eAddLocation,
                                              bool bAutocreateSets, bool bAddCorruptOnly,
                                              const std::vector<TUInt32>& vSetIDs, TAddedFonts& addedFonts)
{
    CHK_COND(kErr, kLogId, workgroupID == 0, CoreErrorCodes::kInvalidParam);
    // Only the agent itself adds system, Google and Typekit fonts.
    CHK_COND(kErr, kLogId,
             eAddLocation < kAddFontLocation_InPlace || eAddLocation > kAddFontLocation_InPlaceCorrupt ||
                 eAddLocation == kAddFontLocation_Typekit || eAddLocation == kAddFontLocation_Google ||
                 eAddLocation == kAddFontLocation_System,
             CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, vPaths.empty() && vFontIds.empty(), CoreErrorCodes::kInvalidParam);

    bValidMessage = true;
    addedFonts.clear();
    m_pTaskThread = GTaskManager::GetSharedInstance().GetCurrentTaskThread();
    m_FontAddServer = kFontAddServer_LocalOnly;

    bool typeKnown = false;
    EWorkgroupType type = kWorkgroupType_Unknown;
    // The steps sit in a lambda so that an early return still reaches the work after it: removing
    // empty folder sets, tidying the result and starting replication.
    const TUInt32 code = [&]() -> TUInt32 {
        GOrchidraSql::TDatabasePtr db;
        GOrchidraConfig::EProductMode mode = GOrchidraConfig::eStandalone;
        bool isClient = false;
        CHK_ERR(kErr, kLogId, GetDatabaseConnection(db));
        CHK_ERR(kErr, kLogId, GetProductMode(mode));
        CHK_ERR(kErr, kLogId, GetIsClient(isClient));

        bool exists = false;
        CHK_ERR(kErr, kLogId, GOrchidraSql::DoesWorkgroupExist(db, workgroupID, exists));
        CHK_COND(kErr, kLogId, !exists, CoreErrorCodes::kNotFound);
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, type));
        typeKnown = true;
        // These libraries are not open to requests. The Google and Typekit ones are filled through
        // AddGoogleWebFonts and AddTypekitFonts, which call ProcessFonts directly and so do not
        // pass this check.
        CHK_COND(kErr, kLogId,
                 type == kWorkgroupType_System || type == kWorkgroupType_AllServerFonts ||
                     type == kWorkgroupType_WorkgroupAdmin || type == kWorkgroupType_Typekit ||
                     type == kWorkgroupType_MasterGoogle,
                 CoreErrorCodes::kNotSupported);

        GFontIntakeServices& services = GFontIntakeServices::Get();
        if (type == kWorkgroupType_Cohortia)
        {
            bool readOnly = true;
            CHK_ERR(kErr, kLogId, services.GetLibraryIsReadOnly(workgroupID, readOnly));
            CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, readOnly, kRestrictedWorkgroup);
        }

        // Corrupt-only is tested before the library's type, so an in-place, corrupt-only add to a
        // server library becomes InPlaceCorrupt, not Vault. Without corrupt-only, the same add
        // becomes Vault.
        EAddFontLocation location = eAddLocation;
        if (location == kAddFontLocation_InPlace && bAddCorruptOnly)
            location = kAddFontLocation_InPlaceCorrupt;
        else if (location == kAddFontLocation_InPlace && IsServerLibrary(type))
            location = kAddFontLocation_Vault;
        // Tests the location after the mapping above: in standalone mode a corrupt-only add is
        // refused for the vault, while one sent as in place has already become InPlaceCorrupt and
        // passes.
        CHK_COND(kErr, kLogId,
                 mode == GOrchidraConfig::eStandalone && bAddCorruptOnly && location == kAddFontLocation_Vault,
                 CoreErrorCodes::kInvalidParam);

        // The client-server route wins when both conditions hold, and then the connection test is
        // skipped; the session's online state is checked below instead. A library that meets
        // neither condition keeps the local-only setting made earlier.
        if (mode == GOrchidraConfig::eClientServer && services.GetServerTypeForWorkgroup(type) != 0)
            m_FontAddServer = kFontAddServer_ClientServer;
        else if (IsServerLibrary(type))
        {
            CHK_COND(kErr, kLogId, !services.TestServerConnection(), kFailedToConnect);
            m_FontAddServer = kFontAddServer_FontServer;
        }
        m_AddLocation = location;

        if (m_FontAddServer == kFontAddServer_ClientServer)
        {
            EOnlineState state = kOnlineState_offline;
            const TUInt32 err = GOrchidraSql::GetSessionOnlineState(db, state);
            // No stored session means not logged in. This must come before the general error
            // check, which would pass on kNotFound, a code that has no fault of its own in the
            // reply.
            CHK_COND(kErr, kLogId, err == CoreErrorCodes::kNotFound, kNotLoggedIn);
            CHK_ERR(kErr, kLogId, err);
            CHK_COND(kErr, kLogId, state != kOnlineState_online, kOffline);
        }

        std::vector<std::string> paths;
        // The library's own files stay available until the add is done.
        std::vector<std::shared_ptr<void>> holds;
        if (!vPaths.empty())
        {
            // The helpers start while the folders are searched: a helper's
            // start is most of a small add's time.
            CHK_ERR(kErr, kLogId, StartAnalysis(location, bAddCorruptOnly));
            // Besides the paths, the search fills the members that tie files to their folder sets.
            // A stop noticed between two paths ends it with 0, not kStopped; ProcessFonts tests
            // for a stop before it starts the analysis and returns the right code.
            const TUInt32 err = GetFontsFromPaths(vPaths, workgroupID, paths, kDontSkipExclusionList, bAutocreateSets);
            if (err != 0)
                return err;
        }
        else
        {
            CHK_ERR(kErr, kLogId, GetPathsFromFontIds(db, vFontIds, paths, holds));
        }
        const TUInt32 err = ProcessFonts(paths, vSetIDs, workgroupID, location, bAddCorruptOnly, m_FontAddServer,
                                         addedFonts);
        CHK_ERR(err == CoreErrorCodes::kStopped ? GLogger::kLoggingLevel_Debug : kErr, kLogId, err);
        return 0;
    }();

    // The search creates a folder's set before its fonts are analysed, so a set can end up with
    // none. This runs after failed and stopped adds too, and its own failure is logged without
    // changing the result.
    CHK_ERR_LOG(kErr, kLogId, RemoveEmptyFolderSets());
    // std::unique drops only neighbouring duplicates, so the sort has to come first: (7, "a"), (9,
    // "b"), (7, "a") becomes two entries.
    std::sort(addedFonts.begin(), addedFonts.end());
    addedFonts.erase(std::unique(addedFonts.begin(), addedFonts.end()), addedFonts.end());
    if (typeKnown && IsServerLibrary(type))
        CHK_ERR_LOG(kErr, kLogId, GFontIntakeServices::Get().RunReplicationInNewThread());
    return code;
}

// An add by paths comes here twice, before the search and again from ProcessFonts. The second call
// finds the manager in place and only updates its conditions, so what was started early is kept.
// An add by ids comes here once.
TUInt32 GKVMessageHandler_FontAdder::StartAnalysis(EAddFontLocation location, bool addCorruptOnly)
{
    TVaultPtr serverVault;
    CHK_ERR(kErr, kLogId, GetServerFileVault(serverVault));
    // Fonts the OS or a font service provides are taken as they are.
    const bool check = location != kAddFontLocation_Typekit && location != kAddFontLocation_System;
    const bool repair = check;
    if (m_FontMetaDataManager)
        m_FontMetaDataManager->SetConditions(location, check, repair, addCorruptOnly);
    else
        m_FontMetaDataManager = std::make_unique<GFontMetaDataManager>(*this, location, check, repair, addCorruptOnly);
    return 0;
}

TUInt32 GKVMessageHandler_FontAdder::GetPathsFromFontIds(GOrchidraSql::TDatabasePtr& db,
                                                         const std::vector<TUInt32>& vFontIds,
                                                         std::vector<std::string>& paths,
                                                         std::vector<std::shared_ptr<void>>& holds)
{
    std::vector<TUInt32> assetIDs;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontFaceAssetIDs(db, vFontIds, assetIDs));
    const TUInt32 count = static_cast<TUInt32>(assetIDs.size());
    // Fetching n files takes the first n steps and leaves n + 1 for what follows. With 3 assets
    // the total is at least 7: the loop reports 0, 1 and 2, and later reports are counted from 3.
    m_ProgressTotal = std::max(m_ProgressTotal, 2 * count + 1);
    for (TUInt32 i = 0; i < count; ++i)
    {
        std::string path;
        std::shared_ptr<void> hold;
        CHK_ERR(kErr, kLogId, GFontIntakeServices::Get().RetainAssetFile(assetIDs[i], path, hold));
        // The caller owns the holds and must keep them until the files are processed. If a later
        // file fails, those already taken are released when the caller's list goes.
        holds.push_back(hold);
        CHK_ERR(kErr, kLogId,
                NotifyProgress(i, m_ProgressTotal, T::kProgressTitle_Searching, T::kProgressMsg_SearchingForFile,
                               GFileSystemSpec::GetLastPathComponent(path), "", 0));
        paths.push_back(path);
    }
    // Set after the loop, because NotifyProgress adds the base to what it is given; set earlier,
    // it would shift the loop's own reports as well.
    m_ProgressBase = count;
    return 0;
}

TUInt32 GKVMessageHandler_FontAdder::ProcessFonts(const std::vector<std::string>& paths,
                                                  const std::vector<TUInt32>& setIDs, TUInt32 workgroupID,
                                                  EAddFontLocation location, bool addCorruptOnly,
                                                  EFontAddServer server, TAddedFonts& addedFonts)
{
    // Plain paths carry no second string, and the conversion below leaves it empty. Google fonts
    // have to come through the overload that takes TFontPaths.
    CHK_COND(kErr, kLogId, location == kAddFontLocation_Google, CoreErrorCodes::kInvalidParam);
    TFontPaths fonts;
    for (const std::string& path : paths)
        fonts.emplace(path, std::string());
    const TUInt32 err = ProcessFonts(fonts, setIDs, workgroupID, location, addCorruptOnly, server, addedFonts);
    CHK_ERR(err == CoreErrorCodes::kStopped ? GLogger::kLoggingLevel_Debug : kErr, kLogId, err);
    return 0;
}

// The run shared by requests, Google and Typekit. It stores its conditions in members because the
// metadata manager is built on this object and outlives a single call. addedFonts is filled on
// failure and on a stop too.
TUInt32 GKVMessageHandler_FontAdder::ProcessFonts(const TFontPaths& fontPaths, const std::vector<TUInt32>& setIDs,
                                                  TUInt32 workgroupID, EAddFontLocation location, bool addCorruptOnly,
                                                  EFontAddServer server, TAddedFonts& addedFonts)
{
    GFontIntakeServices& services = GFontIntakeServices::Get();
    // Recycling is off for the length of the run. The work sits in a lambda so that its early
    // returns cannot skip switching recycling on again at the end.
    services.SetAssetRecyclingEnabled(false);
    m_AddedFonts.clear();
    m_AddedWasHeld.clear();
    m_FontAddServer = server;
    m_SetIDs = setIDs;
    m_AddLocation = location;
    m_WorkgroupID = workgroupID;
    m_AddCorruptOnly = addCorruptOnly;

    const TUInt32 code = [&]() -> TUInt32 {
        GOrchidraSql::TDatabasePtr db;
        EWorkgroupType type = kWorkgroupType_Unknown;
        TVaultPtr serverVault;
        CHK_ERR(kErr, kLogId, GetDatabaseConnection(db));
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, m_WorkgroupID, type));
        CHK_ERR(kErr, kLogId, GetServerFileVault(serverVault));

        // The system library replaces whichever one the caller passed. AddFonts refuses this
        // location, so a request does not get here with it.
        if (location == kAddFontLocation_System)
        {
            unsigned int systemLibrary = 0;
            CHK_ERR(kErr, kLogId, GOrchidraSql::GetSystemFontsWorkgroupId(db, systemLibrary));
            m_WorkgroupID = systemLibrary;
        }
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, RequestedStop(), CoreErrorCodes::kStopped);

        if (!fontPaths.empty())
        {
            // The index waits until the fonts are in; the last enable refreshes it.
            GScopedKinseekerIndexingDisabler indexingPause(true);
            CHK_ERR(kErr, kLogId, StartAnalysis(m_AddLocation, m_AddCorruptOnly));
            const TUInt32 err = m_FontMetaDataManager->ProcessFonts(fontPaths);
            CHK_ERR(err == CoreErrorCodes::kStopped ? GLogger::kLoggingLevel_Debug : kErr, kLogId, err);
        }
        // Asked again because a stop may arrive while the last font is being processed; the sets
        // are then left without the activation step. With no fonts given, the analysis is skipped
        // but that step still runs.
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, RequestedStop(), CoreErrorCodes::kStopped);
        CHK_ERR(kErr, kLogId, services.HandleActivationIfAnySetIsServerPermActive(setIDs));
        return 0;
    }();

    // A manager whose pipeline stopped does no further work: the next run
    // of this object builds a fresh one.
    if (m_FontMetaDataManager && (code == CoreErrorCodes::kStopped || m_FontMetaDataManager->RequestedStop()))
        m_FontMetaDataManager.reset();
    // Copied, not moved: HeldFontIDs reads m_AddedFonts again when the reply is built.
    addedFonts = m_AddedFonts;
    if (!addedFonts.empty())
        services.ResetUnfoundNames();
    // Recycling has to be enabled before the task that carries it out is started. A failure of
    // that task is logged and does not fail the add.
    services.SetAssetRecyclingEnabled(true);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, services.ExecuteRecycleAssetsTask());
    return code;
}

// Adds to the master Google library with no sets and no server. It does not set m_pTaskThread;
// while that is null, progress and error items are not sent and a stop is looked up on the calling
// thread.
TUInt32 GKVMessageHandler_FontAdder::AddGoogleWebFonts(const TFontPaths& fontPaths, TAddedFonts& addedFonts)
{
    GOrchidraSql::TDatabasePtr db;
    unsigned int library = 0;
    CHK_ERR(kErr, kLogId, GetDatabaseConnection(db));
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupID(db, kWorkgroupType_MasterGoogle, library));
    return ProcessFonts(fontPaths, {}, library, kAddFontLocation_Google, false, kFontAddServer_LocalOnly, addedFonts);
}

// Plain paths are enough here, as that overload refuses only the Google location. StartAnalysis
// switches off both check and repair for Typekit fonts.
TUInt32 GKVMessageHandler_FontAdder::AddTypekitFonts(const std::vector<std::string>& fontPaths,
                                                     TAddedFonts& addedFonts)
{
    GOrchidraSql::TDatabasePtr db;
    unsigned int library = 0;
    CHK_ERR(kErr, kLogId, GetDatabaseConnection(db));
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupID(db, kWorkgroupType_Typekit, library));
    return ProcessFonts(fontPaths, {}, library, kAddFontLocation_Typekit, false, kFontAddServer_LocalOnly, addedFonts);
}

// Being logged in is the whole condition. On failure the output stays false, and the error tells
// the caller that the state is unknown, not that the user is logged out.
TUInt32 GKVMessageHandler_FontAdder::CanAddFonts(bool& canAddFonts) const
{
    canAddFonts = false;
    CHK_ERR(kErr, kLogId, GFontIntakeServices::Get().GetIsLoggedIn(canAddFonts));
    return 0;
}

// With a remembered task thread the answer is the same whichever thread asks. Without one, the
// calling thread's own task is asked.
bool GKVMessageHandler_FontAdder::RequestedStop() const
{
    if (m_pTaskThread != nullptr)
        return m_pTaskThread->IsTaskStopping();
    return GTaskManager::GetSharedInstance().IsCurrentTaskThreadStopping();
}

// Only asks for the stop: the work ends when the running steps next call RequestedStop. With no
// task thread remembered this does nothing.
void GKVMessageHandler_FontAdder::Stop()
{
    if (m_pTaskThread != nullptr)
        m_pTaskThread->StopTask();
}

TUInt32 GKVMessageHandler_FontAdder::NotifyProgress(TUInt32 current, TUInt32 total, const std::string& title,
                                                    const std::string& message, const std::string& originalFont,
                                                    const std::string& separatedFont, TUInt32 fontID)
{
    // The total only grows, so a later report with a smaller total does not shrink the bar. It is
    // updated even when there is no task thread to report to.
    if (total > m_ProgressTotal)
        m_ProgressTotal = total;
    if (m_pTaskThread == nullptr)
        return 0;
    GProgressInfo progress;
    // A call with 0 and 0, as the search makes, means the amount of work is not known yet.
    progress.SetIndeterminate(current == 0 && total == 0);
    progress.SetMinimum(0);
    progress.SetMaximum(m_ProgressTotal);
    // Capped so that the value cannot pass the maximum: with a base of 4 and a total of 9, the
    // final report of 9 gives 13 and is sent as 9.
    progress.SetValue(std::min(current + m_ProgressBase, m_ProgressTotal));
    progress.SetTitle(title);
    progress.SetMessage(message);
    GKVTree data;
    data.SetValueForKey(GValue(originalFont), GShapeforgeKeys::GetOriginalFont());
    data.SetValueForKey(GValue(separatedFont), GShapeforgeKeys::GetSeparatedFont());
    data.SetValueForKey(GValue(static_cast<unsigned int>(fontID)), GShapeforgeKeys::GetFontID());
    progress.SetData(data);
    CHK_ERR(kErr, kLogId, m_pTaskThread->ReportTaskProgress(progress));
    return 0;
}

TUInt32 GKVMessageHandler_FontAdder::NotifyError(TUInt32 code, const std::string& originalFont,
                                                 const std::string& separatedFont, TUInt32 fontID,
                                                 const std::string& postscriptName, const std::string& reason)
{
    const std::string name = GetNameForErrorCode(code);
    // Keeps the first error that has a reason, for the reply's text, even without a task thread.
    // An error without words does not take the place: if the first has none and the second has,
    // the second is kept.
    if (m_FirstErrorText.empty() && !reason.empty())
    {
        m_FirstErrorCode = code;
        m_FirstErrorText = reason;
    }
    if (m_pTaskThread != nullptr)
    {
        GErrorInfo error;
        error.SetErrorCode(name);
        if (!reason.empty())
            error.SetErrorDescription(reason);
        GKVTree data;
        data.SetValueForKey(GValue(originalFont), GShapeforgeKeys::GetOriginalFont());
        data.SetValueForKey(GValue(separatedFont), GShapeforgeKeys::GetSeparatedFont());
        data.SetValueForKey(GValue(postscriptName), GShapeforgeKeys::GetPostscriptName());
        data.SetValueForKey(GValue(static_cast<unsigned int>(fontID)), GShapeforgeKeys::GetFontID());
        data.SetValueForKey(GValue(static_cast<unsigned int>(code)), T::kTModuleErrorCode);
        data.SetValueForKey(GValue(name), T::kErrorCodeName);
        error.SetErrorData(data);
        CHK_ERR(kErr, kLogId, m_pTaskThread->ReportTaskError(error));
    }
    // A file that is not a font is the user's choice, not a fault.
    if (code == GShapeforgeResults::kNotAFontFile)
    {
        GLogger::GetSharedInstance().LogInfo(kLogId, "%s With File: \"%s\"", name.c_str(), originalFont.c_str());
        return 0;
    }
    // Both failed repairs are logged under the name of kCorrupt, while the error item sent above
    // keeps the exact code and name.
    const bool corrupt = code == GShapeforgeResults::kCorruptCantRepair || code == GShapeforgeResults::kRepairFailed;
    GLogger::GetSharedInstance().LogError(kLogId, "%s With File: \"%s\", PostscriptName: \"%s\"",
                                          corrupt ? GetNameForErrorCode(GShapeforgeResults::kCorrupt).c_str()
                                                  : name.c_str(),
                                          originalFont.c_str(), postscriptName.c_str());
    return 0;
}
