/*
 * Keeps user settings in a key-value store located in the user's preferences folder, with
 * registered defaults held in memory behind it. The bool, string and integer getters work out a
 * fallback under mLock, release it, and then ask Store(), which takes the same lock and creates
 * the store on first use. Dictionaries pass through a GKVTree in both directions, and integers
 * travel as decimal text.
 */
#include "GUserDefaults.h"

#include <cstdlib>

#include "GCheck.h"
#include "GFileSystemSpec.h"
#include "GFileSystem_Mac.h"
#include "GKVTree.h"
#include "GPreferences.h"

namespace
{
const char* const kLogId = "UserDefaults";

class GUIPreferences : public GPreferences
{
public:
    TUInt32 OSGetKeyValueDatabaseFileSpec(GFileSystemSpec& fileSpec) override
    {
        GFileSystemSpec folder;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GFileSystem_Mac::FSFindFolderToFileSystemSpec(GFileSystem_Mac::kUserDomain,
                                                              GFileSystem_Mac::kPreferencesFolderType,
                                                              GFileSystem_Mac::kCreateFolder, folder));
        folder.AppendPathComponent(GUserDefaults::kFileName);
        fileSpec = folder;
        return 0;
    }
};

// The kinds a stored dictionary keeps; other values are left out.
void TreeFromDictionary(const GDictionary& dictionary, GKVTree& tree)
{
    for (const std::string& key : dictionary.GetKeys())
    {
        const GDictValue& value = *dictionary.Get(key);
        switch (value.GetKind())
        {
            case GDictValue::kKind_Bool:
                tree.SetValueForKey(GValue(value.GetBool()), key);
                break;
            case GDictValue::kKind_String:
                tree.SetValueForKey(GValue(*value.GetString()), key);
                break;
            case GDictValue::kKind_Dictionary:
            {
                // A nested dictionary is converted into a tree of its own first, then stored under
                // its key as one value.
                GKVTree child;
                TreeFromDictionary(*value.GetDictionary(), child);
                tree.SetValueForKey(GValue(child), key);
                break;
            }
            default:
                // Numbers of every kind are stored as doubles, so an integer beyond
                // 9007199254740992 may be rounded.
                if (value.IsNumber())
                    tree.SetValueForKey(GValue(value.GetDouble()), key);
                break;
        }
    }
}

// Reverses TreeFromDictionary for bools, doubles, strings and nested trees. An integer that went
// in through a dictionary comes back as a double: 5 returns as 5.0.
GDictionaryPtr DictionaryFromTree(const GKVTree& tree)
{
    GDictionaryPtr dictionary = GDictionary::Make();
    std::vector<std::string> keys;
    tree.GetKeys(keys);
    for (const std::string& key : keys)
    {
        const GValue* value = tree.GetValuePtrForKey(key);
        if (value == nullptr)
            continue;
        bool flag = false;
        double number = 0;
        std::string text;
        GValue::TreePtr child;
        // The stored type is tested before the read, so each value is read only as the type it was
        // stored with. One that matches no branch, or fails to read, is left out.
        if (value->GetValueType() == GValue::kValueType_bool && value->GetBooleanValue(flag, 0) == 0)
            dictionary->Set(key, GDictValue::Bool(flag));
        else if (value->GetValueType() == GValue::kValueType_double && value->GetDoubleValue(number, 0) == 0)
            dictionary->Set(key, GDictValue::Double(number));
        else if (value->GetValueType() == GValue::kValueType_string && value->GetUTF8StringValue(text, 0) == 0)
            dictionary->Set(key, GDictValue::String(text));
        else if (value->GetValueType() == GValue::kValueType_kvtree && value->GetKVTreeValuePtr(child, 0) == 0 && child)
            dictionary->Set(key, GDictValue::Dictionary(DictionaryFromTree(*child)));
    }
    return dictionary;
}
}  // namespace

const char* const GUserDefaults::kFileName = "com.corvanta.TressoryLumera.ui.db";

GUserDefaults& GUserDefaults::Standard()
{
    static GUserDefaults defaults;
    return defaults;
}

GUserDefaults::GUserDefaults() = default;
GUserDefaults::~GUserDefaults() = default;

// The lock spans the whole first use, so two threads cannot both create the store. mStore is
// already set when Init runs, so later calls get the same object and do not run Init again.
GPreferences& GUserDefaults::Store()
{
    std::lock_guard<std::mutex> guard(mLock);
    if (!mStore)
    {
        mStore = std::make_unique<GUIPreferences>();
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, mStore->Init());
    }
    return *mStore;
}

