#pragma once

// Element-0 reads of a record's value, so that the error and progress
// records read a key's single item the same way everywhere.

#include <string>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GKVTree.h"
#include "GValue.h"

class GRecordValue
{
public:
    explicit GRecordValue(const GValue* pValue) : m_pValue(pValue) {}

    const GRecordValue* operator->() const { return this; }
    bool operator==(const void* p) const { return m_pValue == p; }
    bool operator!() const { return m_pValue == nullptr; }

    TUInt32 GetUTF8StringValue(std::string& value) const { return m_pValue->GetUTF8StringValue(value, 0); }
    TUInt32 GetULongValue(unsigned int& value) const { return m_pValue->GetULongValue(value, 0); }
    TUInt32 GetULongLongValue(unsigned long long& value) const
    {
        return m_pValue->GetULongLongValue(value, 0);
    }
    TUInt32 GetBooleanValue(bool& value) const { return m_pValue->GetBooleanValue(value, 0); }
    TUInt32 GetKVTreeValuePtr(GValue::TreePtr& tree) const { return m_pValue->GetKVTreeValuePtr(tree, 0); }

    TUInt32 Read(std::string& value) const { return GetUTF8StringValue(value); }
    TUInt32 Read(unsigned int& value) const { return GetULongValue(value); }
    TUInt32 Read(unsigned long long& value) const { return GetULongLongValue(value); }
    TUInt32 Read(bool& value) const { return GetBooleanValue(value); }

private:
    const GValue* m_pValue;
};

// Reads the single item stored under key into out, which is left alone on
// failure: CoreErrorCodes::kNotFound, logged at missingLevel, when the key is
// absent; the strict read's code, logged at Error, for another type.
template <typename T>
TUInt32 ReadRecordItem(const GKVTree& record, const std::string& key, GLogger::LoggingLevel missingLevel, T& out)
{
    GRecordValue value(record.GetValuePtrForKey(key));
    CHK_COND(missingLevel, "Miscellaneous", value == NULL, CoreErrorCodes::kNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous", value->Read(out));
    return CoreErrorCodes::kSuccess;
}
