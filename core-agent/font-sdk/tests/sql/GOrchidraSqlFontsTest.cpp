/*
 * Checks how GOrchidraSql stores font faces and family groups, reads them back and updates them,
 * using the database handle m_db that the fixture inherits. A typical test builds an
 * SFontMetaData, passes it to one of the InsertFontFace overloads, then queries the tables with
 * raw SQL, so the stored rows are checked separately from the reading methods. Failing calls are
 * checked by their return code and, in several tests, by comparing row counts taken before and
 * after. A face or group that carries a server UUID is accepted only after LogIn, so the order of
 * those calls matters. The last tests cover location changes and reading several faces at once.
 */
#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "OrchidraSqlTestSupport.h"

namespace
{
typedef GOrchidraSql S;

// Every table a stored face writes to, for "nothing was left behind".
const char* const kFaceTables[] = {"FontFace",          "FontClassification", "FontFoundry",
                                   "FontFamily",        "FamilyGroup",        "FontStyle",
                                   "FontKeyword",       "FontFaceStyle",      "FontFaceKeyword",
                                   "FontFaceClassification", "FontFaceFoundry", "FontFaceWorkgroup"};

// Builds a valid face that tests then alter in one or two fields. The names are derived from ps
// with different suffixes, so a value written to the wrong column shows up. The family and foundry
// defaults are shared, which lets faces with different ps values land in the same family group.
SFontMetaData ScannedFace(const std::string& ps, const std::string& family = "Sample",
                          const std::string& foundry = "Acme")
{
    // The three numbers differ on purpose: 11, 22 and 33 come back as legacyGlyphSeal_chk,
    // glyphseal_chk and kerning_chk. The styles are given once here but are stored as both scanned
    // and assigned styles.
    SFontMetaData md("/src/" + ps + ".otf", "", "", "", "Sans", ps + " Display", family, foundry,
                     "Version 2.001", 11, 22, ps + " Full", ps + " Win", 33, ps,
                     kFontType_OpenTypePostscript, kPlatform_CrossPlatform, "font_good",
                     {SServerMetaDataField("Bold"), SServerMetaDataField("Italic")});
    md.strAddedBy = "tester";
    // EXPECT is needed because this function returns a value, and the ASSERT macros only work in
    // functions returning void. The milliseconds in the date show that fractions of a second
    // survive storage.
    EXPECT_EQ(0u, md.addedDate.SetFromISO8601String("2016-03-01T09:05:07.042Z"));
    return md;
}
}  // namespace

// Gives the tests two libraries and short ways to store a face and count rows. GoogleTest builds a
// new fixture object for each test, so ids held in one test mean nothing in another.
class GOrchidraSqlFontsTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        // Ids 1 and 2 are the libraries that faces are stored into. Id 404 is not added, so a test
        // can use it as an unknown library.
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddLibrary(2, kWorkgroupType_Personal);
    }

    // Joins the row count of each listed table into one string, such as "FontFace=1
    // FontClassification=1 ...", so a single comparison covers them all and a mismatch names the
    // table. It notices added or removed rows, but not a changed value in an existing row.
    std::string Counts()
    {
        std::string counts;
        for (const char* table : kFaceTables)
            counts += std::string(table) + "=" + Text(std::string("SELECT COUNT(*) FROM ") + table) + " ";
        return counts;
    }
    // Stores a face with the usual arguments and returns the result code; the new id comes back
    // through the id parameter. Tests that don't care about libraries or location get library 1
    // and the vault.
    TUInt32 Store(const SFontMetaData& md, TUInt32& id, const std::vector<TUInt32>& libraries = {1},
                  EFontLocationType location = kLocationType_Vault)
    {
        return S::InsertFontFace(m_db, id, md, libraries, location, kSystemFontKind_None);
    }
};

