#pragma once

// Element-0 reads of a record's value, so that the error and progress
// records read a key's single item the same way everywhere.

#include <string>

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

private:
    const GValue* m_pValue;
};
