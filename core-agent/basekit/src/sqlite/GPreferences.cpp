/*
 * Reads settings that are stored as XML text and turns them into GValue objects. Parsed results
 * are kept by content version and key, so a repeated read of unchanged content skips both the
 * query and the parse. The GetRawValueFromGValue overloads then extract the plain value, chosen by
 * the type of the caller's variable.
 */
#include "GPreferences.h"

#include "GSqliteDatabase.h"

namespace
{
// Far more than the settings a store holds: the bound only guards memory.
const size_t kMaxParsedValues = 256;
}  // namespace

const char* const GPreferences::kPrefsLogId = "Miscellaneous";

GPreferences::GPreferences() : mParsedValues(kMaxParsedValues) {}

GPreferences::~GPreferences()
{
}

// An absent setting gives success with a null parsed, so callers must test the pointer as well as
// the code.
TUInt32 GPreferences::ReadParsedValue(const std::string& key, bool keep, std::shared_ptr<const GValue>& parsed)
{
    parsed.reset();
    GSqliteDatabase::SContentVersion version;
    // Without a version the setting is read as it stands; the read itself
    // reports what is wrong with the database.
    boost::shared_ptr<GSqliteDatabase> db;
    // The version is taken before the value is read. If a write falls between the two, the newer
    // value is filed under the older version, not an old value under the new one.
    keep = keep && GetDatabase(db) == CoreErrorCodes::kSuccess && db && db->GetContentVersion(version) == 0;
    if (keep)
    {
        // Find has two levels: an empty optional means nothing is kept, while a null pointer
        // inside it means the setting is known to be absent.
        if (std::optional<std::shared_ptr<const GValue>> kept = mParsedValues.Find(version, key))
        {
            parsed = std::move(*kept);
            return CoreErrorCodes::kSuccess;
        }
    }
    std::string serializedValue;
    const TUInt32 err = GetValue(key, serializedValue);
    if (err != CoreErrorCodes::kNotFound)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId, err);
        GLibXMLDoc doc;
        CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId, GLibXML::ParseString(serializedValue, doc));
        GLibXMLNode rootNode;
        CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId, doc.GetRootElement(rootNode));
        auto valueObj = std::make_shared<GValue>();
        CHK_ERR(GLogger::kLoggingLevel_Error, kPrefsLogId, valueObj->SetFromXMLNode(rootNode));
        parsed = std::move(valueObj);
    }
    // Read and parse failures have returned by now, so only good values and known absences are
    // kept.
    if (keep)
        mParsedValues.Keep(version, key, parsed);
    return CoreErrorCodes::kSuccess;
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
