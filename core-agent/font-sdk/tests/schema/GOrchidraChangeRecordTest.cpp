// Change records of the tables that report which values changed.
#include <list>

#include "GKVTree.h"
#include "GScopedSqliteTransaction.h"
#include "GValue.h"
#include "OrchidraSchemaTestSupport.h"

namespace
{
// "key=value" pairs in key order; a list value joined with ",".
std::string Render(const GKVTree& tree)
{
    std::vector<std::string> keys;
    tree.GetKeys(keys);
    std::string text;
    for (const std::string& key : keys)
    {
        // Pairs come out in the order of the sorted keys, not in the order the recorder set them,
        // so the expected texts below can be compared as whole strings.
        const GValue* pValue = tree.GetValuePtrForKey(key);
        std::string value;
        std::vector<std::string> items;
        // Only keys_changed is tried as a list. GetUTF8StringVectorValue returns 0 on success, so
        // a keys_changed value that is no list falls through to the plain text conversion below.
        if (key == "keys_changed" && pValue->GetUTF8StringVectorValue(items) == 0)
        {
            // The comma goes before each item but the first, so items a and b give "a,b" and a
            // single item stays bare.
            for (size_t i = 0; i < items.size(); ++i)
                value += (i ? "," : "") + items[i];
        }
        else
        {
            // A null value leaves the text empty, which gives the bare "secondary=" expected for
            // the FontClassification_id = NULL case.
            pValue->GetValueAsUTF8String(value);
        }
        text += (text.empty() ? "" : " ") + key + "=" + value;
    }
    return text;
}
}  // namespace

