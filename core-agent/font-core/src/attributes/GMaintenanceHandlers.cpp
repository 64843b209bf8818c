/*
 * Serves the maintenance requests: cleaning up temporary fonts and assets, broadcasting and
 * repairing missing fonts, and reporting on fonts, tasks and the product mode. A handler typically
 * reads its keys, converts loosely typed values, calls one manager and replies, with each step run
 * only while the result is still kSuccess. Paths from a client pass through ClientPath before a
 * manager sees them. The task report is the exception in how it answers: it builds its reply
 * messages itself and hands them to the IPC manager.
 */
#include <filesystem>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontHandlers.h"
#include "GFontManagerConstants.h"
#include "GKVAgentReplies.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraFontManager.h"
#include "GSqliteDatabaseFiles.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// A client's path: absolute, canonical and of the kind asked for, and none
// of the agent's database files under any name: reading one would drop
// SQLite's locks on it.
TUInt32 ClientPath(const std::string& text, std::filesystem::file_type kind, GFileSystemSpec& path)
{
    // The checks run in this order and the first failure leaves with its code. path is filled
    // before the later checks, so a caller may use it only when kSuccess comes back.
    CHK_ERR(kError, kLogId, path.SetFullPath(text));
    std::error_code error;
    // The overload with an error code is used so that a path that does not exist gives an error to
    // test instead of an exception.
    const std::filesystem::path canonical = std::filesystem::canonical(text, error);
    // The text must already equal its canonical form: "/fonts/../fonts/a.ttf" resolves to
    // "/fonts/a.ttf" and is refused, and so is a relative "a.ttf", since the canonical form is
    // absolute.
    CHK_COND(kError, kLogId, error || canonical.string() != text, CoreErrorCodes::kInvalidParam);
    // symlink_status does not follow a link. If the query itself fails it gives the type none,
    // which matches neither of the kinds the callers ask for, so the error code needs no test of
    // its own.
    CHK_COND(kError, kLogId, std::filesystem::symlink_status(canonical, error).type() != kind,
             CoreErrorCodes::kInvalidParam);
    // By now the text is known to be the canonical path, so this test sees the file's resolved
    // name and not an alias through a link.
    CHK_COND(kError, kLogId, GSqliteDatabaseFiles::IsDatabaseOrCompanion(text), CoreErrorCodes::kInvalidParam);
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// Each handler logs the result it answers with. Values a client may send as
// text, unsigned or bool are read as they came and converted from their
// first item.

TUInt32 GKVMessageHandler_deleteAllTemporaryFonts::HandleMessage(const GKVMessage& msg)
{
    const TUInt32 result = GOrchidraFontManager::GetSharedInstance().DeleteAllTemporaryFonts(true);
    CHK_ERR_LOG(kError, kLogId, result);
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_broadcastMissingFontIDs::HandleMessage(const GKVMessage& msg)
{
    std::vector<TUInt32> fontIDs;
    TUInt32 result =
        GKVRequestReader(msg).Read(GFontManagerConstants::GetOptionsKeyString_fontIDs(), fontIDs).Result();
    // The two lists run in parallel, one mode per font: three ids go out with three missing modes,
    // and an empty request with two empty lists.
    if (result == CoreErrorCodes::kSuccess)
        result = GBroadcastHelpers::BroadcastActivationChange(
            fontIDs, std::vector<EActivationMode>(fontIDs.size(), kActivationMode_missing));
    // Sets and family groups follow only if the broadcast before them succeeded. What was already
    // sent is not taken back, so an error reply can follow a partly finished broadcast.
    if (result == CoreErrorCodes::kSuccess)
        result = GBroadcastHelpers::BroadcastStaticSetsActivationChange(fontIDs);
    if (result == CoreErrorCodes::kSuccess)
        result = GBroadcastHelpers::BroadcastFamilyGroupsActivationChange(fontIDs);
    CHK_ERR_LOG(kError, kLogId, result);
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_GetProductMode::HandleMessage(const GKVMessage& msg)
{
    // Given a value up front because the reply below turns the mode into text even when
    // GetProductMode fails.
    GOrchidraConfig::EProductMode mode = static_cast<GOrchidraConfig::EProductMode>(0);
    const TUInt32 result = GOrchidraConfig::GetProductMode(mode);
    CHK_ERR_LOG(kError, kLogId, result);
    return Reply(msg, result, GOrchidraFacadeConstants::GetMessageDataKeyString_productMode(),
                 GValue(GOrchidraConfig::ProductModeToString(mode)));
}

TUInt32 GKVMessageHandler_Top::HandleMessage(const GKVMessage& msg)
{
    GKVTree report;
    const TUInt32 result = GTaskManager::GetSharedInstance().Top(report);
    CHK_ERR_LOG(kError, kLogId, result);
    // The client gets the general internal error, while the manager's own code goes to the log and
    // to the caller.
    if (result != CoreErrorCodes::kSuccess)
    {
        GKVReplyMessage_InternalError reply(msg);
        CHK_ERR_LOG(kError, kLogId, GAgentIPCManager::GetSharedInstance().SendReplyMessage(reply));
        return result;
    }
    // The report tree is itself the data of this reply. Trouble in sending it is logged only, so
    // the handler still returns the result of Top.
    GKVReplyMessage reply(msg, GAgentConstants::kStrFault_successOK, report);
    CHK_ERR_LOG(kError, kLogId, GAgentIPCManager::GetSharedInstance().SendReplyMessage(reply));
    return result;
}

TUInt32 GKVMessageHandler_manageSystemFonts::HandleMessage(const GKVMessage& msg)
{
    bool isClient = false;
    // The answer affects nothing but the log line below; a failure to get it is still the code the
    // client receives.
    TUInt32 result = GOrchidraConfig::GetIsClient(isClient);
    // The OS font folders are the desktop's on this platform: the agent
    // applies no system-font setting to them.
    if (result == CoreErrorCodes::kSuccess && isClient)
        GLogger::GetSharedInstance().LogInfo(kLogId, "System font management leaves the OS font folders as they are");
    CHK_ERR_LOG(kError, kLogId, result);
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_getFontNameFromPath::HandleMessage(const GKVMessage& msg)
{
    GValue value;
    std::string text;
    std::string name;
    GFileSystemSpec path;
    // The path is read as a general value and its first item taken as text, then checked, and only
    // then given to the manager. The name stays empty if any step before the manager fails, and
    // the reply carries it either way.
    TUInt32 result =
        GKVRequestReader(msg).Read(GFontManagerConstants::GetOptionsKeyString_path(), value).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = value.GetUTF8StringValue(text, 0);
    if (result == CoreErrorCodes::kSuccess)
        result = ClientPath(text, std::filesystem::file_type::regular, path);
    if (result == CoreErrorCodes::kSuccess)
        result = GOrchidraFontManager::GetSharedInstance().GetFontNameFromPath(path, name);
    // A file that is not a font is an expected answer to this question, so it is logged at debug
    // level; the client still receives the code.
    CHK_ERR_LOG(result == GOrchidraFontManager::kNotAFontFile ? GLogger::kLoggingLevel_Debug : kError, kLogId, result);
    return Reply(msg, result, GFontManagerConstants::GetOptionsKeyString_name(), GValue(name));
}

TUInt32 GKVMessageHandler_repairMissingFonts::HandleMessage(const GKVMessage& msg)
{
    std::vector<TUInt32> fontIDs;
    GValue value;
    std::vector<std::string> texts;
    std::vector<GFileSystemSpec> files;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(GFontManagerConstants::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Read(GFontManagerConstants::GetOptionsKeyString_paths(), value)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = value.GetUTF8StringVectorValue(texts);
    // Stops at the first path that is refused. The file of that path is still added to the list,
    // which does no harm because the manager is called only when every path passed; then files has
    // the same order and length as the texts.
    for (size_t i = 0; i < texts.size() && result == CoreErrorCodes::kSuccess; ++i)
    {
        GFileSystemSpec file;
        result = ClientPath(texts[i], std::filesystem::file_type::regular, file);
        files.push_back(file);
    }
    if (result == CoreErrorCodes::kSuccess)
        result = GOrchidraFontManager::GetSharedInstance().RepairMissingFonts(fontIDs, files);
    CHK_ERR_LOG(kError, kLogId, result);
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_repairAllMissingFonts::HandleMessage(const GKVMessage& msg)
{
    GValue pathValue;
    GValue libraryValue;
    std::string text;
    unsigned int workgroupID = 0;
    GFileSystemSpec folder;
    // The path is read and checked completely before the library id is looked at, so a request
    // with both wrong is answered with the path's error. Joining the two reads into one chain
    // would change that.
    TUInt32 result =
        GKVRequestReader(msg).Read(GFontManagerConstants::GetOptionsKeyString_path(), pathValue).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = pathValue.GetUTF8StringValue(text, 0);
    if (result == CoreErrorCodes::kSuccess)
        result = ClientPath(text, std::filesystem::file_type::directory, folder);
    if (result == CoreErrorCodes::kSuccess)
        result = GKVRequestReader(msg)
                     .Read(GFontManagerConstants::GetOptionsKeyString_workgroupID(), libraryValue)
                     .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = libraryValue.GetULongValue(workgroupID, 0);
    if (result == CoreErrorCodes::kSuccess)
        result = GOrchidraFontManager::GetSharedInstance().RepairAllMissingFontsInWorkgroup(folder, workgroupID);
    CHK_ERR_LOG(kError, kLogId, result);
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_recycleAssets::HandleMessage(const GKVMessage& msg)
{
    GValue value;
    bool soon = false;
    // The flag is stored under a key that has the same name as the action itself.
    TUInt32 result = GKVRequestReader(msg)
                         .Read(GOrchidraDataFacadeConstants::GetMessageActionString_recycleAssets(), value)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = value.GetBooleanValue(soon, 0);
    // True takes the ExecuteRecycleAssetsTaskSoon route, false calls RecycleAssets directly before
    // the reply is sent. The client gets the code of whichever call was made.
    if (result == CoreErrorCodes::kSuccess)
        result = soon ? GOrchidraAssetManager::GetSharedInstance().ExecuteRecycleAssetsTaskSoon()
                      : GOrchidraAssetManager::GetSharedInstance().RecycleAssets();
    CHK_ERR_LOG(kError, kLogId, result);
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_getCorruptFontsFromIDs::HandleMessage(const GKVMessage& msg)
{
    std::vector<TUInt32> fontIDs;
    std::vector<TUInt32> corrupt;
    TUInt32 result =
        GKVRequestReader(msg).Read(GFontManagerConstants::GetOptionsKeyString_fontIDs(), fontIDs).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = GOrchidraFontManager::GetSharedInstance().GetCorruptFontsFromIDs(fontIDs, corrupt);
    CHK_ERR_LOG(kError, kLogId, result);
    // The corrupt fonts go back under the same key the request used for the fonts to examine.
    // After a failed read the list is empty, so the code is needed to tell that from a request
    // with no corrupt fonts.
    return Reply(msg, result, GFontManagerConstants::GetOptionsKeyString_fontIDs(), GValue(corrupt));
}

void GKVMessageHandler_getCorruptFontsFromIDs::RefuseRequest(const GKVMessage& msg, TUInt32 code,
                                                            const std::string& sentence)
{
    // An empty list under the reply's usual key keeps a refusal readable like an ordinary answer.
    // No kMissingParam is passed, in line with HandleMessage, which replies a failed read's own
    // code.
    Refuse(msg, code, sentence, GFontManagerConstants::GetOptionsKeyString_fontIDs(),
           GValue(std::vector<TUInt32>()));
}
