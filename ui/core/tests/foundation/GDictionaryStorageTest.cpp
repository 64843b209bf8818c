// Dictionaries keep short keys and number or text values in their entries
// and share arrays and objects between copies: keys of every length, copies,
// conversions and comparisons read the same whichever way they are kept.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GDictionary.h"

namespace
{
std::string KeyOfLength(size_t length, char last)
{
    std::string key(length, 'k');
    if (length > 0)
        key.back() = last;
    return key;
}
}  // namespace

// Keys just under, at and over what an entry keeps in itself, several
// sharing all but their last byte: each is found, listed once in byte
// order, removed alone, and a copy of the dictionary is its own.
TEST(GDictionaryStorageTest, KeysOfEveryLengthAroundTheInlineLimitAreKeptWhole)
{
    GDictionary dictionary;
    std::set<std::string> keys;
    for (const size_t length : {0u, 1u, 15u, 16u, 47u, 48u, 49u, 50u, 300u})
        for (const char last : {'a', 'b'})
        {
            const std::string key = KeyOfLength(length, last);
            keys.insert(key);
            dictionary.Set(key, GDictValue::String(key));
        }
    EXPECT_EQ(keys.size(), dictionary.Count());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), dictionary.GetKeys());
    for (const std::string& key : keys)
    {
        SCOPED_TRACE(key.size());
        EXPECT_TRUE(dictionary.Contains(key));
        EXPECT_EQ(key, dictionary.GetString(key));
    }
    EXPECT_FALSE(dictionary.Contains(KeyOfLength(48, 'c')));
    EXPECT_FALSE(dictionary.Contains(KeyOfLength(300, 'c')));
    EXPECT_FALSE(dictionary.Contains(std::string(301, 'k')));

    GDictionary copy(dictionary);
    EXPECT_TRUE(copy == dictionary);
    copy.Remove(KeyOfLength(49, 'a'));
    copy.Remove(KeyOfLength(16, 'b'));
    copy.Set(KeyOfLength(300, 'a'), GDictValue::UInt32(1));
    EXPECT_EQ(keys.size() - 2, copy.Count());
    EXPECT_FALSE(copy.Contains(KeyOfLength(49, 'a')));
    EXPECT_TRUE(copy.Contains(KeyOfLength(49, 'b')));
    EXPECT_FALSE(copy == dictionary);
    EXPECT_EQ(keys.size(), dictionary.Count());
    EXPECT_EQ(KeyOfLength(300, 'a'), dictionary.GetString(KeyOfLength(300, 'a')));

    // Assigned over a dictionary holding other long and short keys.
    GDictionary assigned;
    assigned.Set(std::string(200, 'z'), GDictValue::Bool(true));
    assigned.Set("z", GDictValue::Bool(true));
    assigned = dictionary;
    EXPECT_TRUE(assigned == dictionary);
    EXPECT_FALSE(assigned.Contains("z"));
}

// The pointer a look-up gives stays good while other keys come and go.
TEST(GDictionaryStorageTest, ALookedUpValueStaysWhileOtherKeysAreSetAndRemoved)
{
    GDictionary dictionary;
    dictionary.Set("kFontFaceChangeNotification_NewDisplayName", GDictValue::String(std::string(64, 'n')));
    const GDictValue* value = dictionary.Get("kFontFaceChangeNotification_NewDisplayName");
    ASSERT_NE(nullptr, value);
    for (int i = 0; i < 200; ++i)
        dictionary.Set("key" + std::to_string(i) + std::string(static_cast<size_t>(i % 60), 'x'), GDictValue::Int32(i));
    for (int i = 0; i < 200; i += 2)
        dictionary.Remove("key" + std::to_string(i) + std::string(static_cast<size_t>(i % 60), 'x'));
    EXPECT_EQ(value, dictionary.Get("kFontFaceChangeNotification_NewDisplayName"));
    ASSERT_NE(nullptr, value->GetString());
    EXPECT_EQ(std::string(64, 'n'), *value->GetString());
    EXPECT_EQ(101u, dictionary.Count());
}

