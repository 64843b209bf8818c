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
// A parsed setting is kept and reused while the database's content version
// stays (GContentVersionCache): a write by this store, another store on the
// file or another process is seen at the next read. Trees are always read
// afresh, since the caller gets the tree itself and may change it.
//
// What the key/value database does for several threads and processes holds
// unchanged. Failures log under "Miscellaneous".

#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GContentVersionCache.h"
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
    // The parsed setting under key; null when the key has no row. keep: look
    // in and fill the cache of parsed settings.
    TUInt32 ReadParsedValue(const std::string& key, bool keep, std::shared_ptr<const GValue>& parsed);
    template <typename T>
    TUInt32 ReadStoredValue(const std::string& key, T& value, const T& defaultValue);

    GContentVersionCache<std::string, std::shared_ptr<const GValue>> mParsedValues;
};

template <typename T>
TUInt32 GPreferences::ReadStoredValue(const std::string& key, T& value, const T& defaultValue)
{
    std::shared_ptr<const GValue> parsed;
    CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId,
            ReadParsedValue(key, !std::is_same_v<T, boost::shared_ptr<GKVTree>>, parsed));
    if (!parsed)
    {
        value = defaultValue;
        return CoreErrorCodes::kSuccess;
    }
    T rawValue = T();
    CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId, GetRawValueFromGValue(*parsed, rawValue));
    value = std::move(rawValue);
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
