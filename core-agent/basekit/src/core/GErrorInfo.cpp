#include "GErrorInfo.h"

#include "GCheck.h"
#include "GRecordValue.h"

namespace
{
const char* const kLogId = "Miscellaneous";
const char* const kKeyErrorCode = "errorCode";
const char* const kKeyErrorString = "errorString";
const char* const kKeyData = "data";

// One value inside "data"; a missing "data" logged at dataLevel.
template <typename T>
TUInt32 ReadErrorDataValue(const GErrorInfo& info, GLogger::LoggingLevel dataLevel, const std::string& key,
                           T& dataValue)
{
    GKVTree errorData;
    CHK_ERR(dataLevel, kLogId, info.GetErrorData(errorData));
    return ReadRecordItem(errorData, key, GLogger::kLoggingLevel_Warning, dataValue);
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
    return ReadRecordTree(*this, kKeyData, GLogger::kLoggingLevel_Info, GLogger::kLoggingLevel_Warning, errorData);
}

TUInt32 GErrorInfo::GetErrorDataValue(const std::string& key, unsigned int& dataValue) const
{
    return ReadErrorDataValue(*this, GLogger::kLoggingLevel_Info, key, dataValue);
}

TUInt32 GErrorInfo::GetErrorDataValue(const std::string& key, unsigned long long& dataValue) const
{
    return ReadErrorDataValue(*this, GLogger::kLoggingLevel_Info, key, dataValue);
}

TUInt32 GErrorInfo::GetErrorDataValue(const std::string& key, std::string& dataValue) const
{
    return ReadErrorDataValue(*this, GLogger::kLoggingLevel_Warning, key, dataValue);
}

bool GErrorInfo::operator==(const GErrorInfo& other) const
{
    if (this == &other)
        return true;
    if (!RecordReadsEqual(*this, other, &GErrorInfo::GetErrorCode))
        return false;
    if (!RecordReadsEqual(*this, other, &GErrorInfo::GetErrorDescription))
        return false;
    return RecordValuesEqual(*this, other, kKeyData);
}

bool GErrorInfo::operator!=(const GErrorInfo& other) const
{
    if (this == &other)
        return false;
    return !(*this == other);
}
