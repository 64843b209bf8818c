/*
 * Checks the read-only lookups on attribute tables: ids from values or UUIDs, values from ids,
 * UUIDs for the current login, lock flags and versions. SetUp supplies four styles that cover the
 * hard cases, namely a shared name, a missing UUID, a lock and a name with a quote and a percent
 * sign. Output variables are often filled with a marker before a call, which shows whether the
 * function replaced, cleared or left them.
 */
#include <algorithm>

#include "CoreErrorCodes.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

class GOrchidraSqlAttributeLookupsTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        // Bold twice (local and server 7), a locked Light, a style whose
        // name needs quoting, and an unknown server UUID nowhere.
        Exec("INSERT INTO FontStyle (id, style, serverAssignedUuid, server_id, isLocked) VALUES "
             "(1, 'Bold', " + Quoted(TestUuid(1).GetString()) + ", 0, 0), "
             "(2, 'Bold', " + Quoted(TestUuid(2).GetString()) + ", 7, 0), "
             "(3, 'Light', '', 0, 1), "
             "(4, 'It''s 100%', " + Quoted(TestUuid(4).GetString()) + ", 0, 0);");
    }

    // Takes its argument by value, so the caller's list keeps its order. Used where the lookup's
    // result order is not part of what is tested.
    static std::vector<TUInt32> Sorted(std::vector<TUInt32> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(GOrchidraSqlAttributeLookupsTest, ListsGiveOneIdPerMatchingRow)
{
    // The marker 99 has to vanish even when there is nothing to look up, so the list is cleared
    // and not appended to.
    std::vector<TUInt32> ids{99};
    ASSERT_EQ(0u, S::GetIDsForValues(m_db, "FontStyle", "style", "id",
                                     std::vector<std::string>{}, ids));
    EXPECT_TRUE(ids.empty());
    // "Bold" is asked for twice and matches two rows, yet ids 1 and 2 come once each. "None"
    // matches nothing and is no error.
    ASSERT_EQ(0u, S::GetIDsForValues(m_db, "FontStyle", "style", "id",
                                     std::vector<std::string>{"Bold", "Bold", "It's 100%", "None"},
                                     ids));
    EXPECT_EQ((std::vector<TUInt32>{1, 2, 4}), Sorted(ids));
    // The element type is spelled out because the function is called with lists of strings,
    // vectors of GUuid and sets of GUuid; bare braces would not say which is meant.
    ASSERT_EQ(0u, S::GetIDsForValues(m_db, "FontStyle", "serverAssignedUuid", "id",
                                     std::vector<GUuid>{TestUuid(4), TestUuid(99), TestUuid(2)}, ids));
    EXPECT_EQ((std::vector<TUInt32>{2, 4}), Sorted(ids));
    ASSERT_EQ(0u, S::GetIDsForValues(m_db, "FontStyle", "serverAssignedUuid", "id",
                                     std::set<GUuid>{TestUuid(1)}, ids));
    EXPECT_EQ((std::vector<TUInt32>{1}), ids);
}

TEST_F(GOrchidraSqlAttributeLookupsTest, IdsByValueAndByUuid)
{
    // A value of two servers gives one of its rows, whatever the flag.
    for (bool bLocal : {true, false})
    {
        TUInt32 id = 0;
        ASSERT_EQ(0u, S::GetStyleID(m_db, "Bold", id, bLocal));
        EXPECT_TRUE(id == 1 || id == 2) << id;
    }
    TUInt32 id = 77;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetStyleID(m_db, "Missing", id, true));
    // On kNotFound the output keeps its old value, so callers must check the return code before
    // using the id.
    EXPECT_EQ(77u, id);
    ASSERT_EQ(0u, S::GetStyleID(m_db, "It's 100%", id, false));
    EXPECT_EQ(4u, id);

    ASSERT_EQ(0u, S::GetStyleIDForUUID(m_db, TestUuid(2), id));
    EXPECT_EQ(2u, id);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetStyleIDForUUID(m_db, TestUuid(9), id));
    // Gives Light the UUID of style 1, so one UUID now names two rows. The lookup must report
    // kFatalError and leave the id at 55 instead of picking one of them.
    Exec("UPDATE FontStyle SET serverAssignedUuid = " + Quoted(TestUuid(1).GetString()) +
         " WHERE id = 3;");
    id = 55;
    EXPECT_EQ(CoreErrorCodes::kFatalError, S::GetStyleIDForUUID(m_db, TestUuid(1), id));
    EXPECT_EQ(55u, id);

    Exec("INSERT INTO FontFamily (id, value) VALUES (3, 'Fam''ily');");
    std::string value = "kept";
    // Mind the argument order: GetFamilyValueByID takes the value before the id,
    // GetStyleValueFromID the id before the value.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFamilyValueByID(m_db, value, 9));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetStyleValueFromID(m_db, 9, value));
    EXPECT_EQ("kept", value);
    ASSERT_EQ(0u, S::GetFamilyValueByID(m_db, value, 3));
    EXPECT_EQ("Fam'ily", value);
    ASSERT_EQ(0u, S::GetStyleValueFromID(m_db, 4, value));
    EXPECT_EQ("It's 100%", value);
    ASSERT_EQ(0u, S::GetFamilyID(m_db, "Fam'ily", id, true));
    EXPECT_EQ(3u, id);
}