// Every number kind through every numeric reader.
TEST(GDictionaryStorageTest, NumbersConvertAlikeFromEveryKind)
{
    struct SCase
    {
        const char* name;
        GDictValue value;
        TUInt32 uint32;
        TUInt64 uint64;
        TSInt64 int64;
        double real;
        bool truth;
    };
    const TUInt64 all = std::numeric_limits<TUInt64>::max();
    const SCase cases[] = {
        {"true", GDictValue::Bool(true), 1, 1, 1, 1.0, true},
        {"false", GDictValue::Bool(false), 0, 0, 0, 0.0, false},
        {"int8 -1", GDictValue::Int8(-1), 0xFFFFFFFFu, all, -1, -1.0, true},
        {"uint8 255", GDictValue::UInt8(255), 255, 255, 255, 255.0, true},
        {"int16 -300", GDictValue::Int16(-300), static_cast<TUInt32>(-300), static_cast<TUInt64>(-300), -300, -300.0,
         true},
        {"int32 min", GDictValue::Int32(std::numeric_limits<TSInt32>::min()), 0x80000000u, 0xFFFFFFFF80000000ull,
         std::numeric_limits<TSInt32>::min(), -2147483648.0, true},
        {"uint32 max", GDictValue::UInt32(0xFFFFFFFFu), 0xFFFFFFFFu, 0xFFFFFFFFull, 0xFFFFFFFFll, 4294967295.0, true},
        {"uint64 max", GDictValue::UInt64(all), 0xFFFFFFFFu, all, -1, 18446744073709551615.0, true},
        {"double -2.5", GDictValue::Double(-2.5), 0, 0, -2, -2.5, true},
        {"double 7.75", GDictValue::Double(7.75), 7, 7, 7, 7.75, true},
        {"double 0", GDictValue::Double(0.0), 0, 0, 0, 0.0, false},
        {"text", GDictValue::String("12"), 0, 0, 0, 0.0, false},
        {"null", GDictValue::Null(), 0, 0, 0, 0.0, false},
        {"none", GDictValue(), 0, 0, 0, 0.0, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.uint32, c.value.GetUInt32());
        EXPECT_EQ(c.uint64, c.value.GetUInt64());
        EXPECT_EQ(c.int64, c.value.GetInt64());
        EXPECT_DOUBLE_EQ(c.real, c.value.GetDouble());
        EXPECT_EQ(c.truth, c.value.GetBool());
        EXPECT_TRUE(c.value == c.value);
    }
}

// Kinds are compared before contents; arrays and dictionaries by content,
// objects never; copies of an array or object read what the original holds.
TEST(GDictionaryStorageTest, CopiesAndComparisonsOfEveryKind)
{
    EXPECT_TRUE(GDictValue::Int32(1) != GDictValue::UInt32(1));
    EXPECT_TRUE(GDictValue::Int8(-1) == GDictValue::Int8(-1));
    EXPECT_TRUE(GDictValue::Double(1.5) == GDictValue::Double(1.5));
    EXPECT_TRUE(GDictValue::String(std::string(40, 's')) == GDictValue::String(std::string(40, 's')));
    EXPECT_TRUE(GDictValue::String("a") != GDictValue::String("b"));

    const GDictValue array =
        GDictValue::Array({GDictValue::UInt32(4), GDictValue::String(std::string(30, 'x')), GDictValue::Null()});
    const GDictValue arrayCopy = array;
    ASSERT_NE(nullptr, arrayCopy.GetArray());
    EXPECT_EQ(3u, arrayCopy.GetArray()->size());
    EXPECT_EQ(std::string(30, 'x'), *(*arrayCopy.GetArray())[1].GetString());
    EXPECT_TRUE(arrayCopy == array);
    EXPECT_TRUE(array == GDictValue::Array(
                             {GDictValue::UInt32(4), GDictValue::String(std::string(30, 'x')), GDictValue::Null()}));
    EXPECT_TRUE(array != GDictValue::Array({GDictValue::UInt32(4)}));
    EXPECT_EQ(nullptr, array.GetString());
    EXPECT_EQ(nullptr, array.GetDictionary());
    EXPECT_EQ(nullptr, array.GetObject());

    GDictionaryPtr inner = GDictionary::Make();
    inner->Set("fontID", GDictValue::UInt32(9));
    const GDictValue dictionary = GDictValue::Dictionary(inner);
    GDictionaryPtr equalInner = GDictionary::Make();
    equalInner->Set("fontID", GDictValue::UInt32(9));
    EXPECT_EQ(inner, dictionary.GetDictionary());
    EXPECT_TRUE(dictionary == GDictValue::Dictionary(equalInner));
    EXPECT_EQ(nullptr, dictionary.GetArray());
    EXPECT_EQ(GDictValue::kKind_None, GDictValue::Dictionary(nullptr).GetKind());

    const auto held = std::make_shared<int>(5);
    const GDictValue object = GDictValue::Object(held);
    const GDictValue objectCopy = object;
    ASSERT_NE(nullptr, objectCopy.GetObjectAs<std::shared_ptr<int>>());
    EXPECT_EQ(held, *objectCopy.GetObjectAs<std::shared_ptr<int>>());
    EXPECT_EQ(nullptr, objectCopy.GetObjectAs<int>());
    EXPECT_EQ(nullptr, GDictValue::UInt32(5).GetObjectAs<int>());
    EXPECT_FALSE(object == objectCopy);
}

