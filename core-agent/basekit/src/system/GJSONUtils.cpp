#include "GJSONUtils.h"

#include <exception>

namespace
{
const char* const kLogId = "Miscellaneous";

// Low-level add wrapped so that an allocation failure becomes a code.
template <typename F>
bool TryAdd(F add)
{
    try
    {
        return add();
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
} // namespace

TUInt32 GJSONUtils::Parse(Parser& parser, const std::string& text, Node& out)
{
    GLogger::GetSharedInstance().LogDebug(kLogId, "Parsing JSON text of %zu bytes", text.size());
    try
    {
        parser.load(text);
        Node root = parser.root();
        out = root;
    }
    catch (const std::exception&)
    {
        GLogger::GetSharedInstance().LogError(kLogId, "Failed to parse JSON text of %zu bytes",
                                              text.size());
        const TUInt32 err = CoreErrorCodes::kInvalidParam;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    }
    return CoreErrorCodes::kSuccess;
}

bool GJSONUtils::HasValueForKey(const Node& jsonValue, const std::string& key)
{
    return jsonValue.exists(key);
}

TUInt32 GJSONUtils::GetValueForKey(const Node& jsonValue, const std::string& key, Node& out)
{
    Node value;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !jsonValue.find(key, value),
             CoreErrorCodes::kNotFound);
    out = value;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::GetValueForKey(const Node& jsonValue, const std::string& key, std::string& out)
{
    Node valueObject;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetValueForKey(jsonValue, key, valueObject));
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !valueObject.is_string(), CoreErrorCodes::kError);
    out = valueObject.to_string();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::GetValueForKey(const Node& jsonValue, const std::string& key, double& out)
{
    Node valueObject;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetValueForKey(jsonValue, key, valueObject));
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !valueObject.is_double(), CoreErrorCodes::kError);
    out = valueObject.to_double();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::GetValueForKey(const Node& jsonValue, const std::string& key, bool& out)
{
    Node valueObject;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetValueForKey(jsonValue, key, valueObject));
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !valueObject.is_bool(), CoreErrorCodes::kError);
    out = valueObject.to_bool();
    return CoreErrorCodes::kSuccess;
}

namespace
{
// The elements of an integer array, each within 0..4294967295; false (with a
// check line) when the member is no such array.
TUInt32 ReadUnsignedArray(const GJSONUtils::Node& valueObject, std::vector<unsigned int>& vValues)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !valueObject.is_array(), CoreErrorCodes::kError);
    std::vector<std::int64_t> vNumbers;
    try
    {
        vNumbers = valueObject.to_int_array();
    }
    catch (const std::exception&)
    {
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kError);
    }
    for (std::int64_t number : vNumbers)
    {
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId,
                 !GJSONUtils::FitsInType<unsigned int>(number), CoreErrorCodes::kError);
        vValues.push_back(static_cast<unsigned int>(number));
    }
    return CoreErrorCodes::kSuccess;
}
} // namespace

TUInt32 GJSONUtils::GetValueForKey(const Node& jsonValue, const std::string& key,
                                   std::set<unsigned int>& out)
{
    Node valueObject;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetValueForKey(jsonValue, key, valueObject));
    std::vector<unsigned int> vValues;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ReadUnsignedArray(valueObject, vValues));
    out.clear();
    out.insert(vValues.begin(), vValues.end());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::GetValueForKey(const Node& jsonValue, const std::string& key,
                                   std::vector<unsigned int>& out)
{
    Node valueObject;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetValueForKey(jsonValue, key, valueObject));
    std::vector<unsigned int> vValues;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ReadUnsignedArray(valueObject, vValues));
    out.swap(vValues);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::SetValueForKey(const std::string& value, const std::string& key,
                                   Node& jsonValue, Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, jsonValue.is_object(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !TryAdd([&] { return jsonValue.add_string(key, value, newValue); }),
             CoreErrorCodes::kOutOfMemory);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::SetValueForKey(const char* value, const std::string& key, Node& jsonValue,
                                   Node& newValue)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, value, CoreErrorCodes::kInvalidParam);
    return SetValueForKey(std::string(value), key, jsonValue, newValue);
}

TUInt32 GJSONUtils::SetValueForKey(double value, const std::string& key, Node& jsonValue,
                                   Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, jsonValue.is_object(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !TryAdd([&] { return jsonValue.add_double(key, value, newValue); }),
             CoreErrorCodes::kOutOfMemory);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::SetValueForKey(bool value, const std::string& key, Node& jsonValue,
                                   Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, jsonValue.is_object(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !TryAdd([&] { return jsonValue.add_bool(key, value, newValue); }),
             CoreErrorCodes::kOutOfMemory);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::AddArrayForKey(const std::string& key, Node& jsonValue, Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, jsonValue.is_object(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !TryAdd([&] { return jsonValue.add_array(key, newValue); }), CoreErrorCodes::kOutOfMemory);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::AddMapForKey(const std::string& key, Node& jsonValue, Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, jsonValue.is_object(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !TryAdd([&] { return jsonValue.add_map(key, newValue); }), CoreErrorCodes::kOutOfMemory);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::AddValueToArray(const std::string& value, Node& jsonValue, Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, jsonValue.is_array(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !TryAdd([&] { return jsonValue.add_string(value, newValue); }),
             CoreErrorCodes::kOutOfMemory);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::AddValueToArray(const char* value, Node& jsonValue, Node& newValue)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, value, CoreErrorCodes::kInvalidParam);
    return AddValueToArray(std::string(value), jsonValue, newValue);
}

TUInt32 GJSONUtils::AddValueToArray(double value, Node& jsonValue, Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, jsonValue.is_array(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !TryAdd([&] { return jsonValue.add_double(value, newValue); }),
             CoreErrorCodes::kOutOfMemory);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::AddValueToArray(bool value, Node& jsonValue, Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, jsonValue.is_array(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !TryAdd([&] { return jsonValue.add_bool(value, newValue); }),
             CoreErrorCodes::kOutOfMemory);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::AddArrayToArray(Node& jsonValue, Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, jsonValue.is_array(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !TryAdd([&] { return jsonValue.add_array(newValue); }), CoreErrorCodes::kOutOfMemory);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GJSONUtils::AddMapToArray(Node& jsonValue, Node& newValue)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, jsonValue.is_array(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !TryAdd([&] { return jsonValue.add_map(newValue); }), CoreErrorCodes::kOutOfMemory);
    return CoreErrorCodes::kSuccess;
}