TEST_F(GOrchidraSqlFontsTest, StoresAScannedFaceAndReadsEveryFieldBack)
{
    ASSERT_EQ(1011, Number("PRAGMA user_version"));  // a fresh database of the current schema
    SFontMetaData md = ScannedFace("Sample-Bold");
    md.vKeywords = {SServerMetaDataField("display"), SServerMetaDataField("serif")};
    TUInt32 id = 0;
    // Two libraries are passed, so two FontFaceWorkgroup rows are expected further down for this
    // one face.
    ASSERT_EQ(0u, Store(md, id, {1, 2}));
    ASSERT_NE(0u, id);
    const std::string where = " WHERE id = " + std::to_string(id);
    // The font type is stored as text, while location and platform are stored as numbers. With no
    // server UUID the face keeps an empty serverAssignedUuid, version 0 and server_id 0.
    EXPECT_EQ((TestRows{{"Sample-Bold", "Sample-Bold Display", "Sample-Bold Full", "Sample-Bold Win",
                         "Version 2.001", "33", "1", "11", "22", "OpenType - PS", "2", "0", "0", "",
                         "0", "tester", "2016-03-01T09:05:07.042Z", "0", "{null}"}}),
              Rows("SELECT postscript_name, display_name, full_name, win_full_name, font_version, "
                   "kerning_chk, fontLocation, legacyGlyphSeal_chk, glyphseal_chk, type, platform, "
                   "system_font_kind, fontIsLocal, serverAssignedUuid, serverAssignedVersion, addedBy, "
                   "date_added, server_id, gwf FROM FontFace" + where));
    // Its family, foundry, classification and family group (named after the family).
    EXPECT_EQ((TestRows{{"Sample", "Acme", "Sans", "Sample", "OpenType - PS", "Sample", "Acme"}}),
              Rows("SELECT f.value, o.value, c.value, g.scanned_name, g.font_type, gf.value, go.value "
                   "FROM FontFace ff JOIN FontFamily f ON ff.family_id = f.id "
                   "JOIN FontFoundry o ON ff.scanned_foundry_id = o.id "
                   "JOIN FontClassification c ON ff.scanned_classification_id = c.id "
                   "JOIN FamilyGroup g ON ff.scanned_family_group_id = g.id "
                   "JOIN FontFamily gf ON g.family_id = gf.id JOIN FontFoundry go ON g.foundry_id = go.id" +
                   std::string(" WHERE ff.id = ") + std::to_string(id)));
    // Assigned equal to scanned: one row per value, locked; the relation is
    // uploaded and dated at the epoch.
    EXPECT_EQ((TestRows{{"Sans", "1"}}), Rows("SELECT value, isLocked FROM FontClassification"));
    EXPECT_EQ((TestRows{{"Acme", "1"}}), Rows("SELECT value, isLocked FROM FontFoundry"));
    EXPECT_EQ((TestRows{{"Sans", "1", "1970-01-01T00:00:00.000Z"}}),
              Rows("SELECT c.value, r.uploaded, r.date_updated FROM FontFaceClassification r JOIN "
                   "FontClassification c ON r.FontClassification_id = c.id"));
    EXPECT_EQ((TestRows{{"Acme", "1", "1970-01-01T00:00:00.000Z"}}),
              Rows("SELECT c.value, r.uploaded, r.date_updated FROM FontFaceFoundry r JOIN "
                   "FontFoundry c ON r.FontFoundry_id = c.id"));
    // Each style is linked twice, once with IsScanned 0 and once with 1, because the assigned
    // styles equal the scanned ones. Two styles therefore give four links, and sorting on both
    // columns keeps the comparison stable.
    EXPECT_EQ((TestRows{{"Bold", "0"}, {"Bold", "1"}, {"Italic", "0"}, {"Italic", "1"}}),
              Rows("SELECT s.style, r.IsScanned FROM FontFaceStyle r JOIN FontStyle s ON "
                   "r.FontStyle_id = s.id ORDER BY s.style, r.IsScanned"));
    EXPECT_EQ((TestRows{{"display"}, {"serif"}}),
              Rows("SELECT k.keyword FROM FontFaceKeyword r JOIN FontKeyword k ON r.FontKeyword_id = "
                   "k.id ORDER BY k.keyword"));
    EXPECT_EQ((TestRows{{"1", ""}, {"2", ""}}),
              Rows("SELECT FontWorkgroup_id, webFontUUID FROM FontFaceWorkgroup ORDER BY 1"));

    std::vector<SFontMetaData> read;
    // Reads the same face through the public method instead of SQL. The size is asserted before
    // read[0] is touched, since indexing an empty vector would be undefined.
    ASSERT_EQ(0u, S::GetFontMetaDataFromIDs(m_db, {id}, read));
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ(id, read[0].databaseID);
    EXPECT_EQ(md.strPostScriptName, read[0].strPostScriptName);
    EXPECT_EQ(md.nGlyphSeal, read[0].nGlyphSeal);
    EXPECT_EQ(md.strVersion, read[0].strVersion);
    EXPECT_EQ(md.eFontType, read[0].eFontType);
    EXPECT_EQ(kLocationType_Vault, read[0].fontLocation);
    EXPECT_EQ("Acme", read[0].scannedFoundry.strValue);
    EXPECT_EQ("Sans", read[0].scannedClassification.strValue);
    EXPECT_EQ("Sample", read[0].scannedFamily.strValue);
    std::string identifier;
    ASSERT_EQ(0u, S::GetFontIdentifierFromFontID(m_db, id, identifier));
    // The identifier joins its parts with ":CRV:". Its last part is 22, the glyph seal, and not
    // 11, the legacy one, so changing which seal is used would change every identifier.
    EXPECT_EQ("Sample-Bold:CRV:Acme:CRV:Version 2.001:CRV:5:CRV:2:CRV:22", identifier);
}

