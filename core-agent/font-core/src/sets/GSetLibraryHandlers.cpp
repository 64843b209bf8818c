#include "GSetLibraryHandlers.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GKVReplyMessage.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraSetManager.h"
#include "GOrchidraWorkgroupManager.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
constexpr GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
typedef GOrchidraDataFacadeConstants K;

// Reads the request's keys in order; after the first failure it reads no
// more and keeps that code.
class GRequestReader
{
public:
    explicit GRequestReader(const GKVMessage& msg) : mMsg(msg), mResult(CoreErrorCodes::kSuccess) {}

    template <typename T>
    GRequestReader& Read(const std::string& key, T& value)
    {
        if (mResult == CoreErrorCodes::kSuccess)
        {
            mResult = mMsg.GetMessageDataValue(key, value);
            CHK_ERR_LOG(kErr, kLogId, mResult);
        }
        return *this;
    }
    TUInt32 Result() const { return mResult; }

private:
    const GKVMessage& mMsg;
    TUInt32 mResult;
};

// The manager's result, logged when it failed.
TUInt32 Called(TUInt32 result)
{
    CHK_ERR_LOG(kErr, kLogId, result);
    return result;
}

// The one reply of a request; idKey (when not empty) carries the new id.
TUInt32 Reply(GKVMessageHandler& handler, const GKVMessage& msg, TUInt32 result, const std::string& idKey = "",
              TUInt32 newID = 0)
{
    GKVReplyMessage reply(msg, result);
    if (!idKey.empty())
        reply.SetMessageDataValue(idKey, GValue(newID));
    CHK_ERR_LOG(kErr, kLogId, handler.SendReply(reply));
    return result;
}

GOrchidraSetManager& Sets()
{
    return GOrchidraSetManager::GetSharedInstance();
}

GOrchidraWorkgroupManager& Workgroups()
{
    return GOrchidraWorkgroupManager::GetSharedInstance();
}
}  // namespace

// ---- Sets ----

TUInt32 GKVMessageHandler_createTopLevelSet::HandleMessage(const GKVMessage& msg)
{
    std::string name, appIdentifier;
    int setType = 0;
    bool isServerPermActive = false;
    TUInt32 workgroupID = 0, newID = 0;
    std::vector<unsigned int> fontIDs;
    TUInt32 result = GRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setName(), name)
                         .Read(K::GetOptionsKeyString_setType(), setType)
                         .Read(K::GetOptionsKeyString_setIsServerPermActive(), isServerPermActive)
                         .Read(K::GetOptionsKeyString_workgroupID(), workgroupID)
                         .Read(K::GetOptionsKeyString_appIdentifier(), appIdentifier)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().CreateTopLevelSet(workgroupID, name, static_cast<ESetType>(setType),
                                                 isServerPermActive, appIdentifier, fontIDs, newID));
    return Reply(*this, msg, result, K::GetOptionsKeyString_setID(), newID);
}

TUInt32 GKVMessageHandler_createChildSet::HandleMessage(const GKVMessage& msg)
{
    std::string name;
    TUInt32 parentID = 0, newID = 0;
    TUInt32 result = GRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setName(), name)
                         .Read(K::GetOptionsKeyString_setID(), parentID)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().CreateChildSet(name, parentID, newID));
    return Reply(*this, msg, result, K::GetOptionsKeyString_setID(), newID);
}

TUInt32 GKVMessageHandler_renameSet::HandleMessage(const GKVMessage& msg)
{
    TUInt32 setID = 0;
    std::string name;
    TUInt32 result =
        GRequestReader(msg).Read(K::GetOptionsKeyString_setID(), setID).Read(K::GetOptionsKeyString_setName(), name).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().RenameSet(setID, name));
    return Reply(*this, msg, result);
}

TUInt32 GKVMessageHandler_deleteSets::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> setIDs;
    bool deepDelete = false;
    TUInt32 result = GRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Read(K::GetOptionsKeyString_isDeepDelete(), deepDelete)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().DeleteSets(setIDs, deepDelete));
    return Reply(*this, msg, result);
}

TUInt32 GKVMessageHandler_addFontsToSets::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> fontIDs, setIDs;
    TUInt32 result = GRequestReader(msg)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Result();
    bool skipped = false;
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().AddFontsToSets(fontIDs, setIDs, skipped));
    return Reply(*this, msg, result);
}

