/*
 * Exercises two records that keep their fields as typed values under fixed keys, such as
 * "errorCode" or "minval", with an optional nested tree under "data". Typed setters store a value;
 * the matching getter returns a status, 0 for success, and hands the value back through an output
 * argument. A missing key and a value of another type give different errors, and the tests seed
 * outputs beforehand to see whether a failed read wrote to them. Comparison, assignment and an XML
 * round trip are then checked against those getters.
 */
#include "GErrorInfo.h"
#include "GProgressInfo.h"

#include "CoreErrorCodes.h"
#include "GValue.h"
#include "GLogCapture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Builds a nested tree with three value types: unsigned int, string and unsigned long long. 1ULL
// << 40 doesn't fit in 32 bits, so a path that narrowed "Bytes" would show up as a wrong number.
GKVTree DataTree(unsigned int code, const std::string& name)
{
    GKVTree data;
    data.SetValueForKey(GValue(code), "TModuleErrorCode");
    data.SetValueForKey(GValue(name), "ErrorCodeName");
    data.SetValueForKey(GValue(static_cast<unsigned long long>(1ULL << 40)), "Bytes");
    return data;
}

// ASSERT_EQ returns from this helper alone, so it must return void, and after a failed parse the
// calling test still runs on with whatever is in read. The XML is held in a named string because
// the parser gets a raw pointer and a length into it.
template <typename Record>
void RoundTripThroughXML(const Record& written, Record& read)
{
    std::ostringstream xml;
    written.WriteToXMLStream(xml, "", false, 0);
    const std::string text = xml.str();
    ASSERT_EQ(read.SetFromXMLBuffer(text.c_str(), text.size()), 0u) << text;
}
} // namespace

TEST(GErrorInfo, SettersAndGettersUseTheWellKnownKeys)
{
    GErrorInfo info;
    info.SetErrorCode("fault.error.GFile::kOpenFailed");
    info.SetErrorDescription("could not open");
    info.SetErrorData(DataTree(0x02001004u, "GFile::kOpenFailed"));

    std::string text;
    EXPECT_EQ(info.GetErrorCode(text), 0u);
    EXPECT_EQ(text, "fault.error.GFile::kOpenFailed");
    EXPECT_EQ(info.GetValueTypeForKey("errorCode"), GValue::kValueType_string);
    EXPECT_EQ(info.GetErrorDescription(text), 0u);
    EXPECT_EQ(text, "could not open");
    EXPECT_EQ(info.GetValueTypeForKey("errorString"), GValue::kValueType_string);
    EXPECT_EQ(info.GetValueTypeForKey("data"), GValue::kValueType_kvtree);

    unsigned int code = 0;
    EXPECT_EQ(info.GetErrorDataValue("TModuleErrorCode", code), 0u);
    EXPECT_EQ(code, 0x02001004u);
    unsigned long long bytes = 0;
    EXPECT_EQ(info.GetErrorDataValue("Bytes", bytes), 0u);
    EXPECT_EQ(bytes, 1ULL << 40);
    EXPECT_EQ(info.GetErrorDataValue("ErrorCodeName", text), 0u);
    EXPECT_EQ(text, "GFile::kOpenFailed");

    GKVTree data;
    // Seeds the output with a key the record doesn't have. The comparison with a fresh DataTree
    // passes only if GetErrorData replaces the tree's content; a merge would leave "old" behind.
    data.SetValueForKey(GValue("old"), "stale");
    EXPECT_EQ(info.GetErrorData(data), 0u);
    EXPECT_TRUE(data == DataTree(0x02001004u, "GFile::kOpenFailed"));

    // A setter replaces the value under its key.
    info.SetErrorCode("success.ok");
    EXPECT_EQ(info.GetErrorCode(text), 0u);
    EXPECT_EQ(text, "success.ok");
}

