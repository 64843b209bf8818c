#include "CFLiteTestRef.h"
#include "CoreFoundationLiteValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

CFRef<CFNumberRef> Integer(int64_t v)
{
    return CFRef<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberSInt64Type, &v));
}

CFRef<CFNumberRef> Real(double v)
{
    return CFRef<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberDoubleType, &v));
}

// What a read of one type wrote and answered, as text: one table for every type.
struct Read {
    bool exact;
    std::string written;
};

Read ReadAs(CFNumberRef n, CFNumberType type)
{
    union {
        signed char c;
        short s;
        int i;
        long l;
        long long ll;
        float f;
        double d;
        unsigned char raw[16];
    } out;
    std::memset(out.raw, 0, sizeof out.raw);
    bool exact = CFNumberGetValue(n, type, &out);
    switch (type) {
    case kCFNumberCharType:
        return {exact, std::to_string(out.c)};
    case kCFNumberShortType:
        return {exact, std::to_string(out.s)};
    case kCFNumberIntType:
        return {exact, std::to_string(out.i)};
    case kCFNumberLongType:
        return {exact, std::to_string(out.l)};
    case kCFNumberLongLongType:
        return {exact, std::to_string(out.ll)};
    case kCFNumberFloatType: {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", out.f);
        return {exact, text};
    }
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", out.d);
        return {exact, text};
    }
    }
}

struct Case {
    const char* name;
    CFRef<CFNumberRef> number;
    CFNumberType readAs;
    bool exact;
    const char* written;
};

TEST(CFNumber, EveryReadWritesTheConvertedValueAndSaysWhetherItWasLossy)
{
    const Case cases[] = {
        {"char in char", Integer(-128), kCFNumberCharType, true, "-128"},
        {"200 into char wraps", Integer(200), kCFNumberCharType, false, "-56"},
        {"short in short", Integer(32767), kCFNumberShortType, true, "32767"},
        {"70000 into short wraps", Integer(70000), kCFNumberShortType, false, "4464"},
        {"int in int", Integer(-2147483648LL), kCFNumberIntType, true, "-2147483648"},
        {"2^31 into int wraps", Integer(2147483648LL), kCFNumberIntType, false, "-2147483648"},
        {"64-bit in long", Integer(INT64_MAX), kCFNumberLongType, true, "9223372036854775807"},
        {"unsigned bits as long long", Integer(-1), kCFNumberLongLongType, true, "-1"},
        {"integer as double", Integer(42), kCFNumberDoubleType, true, "42"},
        {"2^53+1 as double", Integer(9007199254740993LL), kCFNumberDoubleType, false, "9007199254740992"},
        {"INT64_MAX as double", Integer(INT64_MAX), kCFNumberDoubleType, false, "9.2233720368547758e+18"},
        {"2^24+1 as float", Integer(16777217), kCFNumberFloatType, false, "16777216"},
        {"2.5 into long cuts", Real(2.5), kCFNumberLongType, false, "2"},
        {"-2.5 into int cuts towards zero", Real(-2.5), kCFNumberIntType, false, "-2"},
        {"2.0 into long", Real(2.0), kCFNumberLongType, true, "2"},
        {"300.0 into char", Real(300.0), kCFNumberCharType, false, "127"},
        {"-1e300 into short", Real(-1e300), kCFNumberShortType, false, "-32768"},
        {"2^63 into long long", Real(9223372036854775808.0), kCFNumberLongLongType, false,
         "9223372036854775807"},
        {"-2^63 into long long", Real(-9223372036854775808.0), kCFNumberLongLongType, true,
         "-9223372036854775808"},
        {"NaN into int", Real(std::nan("")), kCFNumberIntType, false, "0"},
        {"0.5 as float", Real(0.5), kCFNumberFloatType, true, "0.5"},
        {"0.1 as float", Real(0.1), kCFNumberFloatType, false, "0.100000001"},
        {"1e300 as float", Real(1e300), kCFNumberFloatType, false, "inf"},
        {"NaN as float", Real(std::nan("")), kCFNumberFloatType, true, "nan"},
        {"0.1 as double", Real(0.1), kCFNumberDoubleType, true, "0.10000000000000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.number);
        Read r = ReadAs(c.number.get(), c.readAs);
        EXPECT_EQ(r.exact, c.exact);
        EXPECT_EQ(r.written, c.written);
    }
}

TEST(CFNumber, CreationKeepsTheValueOfEachCTypeAndReportsItsKindBySize)
{
    signed char c = -5;
    short s = -300;
    int i = 70000;
    long l = -5000000000L;
    float f = 1.5f;
    double d = -0.25;
    struct Made {
        CFNumberType type;
        const void* value;
        CFNumberType kind;
        bool isFloat;
        const char* asDouble;
    } cases[] = {
        {kCFNumberCharType, &c, kCFNumberSInt8Type, false, "-5"},
        {kCFNumberShortType, &s, kCFNumberSInt16Type, false, "-300"},
        {kCFNumberIntType, &i, kCFNumberSInt32Type, false, "70000"},
        {kCFNumberLongType, &l, kCFNumberSInt64Type, false, "-5000000000"},
        {kCFNumberFloatType, &f, kCFNumberFloat32Type, true, "1.5"},
        {kCFNumberDoubleType, &d, kCFNumberFloat64Type, true, "-0.25"},
    };
    for (const Made& m : cases) {
        SCOPED_TRACE(m.type);
        CFRef<CFNumberRef> n(CFNumberCreate(nullptr, m.type, m.value));
        ASSERT_TRUE(n);
        EXPECT_EQ(CFGetTypeID(n.get()), CFNumberGetTypeID());
        EXPECT_EQ(CFNumberGetType(n.get()), m.kind);
        EXPECT_EQ(static_cast<bool>(CFNumberIsFloatType(n.get())), m.isFloat);
        Read r = ReadAs(n.get(), kCFNumberDoubleType);
        EXPECT_TRUE(r.exact);
        EXPECT_EQ(r.written, m.asDouble);
    }
    EXPECT_EQ(CFNumberCreate(nullptr, 99, &i), nullptr);
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberIntType, nullptr), nullptr);
    int untouched = 7;
    EXPECT_FALSE(CFNumberGetValue(Integer(1).get(), 99, &untouched));
    EXPECT_EQ(untouched, 7);
}

