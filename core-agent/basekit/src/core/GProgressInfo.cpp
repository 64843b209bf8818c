#include "GProgressInfo.h"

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

// One value inside "data".
template <typename T>
TUInt32 ReadDataValue(const GProgressInfo& info, const std::string& key, T& dataValue)
{
    GKVTree infoData;
    CHK_ERR(GLogger::kLoggingLevel_Warning, kLogId, info.GetData(infoData));
    return ReadRecordItem(infoData, key, GLogger::kLoggingLevel_Debug, dataValue);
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
    return ReadRecordTree(*this, kKeyData, GLogger::kLoggingLevel_Debug, GLogger::kLoggingLevel_Debug, infoData);
}

TUInt32 GProgressInfo::GetDataValue(const std::string& key, unsigned int& dataValue) const
{
    return ReadDataValue(*this, key, dataValue);
}

TUInt32 GProgressInfo::GetDataValue(const std::string& key, std::string& dataValue) const
{
    return ReadDataValue(*this, key, dataValue);
}

bool GProgressInfo::operator==(const GProgressInfo& other) const
{
    if (this == &other)
        return true;
    if (!RecordReadsEqual(*this, other, &GProgressInfo::GetIndeterminate) ||
        !RecordReadsEqual(*this, other, &GProgressInfo::GetMinimum) ||
        !RecordReadsEqual(*this, other, &GProgressInfo::GetMaximum) ||
        !RecordReadsEqual(*this, other, &GProgressInfo::GetValue) ||
        !RecordReadsEqual(*this, other, &GProgressInfo::GetTitle) ||
        !RecordReadsEqual(*this, other, &GProgressInfo::GetMessage))
        return false;
    return RecordValuesEqual(*this, other, kKeyData);
}

bool GProgressInfo::operator!=(const GProgressInfo& other) const
{
    if (this == &other)
        return false;
    return !(*this == other);
}
