#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "GKVTree.h"
#include "GValue.h"

TEST(GKVTreeTest, OneEntryPerKeyInByteOrder)
{
    GKVTree tree;
    tree.SetValueForKey(GValue(1), "B");
    tree.SetValueForKey(GValue(2), "a");
    tree.SetValueForKey(GValue(3), "A");
    tree.SetValueForKey(GValue(4), "B");
    std::vector<std::string> keys{"x"};
    tree.GetKeys(keys);
    EXPECT_EQ((std::vector<std::string>{"x", "A", "B", "a"}), keys);
    int n = 0;
    EXPECT_EQ(0u, tree.GetValuePtrForKey("B")->GetLongValue(n, 0));
    EXPECT_EQ(4, n);
}

TEST(GKVTreeTest, AbsentKeys)
{
    GKVTree tree;
    tree.SetValueForKey(GValue(1), "a");
    EXPECT_EQ(GValue::kValueType_NULL, tree.GetValueTypeForKey("b"));
    EXPECT_EQ(nullptr, tree.GetValuePtrForKey("b"));
    EXPECT_EQ(nullptr, tree.GetWritableValuePtrForKey("b"));
    tree.ClearValueForKey("b");
    EXPECT_EQ(GValue::kValueType_long, tree.GetValueTypeForKey("a"));
    tree.ClearValueForKey("a");
    EXPECT_EQ(tree.begin(), tree.end());

    // The map takes the empty key; only the XML reader refuses it.
    tree.SetValueForKey(GValue("e"), "");
    EXPECT_NE(nullptr, tree.GetValuePtrForKey(""));
}

TEST(GKVTreeTest, CopiesShareValuesAndNestedTrees)
{
    GKVTree nested;
    nested.SetValueForKey(GValue(1), "n");
    GKVTree source;
    source.SetValueForKey(GValue("x"), "s");
    source.SetValueForKey(GValue(std::vector<GValue::TreePtr>{boost::make_shared<GKVTree>(nested)}), "t");

    source.Assign(source);
    EXPECT_EQ(2u, [&] { std::vector<std::string> k; source.GetKeys(k); return k.size(); }());

    GKVTree copy(source);
    EXPECT_TRUE(copy == source);
    copy.SetValueForKey(GValue(5), "s");
    EXPECT_EQ(GValue::kValueType_string, source.GetValueTypeForKey("s"));

    GValue::TreePtr inner;
    ASSERT_EQ(0u, copy.GetValuePtrForKey("t")->GetKVTreeValuePtr(inner, 0));
    inner->SetValueForKey(GValue(2), "added");
    GValue::TreePtr innerOfSource;
    ASSERT_EQ(0u, source.GetValuePtrForKey("t")->GetKVTreeValuePtr(innerOfSource, 0));
    EXPECT_NE(nullptr, innerOfSource->GetValuePtrForKey("added"));

    GValue* writable = copy.GetWritableValuePtrForKey("s");
    ASSERT_NE(nullptr, writable);
    *writable = "changed";
    EXPECT_EQ(GValue::kValueType_string, copy.GetValueTypeForKey("s"));
}

TEST(GKVTreeTest, EqualityNeedsTheSameKeysAndEqualItems)
{
    GKVTree a;
    a.SetValueForKey(GValue(7), "k");
    GKVTree b;
    b.SetValueForKey(GValue(7u), "k");
    EXPECT_TRUE(a == b);
    b.SetValueForKey(GValue(7u), "extra");
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(b != a);
    EXPECT_TRUE(GKVTree() == GKVTree());
    GKVTree c;
    c.SetValueForKey(GValue(8), "k");
    EXPECT_TRUE(a != c);
}