// The same entries set in other orders and with removals between land in
// different places; the dictionaries still list the same keys in order and
// compare equal, and a differing value or a missing key tells them apart.
TEST(GDictionaryStorageTest, TheSameEntriesInAnyOrderListAndCompareAlike)
{
    const std::vector<std::string> keys = {"e",
                                           "kFontFaceChangeNotification_FontID",
                                           "a",
                                           std::string(60, 'c'),
                                           "kFontFaceChangeNotification_NewFamilyID",
                                           "b",
                                           ""};
    GDictionary forward;
    for (const std::string& key : keys)
        forward.Set(key, GDictValue::String(key));
    GDictionary backward;
    backward.Set("removed", GDictValue::Bool(true));
    backward.Set("also removed", GDictValue::Bool(true));
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
    {
        backward.Set(*it, GDictValue::UInt32(0));
        if (it == keys.rbegin() + 2)
        {
            backward.Remove("removed");
            backward.Remove("also removed");
        }
    }
    for (const std::string& key : keys)
        backward.Set(key, GDictValue::String(key));

    const std::set<std::string> sorted(keys.begin(), keys.end());
    EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.end()), forward.GetKeys());
    EXPECT_EQ(forward.GetKeys(), backward.GetKeys());
    EXPECT_EQ(keys.size(), backward.Count());
    EXPECT_TRUE(forward == backward);
    EXPECT_TRUE(backward == forward);

    backward.Set("a", GDictValue::String("other"));
    EXPECT_FALSE(forward == backward);
    backward.Set("a", GDictValue::String("a"));
    backward.Remove("e");
    backward.Set("f", GDictValue::String("e"));
    EXPECT_FALSE(forward == backward);
    EXPECT_FALSE(backward == forward);
}

// A copy, and an assignment over a dictionary holding other entries, of
// dictionaries with gaps in their first slots and entries beyond them: each
// holds the source's entries alone, by value, and outlives the source.
TEST(GDictionaryStorageTest, CopiesAndAssignmentsHoldTheSourcesEntriesAlone)
{
    struct SCase
    {
        const char* name;
        size_t entries;
        std::vector<size_t> removed;
    };
    const std::vector<SCase> cases = {
        {"empty", 0, {}},
        {"inline with a gap", 3, {1}},
        {"spilled", 9, {}},
        {"spilled with gaps", 9, {0, 2, 7}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto source = std::make_unique<GDictionary>();
        std::set<std::string> expected;
        for (size_t i = 0; i < c.entries; ++i)
        {
            const std::string key = "key" + std::to_string(i) + std::string(i * 7, 'k');
            source->Set(key, GDictValue::String(std::string(20 + i, 'v')));
            expected.insert(key);
        }
        for (const size_t i : c.removed)
        {
            const std::string key = "key" + std::to_string(i) + std::string(i * 7, 'k');
            source->Remove(key);
            expected.erase(key);
        }
        GDictionary copy(*source);
        GDictionary assigned;
        for (int i = 0; i < 6; ++i)
            assigned.Set("old" + std::to_string(i), GDictValue::UInt32(1));
        assigned = *source;
        assigned = assigned;
        EXPECT_TRUE(copy == *source);
        EXPECT_TRUE(assigned == *source);
        source.reset();
        for (const GDictionary* made : {&copy, &assigned})
        {
            const std::vector<std::string> keys = made->GetKeys();
            EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.end()), keys);
            EXPECT_EQ(expected.size(), made->Count());
            for (const std::string& key : keys)
                EXPECT_EQ(20 + std::stoul(key.substr(3)), made->GetString(key).size()) << key;
            EXPECT_FALSE(made->Contains("old0"));
        }
    }
}

