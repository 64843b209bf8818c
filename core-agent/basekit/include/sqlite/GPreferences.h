#pragma once

// GPreferences: the base of a persistent preferences store. Each setting is
// one row of a key/value database file (GKeyValueDatabase); its value is the
// XML text of one GValue, written with no prefix, no indentation and level 0,
// e.g. <value type="bool" size="1"><integer>1</integer></value>.
//
// The typed templates work for every T that has a GValue constructor (Set)
// or a GetRawValueFromGValue overload (Get): bool, unsigned int, std::string,
// std::vector<std::string>, std::vector<unsigned int>; a GKVTree is written
// and read back as a boost::shared_ptr<GKVTree>.
//
// Reading: a key without a row gives the default and 0. A stored setting
// that cannot be read (the database fails, the text does not parse, or it
// holds another type than asked) also leaves the default in the caller's
// variable, and the failure's code is returned and logged, so a caller that
// ignores the code still works with a sensible value.
//
// No locking of its own: what the key/value database does for several
// threads and processes holds unchanged. Failures log under "Miscellaneous".

#include <sstream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GKVTree.h"
#include "GKeyValueDatabase.h"
#include "GLibXML.h"
#include "GValue.h"

class GPreferences : public GKeyValueDatabase
{
public:
    GPreferences();
    ~GPreferences() override;

    // Reads the setting under key into value; see the header comment.
    template <typename T>
    TUInt32 GetPrefsValueForKey(const std::string& key, T& value, const T& defaultValue);

    // Stores value under key, replacing an earlier value.
    template <typename T>
    TUInt32 SetPrefsValueForKey(const std::string& key, const T& value);

    // Each returns the code of the GValue getter it calls, unchanged.
    static TUInt32 GetRawValueFromGValue(const GValue& valueObj, unsigned int& value);
    static TUInt32 GetRawValueFromGValue(const GValue& valueObj, std::vector<unsigned int>& value);
    static TUInt32 GetRawValueFromGValue(const GValue& valueObj, std::string& value);
    static TUInt32 GetRawValueFromGValue(const GValue& valueObj, std::vector<std::string>& value);
    static TUInt32 GetRawValueFromGValue(const GValue& valueObj, bool& value);
    static TUInt32 GetRawValueFromGValue(const GValue& valueObj, boost::shared_ptr<GKVTree>& value);

protected:
    static const char* const kPrefsLogId;  // "Miscellaneous"

private:
    template <typename T>
    TUInt32 ReadStoredValue(const std::string& key, T& value, const T& defaultValue);
};

template <typename T>
TUInt32 GPreferences::ReadStoredValue(const std::string& key, T& value, const T& defaultValue)
{
    std::string serializedValue;
    const TUInt32 err = GetValue(key, serializedValue);
    if (err == CoreErrorCodes::kNotFound)
    {
        value = defaultValue;
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId, err);

    GLibXMLDoc doc;
    CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId, GLibXML::ParseString(serializedValue, doc));
    GLibXMLNode rootNode;
    CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId, doc.GetRootElement(rootNode));
    GValue valueObj;
    CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId, valueObj.SetFromXMLNode(rootNode));
    T rawValue = T();
    CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId, GetRawValueFromGValue(valueObj, rawValue));
    value = rawValue;
    return CoreErrorCodes::kSuccess;
}

template <typename T>
TUInt32 GPreferences::GetPrefsValueForKey(const std::string& key, T& value, const T& defaultValue)
{
    const TUInt32 err = ReadStoredValue(key, value, defaultValue);
    if (err != CoreErrorCodes::kSuccess)
        value = defaultValue;
    return err;
}

template <typename T>
TUInt32 GPreferences::SetPrefsValueForKey(const std::string& key, const T& value)
{
    const GValue valueObj(value);
    std::ostringstream serializedValue;
    valueObj.WriteToXMLStream(serializedValue, std::string(), false, 0);
    // The writer refuses text that XML cannot carry by failing the stream.
    CHK_COND(GLogger::kLoggingLevel_Error, kPrefsLogId, serializedValue.fail(),
             CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId, WriteValue(key, serializedValue.str()));
    return CoreErrorCodes::kSuccess;
}