TEST(GErrorInfo, MissingKeysAreNotFoundAndLeaveTheOutputAlone)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    const GErrorInfo empty;
    std::string text = "untouched";
    unsigned int code = 7;
    unsigned long long wide = 7;
    GKVTree data;
    // An entry already in the output tree shows that a failed GetErrorData doesn't clear it. The
    // int 1 is stored as type long, which is what the check below looks for.
    data.SetValueForKey(GValue(1), "kept");
    EXPECT_EQ(empty.GetErrorCode(text), CoreErrorCodes::kNotFound);
    EXPECT_EQ(empty.GetErrorDescription(text), CoreErrorCodes::kNotFound);
    EXPECT_EQ(empty.GetErrorData(data), CoreErrorCodes::kNotFound);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(data.GetValueTypeForKey("kept"), GValue::kValueType_long);

    // The getters above log their misses too, so the capture is emptied to make the count of 2
    // belong to the single call that follows.
    capture.Clear();
    EXPECT_EQ(empty.GetErrorDataValue("TModuleErrorCode", code), CoreErrorCodes::kNotFound);
    EXPECT_EQ(capture.Lines().size(), 2u); // the tree getter's line and the data getter's
    EXPECT_EQ(capture.CountContaining("GetErrorData(errorData)"), 1u);
    EXPECT_EQ(empty.GetErrorDataValue("x", wide), CoreErrorCodes::kNotFound);
    EXPECT_EQ(empty.GetErrorDataValue("x", text), CoreErrorCodes::kNotFound);

    // The second way to reach kNotFound: here "data" exists but lacks the key, while the empty
    // record had no "data" at all.
    GErrorInfo withData;
    withData.SetErrorData(DataTree(1, "n"));
    EXPECT_EQ(withData.GetErrorDataValue("absent", code), CoreErrorCodes::kNotFound);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(wide, 7u);
    EXPECT_EQ(text, "untouched");
}

TEST(GErrorInfo, ValuesOfAnotherTypeFailTheStrictRead)
{
    GKVTree tree;
    // A number where a string is expected: the getter reports a type error and doesn't convert 42
    // to "42".
    tree.SetValueForKey(GValue(42u), "errorCode");
    tree.SetValueForKey(GValue("not a tree"), "data");
    const GErrorInfo info(tree);
    std::string text = "untouched";
    EXPECT_EQ(info.GetErrorCode(text), GValue::kValueTypeError);
    EXPECT_EQ(text, "untouched");
    GKVTree data;
    EXPECT_EQ(info.GetErrorData(data), GValue::kValueTypeError);

    GErrorInfo typed;
    typed.SetErrorData(DataTree(5, "five"));
    unsigned long long wide = 0;
    // The stored unsigned int 5 would fit in 64 bits, yet the read fails: the output's type has to
    // match the stored one, even for a lossless widening.
    EXPECT_EQ(typed.GetErrorDataValue("TModuleErrorCode", wide), GValue::kValueTypeError);
    unsigned int narrow = 0;
    EXPECT_EQ(typed.GetErrorDataValue("ErrorCodeName", narrow), GValue::kValueTypeError);

    // A number under "errorCode" counts like a missing key in comparisons.
    GKVTree onlyNumber;
    onlyNumber.SetValueForKey(GValue(42u), "errorCode");
    EXPECT_TRUE(GErrorInfo(onlyNumber) == GErrorInfo());
}

TEST(GErrorInfo, EqualityComparesTheKnownKeysOnly)
{
    GErrorInfo a, b;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a == a);
    EXPECT_FALSE(a != a);

    a.SetErrorCode("x");
    b.SetErrorCode("x");
    a.SetErrorDescription("d");
    b.SetErrorDescription("d");
    a.SetValueForKey(GValue(1), "other");
    EXPECT_TRUE(a == b); // unknown keys are never compared

    b.SetErrorData(GKVTree());
    EXPECT_TRUE(a != b); // one with an (empty) "data", one without
    a.SetErrorData(GKVTree());
    EXPECT_TRUE(a == b);
    a.SetErrorData(DataTree(1, "one"));
    b.SetErrorData(DataTree(2, "two"));
    EXPECT_TRUE(a != b);

    b.SetErrorDescription("other");
    EXPECT_FALSE(a == b);
}

