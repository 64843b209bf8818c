#pragma once

// Faces written straight into the database of an agent's vault, for the
// benchmarks that start the real agent over many of them: one library,
// one foundry and family for all, and per face its file, its library
// membership and, when a mode is given, its activation row.

#include <string>

#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GSqliteDatabase.h"

class FcVaultFaces
{
public:
    // Opens the database of the vault the agent made in the sandbox.
    bool Open()
    {
        GFileSystemSpec database;
        if (GOrchidraFacade::GetFontVaultPath(database) != 0)
            return false;
        database.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
        return mDb.Open(database, false) == 0 &&
               mDb.ExecNonQuery("INSERT OR IGNORE INTO FontFoundry (id, value) VALUES (901, 'Foundry');"
                                "INSERT OR IGNORE INTO FontClassification (id, value) VALUES (901, 'Sans');"
                                "INSERT OR IGNORE INTO FontFamily (id, value) VALUES (901, 'Family');"
                                "INSERT OR IGNORE INTO FamilyGroup (id, foundry_id, family_id, scanned_name, "
                                "font_type) VALUES (901, 901, 901, 'Family', 'TrueType');"
                                "INSERT OR IGNORE INTO FontWorkgroup (id, name, type, createdBy, creation_date, "
                                "modifiedBy, modification_date) VALUES (901, 'Bench', '1', '--', '', '--', '');") ==
                   0;
    }

    // Appends a face of the file to the pending batch; mode < 0 writes no
    // activation row (never activated).
    void Add(int id, const std::string& postScriptName, const std::string& path, int mode)
    {
        const std::string n = std::to_string(id);
        const std::string folder = path.substr(0, path.rfind('/'));
        mSql += "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
                "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
                "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, "
                "system_font_kind) VALUES (" +
                n + ", 901, 901, 901, 901, '" + postScriptName + "', '" + postScriptName +
                "', 'F', 'W', '1.0', 'TrueType', 0, " + n +
                ", 0, '2', '2', 0);"
                "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES (" +
                n + ", '" + path + "', '" + folder + "', 1, 1, 1);"
                "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + n + ", " + n + ");"
                "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" + n + ", 901);";
        if (mode >= 0)
            mSql += "INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (" + n + ", 0, '" +
                    std::to_string(mode) + "', 0);";
    }

    // Writes the pending faces in one transaction.
    bool Commit()
    {
        const bool bDone = mDb.ExecNonQuery("BEGIN;" + mSql + "COMMIT;") == 0;
        mSql.clear();
        return bDone;
    }

    GSqliteDatabase& Database() { return mDb; }

private:
    GSqliteDatabase mDb;
    std::string mSql;
};
