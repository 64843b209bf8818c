#include <ctime>
#include <functional>
#include <stdexcept>

#include "GFakeFontServerState.h"
#include "GStringUtils.h"
#include "GUuid.h"
#include "RestfulMapperJson.h"

using restful_mapper::Json::Node;
using restful_mapper::Json::Parser;
using restful_mapper::Json::ParserError;

namespace {

const char* const kCategories[] = {"classifications", "foundries", "styles", "tags"};

bool IsCategory(const std::string& category)
{
    for (const char* known : kCategories)
        if (category == known)
            return true;
    return false;
}

std::string JSONBool(bool value)
{
    return value ? "true" : "false";
}

std::string JSONArray(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? "," : "") + items[i];
    return text + "]";
}

std::string NowISO8601()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

SFakeServerReply Reply(int status, const std::string& body = "{}")
{
    SFakeServerReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

SFakeServerReply ValidationError(const std::string& field, const std::string& message)
{
    return Reply(400, "{\"validation_errors\":{" + FakeJSONString(field) + ":[" + FakeJSONString(message) + "]}}");
}

// A member of an object, when it is present and not null.
bool Member(const Node& object, const std::string& key, Node& out)
{
    return object.is_object() && object.find(key, out) && !out.is_null();
}

std::string MemberString(const Node& object, const std::string& key)
{
    Node member;
    return Member(object, key, member) && member.is_string() ? member.to_string() : std::string();
}

// The array under the key; empty when absent, null or no array.
std::vector<Node> MemberArray(const Node& object, const std::string& key)
{
    Node member;
    if (!Member(object, key, member) || !member.is_array())
        return {};
    return member.to_array();
}

SFakeJSONObject ObjectFromNode(const Node& node)
{
    SFakeJSONObject object;
    for (const auto& member : node.to_map())
        object.Set(member.first, member.second.dump());
    return object;
}

// --- Set trees.

std::string SetToJSON(const SFakeSet& set)
{
    SFakeJSONObject object;
    object.Set("uuid", FakeJSONString(set.uuid));
    object.Set("name", FakeJSONString(set.name));
    if (!set.tokenText.empty())
        object.Set("token", set.tokenText);
    if (!set.appIdentifier.empty())
        object.Set("app_identifier", FakeJSONString(set.appIdentifier));
    std::vector<std::string> children;
    for (const SFakeSet& child : set.children)
        children.push_back(SetToJSON(child));
    object.Set("children", JSONArray(children));
    return object.ToText();
}

std::string TreeToJSON(const std::vector<SFakeSet>& sets)
{
    std::vector<std::string> children;
    for (const SFakeSet& set : sets)
        children.push_back(SetToJSON(set));
    return "{\"children\":" + JSONArray(children) + "}";
}

SFakeSet* FindSet(std::vector<SFakeSet>& sets, const std::string& uuid)
{
    for (SFakeSet& set : sets)
    {
        if (set.uuid == uuid)
            return &set;
        if (SFakeSet* found = FindSet(set.children, uuid))
            return found;
    }
    return nullptr;
}

const SFakeSet* FindSet(const std::vector<SFakeSet>& sets, const std::string& uuid)
{
    return FindSet(const_cast<std::vector<SFakeSet>&>(sets), uuid);
}

// Takes the set out of the tree; false when it is not there.
bool DetachSet(std::vector<SFakeSet>& sets, const std::string& uuid, SFakeSet& out)
{
    for (auto it = sets.begin(); it != sets.end(); ++it)
    {
        if (it->uuid == uuid)
        {
            out = std::move(*it);
            sets.erase(it);
            return true;
        }
        if (DetachSet(it->children, uuid, out))
            return true;
    }
    return false;
}

void CollectSetFonts(const std::vector<SFakeSet>& sets, std::map<std::string, std::map<std::string, SFakeJSONObject>>& out)
{
    for (const SFakeSet& set : sets)
    {
        out[set.uuid] = set.fonts;
        CollectSetFonts(set.children, out);
    }
}

// Reads a set as a client sends it; a set without "uuid" gets a new one and
// one that the tree held before keeps its fonts.
SFakeSet SetFromNode(const Node& node, const std::map<std::string, std::map<std::string, SFakeJSONObject>>& oldFonts)
{
    SFakeSet set;
    set.uuid = MemberString(node, "uuid");
    if (set.uuid.empty())
        set.uuid = FakeNewUUID();
    set.name = MemberString(node, "name");
    set.appIdentifier = MemberString(node, "app_identifier");
    Node token;
    if (Member(node, "token", token))
        set.tokenText = token.dump();
    const auto fonts = oldFonts.find(set.uuid);
    if (fonts != oldFonts.end())
        set.fonts = fonts->second;
    for (const Node& child : MemberArray(node, "children"))
        set.children.push_back(SetFromNode(child, oldFonts));
    return set;
}

SFakeSet CopyWithNewUUIDs(const SFakeSet& source)
{
    SFakeSet copy;
    copy.uuid = FakeNewUUID();
    copy.name = source.name;
    copy.appIdentifier = source.appIdentifier;
    copy.fonts = source.fonts;
    for (const SFakeSet& child : source.children)
        copy.children.push_back(CopyWithNewUUIDs(child));
    return copy;
}

bool ContainsSet(const SFakeSet& set, const std::string& uuid)
{
    return set.uuid == uuid || FindSet(set.children, uuid) != nullptr;
}

// --- Fonts.

std::string EscapeSegment(const std::string& text)
{
    return GStringUtils::EscapeURLComponent(text);
}

std::string FontRecordJSON(const SFakeServerState& state, const std::string& identifier, const SFakeJSONObject& record)
{
    SFakeJSONObject out = record;
    const auto font = state.fonts.find(identifier);
    if (font != state.fonts.end() && font->second.hasFile)
        out.Set("file_url", FakeJSONString(state.baseURL + "fonts/" + EscapeSegment(identifier) + "/file"));
    return out.ToText();
}

std::string FontCollectionJSON(const SFakeServerState& state, const std::map<std::string, SFakeJSONObject>& fonts)
{
    std::vector<std::string> records;
    for (const auto& font : fonts)
        records.push_back(FontRecordJSON(state, font.first, font.second));
    return "{\"font_metadata\":" + JSONArray(records) + "}";
}

// Where an add request puts its fonts: a library, a set of it, or neither
// (the account's collection).
struct SFontTarget
{
    SFakeLibrary* library = nullptr;
    SFakeSet* set = nullptr;

    void Add(const std::string& identifier, const SFakeJSONObject& record) const
    {
        if (library)
            library->fonts[identifier] = record;
        if (set)
            set->fonts[identifier] = record;
    }
};

// The two steps of an add: announced fonts get an upload URL unless the
// server holds their file; metadata rows are kept for fonts whose file came.
SFakeServerReply AddFonts(SFakeServerState& state, const Node& body, const SFontTarget& target)
{
    std::vector<std::string> toUpload, invalidAnnounced, invalidRows;
    for (const Node& entry : MemberArray(body, "fonts_to_upload"))
    {
        const std::string identifier = MemberString(entry, "font_identifier");
        if (identifier.empty() || state.invalidFonts.count(identifier))
        {
            invalidAnnounced.push_back(FakeJSONString(identifier));
            continue;
        }
        const auto font = state.fonts.find(identifier);
        if (font != state.fonts.end() && font->second.hasFile && font->second.hasMetadata)
        {
            target.Add(identifier, font->second.metadata);
            continue;
        }
        const std::string token = FakeNewUUID();
        state.uploadTokens[token] = identifier;
        SFakeJSONObject wanted;
        wanted.Set("font_identifier", FakeJSONString(identifier));
        // The identifier in the path lets a test refuse one font's file
        // (a fault on "upload/{identifier}/*").
        wanted.Set("font_upload_url",
                   FakeJSONString(state.baseURL + "upload/" + EscapeSegment(identifier) + "/" + token));
        toUpload.push_back(wanted.ToText());
    }
    for (const Node& row : MemberArray(body, "font_metadata"))
    {
        const std::string identifier = MemberString(row, "font_identifier");
        const auto font = state.fonts.find(identifier);
        if (identifier.empty() || state.invalidFonts.count(identifier) || font == state.fonts.end() ||
            !font->second.hasFile)
        {
            invalidRows.push_back(FakeJSONString(identifier));
            continue;
        }
        SFakeJSONObject record = ObjectFromNode(row);
        record.Set("font_identifier", FakeJSONString(identifier));
        font->second.metadata = record;
        font->second.hasMetadata = true;
        target.Add(identifier, record);
    }
    SFakeJSONObject answer;
    answer.Set("font_metadata", "[]");
    answer.Set("fonts_to_upload", JSONArray(toUpload));
    answer.Set("invalid_font_rows", JSONArray(invalidRows));
    answer.Set("invalid_fonts_to_upload", JSONArray(invalidAnnounced));
    return Reply(200, answer.ToText());
}

void RemoveFontFromSets(std::vector<SFakeSet>& sets, const std::string& identifier)
{
    for (SFakeSet& set : sets)
    {
        set.fonts.erase(identifier);
        RemoveFontFromSets(set.children, identifier);
    }
}

// PATCH of a fonts collection: "remove" operations whose path is "/" and the
// font identifier.
SFakeServerReply RemoveFonts(const Node& body, SFakeLibrary& library, SFakeSet* set)
{
    const std::vector<Node> operations = MemberArray(body, "operations");
    for (const Node& operation : operations)
    {
        const std::string path = MemberString(operation, "path");
        if (MemberString(operation, "op") != "remove" || path.size() < 2 || path[0] != '/')
            return ValidationError("operations", "only remove operations of /{font identifier}");
    }
    for (const Node& operation : operations)
    {
        const std::string identifier = MemberString(operation, "path").substr(1);
        if (set)
            set->fonts.erase(identifier);
        else
        {
            library.fonts.erase(identifier);
            RemoveFontFromSets(library.sets, identifier);
        }
    }
    return Reply(200);
}

// --- Libraries.

std::string LibraryJSON(const SFakeLibrary& library)
{
    SFakeJSONObject object;
    object.Set("uuid", FakeJSONString(library.uuid));
    object.Set("name", FakeJSONString(library.name));
    object.Set("created", FakeJSONString(library.created));
    object.Set("is_cohortia", JSONBool(library.isCohortia));
    return object.ToText();
}

void ApplyLibraryFields(const Node& body, SFakeLibrary& library)
{
    Node member;
    if (Member(body, "name", member) && member.is_string())
        library.name = member.to_string();
    if (Member(body, "created", member) && member.is_string())
        library.created = member.to_string();
    if (Member(body, "is_cohortia", member) && member.is_bool())
        library.isCohortia = member.to_bool();
}

// PATCH of a library's sets: move, copy and remove operations.
SFakeServerReply PatchSets(SFakeServerState& state, SFakeLibrary& library, const Node& body)
{
    std::vector<SFakeSet> sets = library.sets; // changed as a whole or not at all
    for (const Node& operation : MemberArray(body, "operations"))
    {
        const std::string op = MemberString(operation, "op");
        const std::string path = MemberString(operation, "path");
        const std::string from = MemberString(operation, "from");
        if (path.empty() || path[0] != '/')
            return ValidationError("path", "a path begins with /");
        const std::string target = path.substr(1);
        if (op == "remove")
        {
            SFakeSet removed;
            if (!DetachSet(sets, target, removed))
                return ValidationError("path", "no such set");
            continue;
        }
        if (op != "move" && op != "copy")
            return ValidationError("op", "unknown operation");
        SFakeSet moving;
        if (op == "move")
        {
            if (from.size() < 2 || from[0] != '/' || from.find('/', 1) != std::string::npos)
                return ValidationError("from", "a move reads from /{set UUID}");
            const SFakeSet* source = FindSet(sets, from.substr(1));
            if (source == nullptr)
                return ValidationError("from", "no such set");
            if (!target.empty() && ContainsSet(*source, target))
                return ValidationError("path", "a set cannot move below itself");
            DetachSet(sets, from.substr(1), moving);
        }
        else
        {
            // "/{set}" within the library, "/libraries/{L}/sets/{set}" from another.
            const std::vector<SFakeSet>* sourceSets = &sets;
            std::string sourceUUID = from.size() > 1 ? from.substr(1) : std::string();
            const std::string prefix = "/libraries/";
            if (from.compare(0, prefix.size(), prefix) == 0)
            {
                const size_t slash = from.find('/', prefix.size());
                const std::string sourceLibrary = from.substr(prefix.size(), slash - prefix.size());
                const auto found = state.libraries.find(sourceLibrary);
                if (slash == std::string::npos || from.compare(slash, 6, "/sets/") != 0 || found == state.libraries.end())
                    return ValidationError("from", "no such library");
                if (&found->second != &library)
                    sourceSets = &found->second.sets;
                sourceUUID = from.substr(slash + 6);
            }
            const SFakeSet* source = FindSet(*sourceSets, sourceUUID);
            if (source == nullptr)
                return ValidationError("from", "no such set");
            moving = CopyWithNewUUIDs(*source);
            for (const auto& font : moving.fonts)
                library.fonts.insert(font);
        }
        if (target.empty())
            sets.push_back(std::move(moving));
        else if (SFakeSet* parent = FindSet(sets, target))
            parent->children.push_back(std::move(moving));
        else
            return ValidationError("path", "no such parent set");
    }
    library.sets = std::move(sets);
    return Reply(200, TreeToJSON(library.sets));
}

SFakeServerReply HandleSets(SFakeServerState& state, SFakeLibrary& library, const std::string& method,
                            const std::vector<std::string>& rest, const Node& body)
{
    // rest: after "sets".
    if (rest.empty())
    {
        if (method == "GET")
            return Reply(200, TreeToJSON(library.sets));
        if (method == "PUT")
        {
            std::map<std::string, std::map<std::string, SFakeJSONObject>> oldFonts;
            CollectSetFonts(library.sets, oldFonts);
            std::vector<SFakeSet> sets;
            for (const Node& child : MemberArray(body, "children"))
                sets.push_back(SetFromNode(child, oldFonts));
            library.sets = std::move(sets);
            return Reply(200, TreeToJSON(library.sets));
        }
        if (method == "PATCH")
            return PatchSets(state, library, body);
    }
    if (rest.empty() && method == "POST")
    {
        SFakeSet set = SetFromNode(body, {});
        set.uuid = FakeNewUUID();
        set.children.clear();
        library.sets.push_back(set);
        return Reply(201, SetToJSON(set));
    }
    if (rest.empty())
        return Reply(405);
    SFakeSet* set = FindSet(library.sets, rest[0]);
    if (set == nullptr)
        return Reply(404);
    if (rest.size() == 2 && rest[1] == "fonts")
    {
        if (method == "GET")
            return Reply(200, FontCollectionJSON(state, set->fonts));
        if (method == "PUT")
        {
            SFontTarget target;
            target.library = &library;
            target.set = set;
            return AddFonts(state, body, target);
        }
        if (method == "PATCH")
            return RemoveFonts(body, library, set);
        return Reply(405);
    }
    if (rest.size() != 1)
        return Reply(404);
    if (method == "GET")
        return Reply(200, SetToJSON(*set));
    if (method == "POST")
    {
        SFakeSet child = SetFromNode(body, {});
        child.uuid = FakeNewUUID();
        child.children.clear();
        set->children.push_back(child);
        return Reply(201, SetToJSON(child));
    }
    if (method == "PUT")
    {
        Node member;
        if (Member(body, "name", member) && member.is_string())
            set->name = member.to_string();
        if (Member(body, "app_identifier", member) && member.is_string())
            set->appIdentifier = member.to_string();
        return Reply(200, SetToJSON(*set));
    }
    if (method == "DELETE")
    {
        SFakeSet removed;
        DetachSet(library.sets, rest[0], removed);
        return Reply(200);
    }
    return Reply(405);
}

SFakeServerReply HandleLibraries(SFakeServerState& state, const std::string& method,
                                 const std::vector<std::string>& segments, const Node& body)
{
    if (segments.size() == 1)
    {
        if (method == "GET")
        {
            std::vector<std::string> libraries;
            for (const auto& library : state.libraries)
                libraries.push_back(LibraryJSON(library.second));
            return Reply(200, "{\"libraries\":" + JSONArray(libraries) + "}");
        }
        if (method != "POST")
            return Reply(405);
        if (MemberString(body, "name").empty())
            return ValidationError("name", "a library needs a name");
        SFakeLibrary library;
        library.uuid = FakeNewUUID();
        library.created = NowISO8601();
        ApplyLibraryFields(body, library);
        state.libraries[library.uuid] = library;
        return Reply(201, LibraryJSON(library));
    }
    const auto found = state.libraries.find(segments[1]);
    if (found == state.libraries.end())
        return Reply(404);
    SFakeLibrary& library = found->second;
    if (segments.size() == 2)
    {
        if (method == "GET")
            return Reply(200, LibraryJSON(library));
        if (method == "PUT")
        {
            ApplyLibraryFields(body, library);
            return Reply(200, LibraryJSON(library));
        }
        if (method == "DELETE")
        {
            state.libraries.erase(found);
            return Reply(200);
        }
        return Reply(405);
    }
    const std::string& part = segments[2];
    if (part == "permissions" && segments.size() == 3)
    {
        if (method != "GET")
            return Reply(405);
        SFakeJSONObject permissions;
        permissions.Set("uuid", FakeJSONString(library.uuid));
        permissions.Set("is_admin", JSONBool(library.isAdmin));
        permissions.Set("read_only", JSONBool(library.readOnly));
        permissions.Set("can_export_fonts", JSONBool(library.canExportFonts));
        return Reply(200, permissions.ToText());
    }
    if (part == "fonts" && segments.size() == 3)
    {
        if (method == "GET")
            return Reply(200, FontCollectionJSON(state, library.fonts));
        if (method == "PUT")
        {
            SFontTarget target;
            target.library = &library;
            return AddFonts(state, body, target);
        }
        if (method == "PATCH")
            return RemoveFonts(body, library, nullptr);
        return Reply(405);
    }
    if (part == "sets")
        return HandleSets(state, library, method, std::vector<std::string>(segments.begin() + 3, segments.end()),
                          body);
    return Reply(404);
}

// --- Smart searches, favourites, attributes and relations.

std::string SmartSearchJSON(const std::string& uuid, const SFakeJSONObject& fields)
{
    SFakeJSONObject object;
    object.Set("uuid", FakeJSONString(uuid));
    for (const char* key : {"name", "query", "date_updated"})
        object.Set(key, fields.Has(key) ? fields.Get(key) : "null");
    return object.ToText();
}

SFakeServerReply HandleSmartSearches(SFakeServerState& state, const std::string& method,
                                     const std::vector<std::string>& segments, const Node& body)
{
    if (segments.size() == 1)
    {
        if (method == "GET")
        {
            std::vector<std::string> items;
            for (const auto& search : state.smartSearches)
                items.push_back(SmartSearchJSON(search.first, search.second));
            return Reply(200, "{\"smartsearches\":" + JSONArray(items) + "}");
        }
        if (method != "POST")
            return Reply(405);
        const std::string uuid = FakeNewUUID();
        state.smartSearches[uuid] = ObjectFromNode(body);
        return Reply(201, SmartSearchJSON(uuid, state.smartSearches[uuid]));
    }
    if (segments.size() != 2)
        return Reply(404);
    const std::string& uuid = segments[1];
    const auto found = state.smartSearches.find(uuid);
    if (method == "PUT")
    {
        // A client may send a search it never read from here under its UUID.
        SFakeJSONObject& fields = state.smartSearches[uuid];
        for (const auto& member : ObjectFromNode(body).members)
            fields.Set(member.first, member.second);
        return Reply(200, SmartSearchJSON(uuid, fields));
    }
    if (found == state.smartSearches.end())
        return Reply(404);
    if (method == "GET")
        return Reply(200, SmartSearchJSON(uuid, found->second));
    if (method == "DELETE")
    {
        state.smartSearches.erase(found);
        return Reply(200);
    }
    return Reply(405);
}

std::string FavoriteJSON(const std::string& identifier, const SFakeJSONObject& fields)
{
    SFakeJSONObject object;
    object.Set("font_identifier", FakeJSONString(identifier));
    object.Set("is_favorite", fields.Has("is_favorite") ? fields.Get("is_favorite") : "false");
    object.Set("date_updated", fields.Has("date_updated") ? fields.Get("date_updated") : "null");
    return object.ToText();
}

SFakeServerReply HandleFavorites(SFakeServerState& state, const std::string& method, const Node& body)
{
    std::vector<std::string> items;
    if (method == "GET")
    {
        for (const auto& favorite : state.favorites)
            items.push_back(FavoriteJSON(favorite.first, favorite.second));
    }
    else if (method == "PUT")
    {
        for (const Node& entry : MemberArray(body, "font_favorites"))
        {
            const std::string identifier = MemberString(entry, "font_identifier");
            if (identifier.empty())
                return ValidationError("font_identifier", "a favourite names its font");
            state.favorites[identifier] = ObjectFromNode(entry);
            items.push_back(FavoriteJSON(identifier, state.favorites[identifier]));
        }
    }
    else
        return Reply(405);
    return Reply(200, "{\"font_favorites\":" + JSONArray(items) + "}");
}

std::string AttributeJSON(const SFakeAttribute& attribute)
{
    SFakeJSONObject object;
    object.Set("uuid", FakeJSONString(attribute.uuid));
    object.Set("name", FakeJSONString(attribute.name));
    object.Set("date_updated", FakeJSONString(attribute.dateUpdated));
    object.Set("is_locked", JSONBool(attribute.isLocked));
    return object.ToText();
}

std::string RelationJSON(const std::pair<std::string, std::string>& key, const std::string& dateUpdated)
{
    SFakeJSONObject object;
    object.Set("metadata_uuid", FakeJSONString(key.first));
    object.Set("font_identifier", FakeJSONString(key.second));
    object.Set("date_updated", FakeJSONString(dateUpdated));
    return object.ToText();
}

SFakeServerReply HandleAttributes(SFakeServerState& state, const std::string& method, const std::string& category,
                                  const Node& body)
{
    std::vector<std::string> items;
    if (method == "GET")
    {
        const auto found = state.attributes.find(category);
        if (found != state.attributes.end())
            for (const SFakeAttribute& attribute : found->second)
                items.push_back(AttributeJSON(attribute));
        return Reply(200, "{\"metadata_collection\":" + JSONArray(items) + "}");
    }
    std::vector<SFakeAttribute>& attributes = state.attributes[category];
    const std::vector<Node> entries = MemberArray(body, "metadata_collection");
    if (method == "PUT")
    {
        for (const Node& entry : entries)
        {
            const std::string uuid = MemberString(entry, "uuid");
            const std::string name = MemberString(entry, "name");
            SFakeAttribute* attribute = nullptr;
            for (SFakeAttribute& known : attributes)
                if (uuid.empty() ? known.name == name : known.uuid == uuid)
                    attribute = &known;
            if (attribute == nullptr)
            {
                attributes.push_back(SFakeAttribute());
                attribute = &attributes.back();
                attribute->uuid = uuid.empty() ? FakeNewUUID() : uuid;
            }
            attribute->name = name;
            attribute->dateUpdated = MemberString(entry, "date_updated");
            Node locked;
            attribute->isLocked = Member(entry, "is_locked", locked) && locked.is_bool() && locked.to_bool();
            items.push_back(AttributeJSON(*attribute));
        }
        return Reply(200, "{\"metadata_collection\":" + JSONArray(items) + "}");
    }
    if (method != "PATCH")
        return Reply(405);
    for (const Node& entry : entries)
    {
        const std::string uuid = MemberString(entry, "uuid");
        std::erase_if(attributes, [&](const SFakeAttribute& a) { return a.uuid == uuid; });
        std::erase_if(state.relations[category], [&](const auto& r) { return r.first.first == uuid; });
    }
    return Reply(200);
}

SFakeServerReply HandleRelations(SFakeServerState& state, const std::string& method, const std::string& category,
                                 const Node& body)
{
    std::vector<std::string> items;
    if (method == "GET")
    {
        const auto found = state.relations.find(category);
        if (found != state.relations.end())
            for (const auto& relation : found->second)
                items.push_back(RelationJSON(relation.first, relation.second));
        return Reply(200, "{\"metadata_collection\":" + JSONArray(items) + "}");
    }
    auto& relations = state.relations[category];
    if (method != "PUT" && method != "PATCH")
        return Reply(405);
    for (const Node& entry : MemberArray(body, "metadata_collection"))
    {
        const std::pair<std::string, std::string> key(MemberString(entry, "metadata_uuid"),
                                                      MemberString(entry, "font_identifier"));
        if (key.second.empty())
            return ValidationError("font_identifier", "a relation names its font");
        if (method == "PATCH")
        {
            relations.erase(key);
            continue;
        }
        relations[key] = MemberString(entry, "date_updated");
        items.push_back(RelationJSON(key, relations[key]));
    }
    return Reply(200, method == "PUT" ? "{\"metadata_collection\":" + JSONArray(items) + "}" : "{}");
}

// --- Sessions.

std::string SessionBody(const SFakeServerState& state, const SFakeServerRequest& request,
                        const std::string& sessionID)
{
    if (state.sessionSigner)
        return FakeSessionEnvelope(state, request, sessionID);
    if (!state.sessionResponseBody.empty())
        return state.sessionResponseBody;
    SFakeJSONObject object;
    object.Set("session_id", FakeJSONString(sessionID));
    object.Set("link", FakeJSONString("sessions/" + sessionID));
    return object.ToText();
}

bool CredentialsMatch(const SFakeServerState& state, const SFakeServerRequest& request)
{
    const auto account = state.accounts.find(request.GetHeader("com-corvanta-username"));
    return account != state.accounts.end() && request.HasHeader("com-corvanta-password") &&
           request.GetHeader("com-corvanta-password") == account->second;
}

SFakeServerReply HandleSessions(SFakeServerState& state, const SFakeServerRequest& request,
                                const std::vector<std::string>& segments)
{
    const std::string& method = request.method;
    if (segments.size() == 1)
    {
        if (method == "POST")
        {
            if (!CredentialsMatch(state, request))
                return Reply(401);
            const std::string sessionID = FakeNewUUID();
            state.sessions[sessionID] = request.GetHeader("com-corvanta-username");
            return Reply(200, SessionBody(state, request, sessionID));
        }
        if (method == "DELETE")
        {
            if (!CredentialsMatch(state, request))
                return Reply(401);
            const std::string user = request.GetHeader("com-corvanta-username");
            std::erase_if(state.sessions, [&](const auto& s) { return s.second == user; });
            return Reply(200);
        }
        return Reply(405);
    }
    if (segments.size() != 2)
        return Reply(404);
    const auto session = state.sessions.find(segments[1]);
    if (session == state.sessions.end())
        return Reply(404);
    if (method == "GET")
        return Reply(200, SessionBody(state, request, session->first));
    if (method == "DELETE")
    {
        state.sessions.erase(session);
        return Reply(200);
    }
    return Reply(405);
}

bool HasLiveSession(const SFakeServerState& state, const SFakeServerRequest& request)
{
    const auto session = state.sessions.find(request.GetHeader("com-corvanta-sessionid"));
    return session != state.sessions.end() && session->second == request.GetHeader("com-corvanta-username");
}

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// The relative path's segments, decoded; a trailing "/" (a collection after
// it was read) names the collection itself.
std::vector<std::string> Segments(const std::string& relativePath)
{
    std::vector<std::string> segments;
    size_t start = 0;
    while (start < relativePath.size())
    {
        size_t slash = relativePath.find('/', start);
        if (slash == std::string::npos)
            slash = relativePath.size();
        segments.push_back(PercentDecode(relativePath.substr(start, slash - start)));
        start = slash + 1;
    }
    return segments;
}

SFakeServerReply Route(SFakeServerState& state, const SFakeServerRequest& request, const Node& body,
                       bool checkSession)
{
    const std::vector<std::string> segments = Segments(request.GetRelativePath());
    const std::string& method = request.method;
    if (segments.empty())
        return method == "GET" ? Reply(200) : Reply(405);
    const std::string& first = segments[0];
    if (first == "sessions")
        return HandleSessions(state, request, segments);
    if (first == "upload" && segments.size() == 3)
    {
        const auto token = state.uploadTokens.find(segments[2]);
        if (token == state.uploadTokens.end() || token->second != segments[1])
            return Reply(404);
        if (method != "PUT")
            return Reply(405);
        SFakeFont& font = state.fonts[token->second];
        font.file = request.body;
        font.hasFile = true;
        return Reply(200, "");
    }
    if (checkSession && state.requireSession && !HasLiveSession(state, request))
        return Reply(401);
    if (first == "libraries")
        return HandleLibraries(state, method, segments, body);
    if (first == "fonts" && segments.size() == 1)
        return method == "POST" ? AddFonts(state, body, SFontTarget()) : Reply(405);
    if (first == "fonts" && segments.size() == 3 && segments[2] == "file")
    {
        const auto font = state.fonts.find(segments[1]);
        if (font == state.fonts.end() || !font->second.hasFile)
            return Reply(404);
        if (method != "GET")
            return Reply(405);
        SFakeServerReply reply = Reply(200, font->second.file);
        reply.contentType = "application/octet-stream";
        return reply;
    }
    if (first == "smartsearches")
        return HandleSmartSearches(state, method, segments, body);
    if (first == "favorites" && segments.size() == 1)
        return HandleFavorites(state, method, body);
    if (first == "metadata" && segments.size() >= 2 && IsCategory(segments[1]))
    {
        if (segments.size() == 2)
            return HandleAttributes(state, method, segments[1], body);
        if (segments.size() == 3 && segments[2] == "fonts")
            return HandleRelations(state, method, segments[1], body);
    }
    if (first == "metrics" && segments.size() == 1)
    {
        if (method != "POST")
            return Reply(405);
        state.metricsReports.push_back(request.body);
        return Reply(200);
    }
    return Reply(404);
}

} // namespace

