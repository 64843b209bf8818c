/*
 * Checks the JSON helpers from both ends: text is parsed into a node tree and read by typed
 * getters, and a tree is built by the setters, dumped and parsed again. Many tests share one
 * sample document whose entries are chosen to fit some target types and not others. Failed reads
 * are checked by return code and, in many places, by an output variable that must keep its earlier
 * value. The last test drives the separate streaming emitter and feeds its text back through the
 * same parser.
 */
#include "GJSONUtils.h"

#include "CoreErrorCodes.h"
#include "GLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
typedef GJSONUtils::Node Node;
typedef GJSONUtils::Parser Parser;

// The underlying type holds 0 to 255, which makes this a narrow target for the range checks on
// enums.
enum ESmall : unsigned char
{
    kSmallA = 1,
    kSmallB = 200
};

// "big" is 2^32 + 1, which cut to 32 bits would become 1, and "huge" is 2^64, one more than an
// unsigned 64-bit integer holds. "mixed" begins with a good element, so a list getter fails only
// after it has read something.
const char* const kSample = R"({"n": 5, "x": 1.5, "s": "t", "b": false, "l": [3, 1, 3],
                               "neg": -1, "big": 4294967297, "huge": 18446744073709551616,
                               "mixed": [1, "a"], "wide": [4294967297], "o": {"inner": true}})";
} // namespace

TEST(GJSONUtils, ParsesCommentsAndRejectsInvalidText)
{
    Parser parser;
    Node root;
    EXPECT_EQ(GJSONUtils::Parse(parser, R"({"a": 1 /* note */})", root), 0u);
    int a = 0;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "a", a), 0u);
    EXPECT_EQ(a, 1);

    // The rows are empty and blank text, two documents in a row, an unclosed object, a key without
    // a value and a cut-off literal. Each has to fail and leave the node invalid.
    for (const char* bad : {"", "   ", R"({"a":1} {"b":2})", "{", R"({"a":})", "nul"})
    {
        Node out;
        Parser p;
        EXPECT_EQ(GJSONUtils::Parse(p, bad, out), CoreErrorCodes::kInvalidParam) << bad;
        EXPECT_FALSE(out.is_valid()) << bad;
    }
}

TEST(GJSONUtils, DeepNestingIsRefusedAndNeverCrashes)
{
    // Far deeper than the limit, so a parser that recursed without a bound could exhaust the stack
    // here.
    const size_t kDeep = 100000;
    const std::string arrays = std::string(kDeep, '[') + std::string(kDeep, ']');
    std::string objects;
    for (size_t i = 0; i < kDeep; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(kDeep, '}');
    for (const std::string& text : {arrays, objects})
    {
        Parser parser;
        Node out;
        EXPECT_EQ(GJSONUtils::Parse(parser, text, out), CoreErrorCodes::kInvalidParam);
        EXPECT_FALSE(out.is_valid());
        // The first 50000 characters hold openings alone: 50000 levels of arrays, or 10000 of
        // objects at five characters each. Unclosed text must be refused the same way.
        EXPECT_EQ(GJSONUtils::Parse(parser, text.substr(0, kDeep / 2), out), CoreErrorCodes::kInvalidParam);
    }

    // The limit itself: 512 levels are read, 513 are not.
    for (const size_t depth : {size_t(512), size_t(513)})
    {
        Parser parser;
        Node out;
        const std::string text = std::string(depth, '[') + std::string(depth, ']');
        EXPECT_EQ(GJSONUtils::Parse(parser, text, out), depth <= 512 ? 0u : CoreErrorCodes::kInvalidParam) << depth;
    }
}

TEST(GJSONUtils, ParseNeverLogsTheText)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    Parser parser;
    Node root;
    GJSONUtils::Parse(parser, R"({"session": "SECRET-SESSION-ID"})", root);
    // This text lacks its closing brace, so the failure path is covered too; an error message that
    // quoted its input would reveal the session value.
    GJSONUtils::Parse(parser, R"({"session": "SECRET-SESSION-ID")", root);
    EXPECT_EQ(capture.All().find("SECRET-SESSION-ID"), std::string::npos);
    // Requires that the two calls logged something, since an empty log would pass the search above
    // without showing anything.
    EXPECT_GE(capture.Lines().size(), 2u);
}

