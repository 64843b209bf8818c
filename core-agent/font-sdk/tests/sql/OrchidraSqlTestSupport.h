#pragma once

// Fixture of the SQL operation tests: a fresh font database on the current
// schema, cached as this thread's connection of the shared connection
// manager (as the SDK and the agent get theirs; the query builder reads
// column collations through it), in standalone mode, with helpers that write
// rows by plain SQL so a test never builds its setting with the code it
// checks.

#include <cstdio>
#include <string>

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GUuid.h"
#include "OrchidraSchemaTestSupport.h"

// An SQL string literal of the text.
inline std::string Quoted(const std::string& text)
{
    return GSqliteDatabase::EscapeString(text);
}

class OrchidraSqlTest : public OrchidraDatabaseTest
{
protected:
    void SetUp() override
    {
        OrchidraDatabaseTest::SetUp();
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(m_spDb));
        SetMode(GOrchidraConfig::eStandalone);
    }

    void TearDown() override
    {
        GSqliteDatabaseConnMgr::GetSharedInstance().RemoveConnection();
        OrchidraDatabaseTest::TearDown();
    }

    void SetMode(GOrchidraConfig::EProductMode mode)
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(mode, true));
    }

    // The connection as the operations take it.
    GOrchidraSql::TDatabasePtr& m_db = m_spDb;

    std::string Text(const std::string& sql) { return QueryText(Db(), sql); }
    TestRows Rows(const std::string& sql) { return QueryRows(Db(), sql); }
    long long Number(const std::string& sql) { return QueryNumber(Db(), sql); }
    long long Count(const std::string& tableAndCondition)
    {
        return Number("SELECT COUNT(*) FROM " + tableAndCondition);
    }

    // A server row; its id is `id`.
    void AddServer(int id, int type = 1)
    {
        Exec("INSERT INTO Server (id, address, port, server_uuid, type, cached) VALUES (" +
             std::to_string(id) + ", 'host" + std::to_string(id) + "', 8080, 'SRV-" +
             std::to_string(id) + "', " + std::to_string(type) + ", 0);");
    }

    // A user row of a server; users of one server need distinct UUIDs.
    void AddUser(int id, int serverId, bool isServerAdmin = false, std::string uuid = "")
    {
        if (uuid.empty())
            uuid = "USER-" + std::to_string(id);
        Exec("INSERT INTO User (id, server_id, userId, password, auto_login, primary_user, "
             "isServerAdmin, serverAssignedUuid) VALUES (" +
             std::to_string(id) + ", " + std::to_string(serverId) + ", 'user" + std::to_string(id) +
             "', 'hash" + std::to_string(id) + "', 0, 0, " + (isServerAdmin ? "1" : "0") + ", '" +
             uuid + "');");
    }

    void Login(int userId, int serverId, int onlineState = 1)
    {
        Exec("INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, "
             "last_offline) VALUES (" +
             std::to_string(userId) + ", " + std::to_string(serverId) + ", 'SESSION-" +
             std::to_string(userId) + "', " + std::to_string(onlineState) + ", '');");
    }

    void Logout() { Exec("DELETE FROM ServerSession;"); }

    // A library row of a type, named "Library <id>" unless a name is given.
    void AddLibrary(int id, int type, const std::string& name = "")
    {
        Exec("INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, "
             "modification_date) VALUES (" +
             std::to_string(id) + ", " + Quoted(name.empty() ? "Library " + std::to_string(id) : name) +
             ", '" + std::to_string(type) + "', '--', '', '--', '');");
    }

    void AddMember(int libraryId, int userId)
    {
        Exec("INSERT INTO FontWorkgroupUserPermissions (canAddFonts) VALUES (0);");
        Exec("INSERT INTO FontWorkgroupUser (FontWorkgroup_id, User_id, "
             "workgroup_user_permissions_fk) VALUES (" +
             std::to_string(libraryId) + ", " + std::to_string(userId) + ", last_insert_rowid());");
    }

    // A set row with its lineage worked out from its parent's (0: top level).
    void AddSet(int id, int libraryId, int parentId = 0, int type = 1, bool serverPermActive = false,
                const std::string& appIdentifier = "", int userId = 0)
    {
        const std::string parent = std::to_string(parentId);
        const std::string lineage =
            parentId == 0 ? "'/'"
                          : "(SELECT lineage FROM FontSet WHERE id = " + parent + ") || '" + parent + "/'";
        Exec("INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, "
             "isServerPermActive, appIdentifier, user_id) VALUES (" +
             std::to_string(id) + ", " + std::to_string(libraryId) + ", " +
             (parentId == 0 ? "NULL" : parent) + ", 'Set " + std::to_string(id) + "', " + lineage +
             ", " + std::to_string(type) + ", " + (serverPermActive ? "1" : "0") + ", " +
             Quoted(appIdentifier) + ", " + std::to_string(userId) + ");");
    }

    void AddToSet(int faceId, int setId)
    {
        Exec("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (" + std::to_string(faceId) +
             ", " + std::to_string(setId) + ");");
    }

    // Faces first..last, with the parents they need.
    void AddFaces(int first, int last)
    {
        if (Count("FontFoundry") == 0)
            AddFaceParents();
        for (int id = first; id <= last; ++id)
            AddFace(id);
    }

    // The rows every face made by AddFaceRow points to: foundry 1 "Sample
    // Foundry" (and foundry 2 "Other"), classification 1 "Sans", family 1
    // "Sample" and its family group 1.
    void AddFaceParents()
    {
        Exec("INSERT INTO FontFoundry (id, value) VALUES (1, 'Sample Foundry'), (2, 'Other');"
             "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
             "INSERT INTO FontFamily (id, value) VALUES (1, 'Sample');"
             "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
             "VALUES (1, 1, 1, 'Sample', 'OpenType - PS');");
    }
    // A face of version "Version 2.001", type "OpenType - PS", GlyphSeal 77,
    // legacy GlyphSeal 5, kerning 3, server version id * 10.
    void AddFaceRow(int id, std::string ps, int location, int platform = kPlatform_CrossPlatform,
                    const std::string& uuid = "")
    {
        for (size_t at = ps.find('\''); at != std::string::npos; at = ps.find('\'', at + 2))
            ps.insert(at, 1, '\'');
        Exec("INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
             "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
             "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
             "platform, system_font_kind, serverAssignedUuid, serverAssignedVersion) VALUES (" +
             std::to_string(id) + ", 1, 1, 1, 1, '" + ps + "', 'D', 'F', 'W', 'Version 2.001', "
             "'OpenType - PS', 3, 77, 5, '" + std::to_string(location) + "', '" +
             std::to_string(platform) + "', 0, '" + uuid + "', " + std::to_string(id * 10) + ");");
    }

    void AddToLibrary(TUInt32 faceId, int libraryId)
    {
        Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
             std::to_string(faceId) + ", " + std::to_string(libraryId) + ");");
    }
    // A server, its user (each made when missing) and the login session of
    // that user.
    void LogIn(int serverId = 1, int userId = 1)
    {
        if (Count("Server WHERE id = " + std::to_string(serverId)) == 0)
            AddServer(serverId);
        if (Count("User WHERE id = " + std::to_string(userId)) == 0)
            AddUser(userId, serverId);
        Login(userId, serverId);
    }
};

