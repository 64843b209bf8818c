#include "GOrchidraDataChangeInfo.h"

#include <gtest/gtest.h>

#include <thread>

#include "CoreErrorCodes.h"
#include "GLogCapture.h"
#include "GValue.h"

typedef GOrchidraDataChangeInfo I;

namespace
{
boost::shared_ptr<GKVTree> Record(const std::string& type, const std::string& table)
{
    boost::shared_ptr<GKVTree> record(new GKVTree());
    record->SetValueForKey(GValue(type), "type");
    record->SetValueForKey(GValue(table), "name");
    return record;
}
}  // namespace

TEST(GOrchidraDataChangeInfoTest, RecordsOfTheAgentDecode)
{
    boost::shared_ptr<GKVTree> record = Record("update", "FontFaceSet");
    record->SetValueForKey(GValue(12), "primary");
    record->SetValueForKey(GValue(-1), "secondary");
    record->SetValueForKey(GValue(std::vector<std::string>{"name", "parentSet_id"}), "keys_changed");
    record->SetValueForKey(GValue(std::string("Brand")), "name_value");
    record->SetValueForKey(GValue(40), "parentSet_id");
    const I info(record);

    I::EDataChangeType type = I::kDataChangeType_Add;
    ASSERT_EQ(0u, info.GetTypeOfChange(type));
    EXPECT_EQ(I::kDataChangeType_Update, type);
    I::EDataChangeElement element = I::kDataChangeElement_FamilyGroup;
    ASSERT_EQ(0u, info.GetChangedElement(element));
    EXPECT_EQ(I::kDataChangeElement_FontFaceSet, element);
    EXPECT_EQ(8, element);
    TUInt32 id = 0;
    ASSERT_EQ(0u, info.GetDataChangePrimaryID(id));
    EXPECT_EQ(12u, id);
    ASSERT_EQ(0u, info.GetDataChangeSecondaryID(id));
    EXPECT_EQ(4294967295u, id);
    ASSERT_EQ(0u, info.GetDataChangeValueForKey("parentSet_id", id));
    EXPECT_EQ(40u, id);
    std::string text;
    ASSERT_EQ(0u, info.GetDataChangeValueForKey("name_value", text));
    EXPECT_EQ("Brand", text);
    std::vector<std::string> keys;
    ASSERT_EQ(0u, info.GetDataChangeKeysChanged(keys));
    EXPECT_EQ((std::vector<std::string>{"name", "parentSet_id"}), keys);

    // Copies share the record.
    const I copy = info;
    EXPECT_EQ(info.GetRecord(), copy.GetRecord());
}

TEST(GOrchidraDataChangeInfoTest, EveryTableKeepsItsFixedElementValue)
{
    const std::pair<const char*, int> tables[] = {
        {"FamilyGroup", 0}, {"Favorite", 1}, {"FontFace", 2}, {"FontWorkgroup", 3}, {"FontSet", 4},
        {"FontSmartSet", 5}, {"FontSmartList", 6}, {"User", 7}, {"FontFaceSet", 8}, {"FontFaceWorkgroup", 9},
        {"FontStyle", 10}, {"FontKeyword", 11}, {"FontFoundry", 12}, {"FontClassification", 13},
        {"FontFamily", 14}, {"FontFaceStyle", 15}, {"FontFaceKeyword", 16}, {"FontWorkgroupUser", 17},
        {"FontWorkgroupUserPermissions", 18}, {"Server", 19}, {"FontFaceFoundry", 20},
        {"FontFaceClassification", 21}, {"DeletedFontFaceClassification", 22}, {"DeletedFontFaceFoundry", 23},
        {"DeletedFontFaceStyle", 24}, {"DeletedFontFaceTag", 25},
    };
    for (const auto& table : tables)
    {
        I::EDataChangeElement element = I::kDataChangeElement_DeletedFontFaceTag;
        EXPECT_EQ(0u, I::ConvertStringToDataChangeElement(table.first, element)) << table.first;
        EXPECT_EQ(table.second, element) << table.first;
    }
}

TEST(GOrchidraDataChangeInfoTest, WordsTablesAndTypesAreStrict)
{
    GSharedLogCapture log;
    I::EDataChangeType type = I::kDataChangeType_Delete;
    EXPECT_EQ(CoreErrorCodes::kNotSupported, I(Record("Add", "FontFace")).GetTypeOfChange(type));
    EXPECT_EQ(I::kDataChangeType_Delete, type);
    I::EDataChangeElement element = I::kDataChangeElement_Server;
    for (const char* table : {"fontface", "FontActivation", "AssetFile", "FontLicense"})
    {
        EXPECT_EQ(CoreErrorCodes::kNotSupported, I(Record("add", table)).GetChangedElement(element)) << table;
        EXPECT_EQ(1u, log.CountContaining(std::string("elementStr not found = ") + table)) << table;
    }
    EXPECT_EQ(I::kDataChangeElement_Server, element);

    boost::shared_ptr<GKVTree> record = Record("add", "FontSet");
    TUInt32 id = 7;
    for (const GValue& wrong : {GValue(12u), GValue(12ull), GValue(std::string("12"))})
    {
        record->SetValueForKey(wrong, "primary");
        EXPECT_EQ(GValue::kValueTypeError, I(record).GetDataChangePrimaryID(id));
    }
    EXPECT_EQ(7u, id);
    // A table with an id column has no secondary key.
    EXPECT_EQ(CoreErrorCodes::kNotFound, I(record).GetDataChangeSecondaryID(id));
    std::vector<std::string> keys = {"left over"};
    EXPECT_EQ(CoreErrorCodes::kNotFound, I(record).GetDataChangeKeysChanged(keys));
    EXPECT_TRUE(keys.empty());
    std::string text = "kept";
    record->SetValueForKey(GValue(3), "name_value");
    EXPECT_EQ(GValue::kValueTypeError, I(record).GetDataChangeValueForKey("name_value", text));
    EXPECT_EQ("kept", text);

    // No record at all.
    const I empty((boost::shared_ptr<GKVTree>()));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, empty.GetTypeOfChange(type));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, empty.GetChangedElement(element));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, empty.GetDataChangePrimaryID(id));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, empty.GetDataChangeKeysChanged(keys));
    // A record without its type or table name.
    EXPECT_EQ(CoreErrorCodes::kNotFound, I(boost::shared_ptr<GKVTree>(new GKVTree())).GetTypeOfChange(type));
}

TEST(GOrchidraDataChangeInfoTest, ThreadsReadingTheFirstElementAtOnceAgree)
{
    std::vector<std::thread> threads;
    std::vector<int> found(8, -1);
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&found, i] {
            I::EDataChangeElement element = I::kDataChangeElement_FamilyGroup;
            if (I::ConvertStringToDataChangeElement("FontSmartList", element) == 0)
                found[i] = element;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int value : found)
        EXPECT_EQ(6, value);
}
