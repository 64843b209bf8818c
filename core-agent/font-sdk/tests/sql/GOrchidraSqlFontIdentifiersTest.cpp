/*
 * Checks how a font identifier is built from six parts joined by ":CRV:", how it is split again,
 * and how it is matched to face rows in a test database. The first two tests work on strings alone
 * and settle the format and its error rules. The later ones share a fixture that seeds parent rows
 * and three libraries, then add their own faces. They follow an identifier from face to text and
 * back, and go on to UUID lookups, shared libraries and the metadata query. Most outputs are
 * preset to odd values, so a test can tell an overwritten output from an untouched one.
 */
#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GOrchidraColumnID.h"
#include "GSqliteResultset.h"
#include "OrchidraSqlTestSupport.h"

namespace
{
typedef GOrchidraSql S;

// One round trip: the six parts are the input for composing and also the values expected back from
// splitting, so only the joined text needs a field of its own.
struct SIdentifierCase
{
    const char* name;
    std::string ps, foundry, version;
    EFontType type;
    EPlatformType platform;
    TUInt32 glyphSeal;
    std::string expected;
};
}  // namespace

TEST(GOrchidraSqlFontIdentifierTest, ComposesAndTakesApartEveryField)
{
    // Type, platform and seal are written as decimal numbers, so 5, 2 and 77 end the first
    // identifier, and kPlatform_None shows that the platform can be negative. A lone colon is no
    // separator: "v:1:" followed by ":CRV:8" reads "v:1::CRV:8" and must still split after the
    // second colon. The seal 4294967295 covers the top of the unsigned 32-bit range, which a
    // signed parse would lose.
    const SIdentifierCase cases[] = {
        {"documented example", "Sample-Bold", "Sample Foundry", "Version 2.001",
         kFontType_OpenTypePostscript, kPlatform_CrossPlatform, 77,
         "Sample-Bold:CRV:Sample Foundry:CRV:Version 2.001:CRV:5:CRV:2:CRV:77"},
        {"no platform", "A", "F", "1.0", kFontType_TrueType, kPlatform_None, 0,
         "A:CRV:F:CRV:1.0:CRV:1:CRV:-1:CRV:0"},
        {"colons in names", "A:B", "F:CR", "v:1:", kFontType_DoubleByteCID, kPlatform_Mac,
         4294967295u, "A:B:CRV:F:CR:CRV:v:1::CRV:8:CRV:0:CRV:4294967295"},
        {"empty texts", "", "", "", kFontType_TrueTypeCollection, kPlatform_Win, 1,
         ":CRV::CRV::CRV:9:CRV:1:CRV:1"},
    };
    for (const SIdentifierCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string id;
        ASSERT_EQ(0u, S::GetFontIdentifier(c.ps, c.foundry, c.version, c.type, c.platform,
                                           c.glyphSeal, id));
        EXPECT_EQ(c.expected, id);
        std::string ps, foundry, version;
        // No case uses kFontType_Invalid or the seal 12345, so a part that the split leaves
        // unwritten fails the comparison below.
        EFontType type = kFontType_Invalid;
        EPlatformType platform = kPlatform_Mac;
        TUInt32 glyphSeal = 12345;
        ASSERT_EQ(0u, S::DecomposeFontIdentifier(id, ps, foundry, version, type, platform,
                                                 glyphSeal));
        EXPECT_EQ(c.ps, ps);
        EXPECT_EQ(c.foundry, foundry);
        EXPECT_EQ(c.version, version);
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.platform, platform);
        EXPECT_EQ(c.glyphSeal, glyphSeal);
    }
}

