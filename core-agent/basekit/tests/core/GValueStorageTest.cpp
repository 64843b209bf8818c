// Values keep one number, a short text or a tree in themselves and share
// longer texts and lists: every way of making, copying, replacing and
// comparing a value reads back the same whichever way it is kept.
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "GKVTree.h"
#include "GValue.h"

namespace
{
std::string TextOf(const GValue& value)
{
    std::string text = "unread";
    EXPECT_EQ(0u, value.GetUTF8StringValue(text, 0));
    return text;
}

GValue::TreePtr TreeWith(const std::string& key, const GValue& value)
{
    GValue::TreePtr tree = boost::make_shared<GKVTree>();
    tree->SetValueForKey(value, key);
    return tree;
}

GValue RoundTrip(const GValue& value)
{
    GKVTree tree;
    tree.SetValueForKey(value, "k");
    std::string xml;
    EXPECT_EQ(0u, tree.WriteToXMLText(xml, false));
    GKVTree read;
    EXPECT_EQ(0u, read.SetFromXMLBuffer(xml.data(), xml.size()));
    const GValue* back = read.GetValuePtrForKey("k");
    EXPECT_NE(nullptr, back);
    return back != nullptr ? *back : GValue();
}

// One value of each way of keeping items, and what it reads as.
struct SKept
{
    const char* name;
    GValue value;
};

std::vector<SKept> EveryStorage()
{
    return {
        {"number", GValue(-7)},
        {"empty text", GValue("")},
        {"short text", GValue("FontFace")},
        {"long text", GValue(std::string(100, 'L'))},
        {"tree", GValue(*TreeWith("inner", GValue(3)))},
        {"no tree", GValue(std::vector<GValue::TreePtr>{GValue::TreePtr()})},
        {"list", GValue(std::vector<int>{1, 2, 3})},
        {"long text list", GValue(std::vector<std::string>{std::string(40, 'a'), "b"})},
        {"empty list", GValue(std::vector<unsigned int>())},
    };
}
}  // namespace

// Texts just under, at and over what a value keeps in itself, made every
// way a text value is made, read back whole, compared and written.
TEST(GValueStorageTest, TextsOfEveryLengthAroundTheInlineLimitReadBackWhole)
{
    for (const size_t length : {0u, 1u, 15u, 16u, 23u, 24u, 25u, 26u, 200u})
    {
        SCOPED_TRACE(length);
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        const GValue made[] = {GValue(text), GValue(text.c_str()), GValue(std::vector<std::string>{text}),
                               GValue(std::set<std::string>{text}), RoundTrip(GValue(text))};
        for (const GValue& value : made)
        {
            EXPECT_EQ(GValue::kValueType_string, value.GetValueType());
            EXPECT_EQ(1u, value.GetCount());
            EXPECT_EQ(text, TextOf(value));
            std::string asText;
            EXPECT_EQ(0u, value.GetValueAsUTF8String(asText));
            EXPECT_EQ(text, asText);
            std::vector<std::string> texts;
            EXPECT_EQ(0u, value.GetUTF8StringVectorValue(texts));
            EXPECT_EQ(std::vector<std::string>{text}, texts);
            EXPECT_TRUE(value == GValue(text));
            EXPECT_TRUE(value != GValue(text + "z"));
            if (length > 0)
            {
                std::string last = text;
                last.back() = '#';
                EXPECT_TRUE(value != GValue(last));
                EXPECT_TRUE(value != GValue(text.substr(0, length - 1)));
            }
        }
    }
}

// Every storage copied over every other, and a copy of each replaced: the
// target reads as the source, and neither copy follows the other's change.
TEST(GValueStorageTest, CopiesOverEveryOtherStorageAreWholeAndIndependent)
{
    for (const SKept& from : EveryStorage())
        for (const SKept& to : EveryStorage())
        {
            SCOPED_TRACE(std::string(from.name) + " over " + to.name);
            GValue target(to.value);
            target = from.value;
            EXPECT_EQ(from.value.GetValueType(), target.GetValueType());
            EXPECT_EQ(from.value.GetCount(), target.GetCount());
            EXPECT_TRUE(target == from.value);

            GValue copy(target);
            target = to.value;
            EXPECT_TRUE(copy == from.value);
            EXPECT_TRUE(target == to.value);
            const GValue& self = copy;
            copy = self;
            EXPECT_TRUE(copy == from.value);
        }
}

