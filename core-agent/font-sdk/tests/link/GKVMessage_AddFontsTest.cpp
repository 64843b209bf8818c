#include "GKVMessage_AddFonts.h"

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GValue.h"

TEST(GKVMessage_AddFontsTest, DefaultRequestReadsItsDefaultsAndHasNoLists)
{
    GKVMessage_AddFonts request;
    EXPECT_EQ("addFontsMessage", request.GetMessageAction());
    EXPECT_TRUE(request.GetAutoCreateSets());
    EXPECT_FALSE(request.GetAddCorruptOnly());
    EXPECT_EQ(0u, request.GetTargetWorkgroupID());
    EXPECT_EQ(kAddFontLocation_Vault, request.GetAddLocation());
    EXPECT_TRUE(request.GetTargetSetIDs().empty());
    std::vector<std::string> paths{"stale"};
    std::vector<TUInt32> ids{4};
    EXPECT_EQ(CoreErrorCodes::kNullPointer, request.GetPaths(paths));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, request.GetFontIds(ids));
    EXPECT_TRUE(paths.empty());
    EXPECT_TRUE(ids.empty());
}

TEST(GKVMessage_AddFontsTest, BothConstructorsWriteBothListsUnderTheirOwnKeys)
{
    GKVMessage_AddFonts byPath(std::vector<std::string>{"/a.ttf", "/fonts"}, {4, 5}, 3, kAddFontLocation_InPlace,
                               true, false);
    std::vector<std::string> paths;
    std::vector<TUInt32> ids{1};
    ASSERT_EQ(0u, byPath.GetPaths(paths));
    EXPECT_EQ((std::vector<std::string>{"/a.ttf", "/fonts"}), paths);
    ASSERT_EQ(0u, byPath.GetFontIds(ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ((std::vector<TUInt32>{4, 5}), byPath.GetTargetSetIDs());
    EXPECT_EQ(3u, byPath.GetTargetWorkgroupID());
    EXPECT_EQ(kAddFontLocation_InPlace, byPath.GetAddLocation());
    EXPECT_TRUE(byPath.GetAddCorruptOnly());
    EXPECT_FALSE(byPath.GetAutoCreateSets());

    GKVMessage_AddFonts byId(std::vector<TUInt32>{8, 9}, {}, 2, kAddFontLocation_Vault, false, true);
    ASSERT_EQ(0u, byId.GetPaths(paths));
    EXPECT_TRUE(paths.empty());
    ASSERT_EQ(0u, byId.GetFontIds(ids));
    EXPECT_EQ((std::vector<TUInt32>{8, 9}), ids);
    const GKVTree* data = byId.GetMessageData();
    ASSERT_NE(nullptr, data);
    EXPECT_NE(nullptr, data->GetValuePtrForKey("fontIds"));
    EXPECT_EQ(nullptr, data->GetValuePtrForKey("fontIDs"));
    EXPECT_EQ(GValue::kValueType_long, data->GetValueTypeForKey("addLocation"));
}

TEST(GKVMessage_AddFontsTest, UnreadableValuesGiveTheDefaults)
{
    GKVMessage_AddFonts request;
    request.SetMessageDataValue("addLocation", GValue("vault"));
    request.SetMessageDataValue("autocreateSets", GValue(0u));
    request.SetMessageDataValue("targetWorkgroupID", GValue(-1));
    request.SetMessageDataValue("paths", GValue(3u));
    EXPECT_EQ(kAddFontLocation_Vault, request.GetAddLocation());
    EXPECT_TRUE(request.GetAutoCreateSets());
    EXPECT_EQ(0u, request.GetTargetWorkgroupID());
    std::vector<std::string> paths;
    EXPECT_EQ(GValue::kValueTypeError, request.GetPaths(paths));
}