void SFakeJSONObject::Set(const std::string& key, const std::string& valueText)
{
    for (auto& member : members)
        if (member.first == key)
        {
            member.second = valueText;
            return;
        }
    members.emplace_back(key, valueText);
}

bool SFakeJSONObject::Has(const std::string& key) const
{
    for (const auto& member : members)
        if (member.first == key)
            return true;
    return false;
}

std::string SFakeJSONObject::Get(const std::string& key) const
{
    for (const auto& member : members)
        if (member.first == key)
            return member.second;
    return std::string();
}

std::string SFakeJSONObject::GetString(const std::string& key) const
{
    const std::string text = Get(key);
    if (text.empty() || text[0] != '"')
        return std::string();
    Parser parser;
    parser.load(text);
    return parser.root().to_string();
}

std::string SFakeJSONObject::ToText() const
{
    std::string text = "{";
    for (size_t i = 0; i < members.size(); ++i)
        text += (i ? "," : "") + FakeJSONString(members[i].first) + ":" + members[i].second;
    return text + "}";
}

std::string FakeJSONString(const std::string& text)
{
    Parser parser;
    Node value;
    parser.root().add_string("value", text, value);
    return value.dump();
}

std::string FakeNewUUID()
{
    return GUuid::OSGenerateUuid();
}