// A value given one of its own tree's entries: the tree may go when the
// value lets go of it, so the entry must be taken first.
TEST(GValueStorageTest, AssigningAnEntryOfItsOwnTreeKeepsTheEntry)
{
    for (const SKept& inner : EveryStorage())
    {
        SCOPED_TRACE(inner.name);
        GValue holder(std::vector<GValue::TreePtr>{TreeWith("inner", inner.value)});
        GValue::TreePtr tree;
        ASSERT_EQ(0u, holder.GetKVTreeValuePtr(tree, 0));
        const GValue* entry = tree->GetValuePtrForKey("inner");
        tree.reset();
        holder = *entry;
        EXPECT_TRUE(holder == inner.value);
        EXPECT_EQ(inner.value.GetValueType(), holder.GetValueType());
        EXPECT_EQ(inner.value.GetCount(), holder.GetCount());
    }
}

// A value changed through the tree's writable pointer changes that tree
// only: a copy of the tree made before keeps every old value.
TEST(GValueStorageTest, ChangesThroughAWritablePointerStayInThatTree)
{
    GKVTree original;
    for (const SKept& kept : EveryStorage())
        original.SetValueForKey(kept.value, kept.name);
    const GKVTree before(original);
    for (const SKept& kept : EveryStorage())
    {
        GValue* writable = original.GetWritableValuePtrForKey(kept.name);
        ASSERT_NE(nullptr, writable);
        *writable = std::string(30, 'w');
    }
    for (const SKept& kept : EveryStorage())
    {
        SCOPED_TRACE(kept.name);
        EXPECT_TRUE(*before.GetValuePtrForKey(kept.name) == kept.value);
        EXPECT_EQ(std::string(30, 'w'), TextOf(*original.GetValuePtrForKey(kept.name)));
    }
}

// Items compare alike however each side keeps them; tags are not compared.
TEST(GValueStorageTest, EqualityIsTheSameWhereverTheItemsAreKept)
{
    struct SCase
    {
        const char* name;
        GValue a;
        GValue b;
        bool equal;
    };
    const GValue::TreePtr shared = TreeWith("x", GValue(1));
    const SCase cases[] = {
        {"number, list of one", GValue(7), GValue(std::vector<int>{7}), true},
        {"number, read from XML", GValue(7u), RoundTrip(GValue(7u)), true},
        {"long text, read from XML", GValue(std::string(60, 'q')), RoundTrip(GValue(std::string(60, 'q'))), true},
        {"inline text, shared text", GValue(std::string(24, 'q')), GValue(std::string(25, 'q')), false},
        {"text, number", GValue("0"), GValue(0), false},
        {"empty text, zero", GValue(""), GValue(0u), false},
        {"equal trees", GValue(*TreeWith("x", GValue(1))), GValue(*TreeWith("x", GValue(1u))), true},
        {"different trees", GValue(*TreeWith("x", GValue(1))), GValue(*TreeWith("x", GValue(2))), false},
        {"shared tree, list of one", GValue(std::vector<GValue::TreePtr>{shared}),
         GValue(std::vector<GValue::TreePtr>{shared}), true},
        {"tree, no tree", GValue(*TreeWith("x", GValue(1))), GValue(std::vector<GValue::TreePtr>{nullptr}), false},
        {"list, its first item", GValue(std::vector<int>{7, 8}), GValue(7), false},
        {"lists", GValue(std::vector<std::string>{"a", std::string(30, 'b')}),
         GValue(std::vector<std::string>{"a", std::string(30, 'b')}), true},
        {"empty lists of two types", GValue(std::vector<int>()), GValue(std::vector<std::string>()), true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equal, c.a == c.b);
        EXPECT_EQ(c.equal, c.b == c.a);
        EXPECT_EQ(!c.equal, c.a != c.b);
    }
}

// A raw store under a tag of another kind reads as that kind's empty item,
// as before, and is written as the number it is.
TEST(GValueStorageTest, RawStoreUnderAStringOrTreeTagReadsEmpty)
{
    GValue text;
    text.Assign(42ull, GValue::kValueType_string);
    EXPECT_EQ("", TextOf(text));
    GValue tree;
    tree.Assign(42ull, GValue::kValueType_kvtree);
    GValue::TreePtr got = boost::make_shared<GKVTree>();
    EXPECT_EQ(0u, tree.GetKVTreeValuePtr(got, 0));
    EXPECT_EQ(nullptr, got);
    std::ostringstream xml;
    text.WriteToXMLStream(xml, "", false, 0);
    EXPECT_EQ("<value type=\"string\" size=\"1\"><integer>42</integer></value>", xml.str());
}

