// "exportFonts": fonts, sets or smart sets (or a whole library) copied into
// a folder the user chose, with one reply.

#include <memory>
#include <vector>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GAssetHandlers.h"
#include "GAssetStoreInternal.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GFontManagerConstants.h"
#include "GFontQuery.h"
#include "GKVAgentReplies.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraExportFonts.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GStartRefusal.h"
#include "GVaultWriteFailure.h"

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = "KVMessageHandler";
typedef GFontManagerConstants C;

// An id list when the key is present; bPresent tells.
TUInt32 ReadIDList(const GKVTree& data, const std::string& key, std::vector<TUInt32>& ids, bool& bPresent)
{
    const GValue* value = data.GetValuePtrForKey(key);
    bPresent = value != nullptr;
    if (bPresent)
        CHK_ERR(kError, kLog, value->GetULongVectorValue(ids));
    return 0;
}

TUInt32 GetWorkgroupFontIDs(GOrchidraExportFonts& engine, TUInt32 workgroupID, std::vector<TUInt32>& fontIDs)
{
    fontIDs.clear();
    GOrchidraExportFonts::TDatabasePtr db;
    CHK_ERR(kError, kLog, engine.GetDatabase(db));
    GFontQuery query(db);
    const std::string& column = GOrchidraColumnID::GetFontFaceIdColumnName();
    CHK_ERR(kError, kLog, query.AddColumn(column));
    CHK_ERR(kError, kLog, query.FilterByFontsInWorkgroups(std::vector<TUInt32>{workgroupID}));
    GSqliteResultset rs;
    CHK_ERR(kError, kLog, db->ExecQuery(query, rs));
    if (rs.GetRowCount() > 0)
        CHK_ERR(kError, kLog, rs.GetColumnAsTUInt32Vector(column, fontIDs));
    return 0;
}

// The words for an export that failed with code into destination: a write
// the disk or the folder refused names the folder and why; any other code
// is said by its name, as clients have always read it.
std::string DescribeExportFailure(TUInt32 code, const std::string& destination)
{
    if (destination.empty() || !GVaultWriteFailure::IsWriteFailure(code))
        return GetNameForErrorCode(code);
    const std::string explained = GStartRefusal::ExplainWriteFailure("the export folder", destination, true);
    return explained.empty() ? "the export folder " + destination + " cannot be written (" +
                                   GetNameForErrorCode(code) + ")"
                             : explained;
}

TUInt32 RunExport(const GKVMessage& msg, GOrchidraExportFonts& engine, std::string& destination)
{
    CHK_COND(kError, kLog, msg.GetMessageAction() != C::GetMessageActionString_exportFonts(),
             CoreErrorCodes::kInvalidParam);
    const GKVTree* data = msg.GetMessageData();
    CHK_NULL(kError, kLog, data, CoreErrorCodes::kNullPointer);
    std::vector<TUInt32> fontIDs, setIDs, smartSetIDs;
    bool bFonts = false, bSets = false, bSmartSets = false;
    CHK_ERR(kError, kLog, ReadIDList(*data, C::GetOptionsKeyString_fontIDs(), fontIDs, bFonts));
    CHK_ERR(kError, kLog, ReadIDList(*data, C::GetOptionsKeyString_setIDs(), setIDs, bSets));
    CHK_ERR(kError, kLog, ReadIDList(*data, C::GetOptionsKeyString_smartSetIDs(), smartSetIDs, bSmartSets));
    unsigned int workgroupID = 0;
    bool bIgnoreUnavailable = false;
    CHK_ERR(kError, kLog, msg.GetMessageDataValue(C::GetOptionsKeyString_workgroupID(), workgroupID));
    CHK_ERR(kError, kLog, msg.GetMessageDataValue(C::GetOptionsKeyString_fsDestinationFolder(), destination));
    CHK_ERR(kError, kLog, msg.GetMessageDataValue(C::GetOptionsKeyString_ignoreUnavailableFonts(), bIgnoreUnavailable));
    // No list at all: the whole library, as fonts.
    if (!bFonts && !bSets && !bSmartSets)
        CHK_ERR(kError, kLog, GetWorkgroupFontIDs(engine, workgroupID, fontIDs));
    CHK_COND(kError, kLog, destination.empty(), CoreErrorCodes::kInvalidParam);
    // A full path as the user chose it, never one completed from ours.
    CHK_COND(kError, kLog, destination[0] != '/', GFileSystem::kInvalidPath);
    GFileSystemSpec destinationFolder;
    CHK_ERR(kError, kLog, destinationFolder.SetFullPath(destination));
    return engine.ExportFonts(fontIDs, setIDs, smartSetIDs, workgroupID, destinationFolder, bIgnoreUnavailable);
}
}  // namespace

void GKVMessageHandler_ExportFonts::RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence)
{
    GKVReplyMessage_InvalidData reply(msg, sentence.empty() ? GetNameForErrorCode(code) : sentence);
    reply.SetMessageDataValue(GAgentConstants::kStrMsgData_TModuleErrorCode, GValue(static_cast<unsigned int>(code)));
    const TUInt32 sendErr = GAgentIPCManager::GetSharedInstance().SendReplyMessage(reply);
    CHK_ERR_LOG(GAgentIPCManager::IsClientGone(sendErr) ? kDebug : kError, kLog, sendErr);
}

TUInt32 GKVMessageHandler_ExportFonts::HandleMessage(const GKVMessage& msg)
{
    // The engine, and every file it holds, lives for this message.
    auto engine = std::make_shared<GOrchidraExportFonts>();
    std::string destination;
    const TUInt32 result = RunExport(msg, *engine, destination);
    GAgentIPCManager& ipc = GAgentIPCManager::GetSharedInstance();
    TUInt32 sendErr = 0;
    if (result == 0)
    {
        sendErr = ipc.SendOKReply(msg);
    }
    else if (result == GOrchidraExportFonts::kTaskStopped)
    {
        GKVReplyMessage_TaskStopped reply(msg);
        sendErr = ipc.SendReplyMessage(reply);
    }
    else
    {
        GKVReplyMessage_InvalidData reply(msg, DescribeExportFailure(result, destination));
        // The code too, beside the words.
        reply.SetMessageDataValue(GAgentConstants::kStrMsgData_TModuleErrorCode,
                                  GValue(static_cast<unsigned int>(result)));
        sendErr = ipc.SendReplyMessage(reply);
    }
    CHK_ERR_LOG(GAgentIPCManager::IsClientGone(sendErr) ? kDebug : kError, kLog, sendErr);
    return result;
}