TEST(GErrorInfo, AssignmentReplacesEveryKey)
{
    GErrorInfo info;
    info.SetErrorCode("x");
    info.SetValueForKey(GValue(1), "extra");
    GKVTree tree;
    tree.SetValueForKey(GValue("y"), "errorString");
    // Assigns a plain tree, which has just "errorString". Both the known key "errorCode" and the
    // unknown "extra" must go, so nothing of the earlier record is merged in.
    info = tree;
    std::string text;
    EXPECT_EQ(info.GetErrorCode(text), CoreErrorCodes::kNotFound);
    EXPECT_EQ(info.GetValuePtrForKey("extra"), nullptr);
    EXPECT_EQ(info.GetErrorDescription(text), 0u);
    EXPECT_EQ(text, "y");

    // Taken before the self-assignment, so there is an independent record to compare with if info
    // lost its entries.
    const GErrorInfo copy(info);
    info = info;
    EXPECT_TRUE(info == copy);
    EXPECT_EQ(info.GetErrorDescription(text), 0u);
}

TEST(GErrorInfo, SurvivesTheXMLFormWithItsExtraKeys)
{
    GErrorInfo written;
    written.SetErrorCode("fault.error.GFile::kOpenFailed");
    // The characters <, > and & are XML markup, so the text comes back equal only if writer and
    // reader agree on escaping.
    written.SetErrorDescription("could not open <file> & more");
    written.SetErrorData(DataTree(0x02001004u, "GFile::kOpenFailed"));
    written.SetValueForKey(GValue(9u), "extra");
    GErrorInfo read;
    RoundTripThroughXML(written, read);
    EXPECT_TRUE(read == written);
    unsigned int code = 0;
    EXPECT_EQ(read.GetErrorDataValue("TModuleErrorCode", code), 0u);
    EXPECT_EQ(code, 0x02001004u);
    // Needs its own check, since == ignores unknown keys and would hold even if "extra" were lost.
    EXPECT_NE(read.GetValuePtrForKey("extra"), nullptr);
}