TEST(GKVTreeTest, IsEscapedCharacterCountsPrecedingEscapes)
{
    const GKVTree tree;
    struct Case
    {
        std::string text;
        unsigned long index;
        bool escaped;
    };
    const std::vector<Case> cases = {
        {"a\\\\\\b", 4, true},
        {"a\\\\b", 3, false},
        {"\\b", 1, true},
        {"ab", 1, false},
        {"\\b", 0, false},
        {"a\\", 2, false},
        {std::string(100000, '\\') + "b", 100000, false},
        {std::string(99999, '\\') + "b", 99999, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.escaped, tree.IsEscapedCharacter(c.text, c.index, '\\')) << c.index;
}

// Small and large trees alike find each key, among keys of the same length
// differing in one byte, prefixes and the empty key, and nothing for keys
// next to them.
TEST(GKVTreeTest, LookUpsFindExactKeysInTreesOfEverySize)
{
    std::vector<std::string> keys = {"", "name", "namf", "nam", "names", "primary", "secondary", "type"};
    for (int i = 0; keys.size() < 30; ++i)
        keys.push_back("key" + std::to_string(i));
    for (const size_t size : {1u, 2u, 7u, 8u, 9u, 30u})
    {
        SCOPED_TRACE(size);
        GKVTree tree;
        for (size_t i = 0; i < size; ++i)
            tree.SetValueForKey(GValue(static_cast<int>(i)), keys[i]);
        for (size_t i = 0; i < size; ++i)
        {
            SCOPED_TRACE(keys[i]);
            const GValue* found = tree.GetValuePtrForKey(keys[i]);
            ASSERT_NE(nullptr, found);
            int n = -1;
            EXPECT_EQ(0u, found->GetLongValue(n, 0));
            EXPECT_EQ(static_cast<int>(i), n);
            EXPECT_EQ(found, tree.GetWritableValuePtrForKey(keys[i]));
        }
        for (size_t i = size; i < keys.size(); ++i)
        {
            EXPECT_EQ(nullptr, tree.GetValuePtrForKey(keys[i])) << keys[i];
            EXPECT_EQ(nullptr, tree.GetWritableValuePtrForKey(keys[i])) << keys[i];
        }
        for (const char* absent : {"Name", "nameX", "nbme", "typ", "key", "secondarY"})
            EXPECT_EQ(nullptr, tree.GetValuePtrForKey(absent)) << absent;
    }
}

// Keys that agree in their first 8 bytes, differ only past them, in length
// or in a byte at or above 0x80, or hold NUL bytes: each is found as
// itself, and iteration and the writer keep byte order, in small trees and
// in trees searched by halves.
TEST(GKVTreeTest, KeysSharingTheirFirstBytesAreToldApartAndKeptInByteOrder)
{
    const std::vector<std::string> keys = {std::string("ab\0", 3),
                                           "ab",
                                           std::string("ab\0c", 4),
                                           "abcdefgh",
                                           "abcdefghi",
                                           "abcdefghj",
                                           "abcdefgh\xff",
                                           "abcdefg",
                                           "abcdefgi",
                                           "\x80",
                                           "\x7f",
                                           "kFontFaceChangeNotification_NewFamilyID",
                                           "kFontFaceChangeNotification_OldFamilyID",
                                           "abcdefghij",
                                           "b"};
    for (const size_t size : {size_t{4}, size_t{8}, keys.size()})
    {
        SCOPED_TRACE(size);
        GKVTree tree;
        // Added in an order other than their own.
        for (size_t i = size; i-- > 0;)
            tree.SetValueForKey(GValue(static_cast<int>(i)), keys[i]);
        for (size_t i = 0; i < keys.size(); ++i)
        {
            const GValue* found = tree.GetValuePtrForKey(keys[i]);
            if (i >= size)
            {
                EXPECT_EQ(nullptr, found) << i;
                continue;
            }
            ASSERT_NE(nullptr, found) << i;
            int n = -1;
            EXPECT_EQ(0u, found->GetLongValue(n, 0));
            EXPECT_EQ(static_cast<int>(i), n);
        }
        std::vector<std::string> expected(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(size));
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> visited;
        for (const auto& entry : tree)
            visited.push_back(entry.first);
        EXPECT_EQ(expected, visited);
    }
}

TEST(GKVTreeTest, AValueStaysPutWhileOtherKeysAreAddedAndRemoved)
{
    GKVTree tree;
    tree.SetValueForKey(GValue(std::string("kept")), "m");
    const GValue* kept = tree.GetValuePtrForKey("m");
    for (int i = 0; i < 40; ++i)
        tree.SetValueForKey(GValue(i), "k" + std::to_string(i));
    for (int i = 0; i < 40; i += 2)
        tree.ClearValueForKey("k" + std::to_string(i));
    EXPECT_EQ(kept, tree.GetValuePtrForKey("m"));
    std::string text;
    EXPECT_EQ(0u, kept->GetUTF8StringValue(text, 0));
    EXPECT_EQ("kept", text);
    EXPECT_EQ(21u, tree.size());
    // A value copied from an entry of the same tree into a new key.
    tree.SetValueForKey(*kept, "n");
    EXPECT_EQ(0u, tree.GetValuePtrForKey("n")->GetUTF8StringValue(text, 0));
    EXPECT_EQ("kept", text);
}

namespace
{
// The tree's entries as key and text pairs, in iteration order.
std::vector<std::pair<std::string, std::string>> Texts(const GKVTree& tree)
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& entry : tree)
    {
        std::string text;
        EXPECT_EQ(0u, entry.second.GetUTF8StringValue(text, 0)) << entry.first;
        texts.emplace_back(entry.first, text);
    }
    return texts;
}
}  // namespace

