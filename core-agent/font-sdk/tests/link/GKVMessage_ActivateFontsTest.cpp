#include "GKVMessage_ActivateFonts.h"

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GValue.h"

TEST(GKVMessage_ActivateFontsTest, NewMessageReadsTheDefaults)
{
    GKVMessage_ActivateFonts message;
    EXPECT_EQ("activateFonts", message.GetMessageAction());
    std::vector<TUInt32> ids{9};
    EXPECT_EQ(0u, message.GetFontIDs(ids));
    EXPECT_TRUE(ids.empty());
    GKVTree options;
    options.SetValueForKey(GValue(1u), "stale");
    EXPECT_EQ(0u, message.GetOptions(options));
    EXPECT_EQ(nullptr, options.GetValuePtrForKey("stale"));
    EXPECT_EQ("", message.GetActivationMode());
    EXPECT_TRUE(message.GetOverrideDuplicates());
    EXPECT_FALSE(message.GetSystemOverride());
    EXPECT_FALSE(message.GetIncludeDisplayNameInConflicts());
}

TEST(GKVMessage_ActivateFontsTest, OptionsAreKeptTogetherAndTheLastValueWins)
{
    GKVMessage_ActivateFonts message;
    ASSERT_EQ(0u, message.SetFontIDs({3, 1, 3}));
    ASSERT_EQ(0u, message.SetActivationMode("user-temporary"));
    ASSERT_EQ(0u, message.SetOverrideDuplicates(false));
    ASSERT_EQ(0u, message.SetSystemOverride(true));
    ASSERT_EQ(0u, message.SetSystemOverride(false));
    ASSERT_EQ(0u, message.SetIncludeDisplayNameInConflicts(true));

    // What the agent reads is the same, after the trip through XML.
    std::ostringstream xml;
    message.WriteToXMLStream(xml, "", true, 0);
    GKVMessage received;
    ASSERT_EQ(0u, received.SetFromXMLBuffer(xml.str().data(), xml.str().size()));
    const GKVMessage_ActivateFonts& view = static_cast<const GKVMessage_ActivateFonts&>(received);
    std::vector<TUInt32> ids;
    ASSERT_EQ(0u, view.GetFontIDs(ids));
    EXPECT_EQ((std::vector<TUInt32>{3, 1, 3}), ids);
    EXPECT_EQ("user-temporary", view.GetActivationMode());
    EXPECT_FALSE(view.GetOverrideDuplicates());
    EXPECT_FALSE(view.GetSystemOverride());
    EXPECT_TRUE(view.GetIncludeDisplayNameInConflicts());
    GKVTree options;
    ASSERT_EQ(0u, view.GetOptions(options));
    std::vector<std::string> keys;
    options.GetKeys(keys);
    EXPECT_EQ(4u, keys.size());
}

TEST(GKVMessage_ActivateFontsTest, ValuesOfTheWrongTypeAndMissingData)
{
    GKVMessage_ActivateFonts message;
    message.SetMessageDataValue("ids", GValue("1,2"));
    std::vector<TUInt32> ids{7};
    EXPECT_EQ(GValue::kValueTypeError, message.GetFontIDs(ids));
    EXPECT_TRUE(ids.empty());

    // "options" holding a number: the tree readers fail, a flag setter
    // replaces it by a tree with only its flag.
    message.SetMessageDataValue("options", GValue(5u));
    GKVTree options;
    EXPECT_NE(0u, message.GetOptions(options));
    EXPECT_NE(0u, message.SetActivationMode("system"));
    EXPECT_EQ(0u, message.SetSystemOverride(true));
    ASSERT_EQ(0u, message.GetOptions(options));
    std::vector<std::string> keys;
    options.GetKeys(keys);
    EXPECT_EQ((std::vector<std::string>{"system-override"}), keys);

    // A received message without "msg.data".
    GKVMessage bare;
    bare.SetMessageAction("deactivateFonts");
    const GKVMessage_ActivateFonts& view = static_cast<const GKVMessage_ActivateFonts&>(bare);
    EXPECT_EQ(CoreErrorCodes::kNotInitialized, view.GetFontIDs(ids));
    EXPECT_EQ(CoreErrorCodes::kNotInitialized, view.GetOptions(options));
    EXPECT_TRUE(view.GetOverrideDuplicates());
    EXPECT_EQ("", view.GetActivationMode());
}
