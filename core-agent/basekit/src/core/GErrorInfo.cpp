#include "GErrorInfo.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GRecordValue.h"

namespace
{
const char* const kLogId = "Miscellaneous";
const char* const kKeyErrorCode = "errorCode";
const char* const kKeyErrorString = "errorString";
const char* const kKeyData = "data";

template <typename T, typename Getter>
bool FieldsEqual(const GErrorInfo& a, const GErrorInfo& b, Getter getter)
{
    T valueA{}, valueB{};
    const TUInt32 errA = (a.*getter)(valueA);
    const TUInt32 errB = (b.*getter)(valueB);
    if (errA != 0 || errB != 0)
        return errA != 0 && errB != 0;
    return valueA == valueB;
}

bool DataEqual(const GKVTree& a, const GKVTree& b)
{
    const GValue* dataA = a.GetValuePtrForKey(kKeyData);
    const GValue* dataB = b.GetValuePtrForKey(kKeyData);
    if (dataA == nullptr || dataB == nullptr)
        return dataA == dataB;
    return !(*dataA != *dataB);
}
} // namespace

GErrorInfo::GErrorInfo()
{
}

GErrorInfo::GErrorInfo(const GKVTree& tree) : GKVTree(tree)
{
}

GErrorInfo::GErrorInfo(const GErrorInfo& other) : GKVTree(other)
{
}

GErrorInfo& GErrorInfo::operator=(const GKVTree& tree)
{
    Assign(tree);
    return *this;
}

GErrorInfo& GErrorInfo::operator=(const GErrorInfo& other)
{
    Assign(other);
    return *this;
}

void GErrorInfo::SetErrorCode(const std::string& errorCode)
{
    SetValueForKey(GValue(errorCode), kKeyErrorCode);
}

TUInt32 GErrorInfo::GetErrorCode(std::string& errorCode) const
{
    return ReadRecordItem(*this, kKeyErrorCode, GLogger::kLoggingLevel_Warning, errorCode);
}

void GErrorInfo::SetErrorDescription(const std::string& errorDesc)
{
    SetValueForKey(GValue(errorDesc), kKeyErrorString);
}

TUInt32 GErrorInfo::GetErrorDescription(std::string& errorDesc) const
{
    return ReadRecordItem(*this, kKeyErrorString, GLogger::kLoggingLevel_Info, errorDesc);
}

void GErrorInfo::SetErrorData(const GKVTree& errorData)
{
    SetValueForKey(GValue(errorData), kKeyData);
}

TUInt32 GErrorInfo::GetErrorData(GKVTree& errorData) const
{
    GRecordValue value(GetValuePtrForKey(kKeyData));
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, value==NULL, CoreErrorCodes::kNotFound);
    GValue::TreePtr treePtr;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value->GetKVTreeValuePtr(treePtr));
    CHK_COND(GLogger::kLoggingLevel_Warning, kLogId, !treePtr, CoreErrorCodes::kNotFound);
    errorData.Assign(*treePtr);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GErrorInfo::GetErrorDataValue(const std::string& key, unsigned int& dataValue) const
{
    GKVTree errorData;
    CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, GetErrorData(errorData));
    return ReadRecordItem(errorData, key, GLogger::kLoggingLevel_Warning, dataValue);
}

TUInt32 GErrorInfo::GetErrorDataValue(const std::string& key, unsigned long long& dataValue) const
{
    GKVTree errorData;
    CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, GetErrorData(errorData));
    return ReadRecordItem(errorData, key, GLogger::kLoggingLevel_Warning, dataValue);
}

TUInt32 GErrorInfo::GetErrorDataValue(const std::string& key, std::string& dataValue) const
{
    GKVTree errorData;
    CHK_ERR(GLogger::kLoggingLevel_Warning, kLogId, GetErrorData(errorData));
    return ReadRecordItem(errorData, key, GLogger::kLoggingLevel_Warning, dataValue);
}

bool GErrorInfo::operator==(const GErrorInfo& other) const
{
    if (this == &other)
        return true;
    if (!FieldsEqual<std::string>(*this, other, &GErrorInfo::GetErrorCode))
        return false;
    if (!FieldsEqual<std::string>(*this, other, &GErrorInfo::GetErrorDescription))
        return false;
    return DataEqual(*this, other);
}

bool GErrorInfo::operator!=(const GErrorInfo& other) const
{
    if (this == &other)
        return false;
    return !(*this == other);
}
