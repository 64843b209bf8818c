#pragma once

// Helpers of the SQL tests: a font database on the current schema with the
// rows that faces need, faces at a location, asset files, libraries and a
// login session, written with plain statements so that the operations under
// test are not used to set up their own fixtures.

#include <string>

#include "GOrchidraSql.h"
#include "GUuid.h"
#include "OrchidraSchemaTestSupport.h"

inline GUuid TestUuid(int n)
{
    char text[40];
    snprintf(text, sizeof text, "%08X-0000-4000-8000-%012X", n, n);
    GUuid uuid(GUuid::kEmptyUuid);
    uuid.Set(text);
    return uuid;
}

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
        AddFaceParents();
    }

    // Face `id` of foundry 1, classification 1, family 1 and family group 1.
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

    void AddLibrary(int id, int type)
    {
        Exec("INSERT INTO FontWorkgroup (id, name, type) VALUES (" + std::to_string(id) +
             ", 'Library', '" + std::to_string(type) + "');");
    }

    void AddToLibrary(int face, int library)
    {
        Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
             std::to_string(face) + ", " + std::to_string(library) + ");");
    }

    // A server and a user of it, without a session.
    void AddUser(int server, int user)
    {
        Exec("INSERT OR IGNORE INTO Server (id, address, port, server_uuid, type, cached) VALUES (" +
             std::to_string(server) + ", 'host', 1, 'server-" + std::to_string(server) +
             "', 1, 0);");
        Exec("INSERT INTO User (id, server_id, userId, password, auto_login, primary_user) "
             "VALUES (" + std::to_string(user) + ", " + std::to_string(server) +
             ", 'user', '', 0, 0);");
    }

    // The one login session, of `user` on `server`.
    void LogIn(int server, int user)
    {
        AddUser(server, user);
        Exec("INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, "
             "last_offline) VALUES (" + std::to_string(user) + ", " + std::to_string(server) +
             ", 'session', 1, '');");
    }

    void LogOut() { Exec("DELETE FROM ServerSession;"); }

    long long Count(const std::string& sql) { return QueryNumber(Db(), sql); }
    std::string Text(const std::string& sql) { return QueryText(Db(), sql); }
};
