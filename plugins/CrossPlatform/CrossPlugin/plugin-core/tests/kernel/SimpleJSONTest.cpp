// JSON values: typed access and the conversions to and from CF.

#include <gtest/gtest.h>

#include <memory>

#include "CoreErrorCodes.h"
#include "PluginCoreTestSupport.h"
#include "SimpleJSON.h"

namespace
{
// The caller owns the value and must keep it while using references taken from it. Bad text is
// recorded as a failure but still returns null.
std::unique_ptr<JSONValue> Parsed(const char* text)
{
    std::unique_ptr<JSONValue> value(JSONValue::Parse(text));
    EXPECT_NE(value, nullptr) << text;
    return value;
}
}  // namespace

TEST(SimpleJSONTest, TextIsWrittenCompactWithKeysAscending)
{
    // The escaped letter comes out as its two UTF-8 bytes while the tab stays an escape. The
    // fraction 2.5 is written as null, whereas the whole number 1 keeps its digits.
    EXPECT_EQ(Parsed("{ \"b\" : [1, 2.5, true, null], \"a\" : \"\\u00e9\\t\" }")->Stringify(),
              "{\"a\":\"\xC3\xA9\\t\",\"b\":[1,null,true,null]}");
    // Text that is cut off or is no JSON gives a null pointer, so callers have to check the result
    // of Parse.
    EXPECT_EQ(JSONValue::Parse("{\"a\":"), nullptr);
    EXPECT_EQ(JSONValue::Parse("not json"), nullptr);
}

TEST(SimpleJSONTest, TypedReadersResetTheirOutputAndCheckTheKind)
{
    std::unique_ptr<JSONValue> root = Parsed("{\"n\":3,\"s\":\"x\",\"b\":true,\"ids\":[3,1.9,\"two\",5],\"o\":{}}");
    // Refers into root, which has to stay alive to the end of the test.
    const JSONObject& object = root->AsObject();
    // The old content makes the reset visible: a reader that fails on the kind must still clear
    // its output.
    std::string text = "old";
    EXPECT_EQ(SimpleJSONUtils::GetValueForKey(object, "n", text), CoreErrorCodes::kError);
    EXPECT_EQ(text, "");
    // Reading ids stops at the first element that is not a number. From 3, 1.9, "two", 5 it takes
    // 3, cuts 1.9 down to 1, fails at "two" and does not reach 5. The values read so far stay in
    // the output despite the error; the set sorts them, the vector keeps their order.
    std::set<uint32_t> set;
    EXPECT_EQ(SimpleJSONUtils::GetValueForKey(object, "ids", set), CoreErrorCodes::kError);
    EXPECT_EQ(set, (std::set<uint32_t>{1, 3}));
    std::vector<uint32_t> sequence;
    EXPECT_EQ(SimpleJSONUtils::GetValueForKey(object, "ids", sequence), CoreErrorCodes::kError);
    EXPECT_EQ(sequence, (std::vector<uint32_t>{3, 1}));
    // A dummy address that is not dereferenced; it only shows that a failed lookup overwrites the
    // pointer with null.
    JSONValue* value = reinterpret_cast<JSONValue*>(1);
    EXPECT_EQ(SimpleJSONUtils::GetJSONValueObjectForKey(object, "missing", value), CoreErrorCodes::kNotFound);
    EXPECT_EQ(value, nullptr);
    bool flag = false;
    EXPECT_EQ(SimpleJSONUtils::GetValueForKey(object, "b", flag), 0u);
    EXPECT_TRUE(flag);
    double number = 0;
    EXPECT_EQ(SimpleJSONUtils::GetValueForKey(object, "s", number), CoreErrorCodes::kError);
    JSONArray array;
    EXPECT_EQ(SimpleJSONUtils::GetValueForKey(object, "o", array), CoreErrorCodes::kError);
}

TEST(SimpleJSONTest, OnlyStringsArraysAndDictionariesCrossToAndFromCF)
{
    // Has to exist before the conversion, whose trace line about the skipped number is checked
    // below.
    ScopedTraceCapture trace;
    CFMutableDictionaryRef record =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    int size = 1200;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberIntType, &size);
    CFDictionarySetValue(record, CFSTR("PostScriptName"), CFSTR("DejaVuSans"));
    CFDictionarySetValue(record, CFSTR("OutlineFileSize"), number);
    // The dictionary retained the number through its value callbacks, so this gives up only the
    // local reference.
    CFRelease(number);
    JSONObject object;
    ConvertCFDictionaryToJSONObject(record, object);
    JSONValue converted(object);
    EXPECT_EQ(converted.Stringify(), "{\"PostScriptName\":\"DejaVuSans\"}");
    EXPECT_TRUE(trace.Contains("for value of key 'OutlineFileSize'")) << trace.Text();

    // Arrays carry their dictionaries only.
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // The same record goes in twice around a plain string: both copies must come out in order and
    // the string must vanish without leaving a gap.
    CFArrayAppendValue(array, record);
    CFArrayAppendValue(array, CFSTR("loose"));
    CFArrayAppendValue(array, record);
    JSONArray jsonArray;
    ConvertCFArrayToJSONArray(array, jsonArray);
    EXPECT_EQ(JSONValue(jsonArray).Stringify(),
              "[{\"PostScriptName\":\"DejaVuSans\"},{\"PostScriptName\":\"DejaVuSans\"}]");
    CFRelease(array);
    CFRelease(record);

    std::unique_ptr<JSONValue> back =
        Parsed("{\"n\":1,\"s\":\"x\",\"list\":[{\"a\":\"b\"},\"c\"],\"o\":{\"k\":\"v\"}}");
    CFMutableDictionaryRef dictionary =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    ConvertJSONObjectToCFDictionary(back->AsObject(), dictionary);
    // Four keys go in and three arrive, because the number n is dropped. In the inner list the
    // string "c" is dropped too, which leaves one element.
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 3);
    EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("n")), nullptr);
    // Borrowed from the dictionary: it is not released here and is valid only until the dictionary
    // goes. The ASSERT stops the test before a null array reaches CFArrayGetCount.
    CFArrayRef list = static_cast<CFArrayRef>(CFDictionaryGetValue(dictionary, CFSTR("list")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CFArrayGetCount(list), 1);
    CFRelease(dictionary);
}

// The assertion can see only that the second value won. A leak of the first one would need a
// memory checker to show.
TEST(SimpleJSONTest, AReplacedValueIsFreedAndTheNewOneKept)
{
    JSONObject object;
    SimpleJSONUtils::SetValueForKey(std::string("1"), "Version", object);
    SimpleJSONUtils::SetValueForKey(std::string("2"), "Version", object);
    JSONValue holder(object);
    EXPECT_EQ(holder.Stringify(), "{\"Version\":\"2\"}");
}