TEST_F(GOrchidraSqlAttributeLookupsTest, UuidsOfTheCurrentLogin)
{
    std::vector<GUuid> uuids{TestUuid(50)};
    // Before any login the rows with server_id 0 apply, which are 1, 3 and 4.
    ASSERT_EQ(0u, S::GetStyleUuidsForCurrentUser(m_db, uuids));
    std::sort(uuids.begin(), uuids.end());
    EXPECT_EQ((std::vector<GUuid>{TestUuid(1), TestUuid(4)}), uuids);  // not Light: no UUID
    // Logging in to server 7 switches the result to the rows with server_id 7, so only style 2 is
    // left.
    LogIn(7, 70);
    ASSERT_EQ(0u, S::GetStyleUuidsForCurrentUser(m_db, uuids));
    EXPECT_EQ((std::vector<GUuid>{TestUuid(2)}), uuids);
    // The keyword table has no rows here, so the list still holding the style UUID must come back
    // empty.
    ASSERT_EQ(0u, S::GetKeywordUuidsForCurrentUser(m_db, uuids));
    EXPECT_TRUE(uuids.empty());
}

TEST_F(GOrchidraSqlAttributeLookupsTest, LockFlags)
{
    bool bLocked = true;
    ASSERT_EQ(0u, S::GetIsStyleLocked(m_db, 1, bLocked));
    EXPECT_FALSE(bLocked);
    ASSERT_EQ(0u, S::GetIsStyleLocked(m_db, 3, bLocked));
    EXPECT_TRUE(bLocked);
    bLocked = false;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetIsStyleLocked(m_db, 42, bLocked));
    EXPECT_FALSE(bLocked);

    bool bAny = true;
    ASSERT_EQ(0u, S::AreAnyStylesLocked(m_db, {}, bAny));
    EXPECT_FALSE(bAny);
    bAny = true;
    // Unknown ids count as not locked and the call succeeds, whereas GetIsStyleLocked answers
    // kNotFound for a single unknown id.
    ASSERT_EQ(0u, S::AreAnyStylesLocked(m_db, {40, 41}, bAny));
    EXPECT_FALSE(bAny);
    // One locked style in the list is enough: 1 and 2 are unlocked, 3 is locked.
    ASSERT_EQ(0u, S::AreAnyStylesLocked(m_db, {1, 2, 3}, bAny));
    EXPECT_TRUE(bAny);
}

TEST_F(GOrchidraSqlAttributeLookupsTest, ValueAndVersionByUuid)
{
    Exec("UPDATE FontStyle SET serverAssignedVersion = 12 WHERE id = 4;");
    std::string value;
    TUInt32 version = 0;
    ASSERT_EQ(0u, S::GetAttributeValueAndVersionFromUuid(m_db, "FontStyle", "style", TestUuid(4),
                                                         value, version));
    EXPECT_EQ("It's 100%", value);
    EXPECT_EQ(12u, version);
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::GetAttributeValueAndVersionFromUuid(m_db, "FontStyle", "style", TestUuid(8),
                                                     value, version));
    // The value column has to be one plain name. The UUID exists, so kInvalidParam here can only
    // come from the column argument.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::GetAttributeValueAndVersionFromUuid(m_db, "FontStyle", "style, password",
                                                     TestUuid(4), value, version));
}