TEST(GJSONUtils, TypedGettersCheckTheKind)
{
    Parser parser;
    Node root;
    ASSERT_EQ(GJSONUtils::Parse(parser, kSample, root), 0u);

    double d = 0;
    // Widening is allowed: the integer 5 reads as 5.0. The reverse is not, so 1.5 into an int is
    // an error and is not rounded to 1.
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "n", d), 0u);
    EXPECT_EQ(d, 5.0);
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "x", d), 0u);
    EXPECT_EQ(d, 1.5);

    int i = 0;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "n", i), 0u);
    EXPECT_EQ(i, 5);
    i = 99;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "x", i), CoreErrorCodes::kError);
    EXPECT_EQ(i, 99);

    std::string s = "untouched";
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "n", s), CoreErrorCodes::kError);
    EXPECT_EQ(s, "untouched");
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "s", s), 0u);
    EXPECT_EQ(s, "t");

    bool b = true;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "b", b), 0u);
    EXPECT_FALSE(b);
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "n", b), CoreErrorCodes::kError);

    std::set<unsigned int> set;
    // The same list [3, 1, 3] collapses to {1, 3} in a set, while the vector keeps order and
    // duplicates.
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "l", set), 0u);
    EXPECT_EQ(set, (std::set<unsigned int>{1, 3}));
    std::vector<unsigned int> vec;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "l", vec), 0u);
    EXPECT_EQ(vec, (std::vector<unsigned int>{3, 1, 3}));
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "s", vec), CoreErrorCodes::kError);
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "mixed", vec), CoreErrorCodes::kError);
    // Still the result of the last good read. The 1 at the head of "mixed" must not be left behind
    // when "a" fails.
    EXPECT_EQ(vec, (std::vector<unsigned int>{3, 1, 3}));

    Node inner;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "o", inner), 0u);
    EXPECT_EQ(inner.name(), "o");
    EXPECT_EQ(GJSONUtils::GetValueForKey(inner, "inner", b), 0u);
    EXPECT_TRUE(b);
}

TEST(GJSONUtils, IntegersThatDoNotFitAreErrors)
{
    Parser parser;
    Node root;
    ASSERT_EQ(GJSONUtils::Parse(parser, kSample, root), 0u);

    // The starting 7 shows whether a failed read wrote to the variable. Without range checks -1
    // would arrive as 4294967295 and "big" as 1, both plausible values.
    unsigned int u = 7;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "neg", u), CoreErrorCodes::kError);
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "big", u), CoreErrorCodes::kError);
    EXPECT_EQ(u, 7u);
    int i = 7;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "big", i), CoreErrorCodes::kError);
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "neg", i), 0u);
    EXPECT_EQ(i, -1);
    long long ll = 0;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "big", ll), 0u);
    EXPECT_EQ(ll, 4294967297LL);
    unsigned long long ull = 1;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "huge", ull), CoreErrorCodes::kError);
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "neg", ull), CoreErrorCodes::kError);
    EXPECT_EQ(ull, 1u);
    ESmall e = kSmallA;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "big", e), CoreErrorCodes::kError);
    // 5 is not a named enumerator, yet it is accepted: the getter checks the range of the
    // underlying type, not the list of names.
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "n", e), 0u);
    EXPECT_EQ(static_cast<int>(e), 5);

    std::vector<unsigned int> vec = {9};
    // The range check applies to list elements as well, and the old content {9} stays.
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "wide", vec), CoreErrorCodes::kError);
    EXPECT_EQ(vec, std::vector<unsigned int>{9});
}

TEST(GJSONUtils, MissingKeysAndNonObjectsAreNotFound)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    Parser parser;
    Node root;
    ASSERT_EQ(GJSONUtils::Parse(parser, kSample, root), 0u);
    // Drops what the parse logged, so the checks below count lines from the lookups alone.
    capture.Clear();

    // Asking whether a key exists must stay silent in both outcomes, whereas a getter on an absent
    // key logs.
    EXPECT_FALSE(GJSONUtils::HasValueForKey(root, "absent"));
    EXPECT_TRUE(GJSONUtils::HasValueForKey(root, "n"));
    EXPECT_TRUE(capture.Lines().empty());

    std::string s;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "absent", s), CoreErrorCodes::kNotFound);
    EXPECT_EQ(capture.Lines().size(), 2u); // the lookup's Error line and the getter's Debug line
    EXPECT_EQ(capture.CountContaining("!jsonValue.find(key, value)"), 1u);

    // An array, a string and a node that was never set: none can hold keys, so a lookup gives
    // kNotFound, the same code as for an absent key.
    Node array, text, nothing;
    ASSERT_EQ(GJSONUtils::GetValueForKey(root, "l", array), 0u);
    ASSERT_EQ(GJSONUtils::GetValueForKey(root, "s", text), 0u);
    for (const Node& node : {array, text, nothing})
    {
        double d = 0;
        int i = 0;
        Node out;
        EXPECT_EQ(GJSONUtils::GetValueForKey(node, "n", d), CoreErrorCodes::kNotFound);
        EXPECT_EQ(GJSONUtils::GetValueForKey(node, "n", i), CoreErrorCodes::kNotFound);
        EXPECT_EQ(GJSONUtils::GetValueForKey(node, "n", out), CoreErrorCodes::kNotFound);
        EXPECT_FALSE(GJSONUtils::HasValueForKey(node, "n"));
    }
}