TEST(CFNumber, EqualValuesAreEqualAndHashAlikeAcrossTypes)
{
    signed char c = 2;
    short s = 2;
    float f = 2.0f;
    double minusZero = -0.0;
    int zero = 0;
    struct Pair {
        const char* name;
        CFRef<CFNumberRef> a, b;
        bool equal;
    } cases[] = {
        {"char 2 and double 2.0", CFRef<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberCharType, &c)), Real(2.0),
         true},
        {"short 2 and float 2.0", CFRef<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberShortType, &s)),
         CFRef<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberFloatType, &f)), true},
        {"int 0 and -0.0", CFRef<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberIntType, &zero)),
         Real(minusZero), true},
        {"2 and 2.5", Integer(2), Real(2.5), false},
        {"2^53+1 and its double", Integer(9007199254740993LL), Real(9007199254740992.0), false},
        {"INT64_MAX and 2^63", Integer(INT64_MAX), Real(9223372036854775808.0), false},
        {"NaN and NaN", Real(std::nan("")), Real(std::nan("")), true},
        {"-1 and 1", Integer(-1), Integer(1), false},
    };
    for (const Pair& p : cases) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(static_cast<bool>(CFEqual(p.a.get(), p.b.get())), p.equal);
        EXPECT_EQ(static_cast<bool>(CFEqual(p.b.get(), p.a.get())), p.equal);
        if (p.equal) {
            EXPECT_EQ(CFHash(p.a.get()), CFHash(p.b.get()));
        }
    }
    // A number is never equal to a boolean or a string of its digits.
    EXPECT_FALSE(CFEqual(Integer(1).get(), kCFBooleanTrue));
    EXPECT_FALSE(CFEqual(Integer(1).get(), MakeString("1").get()));
}

TEST(CFBoolean, TheTwoBooleansAreSharedAndNeverCounted)
{
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
    EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
    CFIndex before = CFGetRetainCount(kCFBooleanTrue);
    for (int i = 0; i < 3; ++i)
        CFRelease(CFRetain(kCFBooleanTrue));
    CFRelease(kCFBooleanFalse); // releasing a shared boolean destroys nothing
    EXPECT_EQ(CFGetRetainCount(kCFBooleanTrue), before);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanFalse) == false);
}

} // namespace
