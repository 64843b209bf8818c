/*
 * Checks the set models and the patch requests that move, copy or remove sets and fonts, together
 * with the rights derived from a library's permissions. Sets are written and read as nested JSON;
 * patches collect operations and send them in one PATCH, whose raw answer lands in a string owned
 * by the caller. FcRestRecorder stands in for the server, so a test sets its answer or status
 * before the call and inspects the recorded request afterwards. Most tests run a table of cases
 * and name the failing one in the message.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FcRestRecorder.h"
#include "GFontServerLibraryPermissions.h"
#include "GFontServerSet.h"

using restful_mapper::kIgnoreDirtyFlag;
using restful_mapper::kIgnoreMissingFields;

namespace
{
GUuid Uuid(const std::string& text)
{
    GUuid uuid(GUuid::kEmptyUuid);
    EXPECT_EQ(uuid.Set(text), 0u) << text;
    return uuid;
}

// Each id starts with its own letter, so a library, set or parent that ends up in the wrong place
// is easy to spot in a failed comparison.
const std::string kLibraryA = "AAAAAAAA-0000-4000-8000-000000000001";
const std::string kLibraryB = "BBBBBBBB-0000-4000-8000-000000000002";
const std::string kSet = "CCCCCCCC-0000-4000-8000-000000000003";
const std::string kParent = "DDDDDDDD-0000-4000-8000-000000000004";
} // namespace

TEST(GFontServerSet, WritesOptionalKeysOnlyWhenTheyHoldSomething)
{
    struct SCase
    {
        const char* name;
        std::function<void(GFontServerSet&)> fill;
        const char* json;
    };
    // The name is written even when unset, as null, and the other keys are left out when empty. An
    // id of 0 and an empty application count as empty although they were assigned, so 7 gives a
    // token and 0 gives none.
    const SCase kCases[] = {
        {"new set", [](GFontServerSet& set) { set.name = "S"; }, R"({"name":"S"})"},
        {"with id", [](GFontServerSet& set) { set.setID = 7; }, R"({"name":null,"token":7})"},
        {"id 0", [](GFontServerSet& set) { set.setID = 0; }, R"({"name":null})"},
        {"application set", [](GFontServerSet& set) { set.appIdentifier = "org.example"; },
         R"({"name":null,"app_identifier":"org.example"})"},
        {"empty application", [](GFontServerSet& set) { set.appIdentifier = ""; }, R"({"name":null})"},
        {"child with a key",
         [](GFontServerSet& set) {
             // No flag asks for the primary key here, yet the child's uuid is written, because a
             // set treats it as an optional key like the rest.
             GFontServerSet child;
             child.uuid = "K";
             child.name = "C";
             set.children.push_back(child);
         },
         R"({"name":null,"children":[{"name":"C","uuid":"K"}]})"},
    };
    for (const SCase& c : kCases)
    {
        GFontServerSet set;
        c.fill(set);
        EXPECT_EQ(set.to_json(kIgnoreDirtyFlag), c.json) << c.name;
    }
}

TEST(GFontServerSet, ReadsATreeOfThreeLevelsBackIntoSets)
{
    FcRestRecorder rest;
    GFontServerSetHierarchy tree;
    tree.SetBaseURL("libraries/" + kLibraryA);
    // Only the top set has a token and only the leaf has an application, so reading must accept a
    // different selection of keys at each level.
    rest.answer = R"({"children":[{"uuid":"1","name":"top","token":3,"children":[)"
                  R"({"uuid":"2","name":"mid","children":[{"uuid":"3","name":"leaf","app_identifier":"org.x"}]}]}]})";
    tree.get(rest.headers, rest.responseHeaders);
    EXPECT_EQ(rest.requests[0].method, "GET");
    EXPECT_EQ(rest.requests[0].url, "libraries/" + kLibraryA + "/sets");
    ASSERT_EQ(tree.children.size(), 1u);
    const GFontServerSet& top = tree.children[0];
    EXPECT_EQ(top.setID.get(), 3);
    ASSERT_EQ(top.children.size(), 1u);
    ASSERT_EQ(top.children[0].children.size(), 1u);
    const GFontServerSet& leaf = top.children[0].children[0];
    EXPECT_EQ(leaf.name.get(), "leaf");
    EXPECT_EQ(leaf.appIdentifier.get(), "org.x");
    // Being read from an answer marks a set as existing, and that has to reach the deepest level
    // too.
    EXPECT_TRUE(leaf.exists());

    // A tree written back sends each set's token and the keys it has.
    GFontServerSetHierarchy local;
    local.SetBaseURL("libraries/" + kLibraryA);
    GFontServerSet set;
    set.name = "new";
    set.setID = 9;
    local.children.push_back(set);
    // The answer adds a uuid the local set lacks. The put reads it back, so the tree in memory
    // then holds the server's key.
    rest.answer = R"({"children":[{"uuid":"U9","name":"new","token":9}]})";
    local.put(rest.headers);
    EXPECT_EQ(rest.requests[1].method, "PUT");
    EXPECT_EQ(rest.requests[1].url, "libraries/" + kLibraryA + "/sets");
    EXPECT_EQ(rest.requests[1].body, R"({"children":[{"name":"new","token":9}]})");
    EXPECT_EQ(local.children[0].uuid.get(), "U9");
}

TEST(GFontServerSetPatch, MovesAndCopiesSendOneOperationToTheTargetLibrary)
{
    FcRestRecorder rest;
    struct SCase
    {
        const char* name;
        // The Move and Copy results are converted to GFontServerSetPatch by value. Whatever url
        // and send need must therefore live in that type, since anything held only in the derived
        // one is lost here.
        std::function<GFontServerSetPatch()> make;
        std::string url;
        std::string body;
    };
    // An empty parent gives the path /, the top level. Within one library the source is just the
    // set's id; between libraries the request goes to the target, B, and the source is spelled out
    // as /libraries/A/sets/ plus the set.
    const SCase kCases[] = {
        {"move under a parent",
         [] { return GFontServerMoveSetPatch(Uuid(kLibraryA), Uuid(kSet), Uuid(kParent)); },
         "libraries/" + kLibraryA + "/sets",
         R"({"operations":[{"op":"move","path":"/)" + kParent + R"(","from":"/)" + kSet + R"("}]})"},
        {"move to the top", [] { return GFontServerMoveSetPatch(Uuid(kLibraryA), Uuid(kSet), GUuid::kEmptyUuid); },
         "libraries/" + kLibraryA + "/sets", R"({"operations":[{"op":"move","path":"/","from":"/)" + kSet + R"("}]})"},
        {"copy within a library",
         [] { return GFontServerCopySetPatch(Uuid(kLibraryA), Uuid(kSet), Uuid(kLibraryA), Uuid(kParent)); },
         "libraries/" + kLibraryA + "/sets",
         R"({"operations":[{"op":"copy","path":"/)" + kParent + R"(","from":"/)" + kSet + R"("}]})"},
        {"copy between libraries",
         [] { return GFontServerCopySetPatch(Uuid(kLibraryA), Uuid(kSet), Uuid(kLibraryB), GUuid::kEmptyUuid); },
         "libraries/" + kLibraryB + "/sets",
         R"({"operations":[{"op":"copy","path":"/","from":"/libraries/)" + kLibraryA + "/sets/" + kSet +
             R"("}]})"},
    };
    for (const SCase& c : kCases)
    {
        rest.requests.clear();
        rest.answer = R"({"done":true})";
        GFontServerSetPatch patch = c.make();
        // The old text proves that send replaces the string and does not append to it.
        std::string response = "stale";
        patch.send(rest.headers, response);
        ASSERT_EQ(rest.requests.size(), 1u) << c.name;
        EXPECT_EQ(rest.requests[0].method, "PATCH") << c.name;
        EXPECT_EQ(rest.requests[0].url, c.url) << c.name;
        EXPECT_EQ(rest.requests[0].body, c.body) << c.name;
        EXPECT_EQ(response, rest.answer) << c.name;
    }
}

TEST(GFontServerPatchOperation, RemovalsHaveNoSourceEitherWay)
{
    GFontServerPatchOperation operation;
    GFontServerPatchOperation::CreateMoveOperation("/a", "/b", operation);
    // The same object is filled a second time, so the source /a left by the move has to be
    // cleared, not merely skipped when writing.
    GFontServerPatchOperation::CreateDeleteOperation("/c", operation);
    EXPECT_TRUE(operation.from.is_null());
    EXPECT_EQ(operation.to_json(kIgnoreDirtyFlag), R"({"op":"remove","path":"/c"})");

    GFontServerPatchOperation read;
    // A source that arrives with a removal is dropped on reading; the copy read next into the same
    // object keeps its source.
    read.from_json(R"({"op":"remove","path":"/c","from":"/ignored"})");
    EXPECT_TRUE(read.from.is_null());
    read.from_json(R"({"op":"copy","path":"/c","from":"/a"})");
    EXPECT_EQ(read.from.get(), "/a");
}

TEST(GFontServerPatchOperationCollection, APlainListSendsNothing)
{
    FcRestRecorder rest;
    GFontServerPatchOperationCollection operations;
    GFontServerPatchOperation operation;
    GFontServerPatchOperation::CreateDeleteOperation("/x", operation);
    operations.operations.push_back(operation);
    std::string response = "stale";
    // The base collection has no resource to address: send makes no request but still empties the
    // response, and asking for the endpoint throws.
    operations.send(rest.headers, response);
    EXPECT_TRUE(response.empty());
    EXPECT_TRUE(rest.requests.empty());
    EXPECT_THROW(operations.endpoint(), std::logic_error);
}

TEST(GFontLibraryOperationCollection, RemovesFontsFromALibraryOrASet)
{
    FcRestRecorder rest;
    GFontLibraryOperationCollection library;
    for (const char* font : {"F1", "F2"})
    {
        GFontServerPatchOperation operation;
        GFontLibraryOperation::CreateFontDeleteOperation(font, operation);
        library.operations.push_back(operation);
    }
    // The key only selects the URL. The body below holds the two removals, in the order they were
    // added, and no uuid.
    library.uuid = kLibraryA;
    rest.answer = "{\"removed\":2}";
    std::string response;
    library.send(rest.headers, response);
    EXPECT_EQ(rest.requests[0].method, "PATCH");
    EXPECT_EQ(rest.requests[0].url, "libraries/" + kLibraryA + "/fonts");
    EXPECT_EQ(rest.requests[0].body, R"({"operations":[{"op":"remove","path":"/F1"},{"op":"remove","path":"/F2"}]})");
    EXPECT_EQ(response, rest.answer);

    GFontSetOperationCollection set;
    GFontServerPatchOperation operation;
    GFontLibraryOperation::CreateFontDeleteOperation("F3", operation);
    set.operations.push_back(operation);
    set.SetLibraryUUID(Uuid(kLibraryA));
    set.uuid = kSet;
    set.send(rest.headers, response);
    EXPECT_EQ(rest.requests[1].url, "libraries/" + kLibraryA + "/sets/" + kSet + "/fonts");

    // A failed second send leaves no trace of the first answer.
    rest.status = 500;
    // The response still holds the answer of the previous send at this point. It has to be emptied
    // even though the call throws, or a caller that catches the error could take the old text for
    // a new answer.
    EXPECT_THROW(set.send(rest.headers, response), restful_mapper::ResponseError);
    EXPECT_TRUE(response.empty());
}

TEST(GFontServerLibraryPermissions, AnAdministratorMayDoEverything)
{
    struct SCase
    {
        const char* answer;
        bool isReadOnly;
        bool canCollect;
    };
    // In the first row is_admin overrides both other flags, so read_only true and can_export_fonts
    // false still give a writable library that may collect. With no flags at all the library is
    // not read-only, but collecting is refused.
    const SCase kCases[] = {
        {R"({"uuid":"L","is_admin":true,"read_only":true,"can_export_fonts":false})", false, true},
        {R"({"is_admin":false,"read_only":true,"can_export_fonts":false})", true, false},
        {R"({"read_only":false,"can_export_fonts":true})", false, true},
        {R"({})", false, false},
    };
    FcRestRecorder rest;
    for (const SCase& c : kCases)
    {
        rest.requests.clear();
        // A fresh object for each case keeps flags of the previous answer from showing through
        // where a key is missing, as in the last row.
        GFontServerLibraryPermissions permissions;
        permissions.SetBaseURL(Uuid(kLibraryA));
        rest.answer = c.answer;
        permissions.get(rest.headers, rest.responseHeaders);
        ASSERT_EQ(rest.requests.size(), 1u);
        EXPECT_EQ(rest.requests[0].url, "libraries/" + kLibraryA + "/permissions");
        const SWorkgroupPermissions result = permissions.GetPermissions();
        EXPECT_EQ(result.isReadOnly, c.isReadOnly) << c.answer;
        EXPECT_EQ(result.canCollect, c.canCollect) << c.answer;
    }
}
