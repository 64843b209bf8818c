// The property-list reader: the value tree it builds and the documents it
// refuses without touching the caller's value.

#include <string>

#include <gtest/gtest.h>

#include "GPropertyList.h"

namespace
{
// Wraps the body in the XML declaration and the plist root, so that the cases differ only in what
// lies between.
std::string Plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

TEST(GPropertyListTest, ReadsEveryKindKeepingDictionaryOrder)
{
    GPlistValue root;
    // The key z appears twice. The first value stays and the repeat is dropped, so the dictionary
    // has three entries in the order z, a, d, which is neither sorted nor changed by the repeat.
    ASSERT_EQ(0u, GPropertyList::ReadString(Plist("<dict><!-- c --><key>z</key><string>last &amp; first</string>"
                                                  "<key>a</key><array><integer>-42</integer><real>2.5</real>"
                                                  "<true/><false/><string/></array>"
                                                  "<key>d</key><dict><key>when</key><date>2026-01-01T00:00:00Z</date>"
                                                  "<key>bytes</key><data>AAE=</data></dict>"
                                                  "<key>z</key><string>repeat</string></dict>"),
                                            root));
    ASSERT_TRUE(root.IsDictionary());
    ASSERT_EQ(3u, root.dictionary.size());
    EXPECT_EQ("z", root.dictionary[0].first);
    EXPECT_EQ("a", root.dictionary[1].first);
    EXPECT_EQ("d", root.dictionary[2].first);
    ASSERT_NE(nullptr, root.FindString("z"));
    EXPECT_EQ("last & first", *root.FindString("z"));
    const GPlistValue* list = root.Find("a");
    ASSERT_TRUE(list && list->IsArray());
    ASSERT_EQ(5u, list->array.size());
    EXPECT_EQ(-42, list->array[0].integer);
    EXPECT_DOUBLE_EQ(2.5, list->array[1].real);
    EXPECT_TRUE(list->array[2].boolean);
    // The kind is checked too, because a false flag alone would not show that a boolean had been
    // read.
    EXPECT_EQ(GPlistValue::kKind_Bool, list->array[3].kind);
    EXPECT_FALSE(list->array[3].boolean);
    EXPECT_TRUE(list->array[4].IsString());
    EXPECT_EQ("", list->array[4].text);
    const GPlistValue* inner = root.Find("d");
    ASSERT_TRUE(inner && inner->IsDictionary());
    // Dates have a kind of their own, and data keeps its base64 text as written, not decoded.
    EXPECT_EQ(GPlistValue::kKind_Date, inner->Find("when")->kind);
    EXPECT_EQ("AAE=", inner->Find("bytes")->text);
    // The key exists but holds an array. FindString gives null for that instead of an empty
    // string.
    EXPECT_EQ(nullptr, root.FindString("a"));
}

TEST(GPropertyListTest, RefusesMalformedDocumentsAndKeepsTheOldValue)
{
    std::string deep;
    // The loop includes its limit, so kMaxDepth + 1 arrays are nested, one more than the constant.
    for (int i = 0; i <= GPropertyList::kMaxDepth; ++i)
        deep += "<array>";
    for (int i = 0; i <= GPropertyList::kMaxDepth; ++i)
        deep += "</array>";
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"not xml", "<plist><dict>"},
        {"another root", "<kvtree/>"},
        {"empty plist", Plist("")},
        {"value without key", Plist("<dict><string>x</string></dict>")},
        {"key without value", Plist("<dict><key>k</key></dict>")},
        {"unknown element", Plist("<dict><key>k</key><set/></dict>")},
        {"integer with letters", Plist("<integer>12ab</integer>")},
        {"empty integer", Plist("<integer/>")},
        {"text between elements", Plist("<array>stray<string>x</string></array>")},
        {"too deep", Plist(deep)},
    };
    for (const auto& c : cases)
    {
        GPlistValue value;
        // Every case starts with a fresh value that already holds a string. A reader that filled
        // the caller's value while parsing would lose it before reaching the error.
        value.kind = GPlistValue::kKind_String;
        value.text = "kept";
        EXPECT_NE(0u, GPropertyList::ReadString(c.text, value)) << c.name;
        EXPECT_EQ("kept", value.text) << c.name;
    }
}

TEST(GPropertyListTest, EqualityIgnoresKeyOrderButNotValues)
{
    GPlistValue first, second, third;
    ASSERT_EQ(
        0u, GPropertyList::ReadString(Plist("<dict><key>a</key><true/><key>b</key><string>x</string></dict>"), first));
    ASSERT_EQ(
        0u, GPropertyList::ReadString(Plist("<dict><key>b</key><string>x</string><key>a</key><true/></dict>"), second));
    // Has the key order of the second document and differs from it only in the value of b. As the
    // first two compare equal, the inequality below comes from that value and not from the order.
    ASSERT_EQ(
        0u, GPropertyList::ReadString(Plist("<dict><key>b</key><string>y</string><key>a</key><true/></dict>"), third));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
}
}  // namespace
