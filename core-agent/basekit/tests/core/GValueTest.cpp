/*
 * Pins down what GValue gives its callers: the type tag and item count each kind of construction
 * yields, which reads succeed, which error a failing read returns and what it leaves in the output
 * argument. Getters return 0 on success and deliver through a reference, so many tests preset the
 * output to a telltale value to see whether it was written. Every test builds its own values, so
 * no state passes between tests and their order does not matter. Nested trees are held by shared
 * pointer, and the later tests follow what that means for copies.
 */
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "GKVTree.h"
#include "GValue.h"

TEST(GValueTest, DefaultValueIsOneEmptyString)
{
    // The default value counts one item, not none, so index 0 can be read and the preset "x" is
    // overwritten with empty text instead of being left alone.
    const GValue value;
    EXPECT_EQ(GValue::kValueType_string, value.GetValueType());
    EXPECT_EQ(1u, value.GetCount());
    std::string text = "x";
    EXPECT_EQ(0u, value.GetUTF8StringValue(text, 0));
    EXPECT_EQ("", text);
    text = "x";
    EXPECT_EQ(0u, value.GetValueAsUTF8String(text));
    EXPECT_EQ("", text);
}

TEST(GValueTest, EmptyAndOneElementLists)
{
    // An empty list keeps the type of its elements, so int still gives the long tag. With no item
    // at index 0 the read fails before n is written, and n stays 9.
    const GValue empty(std::vector<int>{});
    EXPECT_EQ(GValue::kValueType_long, empty.GetValueType());
    EXPECT_EQ(0u, empty.GetCount());
    EXPECT_FALSE(empty.IsArray());
    int n = 9;
    EXPECT_EQ(GValue::kArrayIndexError, empty.GetLongValue(n, 0));
    EXPECT_EQ(9, n);
    std::vector<int> values{4, 5};
    // Reading the whole list differs from reading one item: an empty list is a success here, and
    // the old contents 4 and 5 are cleared.
    EXPECT_EQ(0u, empty.GetLongVectorValue(values));
    EXPECT_TRUE(values.empty());
    std::string text;
    EXPECT_EQ(GValue::kValueConversionError, empty.GetValueAsUTF8String(text));

    const GValue one(std::vector<int>{7});
    EXPECT_EQ(1u, one.GetCount());
    // IsArray means more than one item. A list of one is therefore the same as a plain value, as
    // the comparison with GValue(7) shows, and code that must tell the two apart cannot do so from
    // the value.
    EXPECT_FALSE(one.IsArray());
    EXPECT_TRUE(one == GValue(7));
    EXPECT_TRUE(GValue(std::vector<int>{1, 2}).IsArray());
}

TEST(GValueTest, TypedReadsNeverConvert)
{
    int l = 0;
    unsigned long long ull = 0;
    double d = 0;
    std::string s;
    GValue::TreePtr tree;
    bool b = false;
    // The tag must match the getter exactly, even where the number would fit: 5u is refused as an
    // int and 5 as an unsigned 64-bit number. Callers have to know the type or ask for it first.
    EXPECT_EQ(GValue::kValueTypeError, GValue(5u).GetLongValue(l, 0));
    EXPECT_EQ(GValue::kValueTypeError, GValue(5).GetULongLongValue(ull, 0));
    EXPECT_EQ(GValue::kValueTypeError, GValue(5).GetDoubleValue(d, 0));
    EXPECT_EQ(GValue::kValueTypeError, GValue(1.5).GetUTF8StringValue(s, 0));
    EXPECT_EQ(GValue::kValueTypeError, GValue("x").GetKVTreeValuePtr(tree, 0));
    EXPECT_EQ(GValue::kValueTypeError, GValue(1).GetBooleanValue(b, 0));
    // Here the type matches and only the index is past the single item, which gives a different
    // error from a wrong type.
    EXPECT_EQ(GValue::kArrayIndexError, GValue(1.5).GetDoubleValue(d, 1));
    EXPECT_EQ(GValue::kArrayIndexError, GValue("x").GetUTF8StringValue(s, 1));
}