// Trees with no entry, one, as many as the tree holds in itself (4), one
// more, and many: copies, moves and assignments hold entries of their own;
// erased entries free their places for later keys while the entries that
// stay keep their addresses. Under ASan a place freed twice, an entry
// leaked or one read after its erasure fails the test.
TEST(GKVTreeTest, EntriesInsideAndBeyondTheTreeSurviveCopiesMovesAndErasures)
{
    // Texts short enough to sit in a value and too long to.
    const auto textOf = [](size_t i)
    { return i % 2 == 0 ? "v" + std::to_string(i) : std::string(40, static_cast<char>('a' + i % 26)); };
    for (const size_t size : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{12}})
    {
        SCOPED_TRACE(size);
        GKVTree tree;
        std::vector<std::pair<std::string, std::string>> expected;
        for (size_t i = size; i-- > 0;)
            tree.SetValueForKey(GValue(textOf(i)), "key" + std::to_string(i + 10));
        for (size_t i = 0; i < size; ++i)
            expected.emplace_back("key" + std::to_string(i + 10), textOf(i));
        ASSERT_EQ(expected, Texts(tree));

        const GKVTree copied(tree);
        GKVTree assigned;
        for (int i = 0; i < 7; ++i)
            assigned.SetValueForKey(GValue(i), "old" + std::to_string(i));
        assigned = tree;
        GKVTree toMove(tree);
        GKVTree moved(std::move(toMove));
        GKVTree toMoveAssign(tree);
        GKVTree moveAssigned;
        moveAssigned.SetValueForKey(GValue(1), "old");
        moveAssigned = std::move(toMoveAssign);
        GKVTree& self = assigned;
        assigned = self;
        for (const GKVTree* other : std::vector<const GKVTree*>{&copied, &assigned, &moved, &moveAssigned})
        {
            EXPECT_EQ(expected, Texts(*other));
            EXPECT_TRUE(*other == tree);
            // Each holds entries of its own.
            for (const auto& entry : *other)
                EXPECT_NE(&entry.second, tree.GetValuePtrForKey(entry.first));
        }
        // A change to a copy leaves the source alone.
        if (size > 0)
        {
            moved.SetValueForKey(GValue(std::string("changed")), "key10");
            EXPECT_EQ(expected, Texts(tree));
        }

        // Every other key erased, then new keys take the freed places; the
        // entries left keep their addresses and values.
        std::vector<std::pair<std::string, const GValue*>> kept;
        for (size_t i = 0; i < size; ++i)
        {
            const std::string key = "key" + std::to_string(i + 10);
            if (i % 2 == 0)
                tree.ClearValueForKey(key);
            else
                kept.emplace_back(key, tree.GetValuePtrForKey(key));
        }
        EXPECT_EQ(kept.size(), tree.size());
        for (size_t i = 0; i < size; ++i)
            tree.SetValueForKey(GValue(std::string("new") + std::to_string(i)), "new" + std::to_string(i + 10));
        EXPECT_EQ(kept.size() + size, tree.size());
        for (const auto& [key, value] : kept)
        {
            EXPECT_EQ(value, tree.GetValuePtrForKey(key)) << key;
            std::string text;
            EXPECT_EQ(0u, value->GetUTF8StringValue(text, 0));
            EXPECT_EQ(std::string(40, text[0]), text) << key;
        }
        for (size_t i = 0; i < size; ++i)
        {
            std::string text;
            ASSERT_NE(nullptr, tree.GetValuePtrForKey("new" + std::to_string(i + 10)));
            EXPECT_EQ(0u, tree.GetValuePtrForKey("new" + std::to_string(i + 10))->GetUTF8StringValue(text, 0));
            EXPECT_EQ("new" + std::to_string(i), text);
        }
        // Emptied and filled again.
        tree.Clear();
        EXPECT_TRUE(tree.empty());
        tree.SetValueForKey(GValue(std::string("again")), "a");
        EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"a", "again"}}), Texts(tree));
    }
}