TEST(GOrchidraSqlFontIdentifierTest, RefusesUnknownTypesAndMalformedIdentifiers)
{
    // Unknown is refused here although splitting can produce it, so the parts of a split
    // identifier cannot always be joined again.
    for (EFontType type : {kFontType_Invalid, kFontType_Unknown})
    {
        std::string id = "left over";
        EXPECT_EQ(CoreErrorCodes::kInvalidParam,
                  S::GetFontIdentifier("A", "F", "1", type, kPlatform_Mac, 1, id));
        // A refused compose empties its output, whereas a refused split leaves its outputs as they
        // were.
        EXPECT_EQ("", id);
    }
    // Exactly six parts are required. The second text has a seventh, empty part after its trailing
    // separator, the third has seven filled parts and the last has five.
    for (const char* bad : {"", "A:CRV:F:CRV:1:CRV:1:CRV:0:CRV:7:CRV:", "A:CRV:B:CRV:F:CRV:1:CRV:1:CRV:0:CRV:5",
                            "A:CRV:F:CRV:1:CRV:1:CRV:0"})
    {
        SCOPED_TRACE(bad);
        std::string ps = "ps", foundry = "f", version = "v";
        EFontType type = kFontType_TrueType;
        EPlatformType platform = kPlatform_Win;
        TUInt32 glyphSeal = 3;
        EXPECT_EQ(CoreErrorCodes::kInvalidParam,
                  S::DecomposeFontIdentifier(bad, ps, foundry, version, type, platform, glyphSeal));
        EXPECT_EQ("ps", ps);
        EXPECT_EQ(kFontType_TrueType, type);
        EXPECT_EQ(kPlatform_Win, platform);
        EXPECT_EQ(3u, glyphSeal);
    }
    std::string ps, foundry, version;
    EFontType type = kFontType_TrueType;
    EPlatformType platform = kPlatform_Win;
    TUInt32 glyphSeal = 3;
    // Six parts are enough for success even when the numbers are unreadable: "x" becomes the
    // unknown type, the blank becomes platform 0, which is Mac, and the empty seal becomes 0. The
    // return code therefore does not tell a caller that the numbers were valid.
    ASSERT_EQ(0u, S::DecomposeFontIdentifier("A:CRV:F:CRV:1:CRV:x:CRV: :CRV:", ps, foundry, version,
                                             type, platform, glyphSeal));
    EXPECT_EQ(kFontType_Unknown, type);
    EXPECT_EQ(kPlatform_Mac, platform);
    EXPECT_EQ(0u, glyphSeal);
}

class GOrchidraSqlFontIdentifierDbTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        AddFaceParents();
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddLibrary(2, kWorkgroupType_Personal);
        AddLibrary(3, kWorkgroupType_System);
    }
};

TEST_F(GOrchidraSqlFontIdentifierDbTest, IdentifierOfAFaceComesFromItsScannedFoundry)
{
    AddFaceRow(1, "Sample-Bold", kLocationType_Vault);
    // The membership matters: without a library the face would have no identifier, as the orphan
    // below shows.
    AddToLibrary(1, 1);
    // A foundry the user assigned does not change the identifier.
    Exec("INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) VALUES (1, 2);");
    std::string id;
    ASSERT_EQ(0u, S::GetFontIdentifierFromFontID(m_db, 1, id));
    EXPECT_EQ("Sample-Bold:CRV:Sample Foundry:CRV:Version 2.001:CRV:5:CRV:2:CRV:77", id);

    TUInt32 fontId = 99;
    ASSERT_EQ(0u, S::GetFontIDFromFontIdentifier(m_db, id, fontId));
    EXPECT_EQ(1u, fontId);

    // A face in no library has no identifier; the output keeps its value.
    AddFaceRow(2, "Orphan", kLocationType_Vault);
    std::string orphan = "kept";
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontIdentifierFromFontID(m_db, 2, orphan));
    EXPECT_EQ("kept", orphan);
    // An id without a face gives the same code as a face without a library, so a caller cannot
    // tell the two apart by it.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontIdentifierFromFontID(m_db, 999, orphan));

    // A null database pointer must be reported as a bad parameter in both directions, not
    // dereferenced.
    boost::shared_ptr<GSqliteDatabase> none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFontIdentifierFromFontID(none, 1, orphan));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFontIDFromFontIdentifier(none, id, fontId));
}

TEST_F(GOrchidraSqlFontIdentifierDbTest, IdentifierLookupFindsOnlyVaultFaces)
{
    // The quote and the percent sign must be matched literally; a quote put unescaped into an SQL
    // string would end it early.
    AddFaceRow(1, "In'Place%", kLocationType_LeftInPlace);
    const std::string id = "In'Place%:CRV:Sample Foundry:CRV:Version 2.001:CRV:5:CRV:2:CRV:77";
    TUInt32 fontId = 99;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontIDFromFontIdentifier(m_db, id, fontId));
    // A failed lookup resets the id from 99 to 0, so a caller must not expect an earlier value to
    // survive.
    EXPECT_EQ(0u, fontId);
    // Changing the location to the vault is the sole difference between the failed and the
    // successful lookup. The face is in no library, so this direction does not need a membership,
    // unlike the way from face to identifier.
    Exec("UPDATE FontFace SET fontLocation = '1' WHERE id = 1;");
    ASSERT_EQ(0u, S::GetFontIDFromFontIdentifier(m_db, id, fontId));
    EXPECT_EQ(1u, fontId);
    // Other six parts, or a malformed identifier, find nothing.
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::GetFontIDFromFontIdentifier(
                  m_db, "In'Place%:CRV:Sample Foundry:CRV:Version 2.001:CRV:5:CRV:1:CRV:77", fontId));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFontIDFromFontIdentifier(m_db, "x", fontId));
    EXPECT_EQ(0u, fontId);
}