TEST(GValueTest, EachScalarReadsBackThroughItsGetter)
{
    bool b = false;
    EXPECT_EQ(0u, GValue(true).GetBooleanValue(b, 0));
    EXPECT_TRUE(b);
    char c = 0;
    // The numbers are chosen to lose something if the width or sign were mishandled: -5 needs a
    // signed byte, 250 an unsigned one, 4000000000 is above the largest int (2147483647), and 1 <<
    // 40 needs more than 32 bits.
    EXPECT_EQ(0u, GValue(static_cast<char>(-5)).GetByteValue(c, 0));
    EXPECT_EQ(-5, c);
    unsigned char uc = 0;
    EXPECT_EQ(0u, GValue(static_cast<unsigned char>(250)).GetUByteValue(uc, 0));
    EXPECT_EQ(250, uc);
    short sh = 0;
    EXPECT_EQ(0u, GValue(static_cast<short>(-300)).GetShortValue(sh, 0));
    EXPECT_EQ(-300, sh);
    unsigned int ul = 0;
    EXPECT_EQ(0u, GValue(4000000000u).GetULongValue(ul, 0));
    EXPECT_EQ(4000000000u, ul);
    TUInt64 u64 = 0;
    EXPECT_EQ(0u, GValue(static_cast<TUInt64>(1) << 40).GetULongLongValue(u64, 0));
    EXPECT_EQ(static_cast<TUInt64>(1) << 40, u64);
    double d = 0;
    EXPECT_EQ(0u, GValue(2.25).GetDoubleValue(d, 0));
    EXPECT_EQ(2.25, d);
    // Any non-zero store reads as true.
    EXPECT_EQ(0u, GValue().Assign(2, GValue::kValueType_bool).GetBooleanValue(b, 0));
    EXPECT_TRUE(b);
}

TEST(GValueTest, StoreWiderThanTheTypeIsAConversionError)
{
    GValue value;
    // Assign takes the number and the tag separately, so the store can hold more than the tag
    // allows. 300 does not fit a byte; cutting it would give 44, so the getter reports an error
    // and leaves c as it was.
    value.Assign(300, GValue::kValueType_byte);
    char c = 'x';
    EXPECT_EQ(GValue::kValueConversionError, value.GetByteValue(c, 0));
    EXPECT_EQ('x', c);
    // One more than the largest 32-bit number; cut to 32 bits it would read as 0.
    value.Assign(1ull << 32, GValue::kValueType_ulong);
    unsigned int u = 3;
    EXPECT_EQ(GValue::kValueConversionError, value.GetULongValue(u, 0));
    EXPECT_EQ(3u, u);
    std::string text;
    // The text form is refused for the same store, so a wrapped number never shows up as text here
    // either.
    EXPECT_EQ(GValue::kValueConversionError, value.GetValueAsUTF8String(text));

    // A number store under the string tag reads as empty text, not a crash.
    value.Assign(5, GValue::kValueType_string);
    text = "x";
    EXPECT_EQ(0u, value.GetUTF8StringValue(text, 0));
    EXPECT_EQ("", text);
}

TEST(GValueTest, SetsAndVectors)
{
    // The set has already sorted its items and dropped the second 3, so the value holds 1 and 3 in
    // that order.
    const GValue fromSet(std::set<unsigned int>{3, 1, 3});
    EXPECT_EQ(2u, fromSet.GetCount());
    std::vector<unsigned int> values;
    EXPECT_EQ(0u, fromSet.GetULongVectorValue(values));
    EXPECT_EQ((std::vector<unsigned int>{1, 3}), values);

    std::set<std::string> strings;
    EXPECT_EQ(0u, GValue(std::vector<std::string>{"b", "a", "b"}).GetUTF8StringSetValue(strings));
    EXPECT_EQ((std::set<std::string>{"a", "b"}), strings);

    // The 99 shows that the getter replaces the set's contents and does not add to them.
    std::set<unsigned long long> ulls{99};
    EXPECT_EQ(0u, GValue(std::vector<unsigned long long>{5, 5, 2}).GetULongLongSetValue(ulls));
    EXPECT_EQ((std::set<unsigned long long>{2, 5}), ulls);

    std::vector<bool> bools;
    EXPECT_EQ(0u, GValue(std::vector<bool>{true, false, true}).GetBooleanVectorValue(bools));
    EXPECT_EQ((std::vector<bool>{true, false, true}), bools);

    std::vector<double> doubles;
    EXPECT_EQ(0u, GValue(std::vector<double>{0.5, -1}).GetDoubleVectorValue(doubles));
    EXPECT_EQ((std::vector<double>{0.5, -1}), doubles);
}