// The counterpart of the previous test: the user's values differ from the scanned ones, so both
// have to be kept side by side.
TEST_F(GOrchidraSqlFontsTest, AssignedValuesThatDifferAreStoredUnlockedAndDatedNow)
{
    SFontMetaData md = ScannedFace("Sample-Regular");
    // Only the assigned side is replaced. The scanned values from ScannedFace stay "Sans", "Acme",
    // Bold and Italic, which is what the queries below tell apart.
    md.assignedClassification = SServerMetaDataField("Script");
    md.assignedFoundry = SServerMetaDataField("User Foundry");
    md.vAssignedStyles = {SServerMetaDataField("Regular")};
    TUInt32 id = 0;
    ASSERT_EQ(0u, Store(md, id));
    // Two values now give two rows. The scanned one is locked, and the one that came only from the
    // assigned side is not.
    EXPECT_EQ((TestRows{{"Sans", "1"}, {"Script", "0"}}),
              Rows("SELECT value, isLocked FROM FontClassification ORDER BY value"));
    EXPECT_EQ((TestRows{{"Acme", "1"}, {"User Foundry", "0"}}),
              Rows("SELECT value, isLocked FROM FontFoundry ORDER BY value"));
    // The relation table holds the assigned value alone, hence one row. The scanned value is
    // reached through scanned_classification_id in FontFace, which is checked separately below.
    const TestRows assigned = Rows("SELECT c.value, r.uploaded, r.date_updated FROM FontFaceClassification r "
                                   "JOIN FontClassification c ON r.FontClassification_id = c.id");
    ASSERT_EQ(1u, assigned.size());
    EXPECT_EQ("Script", assigned[0][0]);
    EXPECT_EQ("0", assigned[0][1]);
    // The current time can't be predicted, so the test only requires that the date is not the
    // epoch used for values equal to the scanned ones.
    EXPECT_NE("1970-01-01T00:00:00.000Z", assigned[0][2]);
    EXPECT_EQ("Sans", Text("SELECT c.value FROM FontFace f JOIN FontClassification c ON "
                           "f.scanned_classification_id = c.id"));
    EXPECT_EQ("User Foundry", Text("SELECT o.value FROM FontFaceFoundry r JOIN FontFoundry o ON "
                                   "r.FontFoundry_id = o.id"));
    // The style lists no longer overlap, so each style has one link: Bold and Italic as scanned,
    // Regular as assigned.
    EXPECT_EQ((TestRows{{"Bold", "1"}, {"Italic", "1"}, {"Regular", "0"}}),
              Rows("SELECT s.style, r.IsScanned FROM FontFaceStyle r JOIN FontStyle s ON "
                   "r.FontStyle_id = s.id ORDER BY s.style"));
}

// Family, foundry and font type together decide the group. The four faces give group ids 1, 1, 2
// and 3: the third face differs by foundry and the fourth by type.
TEST_F(GOrchidraSqlFontsTest, FacesOfOneFamilyFoundryAndTypeShareAFamilyGroup)
{
    TUInt32 a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(0u, Store(ScannedFace("A-Regular"), a));
    ASSERT_EQ(0u, Store(ScannedFace("A-Bold"), b));
    ASSERT_EQ(0u, Store(ScannedFace("A-Other", "Sample", "Other Foundry"), c));
    // Keeps the default family and foundry, so the font type is the only reason for this face to
    // get a group of its own.
    SFontMetaData tt = ScannedFace("A-TT");
    tt.eFontType = kFontType_TrueType;
    ASSERT_EQ(0u, Store(tt, d));
    EXPECT_EQ((TestRows{{"1", "Sample"}, {"1", "Sample"}, {"2", "Sample"}, {"3", "Sample"}}),
              Rows("SELECT f.scanned_family_group_id, g.scanned_name FROM FontFace f JOIN FamilyGroup g "
                   "ON f.scanned_family_group_id = g.id ORDER BY f.id"));
    EXPECT_EQ(4, Number("SELECT COUNT(*) FROM FontFace"));
    // Groups multiply but the family does not: all three groups refer to the single "Sample" row.
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontFamily"));
}

