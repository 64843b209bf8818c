#include "GKVRequestIDCheck.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GContainerType.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GValue.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
// Refusals are the client's mistake, not the agent's.
constexpr GLogger::LoggingLevel kRefused = GLogger::kLoggingLevel_Info;

// The kind a field's ids name; false when the request leaves it open (a
// container type that is missing, ill-typed or neither a set's nor a
// library's, which the handler refuses).
bool KindOf(const GKVMessage& request, const SRequestIDField& field, EOrchidraIDKind& kind)
{
    kind = field.kind;
    if (field.containerTypeKey.empty())
        return true;
    int type = 0;
    const GKVTree* data = request.GetMessageData();
    const GValue* value = data != nullptr ? data->GetValuePtrForKey(field.containerTypeKey) : nullptr;
    if (value == nullptr || value->GetValueType() != GValue::kValueType_long || value->GetCount() != 1 ||
        value->GetLongValue(type, 0) != 0)
        return false;
    if (type == kContainerType_set)
        kind = kOrchidraID_Set;
    else if (type == kContainerType_workgroup)
        kind = kOrchidraID_Library;
    else
        return false;
    return true;
}

// The ids of one field, or its type error with the sentence.
TUInt32 ReadIDs(const GValue& value, const SRequestIDField& field, std::vector<TUInt32>& ids, std::string& sentence)
{
    ids.clear();
    const bool single = field.shape == kRequestID_One || field.shape == kRequestID_OneOrZero;
    // An empty list carries no element type on the wire.
    if (!single && value.GetCount() == 0)
        return CoreErrorCodes::kSuccess;
    if (single && value.GetCount() != 1)
    {
        sentence = field.key + " takes one id, not a list of " + std::to_string(value.GetCount());
        CHK_FAIL(kRefused, kLogId, GValue::kValueTypeError);
    }
    std::vector<unsigned int> read;
    if (value.GetValueType() != GValue::kValueType_ulong || value.GetULongVectorValue(read) != 0)
    {
        sentence = field.key + " holds a value that is no id";
        CHK_FAIL(kRefused, kLogId, GValue::kValueTypeError);
    }
    ids.assign(read.begin(), read.end());
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GKVRequestIDCheck::CheckRequest(const GKVMessage& request, const std::vector<SRequestIDField>& fields,
                                        std::string& sentence)
{
    sentence.clear();
    if (fields.empty())
        return CoreErrorCodes::kSuccess;
    const GKVTree* data = request.GetMessageData();
    if (data == nullptr)
        return CoreErrorCodes::kSuccess;
    // Every field's type first: a request with a value that is no id is
    // refused as such whatever else it names.
    std::vector<SOrchidraIDs> lists;
    for (const SRequestIDField& field : fields)
    {
        const GValue* value = data->GetValuePtrForKey(field.key);
        if (value == nullptr)
            continue;
        std::vector<TUInt32> ids;
        const TUInt32 err = ReadIDs(*value, field, ids, sentence);
        if (err != CoreErrorCodes::kSuccess)
            return err;
        EOrchidraIDKind kind = field.kind;
        if (field.shape == kRequestID_ListEachReported || !KindOf(request, field, kind))
            continue;
        if (field.shape == kRequestID_OneOrZero && ids.size() == 1 && ids[0] == 0)
            continue;
        lists.push_back({kind, ids});
    }
    if (lists.empty())
        return CoreErrorCodes::kSuccess;
    GOrchidraIDCheck::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    const TUInt32 err = GOrchidraIDCheck::CheckIDsExist(db, lists, sentence);
    CHK_COND(kRefused, kLogId, err == CoreErrorCodes::kNotFound, err);
    if (err != CoreErrorCodes::kSuccess)
        sentence.clear();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return CoreErrorCodes::kSuccess;
}