TEST(GValueTest, FailedVectorGettersTouchTheirOutputAsDocumented)
{
    // On a type error the getters treat their output differently. The int vector is sized to the
    // three items before the first one is refused, so {1} becomes {1, 0, 0}; the double vector is
    // left alone; the unsigned set is emptied; the string set keeps its entry. Callers should look
    // at the result code, not at the output.
    const GValue strings(std::vector<std::string>{"a", "b", "c"});
    std::vector<int> longs{1};
    EXPECT_EQ(GValue::kValueTypeError, strings.GetLongVectorValue(longs));
    EXPECT_EQ((std::vector<int>{1, 0, 0}), longs);
    std::vector<double> doubles{1.0};
    EXPECT_EQ(GValue::kValueTypeError, strings.GetDoubleVectorValue(doubles));
    EXPECT_EQ((std::vector<double>{1.0}), doubles);
    std::set<unsigned int> ulongs{7};
    EXPECT_EQ(GValue::kValueTypeError, strings.GetULongSetValue(ulongs));
    EXPECT_TRUE(ulongs.empty());
    std::set<std::string> stringSet{"keep"};
    EXPECT_EQ(GValue::kValueTypeError, GValue(1).GetUTF8StringSetValue(stringSet));
    EXPECT_EQ(1u, stringSet.size());
}

TEST(GValueTest, ValueAsText)
{
    struct Case
    {
        GValue value;
        std::string text;
    };
    // Doubles come out with six significant digits, so 100000 stays whole, 1000000 turns into
    // 1e+06 and a third into 0.333333. One-byte types give the character of that code, 65 being
    // "A", while a short gives its digits.
    const std::vector<Case> cases = {
        {GValue(-1), "-1"},
        {GValue(4294967295u), "4294967295"},
        {GValue(18446744073709551615ull), "18446744073709551615"},
        {GValue(true), "true"},
        {GValue(false), "false"},
        {GValue(static_cast<char>(65)), "A"},
        {GValue(static_cast<unsigned char>(66)), "B"},
        {GValue(static_cast<short>(-7)), "-7"},
        {GValue(100000.0), "100000"},
        {GValue(1000000.0), "1e+06"},
        {GValue(0.1), "0.1"},
        {GValue(1.0 / 3.0), "0.333333"},
        {GValue(1e20), "1e+20"},
        {GValue("text"), "text"},
    };
    for (const Case& c : cases)
    {
        std::string text;
        EXPECT_EQ(0u, c.value.GetValueAsUTF8String(text)) << c.text;
        EXPECT_EQ(c.text, text);
    }
    std::string text;
    // Neither a tree nor a list of two items has a single text form, so both fail.
    EXPECT_EQ(GValue::kValueConversionError, GValue(GKVTree()).GetValueAsUTF8String(text));
    EXPECT_EQ(GValue::kValueConversionError, GValue(std::vector<int>{1, 2}).GetValueAsUTF8String(text));
}