// Follows UUIDs and versions from the metadata into each table, first without a login session and
// then with one. The rows stored here are then reused by the insert that takes UUIDs.
TEST_F(GOrchidraSqlFontsTest, StoresAServerFaceWithItsUuids)
{
    SFontMetaData md = ScannedFace("Server-Bold");
    md.scannedClassification.uuidServerAssigned = TestUuid(1);
    md.assignedClassification.uuidServerAssigned = TestUuid(99);  // ignored: same value
    md.scannedFamily.uuidServerAssigned = TestUuid(2);
    md.scannedFamily.nServerVersion = 7;
    md.scannedFoundry.uuidServerAssigned = TestUuid(3);
    // Italic comes first here, while the assigned list below starts with Bold. Matching styles by
    // position would give the assigned Bold Italic's UUID 4 instead of its own UUID 5, and the
    // query on FontStyle would show it.
    md.vScannedStyles = {SServerMetaDataField("Italic"), SServerMetaDataField("Bold")};
    md.vScannedStyles[0].uuidServerAssigned = TestUuid(4);
    md.vScannedStyles[1].uuidServerAssigned = TestUuid(5);
    md.vAssignedStyles = {SServerMetaDataField("Bold")};  // takes the scanned Bold's UUID
    md.vKeywords = {SServerMetaDataField("tag")};
    md.vKeywords[0].uuidServerAssigned = TestUuid(6);
    md.uuidFontFace = TestUuid(7);
    md.nFontFaceVersion = 12;
    // The group has its own name, "Server Group", and its own version, so the test can tell these
    // from the family name that a group gets otherwise.
    md.scannedFamilyGroup.uuidServerAssigned = TestUuid(8);
    md.scannedFamilyGroup.nServerVersion = 9;
    md.scannedFamilyGroup.eFontType = kFontType_OpenTypePostscript;
    md.scannedFamilyGroup.scannedName = "Server Group";
    // Copied only now, after the family and foundry received their UUIDs and the family its
    // version 7. Copying earlier would leave the group's parts without them.
    md.scannedFamilyGroup.family = md.scannedFamily;
    md.scannedFamilyGroup.foundry = md.scannedFoundry;

    // Without a login session a face from a server is refused, and leaves nothing.
    const std::string before = Counts();
    TUInt32 id = 0;
    EXPECT_EQ(CoreErrorCodes::kError, Store(md, id));
    EXPECT_EQ(before, Counts());

    // With a session the unchanged face is accepted, and its FontFace and FamilyGroup rows get
    // server_id 1.
    LogIn(1, 1);
    ASSERT_EQ(0u, Store(md, id));
    EXPECT_EQ((TestRows{{TestUuid(7).GetString(), "12", "1"}}),
              Rows("SELECT serverAssignedUuid, serverAssignedVersion, server_id FROM FontFace"));
    EXPECT_EQ((TestRows{{"Server Group", TestUuid(8).GetString(), "9", "1"}}),
              Rows("SELECT scanned_name, serverAssignedUuid, serverAssignedVersion, server_id FROM FamilyGroup"));
    EXPECT_EQ(TestUuid(1).GetString(), Text("SELECT serverAssignedUuid FROM FontClassification"));
    EXPECT_EQ(TestUuid(3).GetString(), Text("SELECT serverAssignedUuid FROM FontFoundry"));
    // Both Bold links point to a FontStyle with UUID 5, although only the scanned entry was given
    // one. Italic is scanned only and so appears once.
    EXPECT_EQ((TestRows{{"Bold", "0", TestUuid(5).GetString()}, {"Bold", "1", TestUuid(5).GetString()},
                        {"Italic", "1", TestUuid(4).GetString()}}),
              Rows("SELECT s.style, r.IsScanned, s.serverAssignedUuid FROM FontFaceStyle r JOIN FontStyle s "
                   "ON r.FontStyle_id = s.id ORDER BY s.style, r.IsScanned"));
    EXPECT_EQ(TestUuid(6).GetString(), Text("SELECT serverAssignedUuid FROM FontKeyword"));

    SServerFamilyGroupData group;
    // Reads the group with its family and foundry filled in. The foundry version is 0 because none
    // was set, unlike the family's 7.
    ASSERT_EQ(0u, S::GetFamilyGroupEverythingForUUID(m_db, TestUuid(8), group));
    EXPECT_EQ(TestUuid(8), group.uuidServerAssigned);
    EXPECT_EQ(9u, group.nServerVersion);
    EXPECT_EQ(kFontType_OpenTypePostscript, group.eFontType);
    EXPECT_EQ("Server Group", group.scannedName);
    EXPECT_EQ("Sample", group.family.strValue);
    EXPECT_EQ(TestUuid(2), group.family.uuidServerAssigned);
    EXPECT_EQ(7u, group.family.nServerVersion);
    EXPECT_EQ("Acme", group.foundry.strValue);
    EXPECT_EQ(TestUuid(3), group.foundry.uuidServerAssigned);
    EXPECT_EQ(0u, group.foundry.nServerVersion);

    // Holds a marker value to prove that a failed lookup leaves the caller's object alone.
    SServerFamilyGroupData untouched;
    untouched.scannedName = "kept";
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFamilyGroupEverythingForUUID(m_db, TestUuid(404), untouched));
    EXPECT_EQ("kept", untouched.scannedName);
    EXPECT_EQ(GUuid::kEmptyUuid, untouched.uuidServerAssigned);

    // The same face again, from its UUIDs.
    TUInt32 again = 0;
    ASSERT_EQ(0u, S::InsertFontFace(m_db, again, TestUuid(8), TestUuid(1), TestUuid(1), "Display",
                                    TestUuid(2), TestUuid(3), TestUuid(3), "Version 2.001", 11, 22,
                                    "Full", "Win", 33, "Server-Bold-Copy", kFontType_OpenTypePostscript,
                                    kPlatform_CrossPlatform, {TestUuid(5)}, {TestUuid(4), TestUuid(5)},
                                    {1}, "tester", GDateTime::kEmptyDateTime, TestUuid(77), 1,
                                    {TestUuid(6)}, kLocationType_Vault, kSystemFontKind_None));
    // Both faces name group UUID 8, so the second must join the existing group and not create
    // another.
    EXPECT_EQ(Text("SELECT scanned_family_group_id FROM FontFace WHERE id = " + std::to_string(id)),
              Text("SELECT scanned_family_group_id FROM FontFace WHERE id = " + std::to_string(again)));
    // One style in one list and two in the other make three links; Bold, UUID 5, is in both lists
    // and is linked once for each.
    EXPECT_EQ(3, Number("SELECT COUNT(*) FROM FontFaceStyle WHERE FontFace_id = " + std::to_string(again)));
}