TEST(GProgressInfo, SettersAndGettersUseTheWellKnownKeys)
{
    GProgressInfo info;
    info.SetIndeterminate(false);
    // Zero and false are stored values, not absent ones: their getters must return 0 rather than
    // kNotFound.
    info.SetMinimum(0);
    info.SetMaximum(12);
    info.SetValue(3);
    info.SetTitle("Activating fonts");
    info.SetMessage("Font 3 of 12");
    GKVTree data;
    data.SetValueForKey(GValue(77u), "fontID");
    data.SetValueForKey(GValue("session"), "mode");
    info.SetData(data);

    // The starting values differ from the first expected results (true against false, 99 against
    // 0), so a getter that returned 0 without writing would be caught.
    bool flag = true;
    unsigned int n = 99;
    std::string text;
    EXPECT_EQ(info.GetIndeterminate(flag), 0u);
    EXPECT_FALSE(flag);
    EXPECT_EQ(info.GetMinimum(n), 0u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(info.GetMaximum(n), 0u);
    EXPECT_EQ(n, 12u);
    EXPECT_EQ(info.GetValue(n), 0u);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(info.GetTitle(text), 0u);
    EXPECT_EQ(text, "Activating fonts");
    EXPECT_EQ(info.GetMessage(text), 0u);
    EXPECT_EQ(text, "Font 3 of 12");
    EXPECT_EQ(info.GetDataValue("fontID", n), 0u);
    EXPECT_EQ(n, 77u);
    EXPECT_EQ(info.GetDataValue("mode", text), 0u);
    EXPECT_EQ(text, "session");
    GKVTree out;
    EXPECT_EQ(info.GetData(out), 0u);
    EXPECT_TRUE(out == data);
    // Values set from unsigned int have the type ulong, whatever their size.
    for (const char* key : {"minval", "maxval", "value"})
        EXPECT_EQ(info.GetValueTypeForKey(key), GValue::kValueType_ulong) << key;
    EXPECT_EQ(info.GetValueTypeForKey("indeterminate"), GValue::kValueType_bool);
}

TEST(GProgressInfo, EmptyRecordGettersAreNotFound)
{
    const GProgressInfo empty;
    bool flag = true;
    unsigned int n = 5;
    std::string text = "untouched";
    GKVTree data;
    EXPECT_EQ(empty.GetIndeterminate(flag), CoreErrorCodes::kNotFound);
    EXPECT_EQ(empty.GetMinimum(n), CoreErrorCodes::kNotFound);
    EXPECT_EQ(empty.GetMaximum(n), CoreErrorCodes::kNotFound);
    EXPECT_EQ(empty.GetValue(n), CoreErrorCodes::kNotFound);
    EXPECT_EQ(empty.GetTitle(text), CoreErrorCodes::kNotFound);
    EXPECT_EQ(empty.GetMessage(text), CoreErrorCodes::kNotFound);
    EXPECT_EQ(empty.GetData(data), CoreErrorCodes::kNotFound);
    EXPECT_EQ(empty.GetDataValue("x", n), CoreErrorCodes::kNotFound);
    EXPECT_EQ(empty.GetDataValue("x", text), CoreErrorCodes::kNotFound);
    EXPECT_TRUE(flag);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(text, "untouched");
    // Two records lacking every key are equal, although each getter fails on both.
    EXPECT_TRUE(empty == GProgressInfo());
}

TEST(GProgressInfo, PeerNumbersOfAnotherWidthAreNotRead)
{
    GKVTree tree;
    // 4 would fit an unsigned int but is stored as a 64-bit value, and -1 is signed; neither is
    // converted, and n keeps its 5.
    tree.SetValueForKey(GValue(static_cast<unsigned long long>(4)), "minval");
    tree.SetValueForKey(GValue(-1), "maxval");
    const GProgressInfo info(tree);
    unsigned int n = 5;
    EXPECT_EQ(info.GetMinimum(n), GValue::kValueTypeError);
    EXPECT_EQ(info.GetMaximum(n), GValue::kValueTypeError);
    EXPECT_EQ(n, 5u);
}

TEST(GProgressInfo, EqualityFollowsTheFieldsInOrder)
{
    GProgressInfo a, b;
    a.SetValue(1);
    b.SetValue(1);
    a.SetTitle("t");
    b.SetTitle("t");
    EXPECT_TRUE(a == b);
    b.SetValue(2);
    EXPECT_TRUE(a != b);
    // Restores the equal state, so the next inequality can come from "indeterminate" alone, which
    // b has and a lacks.
    b.SetValue(1);
    b.SetIndeterminate(true);
    EXPECT_FALSE(a == b);
    a.SetIndeterminate(true);
    a.SetValueForKey(GValue("ignored"), "extra");
    EXPECT_TRUE(a == b);
    // An empty "data" tree differs from no "data": presence counts, not just content.
    a.SetData(GKVTree());
    EXPECT_TRUE(a != b);
}

TEST(GProgressInfo, SurvivesTheXMLForm)
{
    GProgressInfo written;
    written.SetIndeterminate(false);
    written.SetValue(2);
    written.SetMaximum(4);
    written.SetMessage("step <2> & more");
    GKVTree data;
    data.SetValueForKey(GValue(7u), "fontID");
    written.SetData(data);
    GProgressInfo read;
    RoundTripThroughXML(written, read);
    EXPECT_TRUE(read == written);
    unsigned int fontID = 0;
    EXPECT_EQ(read.GetDataValue("fontID", fontID), 0u);
    EXPECT_EQ(fontID, 7u);

    // Whatever the XML form makes of an empty nested tree, the comparison
    // agrees with the getter.
    written.SetData(GKVTree());
    // A fresh record, so the "fontID" read earlier can't linger in the result.
    GProgressInfo readEmpty;
    RoundTripThroughXML(written, readEmpty);
    GKVTree out;
    // Compares two booleans. written has an empty "data"; if the reader keeps it, both sides are
    // true, and if it is dropped, GetData fails and the records differ, so both are false. Either
    // outcome passes, a mix doesn't.
    EXPECT_EQ(readEmpty.GetData(out) == 0, readEmpty == written);
}
