/*
 * Converts lists of sets to JSON text for a drag and rebuilds them from it. Encoding walks each
 * set tree depth first, writing one object per set with its children in a nested array; decoding
 * runs the same walk in reverse, from a size and nesting check through parsing to typed,
 * range-checked reads. Both directions share the same key strings and depth limit, so a key or a
 * limit changed on one side has to change on the other. Errors travel up as nonzero codes through
 * the CHK macros, and the caller's output is assigned only after everything has succeeded.
 */
#include "SetsDragCodec.h"

#include <limits>
#include <map>

#include "GCheck.h"
#include "GJSONUtils.h"
#include "DragDataLimits.h"

namespace
{
const char* const kLogId = "Miscellaneous";
const char* const kClassKey = "class";
const char* const kSetClass = "SetProxy";
const char* const kSmartSetClass = "SmartSetProxy";
// The recursion hangs on this key: the encoder writes it for each set, even one without children,
// and the decoder accepts its absence as no children.
const char* const kChildrenKey = "childrenSets";

typedef GJSONUtils::Node Node;

TUInt32 AddInt(Node& object, const char* key, std::int64_t value)
{
    Node added;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, object.add_int64(key, value, added), CoreErrorCodes::kOutOfMemory);
    return 0;
}

TUInt32 AddText(Node& object, const char* key, const std::string& value)
{
    Node added;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, object.add_string(key, value, added), CoreErrorCodes::kOutOfMemory);
    return 0;
}

TUInt32 AddBool(Node& object, const char* key, bool value)
{
    Node added;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, object.add_bool(key, value, added), CoreErrorCodes::kOutOfMemory);
    return 0;
}

// Fills an object the caller has already added to its array, then calls itself for the children.
// Depth counts from 1 for a top-level set, so with a limit of 3 a set, its child and its
// grandchild pass and a great-grandchild fails the whole encode.
TUInt32 EncodeSet(const SetProxy& set, Node& object, size_t depth)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, depth > SetsDragCodec::kMaxSetDepth,
             CoreErrorCodes::kIndexOutOfRange);
    // The class text comes from the item's kind and decides which C++ type DecodeSet creates, so a
    // new kind of set needs a branch in both places.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            AddText(object, kClassKey, set.kind() == GItem::kItem_SmartSetProxy ? kSmartSetClass : kSetClass));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddText(object, "name", set.name()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddInt(object, "fontCount", set.fontCount()));
    // The activation state is optional. Leaving the key out is how "no state" is carried, which
    // keeps it distinct from a stored 0.
    if (const auto state = set.activationState())
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddInt(object, "activationState", *state));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddInt(object, "coreAgentID", set.coreAgentID()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddInt(object, "parentWorkgroupID", set.parentWorkgroupID()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddInt(object, "parentSetID", set.parentSetID()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddBool(object, "loadedFromDatabase", set.loadedFromDatabase()));
    // The set type travels under the key "sharedSet"; DecodeSet reads the same key back into
    // setSetType.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddInt(object, "sharedSet", set.setType()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddBool(object, "serverPermActiveFlag", set.serverPermActiveFlag()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddText(object, "createdBy", set.createdBy()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            AddInt(object, "createdDate", static_cast<std::int64_t>(set.createdDate())));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddText(object, "modifiedBy", set.modifiedBy()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            AddInt(object, "modifiedDate", static_cast<std::int64_t>(set.modifiedDate())));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddText(object, "appIdentifier", set.appIdentifier()));
    Node children;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, object.add_array(kChildrenKey, children),
             CoreErrorCodes::kOutOfMemory);
    for (const auto& child : set.childSets())
    {
        // Null entries are dropped before an object is added, since an empty object in the array
        // would have no class and would make decoding fail.
        if (!child)
            continue;
        Node childObject;
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, children.add_map(childObject), CoreErrorCodes::kOutOfMemory);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, EncodeSet(*child, childObject, depth + 1));
    }
    return 0;
}