// A text read in place gives what a copying read gives, for texts kept in
// the value, shared, in lists and under a raw store, and fails alike.
TEST(GValueStorageTest, TextsReadInPlaceMatchTheCopyingRead)
{
    GValue raw;
    raw.Assign(42ull, GValue::kValueType_string);
    struct Case
    {
        const char* what;
        GValue value;
        unsigned index;
    };
    const std::vector<Case> cases = {
        {"empty", GValue(std::string()), 0},
        {"inline", GValue(std::string("FontFace")), 0},
        {"at the limit", GValue(std::string(24, 'x')), 0},
        {"shared", GValue(std::string(25, 'y')), 0},
        {"second of a list", GValue(std::vector<std::string>{"a", std::string(40, 'b')}), 1},
        {"past a list", GValue(std::vector<std::string>{"a"}), 1},
        {"past a single text", GValue(std::string("a")), 1},
        {"empty list", GValue(std::vector<std::string>()), 0},
        {"a number", GValue(7), 0},
        {"raw store", raw, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string copied = "before";
        std::string_view viewed = "before";
        const TUInt32 copyError = c.value.GetUTF8StringValue(copied, c.index);
        EXPECT_EQ(copyError, c.value.GetUTF8StringView(viewed, c.index));
        if (copyError == 0)
            EXPECT_EQ(copied, std::string(viewed));
        else
            EXPECT_EQ("before", viewed);
    }
    // The view reads the value's own bytes, not a copy of them.
    const GValue kept(std::string("name"));
    std::string_view first;
    std::string_view second;
    ASSERT_EQ(0u, kept.GetUTF8StringView(first, 0));
    ASSERT_EQ(0u, kept.GetUTF8StringView(second, 0));
    EXPECT_EQ(first.data(), second.data());
}

// The signed read of a single number is made in place; every other value
// takes the checked read. Both give the same code and write only on success.
TEST(GValueStorageTest, SignedReadsInPlaceAndCheckedAgree)
{
    const auto tagged = [](unsigned long long store, GValue::EValueType type)
    {
        GValue value;
        value.Assign(store, type);
        return value;
    };
    struct Case
    {
        const char* what;
        GValue value;
        unsigned index;
        TUInt32 error;
        int read;
        TUInt32 count;
    };
    const std::vector<Case> cases = {
        {"a number", GValue(7), 0, 0, 7, 1},
        {"a negative number", GValue(-1), 0, 0, -1, 1},
        {"the smallest", GValue(std::numeric_limits<int>::min()), 0, 0, std::numeric_limits<int>::min(), 1},
        {"the largest", GValue(std::numeric_limits<int>::max()), 0, 0, std::numeric_limits<int>::max(), 1},
        {"a sign-extended store", tagged(~4ull, GValue::kValueType_long), 0, 0, -5, 1},
        {"a store of 33 bits", tagged(1ull << 32, GValue::kValueType_long), 0, GValue::kValueConversionError, 0, 1},
        {"a store not sign-extended", tagged(0xFFFFFFFFull, GValue::kValueType_long), 0, GValue::kValueConversionError,
         0, 1},
        {"past a single number", GValue(7), 1, GValue::kArrayIndexError, 0, 1},
        {"second of a list", GValue(std::vector<int>{3, -9}), 1, 0, -9, 2},
        {"past a list", GValue(std::vector<int>{3, -9}), 2, GValue::kArrayIndexError, 0, 2},
        {"an empty list", GValue(std::vector<int>()), 0, GValue::kArrayIndexError, 0, 0},
        {"an unsigned number", GValue(7u), 0, GValue::kValueTypeError, 0, 1},
        {"a short", GValue(static_cast<short>(7)), 0, GValue::kValueTypeError, 0, 1},
        {"a text", GValue(std::string("7")), 0, GValue::kValueTypeError, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int read = 12345;
        EXPECT_EQ(c.error, c.value.GetLongValue(read, c.index));
        EXPECT_EQ(c.error == 0 ? c.read : 12345, read);
        EXPECT_EQ(c.count, c.value.GetCount());
    }
}
