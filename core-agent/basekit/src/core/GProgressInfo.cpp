#include "GProgressInfo.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GRecordValue.h"

namespace
{
const char* const kLogId = "Miscellaneous";
const char* const kKeyIndeterminate = "indeterminate";
const char* const kKeyMinimum = "minval";
const char* const kKeyMaximum = "maxval";
const char* const kKeyValue = "value";
const char* const kKeyTitle = "title";
const char* const kKeyMessage = "message";
const char* const kKeyData = "data";

template <typename T, typename Getter>
bool FieldsEqual(const GProgressInfo& a, const GProgressInfo& b, Getter getter)
{
    T valueA{}, valueB{};
    const TUInt32 errA = (a.*getter)(valueA);
    const TUInt32 errB = (b.*getter)(valueB);
    if (errA != 0 || errB != 0)
        return errA != 0 && errB != 0;
    return valueA == valueB;
}
} // namespace

GProgressInfo::GProgressInfo()
{
}

GProgressInfo::GProgressInfo(const GKVTree& tree) : GKVTree(tree)
{
}

GProgressInfo::GProgressInfo(const GProgressInfo& other) : GKVTree(other)
{
}

GProgressInfo& GProgressInfo::operator=(const GKVTree& tree)
{
    Assign(tree);
    return *this;
}

GProgressInfo& GProgressInfo::operator=(const GProgressInfo& other)
{
    Assign(other);
    return *this;
}

void GProgressInfo::SetIndeterminate(bool flag)
{
    SetValueForKey(GValue(flag), kKeyIndeterminate);
}

TUInt32 GProgressInfo::GetIndeterminate(bool& flag) const
{
    return ReadRecordItem(*this, kKeyIndeterminate, GLogger::kLoggingLevel_Debug, flag);
}

void GProgressInfo::SetMinimum(unsigned int minimum)
{
    SetValueForKey(GValue(minimum), kKeyMinimum);
}

TUInt32 GProgressInfo::GetMinimum(unsigned int& minimum) const
{
    return ReadRecordItem(*this, kKeyMinimum, GLogger::kLoggingLevel_Debug, minimum);
}

void GProgressInfo::SetMaximum(unsigned int maximum)
{
    SetValueForKey(GValue(maximum), kKeyMaximum);
}

TUInt32 GProgressInfo::GetMaximum(unsigned int& maximum) const
{
    return ReadRecordItem(*this, kKeyMaximum, GLogger::kLoggingLevel_Debug, maximum);
}

void GProgressInfo::SetValue(unsigned int value)
{
    SetValueForKey(GValue(value), kKeyValue);
}

TUInt32 GProgressInfo::GetValue(unsigned int& value) const
{
    return ReadRecordItem(*this, kKeyValue, GLogger::kLoggingLevel_Debug, value);
}

void GProgressInfo::SetTitle(const std::string& title)
{
    SetValueForKey(GValue(title), kKeyTitle);
}

TUInt32 GProgressInfo::GetTitle(std::string& title) const
{
    return ReadRecordItem(*this, kKeyTitle, GLogger::kLoggingLevel_Debug, title);
}

void GProgressInfo::SetMessage(const std::string& message)
{
    SetValueForKey(GValue(message), kKeyMessage);
}

TUInt32 GProgressInfo::GetMessage(std::string& message) const
{
    return ReadRecordItem(*this, kKeyMessage, GLogger::kLoggingLevel_Debug, message);
}

void GProgressInfo::SetData(const GKVTree& infoData)
{
    SetValueForKey(GValue(infoData), kKeyData);
}

TUInt32 GProgressInfo::GetData(GKVTree& infoData) const
{
    GRecordValue value(GetValuePtrForKey(kKeyData));
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, value==NULL, CoreErrorCodes::kNotFound);
    GValue::TreePtr treePtr;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value->GetKVTreeValuePtr(treePtr));
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !treePtr, CoreErrorCodes::kNotFound);
    infoData.Assign(*treePtr);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProgressInfo::GetDataValue(const std::string& key, unsigned int& dataValue) const
{
    GKVTree infoData;
    CHK_ERR(GLogger::kLoggingLevel_Warning, kLogId, GetData(infoData));
    return ReadRecordItem(infoData, key, GLogger::kLoggingLevel_Debug, dataValue);
}

TUInt32 GProgressInfo::GetDataValue(const std::string& key, std::string& dataValue) const
{
    GKVTree infoData;
    CHK_ERR(GLogger::kLoggingLevel_Warning, kLogId, GetData(infoData));
    return ReadRecordItem(infoData, key, GLogger::kLoggingLevel_Debug, dataValue);
}

bool GProgressInfo::operator==(const GProgressInfo& other) const
{
    if (this == &other)
        return true;
    if (!FieldsEqual<bool>(*this, other, &GProgressInfo::GetIndeterminate) ||
        !FieldsEqual<unsigned int>(*this, other, &GProgressInfo::GetMinimum) ||
        !FieldsEqual<unsigned int>(*this, other, &GProgressInfo::GetMaximum) ||
        !FieldsEqual<unsigned int>(*this, other, &GProgressInfo::GetValue) ||
        !FieldsEqual<std::string>(*this, other, &GProgressInfo::GetTitle) ||
        !FieldsEqual<std::string>(*this, other, &GProgressInfo::GetMessage))
        return false;
    const GValue* dataA = GetValuePtrForKey(kKeyData);
    const GValue* dataB = other.GetValuePtrForKey(kKeyData);
    if (dataA == nullptr || dataB == nullptr)
        return dataA == dataB;
    return !(*dataA != *dataB);
}

bool GProgressInfo::operator!=(const GProgressInfo& other) const
{
    if (this == &other)
        return false;
    return !(*this == other);
}