// The reads below raise nothing: each tests the member's kind first.
TUInt32 ReadInt(const std::map<std::string, Node>& members, const char* key, std::int64_t low, std::int64_t high,
                std::int64_t& out)
{
    // A missing member counts as success and leaves out untouched, so the caller's preset value
    // becomes the default. ReadText and ReadBool follow the same rule.
    const auto found = members.find(key);
    if (found == members.end())
        return 0;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, found->second.is_int(), CoreErrorCodes::kNotANumber);
    const std::int64_t value = found->second.to_int64();
    // Both bounds are inclusive, and out is written only after this test, so a rejected number
    // never reaches the caller.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, value >= low && value <= high, CoreErrorCodes::kIndexOutOfRange);
    out = value;
    return 0;
}

// Limits the number to the unsigned 32-bit range before narrowing it. Without that, 4294967296
// would wrap to 0 and pass for a different ID. Unlike ReadInt, it writes out even when the key is
// missing, and then gives 0.
TUInt32 ReadId(const std::map<std::string, Node>& members, const char* key, TUInt32& out)
{
    std::int64_t value = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadInt(members, key, 0, std::numeric_limits<TUInt32>::max(), value));
    out = static_cast<TUInt32>(value);
    return 0;
}

TUInt32 ReadText(const std::map<std::string, Node>& members, const char* key, std::string& out)
{
    const auto found = members.find(key);
    if (found == members.end())
        return 0;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, found->second.is_string(), CoreErrorCodes::kInvalidParam);
    out = found->second.to_string();
    return 0;
}

TUInt32 ReadBool(const std::map<std::string, Node>& members, const char* key, bool& out)
{
    const auto found = members.find(key);
    if (found == members.end())
        return 0;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, found->second.is_bool(), CoreErrorCodes::kInvalidParam);
    out = found->second.to_bool();
    return 0;
}

// Rebuilds one set and, by recursion, its children. The known class name is the one member that
// must be present; an object holding nothing else decodes with empty texts, zero numbers, false
// flags and no activation state. The out pointer is set at the very end, so a failure in a deep
// child discards the whole tree.
TUInt32 DecodeSet(const Node& object, size_t depth, std::shared_ptr<SetProxy>& out)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, depth > SetsDragCodec::kMaxSetDepth,
             CoreErrorCodes::kIndexOutOfRange);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, object.is_object(), CoreErrorCodes::kInvalidParam);
    const std::map<std::string, Node> members = object.to_map();
    std::string className;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadText(members, kClassKey, className));
    std::shared_ptr<SetProxy> set;
    if (className == kSetClass)
        set = std::make_shared<SetProxy>();
    else if (className == kSmartSetClass)
        set = std::make_shared<SmartSetProxy>();
    // A missing or unknown class name leaves the pointer null and is refused here, before the
    // setters below dereference it.
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, set, CoreErrorCodes::kInvalidParam);

    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadText(members, "name", text));
    set->setName(text);
    std::int64_t number = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadInt(members, "fontCount", 0, std::numeric_limits<std::int64_t>::max(), number));
    set->setFontCount(number);
    // Presence is tested separately because ReadInt reports success for a missing key, which would
    // otherwise turn "no state" into a number.
    if (members.count("activationState"))
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                ReadInt(members, "activationState", std::numeric_limits<TSInt32>::min(),
                        std::numeric_limits<TSInt32>::max(), number));
        set->setActivationState(static_cast<TSInt32>(number));
    }
    else
        set->setActivationState(std::nullopt);
    TUInt32 id = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadId(members, "coreAgentID", id));
    set->setCoreAgentID(id);
    // The shared locals are reset before they are reused, because a missing key leaves them as
    // they were. Without the reset at number, for example, a fontCount of 12 would become the set
    // type of an object that lacks "sharedSet".
    id = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadId(members, "parentWorkgroupID", id));
    set->setParentWorkgroupID(id);
    id = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadId(members, "parentSetID", id));
    set->setParentSetID(id);
    bool flag = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadBool(members, "loadedFromDatabase", flag));
    set->setLoadedFromDatabase(flag);
    flag = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadBool(members, "serverPermActiveFlag", flag));
    set->setServerPermActiveFlag(flag);
    number = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadInt(members, "sharedSet", std::numeric_limits<TSInt32>::min(), std::numeric_limits<TSInt32>::max(),
                    number));
    set->setSetType(static_cast<TSInt32>(number));
    text.clear();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadText(members, "createdBy", text));
    set->setCreatedBy(text);
    text.clear();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadText(members, "modifiedBy", text));
    set->setModifiedBy(text);
    text.clear();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadText(members, "appIdentifier", text));
    set->setAppIdentifier(text);
    // Dates are read with a lower bound of 0 because they are cast to unsigned: -1 would otherwise
    // become 18446744073709551615.
    number = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadInt(members, "createdDate", 0, std::numeric_limits<std::int64_t>::max(), number));
    set->setCreatedDate(static_cast<TUInt64>(number));
    number = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadInt(members, "modifiedDate", 0, std::numeric_limits<std::int64_t>::max(), number));
    set->setModifiedDate(static_cast<TUInt64>(number));

    const auto children = members.find(kChildrenKey);
    if (children != members.end())
    {
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, children->second.is_array(), CoreErrorCodes::kInvalidParam);
        for (const Node& childObject : children->second.to_array())
        {
            std::shared_ptr<SetProxy> child;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, DecodeSet(childObject, depth + 1, child));
            set->addChildSet(child);
        }
    }
    out = set;
    return 0;
}
}  // namespace

