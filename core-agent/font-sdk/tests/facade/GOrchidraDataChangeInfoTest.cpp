/*
 * Checks how a change record, a key-value tree naming a table, a kind of change and row ids, is
 * decoded into enums and numbers. The single getters are tested first, for good values and for
 * each kind of refusal. ReadCommonFields, which takes the table, type and both ids in one pass, is
 * then held against those getters. Scalar outputs are preset to telling values, because a refused
 * read must leave them as they were.
 */
#include "GOrchidraDataChangeInfo.h"

#include <gtest/gtest.h>

#include <thread>

#include "CoreErrorCodes.h"
#include "GLogCapture.h"
#include "GValue.h"

typedef GOrchidraDataChangeInfo I;

namespace
{
// Sets just the two keys that classify a change; the table goes under "name". The tree is returned
// by shared pointer, so a test can go on adding keys to it.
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
    // Ids are stored as signed integers and read as unsigned 32-bit ones, so -1 comes back as
    // 4294967295.
    record->SetValueForKey(GValue(-1), "secondary");
    record->SetValueForKey(GValue(std::vector<std::string>{"name", "parentSet_id"}), "keys_changed");
    record->SetValueForKey(GValue(std::string("Brand")), "name_value");
    record->SetValueForKey(GValue(40), "parentSet_id");
    const I info(record);

    // Starts at a value other than the expected one, so a getter that reported success without
    // writing would be caught. The element below does the same.
    I::EDataChangeType type = I::kDataChangeType_Add;
    ASSERT_EQ(0u, info.GetTypeOfChange(type));
    EXPECT_EQ(I::kDataChangeType_Update, type);
    I::EDataChangeElement element = I::kDataChangeElement_FamilyGroup;
    ASSERT_EQ(0u, info.GetChangedElement(element));
    EXPECT_EQ(I::kDataChangeElement_FontFaceSet, element);
    // Pins the number as well as the name, since a renumbered enum would still pass the check
    // above.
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
    // Compares the pointers, so equal means the very same tree and not one with equal content.
    EXPECT_EQ(info.GetRecord(), copy.GetRecord());
}

TEST(GOrchidraDataChangeInfoTest, EveryTableKeepsItsFixedElementValue)
{
    // The numbers are written out instead of taken from the enum, so inserting or reordering an
    // enumerator fails here.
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
        // Preset to 25, the value of the last row, so that for the other rows an output left
        // unwritten shows up as a wrong number.
        I::EDataChangeElement element = I::kDataChangeElement_DeletedFontFaceTag;
        EXPECT_EQ(0u, I::ConvertStringToDataChangeElement(table.first, element)) << table.first;
        EXPECT_EQ(table.second, element) << table.first;
    }
}

