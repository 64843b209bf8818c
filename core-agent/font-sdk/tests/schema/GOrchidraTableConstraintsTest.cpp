// What the declared constraints of the tables accept and refuse.
#include "OrchidraSchemaTestSupport.h"

namespace
{
// Builds one complete INSERT for FontFace from a list of seventeen default columns, changing or
// adding at most one of them. The value is pasted in as raw SQL, so a text must bring its own
// quotes: "type='Invalid'" gives a text, "fontLocation=5" a bare number.
std::string FaceInsert(int id, const std::string& overrides)
{
    // overrides: "column=value" replacing one default of the face below.
    std::vector<std::pair<std::string, std::string> > cols{
        {"id", std::to_string(id)}, {"scanned_foundry_id", "1"}, {"scanned_classification_id", "1"},
        {"family_id", "1"}, {"scanned_family_group_id", "1"}, {"postscript_name", "'PS'"},
        {"display_name", "'D'"}, {"full_name", "'F'"}, {"win_full_name", "'W'"},
        {"font_version", "'1'"}, {"type", "'TrueType'"}, {"kerning_chk", "0"},
        {"glyphseal_chk", "0"}, {"legacyGlyphSeal_chk", "0"}, {"fontLocation", "'1'"},
        {"platform", "'2'"}, {"system_font_kind", "0"}};
    // An empty override must skip this block. Otherwise find returns npos, both substr calls give
    // "", and a column without a name would end up in the statement.
    if (!overrides.empty())
    {
        // The split is at the first '=', so the value itself may contain further ones. The
        // override has to hold at least one.
        const size_t eq = overrides.find('=');
        bool found = false;
        for (auto& c : cols)
            if (c.first == overrides.substr(0, eq))
            {
                c.second = overrides.substr(eq + 1);
                found = true;
            }
        // A column that is not among the defaults is appended: "gwf='g1'" becomes the eighteenth
        // name and value. Columns named nowhere are left to the defaults of the schema.
        if (!found)
            cols.push_back({overrides.substr(0, eq), overrides.substr(eq + 1)});
    }
    std::string names, values;
    // Names and values are joined in the same pass, which keeps each value at the position of its
    // column.
    for (const auto& c : cols)
    {
        names += (names.empty() ? "" : ", ") + c.first;
        values += (values.empty() ? "" : ", ") + c.second;
    }
    return "INSERT INTO FontFace (" + names + ") VALUES (" + values + ");";
}
}  // namespace

// Adds nothing to the base fixture but a name for the suite. The base class opens a new database
// file for each test, so row ids start afresh.
class GOrchidraTableConstraintsTest : public OrchidraDatabaseTest
{
};