const char* const SetsDragCodec::kSetDragType = "setDragType";
const char* const SetsDragCodec::kSetDragItemsKey = "setDragItems";

// Null sets are skipped and an empty list still yields a valid document with an empty item array,
// which decode turns back into an empty list.
TUInt32 SetsDragCodec::encode(const TSets& sets, std::string& data)
{
    GJSONUtils::Parser parser;
    Node root = parser.root();
    Node array;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GJSONUtils::AddArrayForKey(kSetDragItemsKey, root, array));
    for (const auto& set : sets)
    {
        if (!set)
            continue;
        Node object;
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, array.add_map(object), CoreErrorCodes::kOutOfMemory);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, EncodeSet(*set, object, 1));
    }
    data = root.dump();
    return 0;
}

TUInt32 SetsDragCodec::decode(const std::string& data, TSets& sets)
{
    // Size and nesting are measured on the raw text, ahead of the parser, so oversized or deeply
    // nested input is refused before a tree is built from it. With a depth limit of 3 the nesting
    // bound is 8: root object, item array, and three pairs of set object and children array.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, data.size() > DragDataLimits::kMaxDataBytes,
             CoreErrorCodes::kIndexOutOfRange);
    // Each set level is an object inside an array; the root adds two.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, DragDataLimits::NestingAtMost(data, 2 * kMaxSetDepth + 2),
             CoreErrorCodes::kIndexOutOfRange);
    GJSONUtils::Parser parser;
    Node root;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GJSONUtils::Parse(parser, data, root));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, root.is_object(), CoreErrorCodes::kInvalidParam);
    Node array;
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, root.find(kSetDragItemsKey, array) && array.is_array(),
             CoreErrorCodes::kInvalidParam);
    // Sets gather in a local list, so one bad item fails the whole decode and leaves the caller's
    // list as it was.
    TSets decoded;
    for (const Node& object : array.to_array())
    {
        std::shared_ptr<SetProxy> set;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, DecodeSet(object, 1, set));
        decoded.push_back(set);
    }
    sets = std::move(decoded);
    return 0;
}
