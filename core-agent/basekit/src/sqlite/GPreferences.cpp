#include "GPreferences.h"

const char* const GPreferences::kPrefsLogId = "Miscellaneous";

GPreferences::GPreferences()
{
}

GPreferences::~GPreferences()
{
}

TUInt32 GPreferences::GetRawValueFromGValue(const GValue& valueObj, unsigned int& value)
{
    return valueObj.GetULongValue(value, 0);
}

TUInt32 GPreferences::GetRawValueFromGValue(const GValue& valueObj, std::vector<unsigned int>& value)
{
    return valueObj.GetULongVectorValue(value);
}

TUInt32 GPreferences::GetRawValueFromGValue(const GValue& valueObj, std::string& value)
{
    return valueObj.GetUTF8StringValue(value, 0);
}

TUInt32 GPreferences::GetRawValueFromGValue(const GValue& valueObj, std::vector<std::string>& value)
{
    return valueObj.GetUTF8StringVectorValue(value);
}

TUInt32 GPreferences::GetRawValueFromGValue(const GValue& valueObj, bool& value)
{
    return valueObj.GetBooleanValue(value, 0);
}

TUInt32 GPreferences::GetRawValueFromGValue(const GValue& valueObj, boost::shared_ptr<GKVTree>& value)
{
    return valueObj.GetKVTreeValuePtr(value, 0);
}