TEST(GOrchidraDataChangeInfoTest, WordsTablesAndTypesAreStrict)
{
    GSharedLogCapture log;
    I::EDataChangeType type = I::kDataChangeType_Delete;
    // Words are matched with their case: "Add" is refused although "add" is a valid type, and the
    // output keeps its preset value.
    EXPECT_EQ(CoreErrorCodes::kNotSupported, I(Record("Add", "FontFace")).GetTypeOfChange(type));
    EXPECT_EQ(I::kDataChangeType_Delete, type);
    I::EDataChangeElement element = I::kDataChangeElement_Server;
    // The first name differs from a known table only in case; the others have no element at all.
    // Each refusal must log its table name once.
    for (const char* table : {"fontface", "FontActivation", "AssetFile", "FontLicense"})
    {
        EXPECT_EQ(CoreErrorCodes::kNotSupported, I(Record("add", table)).GetChangedElement(element)) << table;
        EXPECT_EQ(1u, log.CountContaining(std::string("elementStr not found = ") + table)) << table;
    }
    EXPECT_EQ(I::kDataChangeElement_Server, element);

    boost::shared_ptr<GKVTree> record = Record("add", "FontSet");
    TUInt32 id = 7;
    // Only a signed int is accepted as an id. Unsigned, 64-bit and text forms of 12 are type
    // errors and are not converted, and the id stays 7 throughout.
    for (const GValue& wrong : {GValue(12u), GValue(12ull), GValue(std::string("12"))})
    {
        record->SetValueForKey(wrong, "primary");
        EXPECT_EQ(GValue::kValueTypeError, I(record).GetDataChangePrimaryID(id));
    }
    EXPECT_EQ(7u, id);
    // A table with an id column has no secondary key.
    EXPECT_EQ(CoreErrorCodes::kNotFound, I(record).GetDataChangeSecondaryID(id));
    // Unlike the scalar outputs, the list is emptied even when its key is absent, so callers never
    // see keys of an earlier record.
    std::vector<std::string> keys = {"left over"};
    EXPECT_EQ(CoreErrorCodes::kNotFound, I(record).GetDataChangeKeysChanged(keys));
    EXPECT_TRUE(keys.empty());
    std::string text = "kept";
    record->SetValueForKey(GValue(3), "name_value");
    EXPECT_EQ(GValue::kValueTypeError, I(record).GetDataChangeValueForKey("name_value", text));
    EXPECT_EQ("kept", text);

    // No record at all.
    const I empty((boost::shared_ptr<GKVTree>()));
    // A null record has its own code, distinct from the kNotFound that an existing record gives
    // for a missing key.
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
    // Each thread writes only its own slot, and the vector is not resized while they run, so no
    // lock is needed. A slot left at -1 means its lookup failed.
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

// The one-pass read gives each common field exactly as its getter does,
// marks unread what the getter refuses, logs nothing itself, and counts
// the record's other keys.
// Keys, type words and table names one byte away from the record's own
// (at their start, middle or end, or one byte longer or shorter, short and
// long ones alike) are not taken for them, also right after the real table
// was found; the real ones around them still read.
TEST(GOrchidraDataChangeInfoTest, TheOnePassReadTellsNearMissesFromTheRecordsWords)
{
    // Flipping the lowest bit gives a neighbouring character of the same length: "name" changed at
    // 0 becomes "oame". The text is taken by value, so the caller's word is untouched.
    const auto changed = [](std::string text, size_t at)
    {
        text[at] = static_cast<char>(text[at] ^ 0x01);
        return text;
    };
    const auto nearMisses = [&](const std::string& text)
    {
        // Five misses per word; for "name" they are "oame", "nale", "namd", "names" and "nam".
        // Words must not be empty, as the last position is size minus one.
        return std::vector<std::string>{changed(text, 0), changed(text, text.size() / 2),
                                        changed(text, text.size() - 1), text + "s", text.substr(0, text.size() - 1)};
    };
    // The order matters: entry k here belongs to flag k in readsOf, and the loops below replace
    // entries 0 and 1 by position as the table and the type.
    const std::vector<std::pair<std::string, GValue>> whole = {
        {"name", GValue("FontFace")}, {"type", GValue("update")}, {"primary", GValue(21)}, {"secondary", GValue(4)}};
    // Builds a fresh record for every call, so one read can influence the next only through state
    // kept outside the record.
    const auto read = [](const std::vector<std::pair<std::string, GValue>>& entries)
    {
        boost::shared_ptr<GKVTree> record(new GKVTree());
        for (const auto& [key, value] : entries)
            record->SetValueForKey(value, key);
        I::SCommonFields fields;
        I(record).ReadCommonFields(fields);
        return fields;
    };
    const auto readsOf = [](const I::SCommonFields& f) {
        return std::vector<bool>{f.elementRead, f.typeRead, f.primaryRead, f.secondaryRead};
    };

    // Each common key misspelt: that one is another key, the rest read.
    for (size_t k = 0; k < whole.size(); ++k)
        for (const std::string& key : nearMisses(whole[k].first))
        {
            SCOPED_TRACE(key);
            std::vector<std::pair<std::string, GValue>> entries = whole;
            entries[k].first = key;
            // With "primary" misspelt, k is 2 and the flags must be true, true, false, true. The
            // misspelt key is then the single one counted as other.
            const I::SCommonFields fields = read(entries);
            std::vector<bool> expected(4, true);
            expected[k] = false;
            EXPECT_EQ(expected, readsOf(fields));
            EXPECT_EQ(1u, fields.otherKeys);
        }
    // Type words and table names misspelt, each right after the real table
    // was read; a long table name too.
    std::vector<std::string> words;
    for (const char* word : {"add", "update", "delete"})
        for (const std::string& miss : nearMisses(word))
            words.push_back(miss);
    std::vector<std::string> tables;
    for (const char* table : {"FontFace", "FontFaceSet", "DeletedFontFaceClassification"})
        for (const std::string& miss : nearMisses(table))
            tables.push_back(miss);
    for (const std::string& word : words)
    {
        SCOPED_TRACE(word);
        std::vector<std::pair<std::string, GValue>> entries = whole;
        entries[1].second = GValue(word);
        // Reads the valid record immediately before the damaged one, so a table remembered from
        // the last read would be in place when the near miss arrives.
        ASSERT_TRUE(read(whole).elementRead);
        EXPECT_EQ((std::vector<bool>{true, false, true, true}), readsOf(read(entries)));
    }
    for (const std::string& table : tables)
    {
        SCOPED_TRACE(table);
        std::vector<std::pair<std::string, GValue>> real = whole;
        // Picks the real table a miss was made from by its length. Misses of "FontFace" have 7 to
        // 9 characters, those of "FontFaceSet" 10 to 12 and those of the long name 28 to 30, so
        // the limits 9 and 20 separate them.
        real[0].second = GValue(table.size() > 20  ? "DeletedFontFaceClassification"
                                : table.size() > 9 ? "FontFaceSet"
                                                   : "FontFace");
        ASSERT_TRUE(read(real).elementRead);
        std::vector<std::pair<std::string, GValue>> entries = whole;
        entries[0].second = GValue(table);
        // Only the element is refused; an unknown table does not stop the type and the ids from
        // being read.
        EXPECT_EQ((std::vector<bool>{false, true, true, true}), readsOf(read(entries)));
    }
    // The real words once more, each element and type as its getter reads it.
    for (const auto& [table, element] : std::vector<std::pair<const char*, I::EDataChangeElement>>{
             {"FontFace", I::kDataChangeElement_FontFace},
             {"FontFaceSet", I::kDataChangeElement_FontFaceSet},
             {"DeletedFontFaceClassification", I::kDataChangeElement_DeletedFontFaceClassification}})
        for (const auto& [word, type] :
             std::vector<std::pair<const char*, I::EDataChangeType>>{{"add", I::kDataChangeType_Add},
                                                                     {"update", I::kDataChangeType_Update},
                                                                     {"delete", I::kDataChangeType_Delete}})
        {
            SCOPED_TRACE(std::string(table) + " " + word);
            std::vector<std::pair<std::string, GValue>> entries = whole;
            entries[0].second = GValue(table);
            entries[1].second = GValue(word);
            // Covers all nine pairs of three tables and three words, so consecutive reads change
            // the word under one table and then move on to the next table.
            const I::SCommonFields fields = read(entries);
            EXPECT_EQ((std::vector<bool>{true, true, true, true}), readsOf(fields));
            EXPECT_EQ(element, fields.element);
            EXPECT_EQ(type, fields.type);
        }
}

TEST(GOrchidraDataChangeInfoTest, TheOnePassReadAgreesWithEachGetterAndLogsNothing)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, GValue>> entries;
        // The expected count of keys outside the four common ones. A common key with an unusable
        // value is not counted, which is why "wrong kinds" expects 0.
        size_t otherKeys;
    };
    // The first entry must stay the whole record, because the literal checks at the end use it by
    // index. In "extra keys" the five others include "secondaryX" and "Name", which only resemble
    // common keys.
    const std::vector<Case> cases = {
        {"whole",
         {{"name", GValue("FontFace")}, {"type", GValue("update")}, {"primary", GValue(21)}, {"secondary", GValue(-1)}},
         0},
        {"extra keys",
         {{"name", GValue("FontFaceSet")},
          {"type", GValue("delete")},
          {"primary", GValue(3)},
          {"keys_changed", GValue(std::vector<std::string>{"x"})},
          {"x", GValue(4)},
          {"secondaryX", GValue(5)},
          {"", GValue(6)},
          {"Name", GValue("FontSet")}},
         5},
        {"unknown table and word", {{"name", GValue("fontface")}, {"type", GValue("Add")}, {"primary", GValue(1)}}, 0},
        {"wrong kinds",
         {{"name", GValue(2)},
          {"type", GValue(std::vector<std::string>{"add", "update"})},
          {"primary", GValue(12u)},
          {"secondary", GValue(std::string("12"))}},
         0},
        {"empty lists", {{"name", GValue(std::vector<std::string>())}, {"primary", GValue(std::vector<int>())}}, 0},
        {"nothing", {}, 0},
        {"long table name", {{"name", GValue("DeletedFontFaceClassification")}, {"type", GValue("add")}}, 0},
    };
    // Captures from debug level up, so that even a low-level message from the one-pass read would
    // be noticed.
    GSharedLogCapture log(GLogger::kLoggingLevel_Debug);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        boost::shared_ptr<GKVTree> record(new GKVTree());
        for (const auto& [key, value] : c.entries)
            record->SetValueForKey(value, key);
        const I info(record);
        // Cleared right before the read under test. The getters run only after the log has been
        // checked, since they do log, for instance for an unknown table.
        log.Clear();
        I::SCommonFields fields;
        // A nonzero start shows that the read sets the count and does not add to it.
        fields.otherKeys = 99;
        info.ReadCommonFields(fields);
        EXPECT_TRUE(log.Lines().empty()) << log.All();
        EXPECT_EQ(c.otherKeys, fields.otherKeys);

        I::EDataChangeElement element = I::kDataChangeElement_Server;
        // The getter's success is the reference for the flag, and the values are compared only
        // where the flag is set, as a refused field has no value to compare.
        EXPECT_EQ(info.GetChangedElement(element) == 0, fields.elementRead);
        if (fields.elementRead)
        {
            EXPECT_EQ(element, fields.element);
        }
        I::EDataChangeType type = I::kDataChangeType_Delete;
        EXPECT_EQ(info.GetTypeOfChange(type) == 0, fields.typeRead);
        if (fields.typeRead)
        {
            EXPECT_EQ(type, fields.type);
        }
        TUInt32 id = 77;
        EXPECT_EQ(info.GetDataChangePrimaryID(id) == 0, fields.primaryRead);
        if (fields.primaryRead)
        {
            EXPECT_EQ(id, fields.primary);
        }
        // The id may still hold the primary's value here if the secondary is refused, so it is
        // looked at only once the flag says it was read.
        EXPECT_EQ(info.GetDataChangeSecondaryID(id) == 0, fields.secondaryRead);
        if (fields.secondaryRead)
        {
            EXPECT_EQ(id, fields.secondary);
        }
    }
    // The whole record's values, spelled out.
    boost::shared_ptr<GKVTree> record(new GKVTree());
    for (const auto& [key, value] : cases[0].entries)
        record->SetValueForKey(value, key);
    I::SCommonFields fields;
    I(record).ReadCommonFields(fields);
    // Agreement alone would also hold if both ways of reading were wrong alike, so this record is
    // checked against literal values too.
    EXPECT_TRUE(fields.elementRead && fields.typeRead && fields.primaryRead && fields.secondaryRead);
    EXPECT_EQ(I::kDataChangeElement_FontFace, fields.element);
    EXPECT_EQ(I::kDataChangeType_Update, fields.type);
    EXPECT_EQ(21u, fields.primary);
    EXPECT_EQ(4294967295u, fields.secondary);
    // No record: nothing read, fields reset.
    fields.otherKeys = 5;
    // The same struct goes in again with its four flags still true from the read above, so the
    // checks below prove that they are cleared and not merely left alone.
    I(boost::shared_ptr<GKVTree>()).ReadCommonFields(fields);
    EXPECT_FALSE(fields.elementRead || fields.typeRead || fields.primaryRead || fields.secondaryRead);
    EXPECT_EQ(0u, fields.otherKeys);
}