// Adds the required rows step by step between calls, so each result code can be tied to the one
// thing that is still wrong.
TEST_F(GOrchidraSqlFontsTest, UuidFormRefusesEmptyAndUnknownUuids)
{
    LogIn(1, 1);
    // Only the assigned classification, one style list and the keywords vary. The other UUIDs are
    // fixed, so the group 8, family 2, foundry 3 and classification 1 must exist before a call can
    // succeed.
    auto insert = [&](const GUuid& assignedClass, const std::vector<GUuid>& styles,
                      const std::vector<GUuid>& keywords) {
        TUInt32 id = 0;
        return S::InsertFontFace(m_db, id, TestUuid(8), assignedClass, TestUuid(1), "D", TestUuid(2),
                                 TestUuid(3), TestUuid(3), "1", 0, 0, "F", "W", 0, "PS",
                                 kFontType_TrueType, kPlatform_Win, styles, {}, {}, "--",
                                 GDateTime::kEmptyDateTime, GUuid::kEmptyUuid, 0, keywords,
                                 kLocationType_Vault, kSystemFontKind_None);
    };
    // The group is absent too at this point, yet the result is kInvalidParam: an empty UUID is
    // reported ahead of an unknown one.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, insert(GUuid::kEmptyUuid, {}, {}));
    EXPECT_EQ(CoreErrorCodes::kNotFound, insert(TestUuid(1), {}, {}));  // no such family group
    SServerFamilyGroupData group;
    group.uuidServerAssigned = TestUuid(8);
    group.eFontType = kFontType_TrueType;
    group.family = SServerMetaDataField("Fam");
    group.family.uuidServerAssigned = TestUuid(2);
    group.foundry = SServerMetaDataField("Fdy");
    group.foundry.uuidServerAssigned = TestUuid(3);
    TUInt32 groupId = 0;
    // This also stores the family and foundry with their UUIDs. Nothing else in the test adds
    // them, and the last insert needs both.
    ASSERT_EQ(0u, S::InsertFamilyGroup(m_db, group, groupId));
    ASSERT_EQ(0u, S::InsertClassification(m_db, "Sans", TestUuid(1), 0, true));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, insert(TestUuid(1), {}, {GUuid::kEmptyUuid}));
    // UUID 40 belongs to no stored style. A style that can't be found refuses the whole face
    // instead of being left out.
    EXPECT_EQ(CoreErrorCodes::kNotFound, insert(TestUuid(1), {TestUuid(40)}, {}));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontFace"));
    // The very arguments that gave kNotFound earlier now succeed, since the group and
    // classification exist.
    EXPECT_EQ(0u, insert(TestUuid(1), {}, {}));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontFace"));
}

// A store is all or nothing: whichever step fails, the rows written before it must be gone
// afterwards.
TEST_F(GOrchidraSqlFontsTest, AFailedStoreLeavesNoTrace)
{
    TUInt32 id = 0;
    ASSERT_EQ(0u, Store(ScannedFace("First"), id));
    // Taken after one successful store, so the tables hold rows that undoing a later failure must
    // leave in place.
    const std::string before = Counts();
    // Each case starts from a valid face with a family and foundry not stored yet. If an insert
    // stopped halfway, the rows for those new values would raise the counts.
    struct
    {
        const char* name;
        SFontMetaData md;
        std::vector<TUInt32> libraries;
        TUInt32 code;
    } cases[] = {
        {"blank scanned classification", ScannedFace("X", "New Family", "New Foundry"), {1},
         CoreErrorCodes::kInvalidParam},
        {"blank keyword", ScannedFace("X", "New Family", "New Foundry"), {1}, CoreErrorCodes::kInvalidParam},
        {"unknown library after a known one", ScannedFace("X", "New Family", "New Foundry"), {1, 404},
         CoreErrorCodes::kNotFound},
        {"no platform", ScannedFace("X", "New Family", "New Foundry"), {1},
         GSqliteDatabase::kConstraintViolation},
        {"invalid type", ScannedFace("X", "New Family", "New Foundry"), {1}, CoreErrorCodes::kFatalError},
    };
    // The indexes follow the order of the table above, so inserting a case means adjusting them.
    // Case 2 needs no change here because its fault is library 404 in the list. A value of only
    // spaces and tabs counts as blank.
    cases[0].md.scannedClassification.strValue = " \t";
    // The first keyword is valid, so the failure comes from the second.
    cases[1].md.vKeywords = {SServerMetaDataField("ok"), SServerMetaDataField(" ")};
    // This one is turned down by a constraint of the database itself, hence the GSqliteDatabase
    // code.
    cases[3].md.ePlatformType = kPlatform_None;
    cases[4].md.eFontType = kFontType_Invalid;
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, Store(c.md, id, c.libraries));
        // The reference count is never retaken, so a row left behind by one case would also fail
        // the cases after it.
        EXPECT_EQ(before, Counts());
    }

    // Licences cannot come with a new face: everything written before is undone.
    EXPECT_EQ(CoreErrorCodes::kNotImplemented,
              S::InsertFontFace(m_db, id, 1, 1, 1, "D", 1, 1, 1, "1", 0, 0, "F", "W", 0, "Lic",
                                kFontType_TrueType, kPlatform_Win, {1}, {1}, {1}, "--",
                                GDateTime::kEmptyDateTime, GUuid::kEmptyUuid, 0, {}, {1},
                                kLocationType_Vault, kSystemFontKind_None));
    EXPECT_EQ(before, Counts());
    // Empty style, keyword and library lists write no links.
    ASSERT_EQ(0u, S::InsertFontFace(m_db, id, 1, 1, 1, "D", 1, 1, 1, "1", 0, 0, "F", "W", 0, "Bare",
                                    kFontType_TrueType, kPlatform_Win, {}, {}, {}, "--",
                                    GDateTime::kEmptyDateTime, GUuid::kEmptyUuid, 0, {}, {},
                                    kLocationType_Vault, kSystemFontKind_None));
    // The face itself was stored using parent rows with id 1, which came from the first face; only
    // the links are absent. A face may thus belong to no library at all.
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontFaceStyle WHERE FontFace_id = " + std::to_string(id)));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontFaceWorkgroup WHERE FontFace_id = " + std::to_string(id)));
}

