/*
 * Exercises the QCFUtils helpers that move numbers, strings, booleans and raw data between C++ and
 * Core Foundation. The fixture gives a test one mutable dictionary and one key; tests put a value
 * under that key, read it back through another helper and overwrite it for the next step. Objects
 * the tests create are handed to a small holder that releases them at the end of the scope, also
 * when an assertion leaves the test early.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

#include "FmTestSandbox.h"
#include "QCFUtils.h"

namespace
{
// Takes over one reference and gives it up once in the destructor, so an object belongs in one
// holder only. Null is accepted, which lets a result be held before it is checked.
struct CFHolder
{
    explicit CFHolder(CFTypeRef object) : object(object) {}
    ~CFHolder()
    {
        if (object != nullptr)
            CFRelease(object);
    }
    CFTypeRef object;
};

CFStringRef Str(const char* text)
{
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

class QCFUtilsTest : public ::testing::Test
{
protected:
    QCFUtilsTest()
        : dict(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks)),
          holder(dict), key(Str("k")), keyHolder(key)
    {
    }
    // The holders are initialized from dict and key, and members are initialized in the order of
    // their declaration, so each reference has to stay declared before its holder.
    CFMutableDictionaryRef dict;
    CFHolder holder;
    CFStringRef key;
    CFHolder keyHolder;
};

TEST_F(QCFUtilsTest, DecimalStringsRoundTrip)
{
    const struct
    {
        bool isUnsigned;
        long value;
        unsigned long uvalue;
        const char* text;
        // Reading back goes through a signed long: ULONG_MAX is stored with all its digits but
        // comes back clamped to LONG_MAX.
        long readBack;
    } cases[] = {
        {false, -5, 0, "-5", -5},
        {false, 0, 0, "0", 0},
        {true, 0, ULONG_MAX, "18446744073709551615", LONG_MAX},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(c.isUnsigned ? QCFUtils::PutULongIntoDictAsString(dict, key, c.uvalue)
                                 : QCFUtils::PutLongIntoDictAsString(dict, key, c.value));
        EXPECT_EQ(QCFUtils::CFStringGetUTF8StdString(QCFUtils::GetCFStringFromDict(dict, key)), c.text);
        EXPECT_EQ(QCFUtils::GetLongFromDictString(dict, key, kCFStringEncodingUTF8), c.readBack) << c.text;
    }
    ASSERT_TRUE(QCFUtils::PutUTF8NullTermCharPtrIntoDict(dict, key, "no digits"));
    EXPECT_EQ(QCFUtils::GetLongFromDictString(dict, key, kCFStringEncodingUTF8), 0);
}

TEST_F(QCFUtilsTest, AValueOfAnotherTypeReadsAsAbsent)
{
    ASSERT_TRUE(QCFUtils::PutLongIntoDict(dict, key, 12));
    EXPECT_EQ(QCFUtils::GetCFStringFromDict(dict, key), nullptr);
    EXPECT_EQ(QCFUtils::GetCFBooleanFromDict(dict, key), nullptr);
    EXPECT_EQ(QCFUtils::GetCFArrayFromDict(dict, key), nullptr);
    EXPECT_NE(QCFUtils::GetCFNumberFromDict(dict, key), nullptr);
    EXPECT_EQ(QCFUtils::GetLongFromDictString(dict, key, kCFStringEncodingUTF8), 0);
    // Starts as the opposite of the value stored later, so the last check proves that the helper
    // wrote false and did not just leave the variable alone.
    bool flag = true;
    EXPECT_FALSE(QCFUtils::GetBoolFromDict(dict, key, flag));
    ASSERT_TRUE(QCFUtils::PutBoolIntoDict(dict, key, true));
    ASSERT_TRUE(QCFUtils::PutBoolIntoDict(dict, key, false));
    EXPECT_EQ(CFDictionaryGetCount(dict), 1);
    EXPECT_TRUE(QCFUtils::GetBoolFromDict(dict, key, flag));
    EXPECT_FALSE(flag);
}

TEST_F(QCFUtilsTest, LossyNumberConversionIsFalseButWrites)
{
    // A long cannot hold 2.5, so the helper returns false yet still stores the truncated 2.
    // Callers that ignore the return value get the rounded number; reading the same value as a
    // double is exact and returns true.
    const double half = 2.5;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberDoubleType, &half);
    CFDictionarySetValue(dict, key, number);
    CFRelease(number);
    long value = 0;
    EXPECT_FALSE(QCFUtils::GetLongFromDict(dict, key, value));
    EXPECT_EQ(value, 2);
    double exact = 0;
    EXPECT_TRUE(QCFUtils::GetDoubleFromDict(dict, key, exact));
    EXPECT_EQ(exact, 2.5);
}

TEST_F(QCFUtilsTest, Utf16CopiesHonourTheCapacity)
{
    ASSERT_TRUE(QCFUtils::PutUTF8NullTermCharPtrIntoDict(dict, key, "0123456789"));
    // The text has ten units. A buffer that is too small gives the negated length, -10, and stays
    // unwritten. The null-terminating variant accepts a capacity of exactly ten and then leaves
    // the null out; only with eleven units is buffer[10] set to 0.
    const struct
    {
        bool nullTerm;
        CFIndex capacity;
        SInt32 result;
        bool terminated;
    } cases[] = {{false, 4, -10, false}, {false, 10, 10, false}, {true, 10, 10, false}, {true, 11, 10, true}};
    for (const auto& c : cases)
    {
        UniChar buffer[12];
        for (UniChar& unit : buffer)
            unit = 0xFFFF;
        const SInt32 result = c.nullTerm ? QCFUtils::QCFGetUniStringNullTermFromDictionary(dict, key, buffer, c.capacity)
                                         : QCFUtils::QCFGetUniStringFromDictionary(dict, key, buffer, c.capacity);
        EXPECT_EQ(result, c.result) << c.capacity;
        if (result < 0)
            EXPECT_EQ(buffer[0], 0xFFFF) << "nothing written";
        else
            EXPECT_EQ(buffer[9], '9');
        EXPECT_EQ(buffer[10], c.terminated ? 0 : 0xFFFF) << c.capacity << (c.nullTerm ? " null-terminated" : "");
    }
}

TEST_F(QCFUtilsTest, StringConversionsOfNull)
{
    EXPECT_EQ(QCFUtils::CFStringGetUTF8StdString(nullptr), "");
    // Null still gives an allocated buffer holding just the terminator, which the caller has to
    // free with delete[].
    UniChar* empty = QCFUtils::CFStringGetAsNewUtf16Buffer(nullptr);
    EXPECT_EQ(empty[0], 0);
    delete[] empty;
    // The two middle units are a surrogate pair for U+1F600, which has to become one four-byte
    // UTF-8 sequence and not two separate ones.
    const UniChar text[] = {'A', 0xD83D, 0xDE00, 0};
    CFStringRef made = QCFUtils::CFStringCreateFromUtf16CString(nullptr, text);
    CFHolder madeHolder(made);
    EXPECT_EQ(QCFUtils::CFStringGetUTF8StdString(made), "A\xF0\x9F\x98\x80");
}

TEST_F(QCFUtilsTest, FilesOfNoBytesOrNoPathGiveNull)
{
    EXPECT_EQ(QCFUtils::QCFCreateCFPropertyListFromPath("", 0), nullptr);
    const std::string path = std::string(std::getenv("HOME")) + "/empty.plist";
    std::ofstream(path).close();
    testing::internal::CaptureStdout();
    EXPECT_EQ(QCFUtils::QCFCreateCFPropertyListFromPath(path, 0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("error getting file length"), std::string::npos);

    const std::string dataPath = std::string(std::getenv("HOME")) + "/bytes.bin";
    const UInt8 bytes[] = {1, 2, 3};
    CFDataRef data = CFDataCreate(nullptr, bytes, 3);
    CFHolder dataHolder(data);
    EXPECT_TRUE(QCFUtils::QCFWriteCFDataRefToXMLFile(data, dataPath));
    CFDataRef read = QCFUtils::QCFCreateCFDataRefFromPath(dataPath);
    CFHolder readHolder(read);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(CFEqual(read, data));
}

TEST_F(QCFUtilsTest, SubstringTestNeedsAStringValue)
{
    ASSERT_TRUE(QCFUtils::PutUTF8NullTermCharPtrIntoDict(dict, key, "Helvetica Neue"));
    CFStringRef neue = Str("neue");
    CFHolder neueHolder(neue);
    EXPECT_FALSE(QCFUtils::CFDictionaryDoesStringValueContain(dict, key, neue, 0));
    EXPECT_TRUE(QCFUtils::CFDictionaryDoesStringValueContain(dict, key, neue, kCFCompareCaseInsensitive));
    ASSERT_TRUE(QCFUtils::PutLongIntoDict(dict, key, 1));
    EXPECT_FALSE(QCFUtils::CFDictionaryDoesStringValueContain(dict, key, neue, kCFCompareCaseInsensitive));
}
}  // namespace
