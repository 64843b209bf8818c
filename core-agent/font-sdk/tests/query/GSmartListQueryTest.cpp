/*
 * Checks how the library, font set and smart set ids of a smart list are turned into XML and back
 * against the rows of a test database. On writing, an id whose row has a server id goes into the
 * matching "-uuids" list as that text, while the others stay local numbers. On reading, server ids
 * are looked up again and entries that do not fit the rows are dropped. SetUp supplies rows with
 * and without server ids, Write produces the text and checks the code, and the tests compare that
 * text or read it into another query.
 */
#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GLibXML.h"
#include "GSmartListQuery.h"
#include "QueryTestSupport.h"

namespace
{
typedef GSmartListQuery L;
typedef L::TIdSet IdSet;
}  // namespace

// Libraries 1, 2, 3 and 12 (2 known to the server as "L-2"), sets 10, 11,
// 12 and 20 (20 known as "S-20"), smart set 5 known as "M-5".
class GSmartListQueryTest : public QueryLibraryTest
{
protected:
    void SetUp() override
    {
        // The base rows must exist first: an UPDATE that finds no library 2 or set 20 succeeds in
        // SQL without changing anything, and both ids would then be written as local numbers.
        QueryLibraryTest::SetUp();
        AddLibrary(3, kWorkgroupType_LocalPersonal);
        AddLibrary(12, kWorkgroupType_LocalPersonal);
        Exec("UPDATE FontWorkgroup SET serverAssignedUuid = 'L-2' WHERE id = 2;"
             "UPDATE FontSet SET serverAssignedUuid = 'S-20' WHERE id = 20;"
             "INSERT INTO FontSmartSet (id, name, query_terms, serverAssignedUuid) VALUES "
             "(5, 'm', 'x', 'M-5'), (6, 'n', 'x', '');");
    }

    std::string Write(const L& query, TUInt32 code = 0)
    {
        // Starts with text so that output appended to the string, or a string left untouched on
        // failure, shows up in the comparison.
        std::string xml = "left over";
        EXPECT_EQ(code, query.WriteToXMLString(xml));
        return xml;
    }
};

TEST_F(GSmartListQueryTest, WritesLocalIdsAndServerIdsByteForByte)
{
    // With no ids the root closes itself and has no line break after it, hence 14 characters; the
    // form with lists ends in a newline.
    EXPECT_EQ("<smart-list />", Write(L()));
    EXPECT_EQ(14u, Write(L()).size());
    // Ids come out ascending whatever order they were given in, {12, 3} as 3 then 12, and a list
    // with nothing in it is left out altogether.
    EXPECT_EQ("<smart-list>\n"
              "\t<workgroups>\n"
              "\t\t<id>3</id>\n"
              "\t\t<id>12</id>\n"
              "\t</workgroups>\n"
              "\t<sets-uuids>\n"
              "\t\t<id>S-20</id>\n"
              "\t</sets-uuids>\n"
              "</smart-list>\n",
              Write(L({12, 3}, {20}, {})));
    EXPECT_EQ("<smart-list>\n"
              "\t<workgroups>\n"
              "\t\t<id>0</id>\n"
              "\t\t<id>1</id>\n"
              "\t</workgroups>\n"
              "\t<workgroups-uuids>\n"
              "\t\t<id>L-2</id>\n"
              "\t</workgroups-uuids>\n"
              "\t<smart-sets>\n"
              "\t\t<id>6</id>\n"
              "\t</smart-sets>\n"
              "\t<smart-sets-uuids>\n"
              "\t\t<id>M-5</id>\n"
              "\t</smart-sets-uuids>\n"
              "</smart-list>\n",
              Write(L({0, 1, 2}, {}, {5, 6})));
}