// The cases run in order on one database and build on each other: accepted rows stay and decide
// what later cases may do. Face 2 is refused seven times and then accepted under the same id,
// because a refused INSERT leaves nothing behind. Moving, adding or removing a case can therefore
// change the outcome of those below it.
TEST_F(GOrchidraTableConstraintsTest, DeclaredRulesAcceptAndRefuseAsSpecified)
{
    // Gives the face its foundry, classification, family and family group, which all get id 1 in
    // the new tables. It also stores the 'Foundry' that makes the first FontFoundry case a
    // duplicate.
    AddFaceParents();
    // Many refusals stand beside an accepted neighbour that isolates the rule. Foundry 99 is
    // refused for face 1, which already has a row, but accepted for face 2, so the missing foundry
    // is not the reason. In FontLicense a second 'L' without server_id is refused while one with
    // server_id 4 passes, so a server_id left out compares as equal.
    struct Case
    {
        // A statement with several rows succeeds or fails as a whole. The pair (1, 1), (1, 1) for
        // FontPreviewActivationFile is refused and leaves no row, which is why the single (1, 1)
        // after it is accepted. Two NULLs do not collide in a unique column, as the tombstone and
        // Favorite cases show.
        std::string sql;
        // Tells whether ExecNonQuery must return 0. A refusal is not checked for its cause, so a
        // typing error in the SQL would also count as refused.
        bool bAccepted;
    } const kCases[] = {
        // Faces: value lists, the Google identifier, foreign keys.
        {FaceInsert(1, ""), true},
        {FaceInsert(2, "fontLocation='0'"), false},
        {FaceInsert(2, "fontLocation='13'"), false},
        {FaceInsert(2, "platform='-1'"), false},
        {FaceInsert(2, "system_font_kind=4"), false},
        {FaceInsert(2, "fontIsLocal=2"), false},
        {FaceInsert(2, "type='Invalid'"), false},
        {FaceInsert(2, "scanned_family_group_id=9"), false},
        {FaceInsert(2, "fontLocation=5"), true},
        {FaceInsert(3, "gwf='g1'"), true},
        {FaceInsert(4, "gwf='g1'"), false},
        {FaceInsert(4, "server_id=77"), true},
        // Attributes: one name per server.
        {"INSERT INTO FontFoundry (value) VALUES ('Foundry');", false},
        {"INSERT INTO FontFoundry (value, server_id) VALUES ('Foundry', 3);", true},
        {"INSERT INTO FontStyle (style) VALUES ('Bold'), ('Bold ');", true},
        // Links: pairs, the style's scanned flag, a face still linked.
        {"INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 1), (1, 1, 0);", true},
        {"INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 0);", false},
        {"INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) VALUES (1, NULL);", true},
        {"INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) VALUES (1, 99);", false},
        {"INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) VALUES (2, 99);", true},
        {"DELETE FROM FontFace WHERE id = 1;", false},
        // Tombstones.
        {"INSERT INTO DeletedFontKeyword (uuid, date_updated) VALUES (NULL, 'd'), (NULL, 'd'), ('u', 'd');", true},
        {"INSERT INTO DeletedFontKeyword (uuid, date_updated) VALUES ('u', 'e');", false},
        {"INSERT INTO DeletedFontKeyword (uuid) VALUES ('v');", false},
        {"INSERT INTO DeletedFontFaceTag (font_identifier, uuid, date_updated) VALUES ('f', 'u', 'd'), ('f', 'u', 'd');", true},
        {"INSERT INTO DeletedFontFaceTag (font_identifier, uuid, date_updated) VALUES ('f', NULL, 'd');", false},
        // Settings and ETags.
        {"INSERT INTO Settings (key, value) VALUES ('ScanForCorruptFonts', 'true'), ('scanforcorruptfonts', 'x');", true},
        {"INSERT INTO Settings (key, value) VALUES ('k', NULL);", false},
        {"INSERT INTO UserSettings (UserSettings_id, key, value) VALUES (8, 'k', 'v');", false},
        {"INSERT INTO ReplicationETags (key, value) VALUES (NULL, 'a'), (NULL, 'b'), ('u', 'c');", true},
        {"INSERT INTO ReplicationETags (key, value) VALUES ('u', 'd');", false},
        // Permissions, asset files, family groups, activation tables.
        {"INSERT INTO FontWorkgroupUserPermissions (canAddFonts) VALUES (2);", false},
        {"INSERT INTO FontWorkgroupUserPermissions DEFAULT VALUES;", true},
        {"INSERT INTO AssetFile (local_path, local_dir, file_size, isDizovariFile) VALUES ('/a', '/', 1, 1);", true},
        {"INSERT INTO AssetFile (local_path, local_dir, file_size, isDizovariFile) VALUES ('/a', '/', 1, 1);", false},
        {"INSERT INTO AssetFile (local_path, local_dir, file_size, isDizovariFile, compliance_status) VALUES ('/b', '/', 1, 1, 3);", false},
        {"INSERT INTO FamilyGroup (foundry_id, family_id, scanned_name, font_type) VALUES (1, 1, 'F', 'truetype');", false},
        {"INSERT INTO FamilyGroup (foundry_id, family_id, scanned_name, font_type, server_id) VALUES (1, 1, 'F', 'TrueType', 2);", true},
        {"INSERT INTO FamilyGroup (foundry_id, family_id, scanned_name, font_type) VALUES (1, 9, 'F', 'CID');", false},
        {"INSERT INTO FontPreviewActivation (fontface_id, processId, activation_token) VALUES (1, 5, 1), (1, 5, 1);", true},
        {"INSERT INTO FontPreviewActivationFile VALUES (1, 1), (1, 1);", false},
        {"INSERT INTO FontPreviewActivationFile VALUES (1, 1);", true},
        {"DELETE FROM FontPreviewActivation WHERE id = 1;", false},
        {"INSERT INTO AllowedSystemFonts (fileName, server_id) VALUES ('a.ttf', 1), ('a.ttf', 2);", true},
        {"INSERT INTO AllowedSystemFonts (fileName, server_id) VALUES ('a.ttf', 1);", false},
        // Favourites, classifications, licences.
        {"INSERT INTO Favorite (FontFace_id, User_id) VALUES (1, 1), (1, 2), (1, NULL), (1, NULL);", true},
        {"INSERT INTO Favorite (FontFace_id, User_id) VALUES (1, 1);", false},
        {"INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (1, 42);", true},
        {"INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (1, 1);", false},
        {"INSERT INTO FontLicense (name, seats, vendor, enforcement_mode) VALUES ('L', 1, 'V', 0);", true},
        {"INSERT INTO FontLicense (name, seats, vendor, enforcement_mode, server_id) VALUES ('L', 1, 'V', 1, 4);", true},
        {"INSERT INTO FontLicense (name, seats, vendor, enforcement_mode) VALUES ('L', 1, 'V', 0);", false},
        {"INSERT INTO FontLicense (name, seats, vendor, enforcement_mode) VALUES ('M', 1, 'V', 2);", false},
        {"INSERT INTO FontLicenseEULA (display_name, url, fontLicense_id) VALUES ('E', 'u', 99);", false},
        // Servers and users: defaults and uniqueness.
        {"INSERT INTO Server (id, address, port, server_uuid, type, cached) VALUES (1, 'h', 1, 'S', 1, 0);", true},
        {"INSERT INTO Server (address, port, server_uuid, type, cached) VALUES ('h', 1, 'S2', 2, 0);", false},
        {"INSERT INTO User (server_id, userId, password, auto_login, primary_user) VALUES (1, 'a', 'x', 0, 0);", true},
        {"INSERT INTO User (server_id, userId, password, auto_login, primary_user) VALUES (1, 'b', 'x', 0, 0);", false},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the SQL names the case. As the
    // rows are shared, later failures may just follow from the first.
    for (const Case& c : kCases)
        EXPECT_EQ(c.bAccepted, Db().ExecNonQuery(c.sql) == 0) << c.sql;

    // The INSERT did not name this column, so 1 is the schema's default. No WHERE is needed, as
    // the second server was refused.
    EXPECT_EQ("1", QueryText(Db(), "SELECT isFontLicensingEnabled FROM Server;"));
    // Joining with || compares two defaults in one text; a NULL in either would turn the whole
    // result into "{null}".
    EXPECT_EQ("300|1", QueryText(Db(), "SELECT serverReplicationInterval || '|' || canChangePassword FROM User;"));
    // Row 1 is still there to be read because the DELETE of it was refused above.
    EXPECT_EQ("0|1|0", QueryText(Db(), "SELECT sub_token || '|' || pending || '|' || ref_count "
                                       "FROM FontPreviewActivation WHERE id = 1;"));
    EXPECT_EQ("1", QueryText(Db(), "SELECT isLocked FROM FontStyle LIMIT 1;"));
    // The value was given as the number 5. The refused attempts with '0' and '13' for the same id
    // have left no trace.
    EXPECT_EQ("5", QueryText(Db(), "SELECT fontLocation FROM FontFace WHERE id = 2;"));
    // The two permissions have opposite defaults: adding fonts is off, activating them is on.
    EXPECT_EQ("0|1", QueryText(Db(), "SELECT canAddFonts || '|' || canActivateFonts FROM "
                                     "FontWorkgroupUserPermissions LIMIT 1;"));
}