// The local flag is derived from the location: of the five tried here, only the two system
// locations set it to 1.
TEST_F(GOrchidraSqlFontsTest, LocationSetsTheLocalFlagAndMissingDatesAreNow)
{
    const std::pair<EFontLocationType, const char*> cases[] = {
        {kLocationType_SystemUser, "1"}, {kLocationType_System, "1"}, {kLocationType_Vault, "0"},
        {kLocationType_LeftInPlaceCorrupt, "0"}, {kLocationType_Google, "0"}};
    int n = 0;
    for (const auto& c : cases)
    {
        SFontMetaData md = ScannedFace("Loc" + std::to_string(++n));
        // Removes the 2016 date set by ScannedFace, so the insert has to supply one itself.
        md.addedDate = GDateTime::kEmptyDateTime;
        TUInt32 id = 0;
        ASSERT_EQ(0u, Store(md, id, {1}, c.first));
        EXPECT_EQ(c.second, Text("SELECT fontIsLocal FROM FontFace WHERE id = " + std::to_string(id)));
        const std::string date = Text("SELECT date_added FROM FontFace WHERE id = " + std::to_string(id));
        // The expected form is that of 2016-03-01T09:05:07.042Z: 24 characters with T at index 10,
        // the point at 19 and Z at 23. The length is asserted first because the next checks index
        // into the string.
        ASSERT_EQ(24u, date.size()) << date;
        EXPECT_EQ('T', date[10]);
        EXPECT_EQ('.', date[19]);
        EXPECT_EQ('Z', date[23]);
        EXPECT_NE("1970", date.substr(0, 4));
    }
}

// Goes through the lookup key one part at a time, comparing the returned id with that of the first
// group to see whether a group was reused or created.
TEST_F(GOrchidraSqlFontsTest, FamilyGroupsAreFoundAgainByFamilyFoundryTypeAndServer)
{
    // This form of InsertFamilyGroup takes ids of existing family and foundry rows, so both are
    // created by hand with id 1.
    Exec("INSERT INTO FontFoundry (id, value) VALUES (1, 'Acme');"
         "INSERT INTO FontFamily (id, value) VALUES (1, 'Sample');");
    TUInt32 first = 0, again = 0, other = 0, server = 0;
    ASSERT_EQ(0u, S::InsertFamilyGroup(m_db, "Sample", kFontType_TrueType, 1, 1, first));
    // A group with a server UUID needs a login session.
    EXPECT_EQ(CoreErrorCodes::kError,
              S::InsertFamilyGroup(m_db, "Renamed", kFontType_TrueType, 1, 1, again, TestUuid(1), 5));
    ASSERT_EQ(0u, S::InsertFamilyGroup(m_db, "Renamed", kFontType_TrueType, 1, 1, again));
    // The name is not part of the key. Asking for "Renamed" returns the first group, which keeps
    // its name "Sample".
    EXPECT_EQ(first, again);
    EXPECT_EQ("Sample", Text("SELECT scanned_name FROM FamilyGroup"));
    ASSERT_EQ(0u, S::InsertFamilyGroup(m_db, "Sample", kFontType_OpenTypeTrueType, 1, 1, other));
    EXPECT_NE(first, other);
    LogIn(1, 1);
    // Same family, foundry and type as the first group, but with a server UUID during a session,
    // so the server part of the key differs and a new group is made.
    ASSERT_EQ(0u, S::InsertFamilyGroup(m_db, "Sample", kFontType_TrueType, 1, 1, server, TestUuid(2), 5));
    EXPECT_NE(first, server);
    ASSERT_EQ(0u, S::InsertFamilyGroup(m_db, "Sample", kFontType_TrueType, 1, 1, again, TestUuid(3), 6));
    EXPECT_EQ(server, again);
    // Finding the group again replaced its UUID 2 with UUID 3, but the version stayed 5 although 6
    // was passed.
    EXPECT_EQ((TestRows{{TestUuid(3).GetString(), "5"}}),
              Rows("SELECT serverAssignedUuid, serverAssignedVersion FROM FamilyGroup WHERE id = " +
                   std::to_string(server)));
    // An empty UUID clears the stored one... on the group of that server.
    Exec("UPDATE FamilyGroup SET serverAssignedUuid = 'X' WHERE id = " + std::to_string(first));
    // Still logged in, but without a UUID the search finds the first group and not the server's
    // one.
    ASSERT_EQ(0u, S::InsertFamilyGroup(m_db, "Sample", kFontType_TrueType, 1, 1, again));
    EXPECT_EQ(first, again);
    EXPECT_EQ("", Text("SELECT serverAssignedUuid FROM FamilyGroup WHERE id = " + std::to_string(first)));

    const std::string before = Counts();
    EXPECT_EQ(CoreErrorCodes::kFatalError,
              S::InsertFamilyGroup(m_db, "Sample", kFontType_Invalid, 1, 1, again));
    EXPECT_EQ(before, Counts());

    TUInt32 found = 0;
    ASSERT_EQ(0u, S::GetFamilyGroupIDForUUID(m_db, TestUuid(3), found));
    EXPECT_EQ(server, found);
    // An unknown UUID is kNotFound, while an empty one is kFatalError; callers can tell the two
    // apart.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFamilyGroupIDForUUID(m_db, TestUuid(404), found));
    EXPECT_EQ(CoreErrorCodes::kFatalError, S::GetFamilyGroupIDForUUID(m_db, GUuid::kEmptyUuid, found));

    std::string name;
    EFontType type = kFontType_Invalid;
    TUInt32 family = 0, foundry = 0, version = 0;
    ASSERT_EQ(0u, S::GetFamilyGroupValuesByID(m_db, other, name, type, family, foundry, version));
    EXPECT_EQ("Sample", name);
    EXPECT_EQ(kFontType_OpenTypeTrueType, type);
    EXPECT_EQ(1u, family);
    EXPECT_EQ(1u, foundry);
    // The version is 0 because this group was inserted without one.
    EXPECT_EQ(0u, version);
    // Looking up an unknown id gives kFatalError here, unlike the kNotFound of the UUID lookup.
    EXPECT_EQ(CoreErrorCodes::kFatalError,
              S::GetFamilyGroupValuesByID(m_db, 404, name, type, family, foundry, version));
}