TEST_F(GSmartListQueryTest, ReadsBackTheRowsOfThisDatabase)
{
    L query;
    ASSERT_EQ(0u, query.SetFromXMLString(Write(L({0, 1, 2, 12}, {10, 20}, {5, 6}))));
    // Id 0 is written as a plain number but dropped on reading, so {0, 1, 2, 12} comes back as {1,
    // 2, 12}; 2 makes the trip as "L-2".
    EXPECT_EQ((IdSet{1, 2, 12}), query.GetQueryWorkgroups());
    EXPECT_EQ((IdSet{10, 20}), query.GetQuerySets());
    EXPECT_EQ((IdSet{5, 6}), query.GetQuerySmartSets());

    // Skipped entries still give code 0, while a wrong structure ends in an error and keeps the
    // ids read up to there, such as set 10 before the unknown "fonts" list.
    const struct
    {
        const char* name;
        const char* xml;
        TUInt32 code;
        IdSet workgroups;
        IdSet sets;
    } cases[] = {
        {"empty", "<smart-list/>", 0, {}, {}},
        {"white space only", "<smart-list>\n\t </smart-list>", 0, {}, {}},
        {"empty list, attributes ignored", "<smart-list a=\"b\"><sets x=\"y\"/></smart-list>", 0, {}, {}},
        {"lists merge and repeat", "<smart-list><sets><id>10</id></sets><sets><id>11</id><id>10</id></sets>"
                                   "</smart-list>",
         0, {}, {10, 11}},
        {"no number and id 0 are skipped", "<smart-list><sets><id>x</id><id>0</id><id> 12 </id></sets></smart-list>",
         0, {}, {12}},
        {"unknown and padded server ids are skipped",
         "<smart-list><sets-uuids><id>nope</id><id> S-20</id><id>S-20</id></sets-uuids></smart-list>", 0, {},
         {20}},
        {"a local id with a server id by now is skipped",
         "<smart-list><workgroups><id>2</id><id>3</id></workgroups></smart-list>", 0, {3}, {}},
        {"an empty id", "<smart-list><sets><id>10</id></sets><workgroups><id/></workgroups></smart-list>",
         GLibXMLNode::kNullObject, {}, {10}},
        {"another list", "<smart-list><sets><id>10</id></sets><fonts><id>1</id></fonts></smart-list>",
         CoreErrorCodes::kInvalidParam, {}, {10}},
        {"another element in a list", "<smart-list><sets><set>10</set></sets></smart-list>",
         CoreErrorCodes::kInvalidParam, {}, {}},
        {"text in the root", "<smart-list>12</smart-list>", CoreErrorCodes::kInvalidParam, {}, {}},
        {"text in a list", "<smart-list><sets>12</sets></smart-list>", CoreErrorCodes::kInvalidParam, {}, {}},
        {"a comment in the root", "<smart-list><!-- c --></smart-list>", CoreErrorCodes::kInvalidParam, {}, {}},
        {"another root", "<smart-lists/>", CoreErrorCodes::kInvalidParam, {}, {}},
        {"a node after the root", "<smart-list/><!-- c -->", CoreErrorCodes::kInvalidParam, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Id 99 must be gone from libraries and sets afterwards, even when the root is refused:
        // reading replaces the old ids and does not add to them.
        L read({99}, {99}, {99});
        EXPECT_EQ(c.code, read.SetFromXMLString(c.xml));
        EXPECT_EQ(c.workgroups, read.GetQueryWorkgroups());
        EXPECT_EQ(c.sets, read.GetQuerySets());
    }
}

TEST_F(GSmartListQueryTest, ServerIdsCannotChangeTheForm)
{
    // The server id is made of the form's own tags. It has to be escaped on writing and unescaped
    // on reading, or library 1 would turn up in the result and set 20 would not be found.
    Exec("UPDATE FontSet SET serverAssignedUuid = '</id></sets-uuids><workgroups><id>1</id>' WHERE id = 20;");
    const std::string xml = Write(L({}, {20}, {}));
    L read;
    ASSERT_EQ(0u, read.SetFromXMLString(xml)) << xml;
    EXPECT_TRUE(read.GetQueryWorkgroups().empty());
    EXPECT_EQ((IdSet{20}), read.GetQuerySets());
}

TEST_F(GSmartListQueryTest, AFailedConversionWritesTheEmptyFormAndSaysSo)
{
    // Library 1 gives the writer an id to convert, and the override makes that step fail. The
    // output must then be the empty form plus the error code, not a half-written list.
    class GNoTables : public L
    {
    public:
        GNoTables() : L({1}, {}, {}) {}
        TUInt32 ConvertIdToServerId(TUInt32, const std::string&, std::string&) const override
        {
            return CoreErrorCodes::kError;
        }
    };
    EXPECT_EQ("<smart-list />", Write(GNoTables(), CoreErrorCodes::kError));
    std::string server;
    // The second argument names a list element of the form; a name outside the known ones is an
    // error.
    EXPECT_EQ(CoreErrorCodes::kError, L().ConvertIdToServerId(1, "fonts", server));
    TUInt32 id = 7;
    // A failed lookup sets the result to 0 instead of leaving the 7, so an old value cannot be
    // mistaken for the library that was found.
    EXPECT_EQ(CoreErrorCodes::kError, L().ConvertServerIdToId("L-2", "Workgroups", id));
    EXPECT_EQ(0u, id);
    EXPECT_EQ(0u, L().ConvertServerIdToId("L-2", "workgroups-uuids", id));
    EXPECT_EQ(2u, id);
}