// Gives each statement a transaction of its own that is rolled back afterwards, so a case sees
// only the rows the test set up and not what earlier cases did.
class GOrchidraChangeRecordTest : public OrchidraDatabaseTest
{
protected:
    // The change records of one statement, rendered.
    std::vector<std::string> Records(const std::string& sql)
    {
        // The order matters: Begin comes before the statement so that its changes are recorded,
        // and the records are read before Rollback undoes those changes.
        GScopedSqliteTransaction transaction;
        EXPECT_EQ(0u, transaction.Begin(m_spDb, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
        // EXPECT is used throughout because the ASSERT macros cannot be used in a function that
        // returns a value. A failed statement therefore still reaches the Rollback.
        EXPECT_EQ(0u, m_spDb->ExecNonQuery(sql)) << sql;
        GSqliteChangeTreeList trees;
        EXPECT_EQ(0u, transaction.TransformDatabaseChanges(trees));
        EXPECT_EQ(0u, transaction.Rollback());
        std::vector<std::string> rendered;
        // Each tree is one record, so a statement that reports nothing gives an empty vector,
        // which is what a case with {} expects.
        for (const auto& spTree : trees)
            rendered.push_back(Render(*spTree));
        return rendered;
    }
};

// In the expected records type is 0 for an insert, 1 for a delete and 2 for an update. An empty
// list means that the statement changes a row but the table does not report it, as when only
// FontFaceFoundry.uploaded changes.
TEST_F(GOrchidraChangeRecordTest, TablesReportOnlyTheChangesTheyWatch)
{
    AddFaceParents();
    AddFace(1);
    // Each case below is rolled back; these rows stay.
    Exec("INSERT INTO FontWorkgroupUserPermissions DEFAULT VALUES;"
         "INSERT INTO FontKeyword (keyword) VALUES ('k');"
         "INSERT INTO AssetFile (local_path, local_dir, file_size, isDizovariFile) "
         "VALUES ('/kept', '/', 1, 1);");
    // Family group 2 and foundry 5 give the updates somewhere to move to. When face 1 goes from
    // group 1 to group 2, the record holds the old group as FamilyGroup__id=1 and the new one as
    // secondary=2. Foundry 5 has no link in this setup, so the delete case can remove it.
    Exec("INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
         "VALUES (2, 1, 1, 'Other', 'OCF');"
         "INSERT INTO FontFoundry (id, value) VALUES (5, 'Second');"
         "INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) VALUES (1, 1);"
         "INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (1, 1);");
    // One statement with the records it must yield, compared in number, order and full text.
    struct Case
    {
        const char* sql;
        std::vector<std::string> records;
    } const kCases[] = {
        {"UPDATE FontFace SET postscript_name = 'Other';", {}},
        {"UPDATE FontFace SET display_name = 'New', fontIsLocal = 1;",
         {"FontFace__display_name=New FontFace__fontIsLocal=1 keys_changed=FontFace__fontIsLocal,"
          "FontFace__display_name name=FontFace primary=1 secondary=1 type=2"}},
        {"UPDATE FontFace SET scanned_family_group_id = 2;",
         {"FamilyGroup__id=1 keys_changed=secondary name=FontFace primary=1 secondary=2 type=2"}},
        {"UPDATE FontFaceFoundry SET uploaded = 1;", {}},
        {"UPDATE FontFaceFoundry SET FontFoundry_id = 5;",
         {"keys_changed=secondary name=FontFaceFoundry primary=1 secondary=5 type=2"}},
        {"UPDATE FontFamily SET value = 'Renamed';",
         {"FontFamily__value=Renamed keys_changed=FontFamily__value name=FontFamily primary=1 type=2"}},
        {"UPDATE FontFoundry SET uploaded = 1 WHERE id = 1;", {}},
        {"INSERT INTO FontClassification (value) VALUES ('Serif');",
         {"FontClassification__isLocked=1 FontClassification__value=Serif name=FontClassification "
          "primary=2 type=0"}},
        // The recording layer hands a NULL on as a null value.
        {"UPDATE FontFaceClassification SET FontClassification_id = NULL;",
         {"keys_changed=secondary name=FontFaceClassification primary=1 secondary= type=2"}},
        {"UPDATE FontFaceClassification SET uploaded = 1;", {}},
        {"DELETE FROM FontFaceClassification;",
         {"name=FontFaceClassification old_FontClassification__id=1 primary=1 type=1"}},
        {"INSERT INTO Favorite (FontFace_id, User_id, is_favorite) VALUES (1, 4, 1);",
         {"Favorite__isFavorite=1 name=Favorite primary=1 type=0"}},
        {"INSERT INTO AssetFile (local_path, local_dir, file_size, isDizovariFile) VALUES ('/a', '/', 1, 1);",
         {}},
        {"UPDATE AssetFile SET isReady = 1;", {}},
        {"INSERT INTO FontActivation (face_id, status, activationID) VALUES (1, '4', 1);", {}},
        {"INSERT INTO FontStyle (style) VALUES ('Bold');",
         {"FontStyle__style=Bold name=FontStyle primary=1 type=0"}},
        {"INSERT INTO FontKeyword (keyword) VALUES ('j');", {"name=FontKeyword primary=2 type=0"}},
        {"UPDATE FontKeyword SET keyword = 'l';", {"name=FontKeyword primary=1 type=2"}},
        {"DELETE FROM FontFoundry WHERE id = 5;", {"name=FontFoundry primary=5 type=1"}},
        {"INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) VALUES (1, 1);",
         {"name=FontFaceKeyword primary=1 secondary=1 type=0"}},
        {"INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (1, 1);", {}},
        {"INSERT INTO DeletedFontFaceTag (font_identifier, uuid, date_updated) VALUES ('f', 'u', 'd');",
         {"name=DeletedFontFaceTag primary=1 type=0"}},
        {"INSERT INTO DeletedFontStyle (uuid, date_updated) VALUES ('u', 'd');", {}},
        {"UPDATE FontWorkgroupUserPermissions SET canAddFonts = 1;",
         {"name=FontWorkgroupUserPermissions primary=1 type=2"}},
    };
    // The rollback shows in the results: inserting keyword 'j' reports primary=2 because 'k' holds
    // 1, yet the update of all keywords that follows reports primary=1 alone.
    for (const Case& c : kCases)
        EXPECT_EQ(c.records, Records(c.sql)) << c.sql;
}