// Stores the same data through two overloads, one taking styles and keywords as plain strings and
// one as SServerMetaDataField, and expects identical links.
TEST_F(GOrchidraSqlFontsTest, NameListFormStoresWhatTheServerFormStores)
{
    SServerFamilyGroupData group;
    TUInt32 a = 0, b = 0;
    // The element type of the style and keyword lists selects the overload, so both calls have to
    // be written out. Any argument changed in one must be changed in the other, or the comparison
    // loses its meaning.
    auto args = [&](TUInt32& id, bool names) {
        const std::vector<std::string> styles = {"Bold", "Wide"};
        const std::vector<SServerMetaDataField> fields = {SServerMetaDataField("Bold"),
                                                          SServerMetaDataField("Wide")};
        const std::string ps = names ? "Names" : "Fields";
        if (names)
            return S::InsertFontFace(m_db, id, group, "Sans", GUuid::kEmptyUuid, 0, "Sans",
                                     GUuid::kEmptyUuid, 0, "D", "Fam", GUuid::kEmptyUuid, 0, "Fdy",
                                     GUuid::kEmptyUuid, 0, "Fdy", GUuid::kEmptyUuid, 0, "1", 0, 0, "F",
                                     "W", 0, ps, kFontType_TrueType, kPlatform_Win, styles, styles, {1},
                                     "--", GDateTime::kEmptyDateTime, GUuid::kEmptyUuid, 0,
                                     std::vector<std::string>{"kw"}, kLocationType_Vault,
                                     kSystemFontKind_None);
        return S::InsertFontFace(m_db, id, group, "Sans", GUuid::kEmptyUuid, 0, "Sans", GUuid::kEmptyUuid,
                                 0, "D", "Fam", GUuid::kEmptyUuid, 0, "Fdy", GUuid::kEmptyUuid, 0, "Fdy",
                                 GUuid::kEmptyUuid, 0, "1", 0, 0, "F", "W", 0, ps, kFontType_TrueType,
                                 kPlatform_Win, fields, fields, {1}, "--", GDateTime::kEmptyDateTime,
                                 GUuid::kEmptyUuid, 0, {SServerMetaDataField("kw")}, kLocationType_Vault,
                                 kSystemFontKind_None);
    };
    ASSERT_EQ(0u, args(a, true));
    ASSERT_EQ(0u, args(b, false));
    // Leaves the face id out of the selected columns, because it differs between the two faces and
    // would make equal links look different.
    auto links = [&](TUInt32 id) {
        return Rows("SELECT s.style, s.serverAssignedUuid, r.IsScanned FROM FontFaceStyle r JOIN FontStyle s "
                    "ON r.FontStyle_id = s.id WHERE r.FontFace_id = " + std::to_string(id) +
                    " ORDER BY 1, 3");
    };
    // Two styles, each assigned and scanned, make four links. Checking this first keeps two empty
    // results from passing as equal.
    EXPECT_EQ(4u, links(a).size());
    EXPECT_EQ(links(a), links(b));
    // The second face reuses the style rows of the first, so there are two and not four.
    EXPECT_EQ(2, Number("SELECT COUNT(*) FROM FontStyle"));
}