SFakeServerReply HandleResourceRequest(SFakeServerState& state, const SFakeServerRequest& request,
                                       bool checkSession)
{
    const auto file = state.staticFiles.find(request.GetRelativePath());
    if (request.method == "GET" && file != state.staticFiles.end())
        return SFakeServerReply{200, file->second, "application/octet-stream"};
    Parser parser;
    Node body;
    const bool hasBody = request.method != "GET" && request.method != "DELETE" && request.method != "HEAD";
    const bool isUpload = request.GetRelativePath().compare(0, 7, "upload/") == 0;
    if (hasBody && !isUpload && !request.body.empty())
    {
        try
        {
            parser.load(request.body);
            body = parser.root();
        }
        catch (const ParserError& error)
        {
            return ValidationError("body", std::string("not JSON: ") + error.what());
        }
    }
    return Route(state, request, body, checkSession);
}

bool GetResourceBody(const SFakeServerState& state, const std::string& path, std::string& body)
{
    SFakeServerRequest request;
    request.method = "GET";
    request.path = "/" + path;
    // No GET handler changes the state.
    const SFakeServerReply reply = HandleResourceRequest(const_cast<SFakeServerState&>(state), request, false);
    if (reply.status != 200)
        return false;
    body = reply.body;
    return true;
}