// Setting a key a dictionary holds replaces its value where it is, also
// when a slot freed before it lies empty or the key went beyond the first
// entries; a new key takes the first free place. Each case is checked
// against a dictionary of the same entries made afresh.
TEST(GDictionaryStorageTest, SettingAHeldKeyReplacesItsValueWhereverFreePlacesLie)
{
    struct SCase
    {
        const char* name;
        std::vector<std::string> made;
        std::vector<std::string> removed;
        std::string set;
    };
    const SCase cases[] = {
        {"held after a freed first place", {"a", "b", "c"}, {"a"}, "c"},
        {"held after two freed places", {"a", "b", "c", "d"}, {"a", "b"}, "d"},
        {"held beyond the first four, one of them freed", {"a", "b", "c", "d", "e", "f"}, {"b"}, "f"},
        {"held among the first four with more beyond", {"a", "b", "c", "d", "e"}, {"a"}, "d"},
        {"new into a freed place", {"a", "b", "c", "d"}, {"c"}, "x"},
        {"new beyond the first four", {"a", "b", "c", "d"}, {}, "x"},
        {"new into an empty dictionary", {}, {}, "x"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GDictionary dictionary;
        std::map<std::string, TUInt32> expected;
        TUInt32 next = 1;
        for (const std::string& key : c.made)
        {
            dictionary.Set(key, GDictValue::UInt32(next));
            expected[key] = next++;
        }
        for (const std::string& key : c.removed)
        {
            dictionary.Remove(key);
            expected.erase(key);
        }
        dictionary.Set(c.set, GDictValue::UInt32(100));
        expected[c.set] = 100;

        GDictionary afresh;
        std::vector<std::string> keys;
        for (const auto& [key, value] : expected)
        {
            afresh.Set(key, GDictValue::UInt32(value));
            keys.push_back(key);
        }
        EXPECT_EQ(expected.size(), dictionary.Count());
        EXPECT_EQ(keys, dictionary.GetKeys());
        EXPECT_EQ(100u, dictionary.GetUInt32(c.set));
        EXPECT_TRUE(dictionary == afresh);
        // The key is held once: removing it leaves none behind.
        dictionary.Remove(c.set);
        EXPECT_FALSE(dictionary.Contains(c.set));
        EXPECT_EQ(expected.size() - 1, dictionary.Count());
    }
}

// A value of any kind assigned, copied or moved over a value of any kind
// holds the source's contents alone, the old ones released (ASan sees a
// leak or a double release); a value assigned an element of its own array
// keeps that element.
TEST(GDictionaryStorageTest, EveryKindAssignedOverEveryKindHoldsTheSourceAlone)
{
    GDictionaryPtr inner = GDictionary::Make();
    inner->Set("fontID", GDictValue::UInt32(9));
    const auto held = std::make_shared<int>(5);
    const std::vector<GDictValue> kinds = {
        GDictValue(),
        GDictValue::Bool(true),
        GDictValue::Int8(-3),
        GDictValue::UInt64(0xFFFFFFFFFFull),
        GDictValue::Double(-2.5),
        GDictValue::String(""),
        GDictValue::String("short"),
        GDictValue::String(std::string(100, 'L')),
        GDictValue::Array({GDictValue::String(std::string(40, 'a')), GDictValue::UInt32(1)}),
        GDictValue::Dictionary(inner),
        GDictValue::Null(),
        GDictValue::Object(held),
    };
    // Objects never compare equal: they are told by the object they hold.
    const auto same = [](const GDictValue& a, const GDictValue& b)
    {
        if (a.GetKind() != GDictValue::kKind_Object)
            return a == b;
        const auto* mine = a.GetObjectAs<std::shared_ptr<int>>();
        const auto* theirs = b.GetObjectAs<std::shared_ptr<int>>();
        return mine != nullptr && theirs != nullptr && *mine == *theirs;
    };
    for (size_t to = 0; to < kinds.size(); ++to)
        for (size_t from = 0; from < kinds.size(); ++from)
        {
            SCOPED_TRACE(std::to_string(from) + " over " + std::to_string(to));
            GDictValue copied = kinds[to];
            copied = kinds[from];
            EXPECT_TRUE(same(copied, kinds[from]));
            GDictValue source = kinds[from];
            GDictValue moved = kinds[to];
            moved = std::move(source);
            EXPECT_TRUE(same(moved, kinds[from]));
            const GDictValue constructed(std::move(moved));
            EXPECT_TRUE(same(constructed, kinds[from]));
            const GDictValue& itself = copied;
            copied = itself;
            EXPECT_TRUE(same(copied, kinds[from]));
        }
    EXPECT_EQ(inner, kinds[9].GetDictionary());
    EXPECT_EQ(2, inner.use_count());
    EXPECT_EQ(2, held.use_count());

    GDictValue array = GDictValue::Array({GDictValue::String(std::string(60, 'e')), GDictValue::UInt32(2)});
    array = (*array.GetArray())[0];
    ASSERT_NE(nullptr, array.GetString());
    EXPECT_EQ(std::string(60, 'e'), *array.GetString());
}