// A test UUID made from a number: equal numbers give equal UUIDs.
inline GUuid TestUuid(int n)
{
    char text[40];
    snprintf(text, sizeof text, "%08X-0000-4000-8000-%012X", n, n);
    GUuid uuid(GUuid::kEmptyUuid);
    uuid.Set(text);
    return uuid;
}

// The SQL fixture with the rows every face needs (foundry, classification,
// family and family group 1) and makers of faces at a location, asset files
// and their links.
class OrchidraSqlFaceTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        Exec("INSERT INTO FontFoundry (id, value) VALUES (1, 'Foundry'); "
             "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans'); "
             "INSERT INTO FontFamily (id, value) VALUES (1, 'Family'); "
             "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
             "VALUES (1, 1, 1, 'Family', 'TrueType'); ");
    }

    // Face `id` of foundry, classification, family and family group 1, with
    // its id as GlyphSeal checksum.
    void AddFaceAt(int id, int location, const std::string& psName = "",
                   const std::string& type = "TrueType")
    {
        const std::string ps = psName.empty() ? "PS" + std::to_string(id) : psName;
        Exec("INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
             "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
             "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
             "platform, system_font_kind) VALUES (" +
             std::to_string(id) + ", 1, 1, 1, 1, " + Quoted(ps) + ", 'Face', 'Face', 'Face', "
             "'1.0', " + Quoted(type) + ", 0, " + std::to_string(id) + ", 0, '" +
             std::to_string(location) + "', '2', 0);");
    }

    // Faces 1 to count in library 1 (so that they have font identifiers):
    // in the vault, the last one left in place.
    void AddLibraryFaces(int count)
    {
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        for (int face = 1; face <= count; ++face)
        {
            AddFaceAt(face, face == count ? kLocationType_LeftInPlace : kLocationType_Vault);
            AddToLibrary(face, 1);
        }
    }

    void AddAssetFile(int id, const std::string& path, bool bDizovari = true)
    {
        Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) "
             "VALUES (" + std::to_string(id) + ", " + Quoted(path) + ", '', 1, " +
             (bDizovari ? "1" : "0") + ");");
    }

    void LinkFile(int face, int asset)
    {
        Exec("INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" +
             std::to_string(face) + ", " + std::to_string(asset) + ");");
    }
};