TEST(GValueTest, EqualityComparesItemsNotTags)
{
    EXPECT_TRUE(GValue(5) == GValue(5u));
    EXPECT_TRUE(GValue(true) == GValue(1ull));
    // The stored bits are compared, not the numeric meaning: 1.0 as an IEEE double is
    // 0x3FF0000000000000, which is this integer. Equal values can thus have different types.
    EXPECT_TRUE(GValue(1.0) == GValue(4607182418800017408ull));
    // As 32-bit patterns these two are the same; they differ because -1 keeps its sign in the
    // wider store.
    EXPECT_TRUE(GValue(-1) != GValue(4294967295u));
    EXPECT_TRUE(GValue("5") != GValue(5));
    EXPECT_TRUE(GValue("a") == GValue(std::string("a")));
    EXPECT_TRUE(GValue(std::vector<int>{1, 2}) != GValue(std::vector<int>{1}));
    GKVTree a;
    a.SetValueForKey(GValue(1), "x");
    GKVTree b;
    b.SetValueForKey(GValue(1u), "x");
    // Two separate trees are equal when their contents are, and the same loose rule applies inside
    // them, as 1 matches 1u.
    EXPECT_TRUE(GValue(a) == GValue(b));
}

TEST(GValueTest, CopiesShareUntilGivenNewContents)
{
    GValue a("x");
    GValue b(a);
    EXPECT_TRUE(a == b);
    // New contents for b must not be written into anything a still uses, so a keeps "x".
    b = 5;
    std::string text;
    EXPECT_EQ(0u, a.GetUTF8StringValue(text, 0));
    EXPECT_EQ("x", text);
    int n = 0;
    EXPECT_EQ(0u, b.GetLongValue(n, 0));
    EXPECT_EQ(5, n);
}

TEST(GValueTest, TreesSharedByPointerButCopiedFromATree)
{
    GValue::TreePtr shared = boost::make_shared<GKVTree>();
    // Built from pointers, the value holds those very trees, and a null pointer is a valid item.
    // Reading it succeeds with a null result, so a 0 return alone does not mean there is a tree to
    // use.
    const GValue fromPointers(std::vector<GValue::TreePtr>{shared, GValue::TreePtr()});
    shared->SetValueForKey(GValue(1), "later");
    GValue::TreePtr got;
    EXPECT_EQ(0u, fromPointers.GetKVTreeValuePtr(got, 0));
    EXPECT_EQ(shared, got);
    EXPECT_EQ(0u, fromPointers.GetKVTreeValuePtr(got, 1));
    EXPECT_EQ(nullptr, got);

    GKVTree source;
    // Built from a GKVTree itself, the value gets its own copy, and the key set on source
    // afterwards does not appear in it.
    const GValue copied(source);
    source.SetValueForKey(GValue(1), "later");
    EXPECT_EQ(0u, copied.GetKVTreeValuePtr(got, 0));
    EXPECT_EQ(nullptr, got->GetValuePtrForKey("later"));

    // A copy of the value holds the same nested tree.
    const GValue copy(copied);
    // The pointer handed out leads to the tree inside the value, so writing through it changes the
    // const value and its copy alike.
    got->SetValueForKey(GValue(2), "through");
    GValue::TreePtr viaCopy;
    EXPECT_EQ(0u, copy.GetKVTreeValuePtr(viaCopy, 0));
    EXPECT_NE(nullptr, viaCopy->GetValuePtrForKey("through"));
}

TEST(GValueTest, TypeNames)
{
    EXPECT_EQ("null", GValue::GetTypeString(static_cast<GValue::EValueType>(42)));
    EXPECT_EQ("TUInt64", GValue::GetTypeString(GValue::kValueType_uLongLong));
    EXPECT_EQ("TUByte", GValue(static_cast<unsigned char>(1)).GetTypeString());
    EXPECT_EQ(GValue::kValueType_ubyte, GValue::GetTypeFromString("TUByte"));
    // The lookup is by exact name, and an unknown name gives kValueType_NULL, the same answer as
    // for "null".
    EXPECT_EQ(GValue::kValueType_NULL, GValue::GetTypeFromString("tbyte"));
    EXPECT_EQ(GValue::kValueType_NULL, GValue::GetTypeFromString("null"));
    // kValueType_NULL ends the range of real types. Each type before it needs a name of its own
    // that leads back to it, so a new type without a name, or two types sharing one, fails here.
    for (TUInt32 t = 0; t < GValue::kValueType_NULL; ++t)
    {
        const GValue::EValueType type = static_cast<GValue::EValueType>(t);
        EXPECT_EQ(type, GValue::GetTypeFromString(GValue::GetTypeString(type)));
    }
}
