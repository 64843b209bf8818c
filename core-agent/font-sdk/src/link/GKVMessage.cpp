#include "GKVMessage.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"

namespace
{
const char* const kLogId = "KVMessage";

// Reads one data value with a GValue reader. A missing value is an answer,
// not a fault, and is not logged; a value the reader refuses is logged with
// the reader's expression.
template <typename TRead>
TUInt32 ReadDataValue(const GKVMessage& message, const std::string& key, const char* expression, TRead read)
{
    GValue value;
    const TUInt32 found = message.GetMessageDataValue(key, value);
    if (found != 0)
        return found;
    const TUInt32 err = read(value);
    if (err != 0)
        GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__, expression);
    return err;
}
}  // namespace

GKVMessage::GKVMessage()
{
}

GKVMessage::~GKVMessage()
{
}

void GKVMessage::SetMessageAction(const std::string& action)
{
    SetValueForKey(GValue(action), kStrKey_msg_action);
}

void GKVMessage::SetMessageID(const std::string& messageID)
{
    SetValueForKey(GValue(messageID), kStrKey_msg_id);
}

void GKVMessage::SetMessageSender(const std::string& sender)
{
    SetValueForKey(GValue(sender), kStrKey_msg_sender);
}

void GKVMessage::SetMessageFault(const std::string& fault)
{
    SetValueForKey(GValue(fault), kStrKey_msg_fault);
}

std::string GKVMessage::GetHeaderText(const char* key) const
{
    const GValue* value = GetValuePtrForKey(key);
    std::string text;
    if (value == nullptr || value->GetValueType() != GValue::kValueType_string)
        return text;
    if (value->GetUTF8StringValue(text, 0) != 0)
        text.clear();
    return text;
}

std::string GKVMessage::GetMessageAction() const
{
    return GetHeaderText(kStrKey_msg_action);
}

std::string GKVMessage::GetMessageID() const
{
    return GetHeaderText(kStrKey_msg_id);
}

std::string GKVMessage::GetMessageSender() const
{
    return GetHeaderText(kStrKey_msg_sender);
}

std::string GKVMessage::GetMessageFault() const
{
    return GetHeaderText(kStrKey_msg_fault);
}

bool GKVMessage::IsMessageFaultEmpty() const
{
    return GetMessageFault().empty();
}

void GKVMessage::SetMessageData(const GKVTree& data)
{
    SetValueForKey(GValue(data), kStrKey_msg_data);
}

const GKVTree* GKVMessage::GetMessageData() const
{
    const GValue* value = GetValuePtrForKey(kStrKey_msg_data);
    if (value == nullptr || value->GetValueType() != GValue::kValueType_kvtree || value->GetCount() == 0)
        return nullptr;
    GValue::TreePtr tree;
    if (value->GetKVTreeValuePtr(tree, 0) != 0)
        return nullptr;
    // The value keeps the tree alive; the pointer lives as long as it.
    return tree.get();
}

GKVTree* GKVMessage::GetWritableMessageData()
{
    return const_cast<GKVTree*>(GetMessageData());
}

void GKVMessage::SetMessageDataValue(const std::string& key, const GValue& value)
{
    GKVTree* data = GetWritableMessageData();
    if (data == nullptr)
    {
        SetMessageData(GKVTree());
        data = GetWritableMessageData();
    }
    data->SetValueForKey(value, key);
}

TUInt32 GKVMessage::GetMessageDataValue(const std::string& key, GValue& value) const
{
    const GKVTree* data = GetMessageData();
    CHK_NULL(GLogger::kLoggingLevel_None, kLogId, data, CoreErrorCodes::kNullPointer);
    const GValue* stored = data->GetValuePtrForKey(key);
    CHK_NULL(GLogger::kLoggingLevel_None, kLogId, stored, CoreErrorCodes::kNullPointer);
    value = *stored;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVMessage::GetMessageDataValue(const std::string& key, std::string& strValue) const
{
    return ReadDataValue(*this, key, "value.GetValueAsUTF8String(strValue)",
                         [&](const GValue& value) { return value.GetValueAsUTF8String(strValue); });
}

TUInt32 GKVMessage::GetMessageDataValue(const std::string& key, std::vector<std::string>& vValues) const
{
    return ReadDataValue(*this, key, "value.GetUTF8StringVectorValue(vValues)",
                         [&](const GValue& value) { return value.GetUTF8StringVectorValue(vValues); });
}

TUInt32 GKVMessage::GetMessageDataValue(const std::string& key, unsigned int& nValue) const
{
    return ReadDataValue(*this, key, "value.GetULongValue(nValue)",
                         [&](const GValue& value) { return value.GetULongValue(nValue, 0); });
}

TUInt32 GKVMessage::GetMessageDataValue(const std::string& key, std::vector<unsigned int>& vValues) const
{
    // The reader resizes before its type check; a refused value must not
    // leave the caller's vector changed.
    std::vector<unsigned int> read;
    const TUInt32 err = ReadDataValue(*this, key, "value.GetULongVectorValue(vValues)",
                                      [&](const GValue& value) { return value.GetULongVectorValue(read); });
    if (err == 0)
        vValues.swap(read);
    return err;
}

TUInt32 GKVMessage::GetMessageDataValue(const std::string& key, std::set<unsigned int>& values) const
{
    return ReadDataValue(*this, key, "value.GetULongSetValue(values)",
                         [&](const GValue& value) { return value.GetULongSetValue(values); });
}

TUInt32 GKVMessage::GetMessageDataValue(const std::string& key, int& nValue) const
{
    return ReadDataValue(*this, key, "value.GetLongValue(nValue)",
                         [&](const GValue& value) { return value.GetLongValue(nValue, 0); });
}

TUInt32 GKVMessage::GetMessageDataValue(const std::string& key, std::vector<int>& vValues) const
{
    std::vector<int> read;
    const TUInt32 err = ReadDataValue(*this, key, "value.GetLongVectorValue(vValues)",
                                      [&](const GValue& value) { return value.GetLongVectorValue(read); });
    if (err == 0)
        vValues.swap(read);
    return err;
}

TUInt32 GKVMessage::GetMessageDataValue(const std::string& key, bool& bValue) const
{
    return ReadDataValue(*this, key, "value.GetBooleanValue(bValue)",
                         [&](const GValue& value) { return value.GetBooleanValue(bValue, 0); });
}
