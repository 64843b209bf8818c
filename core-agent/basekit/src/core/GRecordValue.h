#pragma once

// Element-0 reads of a record's value, so that the error and progress
// records read and compare their keys the same way everywhere.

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

// Replaces out's entries by a copy of the tree stored under key:
// CoreErrorCodes::kNotFound, logged at missingLevel, when the key is absent
// or logged at emptyLevel when it holds no tree; the strict read's code,
// logged at Error, for another type.
inline TUInt32 ReadRecordTree(const GKVTree& record, const std::string& key, GLogger::LoggingLevel missingLevel,
                              GLogger::LoggingLevel emptyLevel, GKVTree& out)
{
    GRecordValue value(record.GetValuePtrForKey(key));
    // clang-format off: the expression as the records have always logged it
    CHK_COND(missingLevel, "Miscellaneous", value==NULL, CoreErrorCodes::kNotFound);
    // clang-format on
    GValue::TreePtr treePtr;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous", value->GetKVTreeValuePtr(treePtr));
    CHK_COND(emptyLevel, "Miscellaneous", !treePtr, CoreErrorCodes::kNotFound);
    out.Assign(*treePtr);
    return CoreErrorCodes::kSuccess;
}

// Whether one getter reads the same from both records; two failed reads
// count as equal, one failed read as a difference.
template <typename T, typename Record>
bool RecordReadsEqual(const Record& a, const Record& b, TUInt32 (Record::*getter)(T&) const)
{
    T valueA{}, valueB{};
    const TUInt32 errA = (a.*getter)(valueA);
    const TUInt32 errB = (b.*getter)(valueB);
    if (errA != 0 || errB != 0)
        return errA != 0 && errB != 0;
    return valueA == valueB;
}

// Whether both records hold the same value under key, or neither holds one.
inline bool RecordValuesEqual(const GKVTree& a, const GKVTree& b, const std::string& key)
{
    const GValue* valueA = a.GetValuePtrForKey(key);
    const GValue* valueB = b.GetValuePtrForKey(key);
    if (valueA == nullptr || valueB == nullptr)
        return valueA == valueB;
    return !(*valueA != *valueB);
}