TEST(GJSONUtils, BuildsADocument)
{
    Parser parser;
    Node root = parser.root();
    Node added, list, element;
    ASSERT_EQ(GJSONUtils::SetValueForKey("v", "k", root, added), 0u);
    ASSERT_EQ(GJSONUtils::AddArrayForKey("l", root, list), 0u);
    ASSERT_EQ(GJSONUtils::AddValueToArray(true, list, element), 0u);
    ASSERT_EQ(GJSONUtils::AddValueToArray(-7, list, element), 0u);
    ASSERT_EQ(GJSONUtils::AddValueToArray(std::string("s"), list, element), 0u);
    ASSERT_EQ(GJSONUtils::AddValueToArray(0.5, list, element), 0u);
    Node map, nested;
    // "map" first refers to the object inside the list, which receives n = 42, and is later
    // pointed at the object under "m". The nodes act as handles: changes made through them show up
    // in root's dump.
    ASSERT_EQ(GJSONUtils::AddMapToArray(list, map), 0u);
    ASSERT_EQ(GJSONUtils::SetValueForKey(42u, "n", map, nested), 0u);
    ASSERT_EQ(GJSONUtils::AddArrayToArray(list, nested), 0u);
    ASSERT_EQ(GJSONUtils::AddMapForKey("m", root, map), 0u);
    ASSERT_EQ(GJSONUtils::SetValueForKey(false, "f", map, nested), 0u);
    ASSERT_EQ(GJSONUtils::SetValueForKey(2.25, "d", map, nested), 0u);
    EXPECT_EQ(root.dump(),
              R"({"k":"v","l":[true,-7,"s",0.5,{"n":42},[]],"m":{"f":false,"d":2.25}})");

    // The text parses back to the same values.
    Parser reread;
    Node again;
    ASSERT_EQ(GJSONUtils::Parse(reread, root.dump(), again), 0u);
    EXPECT_EQ(again.dump(), root.dump());
}

// Setting an existing key does not overwrite it. The second call adds another "k", and lookups
// still return "a", so a caller cannot update a value by setting it again.
TEST(GJSONUtils, DuplicateKeysAppendAndLookupsFindTheFirst)
{
    Parser parser;
    Node root = parser.root();
    Node added;
    ASSERT_EQ(GJSONUtils::SetValueForKey("a", "k", root, added), 0u);
    ASSERT_EQ(GJSONUtils::SetValueForKey("b", "k", root, added), 0u);
    EXPECT_EQ(root.dump(), R"({"k":"a","k":"b"})");
    std::string s;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "k", s), 0u);
    EXPECT_EQ(s, "a");
}

TEST(GJSONUtils, AddsToTheWrongKindOfNodeFail)
{
    Parser parser;
    Node root = parser.root();
    Node list, out, nothing;
    ASSERT_EQ(GJSONUtils::AddArrayForKey("l", root, list), 0u);
    EXPECT_EQ(GJSONUtils::SetValueForKey("v", "k", list, out), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(GJSONUtils::SetValueForKey(1, "k", nothing, out), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(GJSONUtils::AddValueToArray(true, root, out), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(GJSONUtils::AddMapToArray(nothing, out), CoreErrorCodes::kInvalidParam);
    // Here the node is a proper object and the value is the problem: 2^64 - 1 does not fit a
    // signed 64-bit integer, and it is refused, not stored as -1.
    EXPECT_EQ(GJSONUtils::SetValueForKey(18446744073709551615ULL, "k", root, out),
              CoreErrorCodes::kInvalidParam);
    // None of the failed calls may leave a trace; the empty list from the start is all there is.
    EXPECT_EQ(root.dump(), R"({"l":[]})");
}

TEST(RestfulMapperJsonEmitter, WritesValuesInTheirOrderAndRefusesCallsOutOfOrder)
{
    restful_mapper::Json::Emitter emitter;
    EXPECT_EQ(emitter.text(), "");
    emitter.map_open();
    emitter.key("z");
    // Quote, backslash and line feed need escapes; the slash and the UTF-8 bytes must pass through
    // as they are.
    emitter.string("a\"b\\c\n/\xC3\xA9");
    emitter.key("a");
    emitter.array_open();
    // This is -(2^53 + 1), which a double cannot represent, so the exact digits show that the
    // integer is not converted on its way out.
    emitter.int64(-9007199254740993LL);
    emitter.boolean(false);
    emitter.null();
    emitter.array_close();
    emitter.map_close();
    const std::string text = emitter.text();
    EXPECT_EQ(text, "{\"z\":\"a\\\"b\\\\c\\n/\xC3\xA9\",\"a\":[-9007199254740993,false,null]}");
    // What it writes reads back.
    Parser parser;
    Node root;
    ASSERT_EQ(GJSONUtils::Parse(parser, text, root), 0u);
    std::string z;
    EXPECT_EQ(GJSONUtils::GetValueForKey(root, "z", z), 0u);
    EXPECT_EQ(z, "a\"b\\c\n/\xC3\xA9");

    // Three breaks of order: closing a map that was not opened, a value in a map without a key
    // before it, and a second value at the top level. Each runs on a fresh emitter, so no earlier
    // error can cause the throw.
    const std::function<void(restful_mapper::Json::Emitter&)> kFaults[] = {
        [](restful_mapper::Json::Emitter& e) { e.map_close(); },
        [](restful_mapper::Json::Emitter& e) { e.map_open(); e.int64(1); },
        [](restful_mapper::Json::Emitter& e) { e.null(); e.null(); },
    };
    for (const auto& fault : kFaults)
    {
        restful_mapper::Json::Emitter e;
        EXPECT_THROW(fault(e), std::logic_error);
    }
}