// Merges into the earlier defaults: a key named again is replaced, the others stay. Nothing is
// written to the store.
void GUserDefaults::RegisterDefaults(const GDictionary& defaults)
{
    std::lock_guard<std::mutex> guard(mLock);
    for (const std::string& key : defaults.GetKeys())
        mRegistered[key] = *defaults.Get(key);
}

bool GUserDefaults::GetBool(const std::string& key)
{
    return GetBool(key, false);
}

bool GUserDefaults::GetBool(const std::string& key, bool unregisteredFallback)
{
    bool fallback = unregisteredFallback;
    {
        // Held only for this block: Store() locks mLock again, and a std::mutex locked twice by
        // one thread would deadlock.
        std::lock_guard<std::mutex> guard(mLock);
        const auto it = mRegistered.find(key);
        if (it != mRegistered.end())
            fallback = it->second.GetBool();
    }
    // Starts as the fallback, so a read that fails without touching it still returns the default.
    bool value = fallback;
    (void)Store().GetPrefsValueForKey(key, value, fallback);
    return value;
}

std::string GUserDefaults::GetString(const std::string& key)
{
    std::string fallback;
    {
        std::lock_guard<std::mutex> guard(mLock);
        const auto it = mRegistered.find(key);
        // A registered default that yields no string is passed over, leaving the empty string.
        if (it != mRegistered.end() && it->second.GetString() != nullptr)
            fallback = *it->second.GetString();
    }
    std::string value = fallback;
    (void)Store().GetPrefsValueForKey(key, value, fallback);
    return value;
}

TSInt64 GUserDefaults::GetInteger(const std::string& key)
{
    TSInt64 fallback = 0;
    {
        std::lock_guard<std::mutex> guard(mLock);
        const auto it = mRegistered.find(key);
        if (it != mRegistered.end() && it->second.IsNumber())
            fallback = it->second.GetInt64();
    }
    // Stored as decimal text: the store keeps no 64-bit integers.
    std::string text;
    if (Store().GetPrefsValueForKey(key, text, std::string()) != 0 || text.empty())
        return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number: "42" gives 42, while "42px" stops at the p and gives the
    // fallback. Digits beyond 64 bits are clamped by strtoll to the nearest limit.
    return end != nullptr && *end == '\0' ? TSInt64(value) : fallback;
}

// Asks the store alone, so a registered default does not count as stored.
bool GUserDefaults::HasStoredValue(const std::string& key)
{
    std::string stored;
    return Store().GetValue(key, stored) == 0;
}

TUInt32 GUserDefaults::SetBool(const std::string& key, bool value)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Store().SetPrefsValueForKey(key, value));
    return 0;
}

TUInt32 GUserDefaults::SetString(const std::string& key, const std::string& value)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Store().SetPrefsValueForKey(key, value));
    return 0;
}

TUInt32 GUserDefaults::SetInteger(const std::string& key, TSInt64 value)
{
    // Plain decimal is what GetInteger parses back: -7 is stored as "-7".
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Store().SetPrefsValueForKey(key, std::to_string(value)));
    return 0;
}

// Removing a key that is not there counts as success, so callers need not test for it first.
TUInt32 GUserDefaults::Remove(const std::string& key)
{
    const TUInt32 err = Store().DeleteValue(key);
    if (err == CoreErrorCodes::kNotFound)
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}

// Gives nullptr when nothing is stored or the value cannot be read as a tree. Registered defaults
// are not consulted here, unlike in the bool, string and integer getters.
GDictionaryPtr GUserDefaults::GetDictionary(const std::string& key)
{
    if (!HasStoredValue(key))
        return nullptr;
    boost::shared_ptr<GKVTree> tree;
    if (Store().GetPrefsValueForKey(key, tree, boost::shared_ptr<GKVTree>()) != 0 || !tree)
        return nullptr;
    return DictionaryFromTree(*tree);
}

// Success does not mean that each entry was kept: kinds that TreeFromDictionary leaves out are
// dropped without an error.
TUInt32 GUserDefaults::SetDictionary(const std::string& key, const GDictionary& value)
{
    GKVTree tree;
    TreeFromDictionary(value, tree);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Store().SetPrefsValueForKey(key, tree));
    return 0;
}