TEST_F(GOrchidraSqlFontIdentifierDbTest, UuidLookups)
{
    const std::string uuid3 = "11111111-2222-3333-4444-555555555555";
    const std::string uuid5 = "AAAAAAAA-2222-3333-4444-555555555555";
    AddFaceRow(3, "Three", kLocationType_Vault, kPlatform_CrossPlatform, uuid3);
    AddFaceRow(5, "Five", kLocationType_Vault, kPlatform_CrossPlatform, uuid5);

    std::vector<GUuid> uuids(1, GUuid(true));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFontFaceUuids(m_db, {}, uuids));
    ASSERT_EQ(0u, S::GetFontFaceUuids(m_db, {404, 405}, uuids));
    EXPECT_EQ(1u, uuids.size());  // nothing found: the caller's vector stays
    // The repeated 5 yields one UUID, so the result can be shorter than the request and cannot be
    // paired with it by position.
    ASSERT_EQ(0u, S::GetFontFaceUuids(m_db, {5, 5, 3}, uuids));
    ASSERT_EQ(2u, uuids.size());
    // Compared as a set because the order of the UUIDs is not part of what is checked.
    std::set<std::string> texts = {uuids[0].GetString(), uuids[1].GetString()};
    EXPECT_EQ((std::set<std::string>{uuid3, uuid5}), texts);

    TUInt32 fontId = 0;
    GUuid u;
    ASSERT_EQ(0u, u.Set(uuid5));
    ASSERT_EQ(0u, S::GetFontFaceIDForUUID(m_db, u, fontId));
    EXPECT_EQ(5u, fontId);
    // The empty UUID is a bad parameter, while a well-formed one that no face has is merely not
    // found.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFontFaceIDForUUID(m_db, GUuid::kEmptyUuid, fontId));
    ASSERT_EQ(0u, u.Set("BBBBBBBB-2222-3333-4444-555555555555"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontFaceIDForUUID(m_db, u, fontId));

    std::vector<TUInt32> ids(1, 42);
    // An empty list is accepted here and clears the output, although the opposite lookup refuses
    // one.
    ASSERT_EQ(0u, S::GetFontFaceIDsFromUuids(m_db, {}, ids));
    EXPECT_TRUE(ids.empty());
    GUuid three;
    ASSERT_EQ(0u, three.Set(uuid3));
    // At this point u holds the UUID that no face has. It and the empty one are skipped without an
    // error, which leaves face 3.
    ASSERT_EQ(0u, S::GetFontFaceIDsFromUuids(m_db, {u, three, GUuid::kEmptyUuid}, ids));
    EXPECT_EQ(std::vector<TUInt32>{3}, ids);

    GSqliteResultset rs;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFontFaceVersions(m_db, {}, rs));
    // Face 404 is left out, and face 3 comes first although 5 was asked for first, so rows must be
    // matched by their id column.
    ASSERT_EQ(0u, S::GetFontFaceVersions(m_db, {5, 404, 3}, rs));
    ASSERT_EQ(2u, rs.GetRowCount());
    TUInt32 id = 0, version = 0;
    ASSERT_EQ(0u, rs.GetValue(0, "id", id));
    ASSERT_EQ(0u, rs.GetValue(0, "serverAssignedVersion", version));
    EXPECT_EQ(3u, id);
    EXPECT_EQ(30u, version);
}

TEST_F(GOrchidraSqlFontIdentifierDbTest, IdentifyingInformationAndSharedLibraries)
{
    AddFaceRow(4, "Four", kLocationType_LeftInPlaceCorrupt);
    std::string ps;
    TUInt32 glyphSeal = 0;
    EFontLocationType location = kLocationType_Invalid;
    ASSERT_EQ(0u, S::GetFontFaceIdentifyingInformation(m_db, 4, ps, glyphSeal, location));
    EXPECT_EQ("Four", ps);
    EXPECT_EQ(77u, glyphSeal);
    EXPECT_EQ(kLocationType_LeftInPlaceCorrupt, location);
    // A missing face gives kFatalError here, not the kNotFound of the other lookups.
    EXPECT_EQ(CoreErrorCodes::kFatalError,
              S::GetFontFaceIdentifyingInformation(m_db, 404, ps, glyphSeal, location));

    bool shared = true;
    ASSERT_EQ(0u, S::AreAnySharedLibraries(m_db, shared));
    EXPECT_FALSE(shared);  // local personal, personal and system libraries only
    AddLibrary(8, kWorkgroupType_MasterGoogle);
    ASSERT_EQ(0u, S::AreAnySharedLibraries(m_db, shared));
    EXPECT_FALSE(shared);
    for (EWorkgroupType type : {kWorkgroupType_Cohortia, kWorkgroupType_FontServer})
    {
        // Removes the library of the previous pass, so that each type has to count as shared on
        // its own and id 9 is free again.
        Exec("DELETE FROM FontWorkgroup WHERE id = 9;");
        AddLibrary(9, type);
        ASSERT_EQ(0u, S::AreAnySharedLibraries(m_db, shared));
        EXPECT_TRUE(shared);
    }
}