TEST_F(GOrchidraSqlFontsTest, LocationsAndCorruptMarks)
{
    TUInt32 id = 0;
    ASSERT_EQ(0u, Store(ScannedFace("Loc"), id));
    // A vault face is stored with this flag at 0. Setting it to 1 makes it visible whether a
    // location update touches it.
    Exec("UPDATE FontFace SET fontIsLocal = 1;");
    // Joins location and flag into one text: "11" is location 1 with flag 1, and "121" is location
    // 12 with flag 1. It names no id, so it relies on this test storing a single face.
    auto location = [&]() { return Text("SELECT fontLocation || fontIsLocal FROM FontFace"); };
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::UpdateLocation(m_db, 0, kLocationType_LeftInPlace));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::UpdateLocation(m_db, id, kLocationType_Invalid));
    // An id that matches no row is not an error: the call returns 0 and the stored face is
    // unchanged.
    ASSERT_EQ(0u, S::UpdateLocation(m_db, 404, kLocationType_LeftInPlace));
    EXPECT_EQ("11", location());
    // SetFontCorrupt accepts id 0, whereas UpdateLocation above refuses it.
    ASSERT_EQ(0u, S::SetFontCorrupt(m_db, 0));
    ASSERT_EQ(0u, S::SetFontCorrupt(m_db, id));
    EXPECT_EQ("121", location());
    // An ordinary location update replaces the corrupt mark, and the flag is still 1.
    ASSERT_EQ(0u, S::UpdateLocation(m_db, id, kLocationType_LeftInPlace));
    EXPECT_EQ("21", location());
    // The value 13 gets past the parameter check that stops kLocationType_Invalid and is then
    // refused by a database constraint.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              S::UpdateLocation(m_db, id, static_cast<EFontLocationType>(13)));
    boost::shared_ptr<GSqliteDatabase> none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::SetFontCorrupt(none, id));
}

// Reads several faces in one call, with ids that are unsorted, repeated and partly unknown.
TEST_F(GOrchidraSqlFontsTest, MetaDataOfStoredFacesIsReadInIdOrder)
{
    AddFaceParents();
    AddFaceRow(3, "Three", kLocationType_Vault);
    AddFaceRow(7, "Seven", kLocationType_LeftInPlaceCorrupt, kPlatform_Win);
    AddFaceRow(12, "Twelve", kLocationType_System);
    // 4294967295 is the largest unsigned 32-bit value; read as a signed number it would come back
    // as -1.
    Exec("UPDATE FontFace SET type = 'TrueType Collection', glyphseal_chk = 4294967295 WHERE id = 12;");

    // Starts with one record to show that a successful read replaces the contents: the result has
    // three records, not four.
    std::vector<SFontMetaData> records(1);
    // Five ids go in and three records come out. The repeated 3 yields one record, 999 is skipped
    // without an error, and the order is 3, 7, 12 whatever the order of the request.
    ASSERT_EQ(0u, S::GetFontMetaDataFromIDs(m_db, {12, 3, 7, 3, 999}, records));
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(3u, records[0].databaseID);
    EXPECT_EQ(7u, records[1].databaseID);
    EXPECT_EQ(12u, records[2].databaseID);
    // This refers into records, so it must not be used once a later call has replaced the vector's
    // contents.
    const SFontMetaData& twelve = records[2];
    EXPECT_EQ("Twelve", twelve.strPostScriptName);
    EXPECT_EQ("Version 2.001", twelve.strVersion);
    EXPECT_EQ(4294967295u, twelve.nGlyphSeal);
    EXPECT_EQ(kFontType_TrueTypeCollection, twelve.eFontType);
    EXPECT_EQ(kLocationType_System, twelve.fontLocation);
    EXPECT_EQ("Sample Foundry", twelve.scannedFoundry.strValue);
    EXPECT_EQ("Sans", twelve.scannedClassification.strValue);
    EXPECT_EQ("Sample", twelve.scannedFamily.strValue);
    // Only the identifying fields are read.
    EXPECT_EQ("Untitled", twelve.assignedFoundry.strValue);
    EXPECT_EQ(kPlatform_None, twelve.ePlatformType);
    EXPECT_EQ("", twelve.strDisplayName);
    EXPECT_EQ(0u, twelve.nLegacyGlyphSeal);
    EXPECT_EQ(kLocationType_LeftInPlaceCorrupt, records[1].fontLocation);

    // Nothing found: the caller's records stay.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontMetaDataFromIDs(m_db, {404, 405}, records));
    EXPECT_EQ(3u, records.size());
    // An empty request is kInvalidParam, distinct from the kNotFound given when ids are passed but
    // none exists.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFontMetaDataFromIDs(m_db, {}, records));
    boost::shared_ptr<GSqliteDatabase> none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFontMetaDataFromIDs(none, {3}, records));
    EXPECT_EQ(3u, records.size());
}