TUInt32 GKVMessageHandler_removeFontsFromSets::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> setIDs, fontIDs;
    bool deepDelete = false;
    TUInt32 result = GRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Read(K::GetOptionsKeyString_isDeepDelete(), deepDelete)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().RemoveFontsFromSets(fontIDs, setIDs, deepDelete));
    return Reply(*this, msg, result);
}

TUInt32 GKVMessageHandler_removeFontsFromSetAncestries::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> setIDs, fontIDs;
    bool deepDelete = false;
    TUInt32 result = GRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Read(K::GetOptionsKeyString_isDeepDelete(), deepDelete)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().RemoveFontsFromSetAncestries(fontIDs, setIDs, deepDelete));
    return Reply(*this, msg, result);
}

TUInt32 GKVMessageHandler_setTopLevelSetType::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> setIDs;
    int setType = 0;
    TUInt32 result = GRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Read(K::GetOptionsKeyString_setType(), setType)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().SetTopLevelSetType(setIDs, static_cast<ESetType>(setType)));
    return Reply(*this, msg, result);
}

// ---- Libraries ----

TUInt32 GKVMessageHandler_createWorkgroup::HandleMessage(const GKVMessage& msg)
{
    std::string name;
    int workgroupType = 0;
    TUInt32 newID = 0;
    TUInt32 result = GRequestReader(msg)
                         .Read(K::GetOptionsKeyString_name(), name)
                         .Read(K::GetOptionsKeyString_workgroupType(), workgroupType)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
    {
        result = Workgroups().CreateWorkgroup(name, static_cast<EWorkgroupType>(workgroupType), newID);
        CHK_ERR_LOG(result == CoreErrorCodes::kItemAlreadyExists ? GLogger::kLoggingLevel_Debug : kErr, kLogId,
                    result);
    }
    return Reply(*this, msg, result, K::GetOptionsKeyString_workgroupID(), newID);
}

TUInt32 GKVMessageHandler_renameWorkgroup::HandleMessage(const GKVMessage& msg)
{
    TUInt32 workgroupID = 0;
    std::string name;
    TUInt32 result = GRequestReader(msg)
                         .Read(K::GetOptionsKeyString_workgroupID(), workgroupID)
                         .Read(K::GetOptionsKeyString_name(), name)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
    {
        // An id that names no library is answered before the mode is asked.
        GOrchidraSql::TDatabasePtr db;
        EWorkgroupType type = kWorkgroupType_Unknown;
        result = Called(GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
        if (result == CoreErrorCodes::kSuccess)
            result = Called(GOrchidraSql::GetWorkgroupType(db, workgroupID, type));
        db.reset();
        if (result == CoreErrorCodes::kSuccess)
            result = Called(Workgroups().RenameWorkgroup(workgroupID, name));
    }
    return Reply(*this, msg, result);
}

TUInt32 GKVMessageHandler_deleteWorkgroup::HandleMessage(const GKVMessage& msg)
{
    TUInt32 workgroupID = 0;
    TUInt32 result = GRequestReader(msg).Read(K::GetOptionsKeyString_workgroupID(), workgroupID).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Workgroups().DeleteWorkgroup(workgroupID));
    return Reply(*this, msg, result);
}

TUInt32 GKVMessageHandler_AddFontsToWorkgroup::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> fontIDs;
    TUInt32 workgroupID = 0;
    TUInt32 result = GRequestReader(msg)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Read(K::GetOptionsKeyString_workgroupID(), workgroupID)
                         .Result();
    bool skipped = false;
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Workgroups().AddFontsToWorkgroup(fontIDs, workgroupID, skipped));
    return Reply(*this, msg, result);
}

TUInt32 GKVMessageHandler_deleteFontsFromWorkgroup::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> fontIDs;
    TUInt32 workgroupID = 0;
    GRequestReader reader(msg);
    reader.Read(K::GetOptionsKeyString_fontIDs(), fontIDs);
    // An empty list needs no library: the manager refuses it.
    if (!fontIDs.empty())
        reader.Read(K::GetOptionsKeyString_workgroupID(), workgroupID);
    TUInt32 result = reader.Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Workgroups().DeleteFontsFromWorkgroup(fontIDs, workgroupID));
    return Reply(*this, msg, result);
}