TEST_F(GOrchidraSqlFontIdentifierDbTest, MetadataQueryGivesOneRowPerFaceInALibrary)
{
    AddFaceRow(1, "InThree", kLocationType_Vault);
    AddFaceRow(2, "InNone", kLocationType_Vault);
    // Three memberships could turn one face into three joined rows; the distinct query has to fold
    // them into one. Face 2, in no library, and the missing 404 drop out.
    AddToLibrary(1, 1);
    AddToLibrary(1, 2);
    AddToLibrary(1, 3);

    GSqliteQuery query(true);
    ASSERT_EQ(0u, S::GetQueryForMetadata({1, 2, 404}, query));
    std::string first;
    ASSERT_EQ(0u, query.GetSqlString(first));
    ASSERT_EQ(0u, S::GetQueryForMetadata({1, 2, 404}, query));
    std::string second;
    ASSERT_EQ(0u, query.GetSqlString(second));
    EXPECT_EQ(first, second);  // cleared first, not doubled
    EXPECT_TRUE(query.IsDistinct());

    GSqliteResultset rs;
    ASSERT_EQ(0u, m_db->ExecQuery(query, rs));
    ASSERT_EQ(1u, rs.GetRowCount());
    EXPECT_EQ(15u, rs.GetColumnCount());
    // These are the fifteen columns counted above. The type is the text "OpenType - PS" here, so
    // building an identifier from the row must map it to the number 5.
    const std::pair<const std::string*, std::string> expected[] = {
        {&GOrchidraColumnID::GetFontFaceIdColumnName(), "1"},
        {&GOrchidraColumnID::GetFontLocationColumnName(), "1"},
        {&GOrchidraColumnID::GetDisplayNameColumnName(), "D"},
        {&GOrchidraColumnID::GetPostscriptNameColumnName(), "InThree"},
        {&GOrchidraColumnID::GetFullNameColumnName(), "F"},
        {&GOrchidraColumnID::GetWindowsFullNameColumnName(), "W"},
        {&GOrchidraColumnID::GetFoundryColumnName(), "Sample Foundry"},
        {&GOrchidraColumnID::GetLegacyGlyphsealChecksumColumnName(), "5"},
        {&GOrchidraColumnID::GetGlyphsealChecksumColumnName(), "77"},
        {&GOrchidraColumnID::GetKerningChecksumColumnName(), "3"},
        {&GOrchidraColumnID::GetFontTypeColumnName(), "OpenType - PS"},
        {&GOrchidraColumnID::GetFontVersionColumnName(), "Version 2.001"},
        {&GOrchidraColumnID::GetPlatformTypeColumnName(), "2"},
        {&GOrchidraColumnID::GetClassificationColumnName(), "Sans"},
        {&GOrchidraColumnID::GetFamilyColumnName(), "Sample"},
    };
    for (const auto& e : expected)
    {
        std::string value;
        ASSERT_EQ(0u, rs.GetValue(0, *e.first, value)) << *e.first;
        EXPECT_EQ(e.second, value) << *e.first;
    }
    std::string id;
    ASSERT_EQ(0u, S::GetFontIdentifierFromResultset(rs, 0, id));
    EXPECT_EQ("InThree:CRV:Sample Foundry:CRV:Version 2.001:CRV:5:CRV:2:CRV:77", id);
    // The result has one row, so index 1 is just past its end.
    EXPECT_EQ(CoreErrorCodes::kIndexOutOfRange, S::GetFontIdentifierFromResultset(rs, 1, id));

    // An empty id set runs and finds nothing.
    ASSERT_EQ(0u, S::GetQueryForMetadata({}, query));
    ASSERT_EQ(0u, m_db->ExecQuery(query, rs));
    // The result set held a row from the earlier query, so zero also shows that its old content
    // was replaced.
    EXPECT_EQ(0u, rs.GetRowCount());
}
