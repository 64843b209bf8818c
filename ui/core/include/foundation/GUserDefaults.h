#pragma once

// GUserDefaults: the GUI's user defaults. Stored values live in a
// preferences file of the GUI's own (GPreferences) in
// $XDG_CONFIG_HOME/corvanta; registered defaults stay in memory and answer
// for keys that hold no stored value; a key with neither reads as false or
// the empty text. A stored value of another type than asked reads as the
// default. Any thread may call; the store's failures are logged and
// returned.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "GDictionary.h"
#include "GTypes.h"

class GPreferences;

class GUserDefaults
{
public:
    static const char* const kFileName;  // "com.corvanta.TressoryLumera.ui.db"

    static GUserDefaults& Standard();

    // Adds the dictionary's booleans, numbers and texts to the registered defaults.
    void RegisterDefaults(const GDictionary& defaults);

    bool GetBool(const std::string& key);
    // The fallback when the key has neither a stored nor a registered value.
    bool GetBool(const std::string& key, bool unregisteredFallback);
    std::string GetString(const std::string& key);
    // Integers: a registered number answers for a key with no stored value.
    TSInt64 GetInteger(const std::string& key);
    bool HasStoredValue(const std::string& key);

    TUInt32 SetBool(const std::string& key, bool value);
    TUInt32 SetString(const std::string& key, const std::string& value);
    TUInt32 SetInteger(const std::string& key, TSInt64 value);
    TUInt32 Remove(const std::string& key);

    // A dictionary of texts, booleans, numbers and dictionaries, stored as
    // one key-value tree; null when none is stored or it does not read.
    GDictionaryPtr GetDictionary(const std::string& key);
    TUInt32 SetDictionary(const std::string& key, const GDictionary& value);

private:
    GUserDefaults();
    ~GUserDefaults();
    GPreferences& Store();

    std::mutex mLock;
    std::map<std::string, GDictValue> mRegistered;
    std::unique_ptr<GPreferences> mStore;
};
