#pragma once

// Faces written straight into the database of an agent's vault, for the
// tests and benchmarks that start the real agent over them: one library and
// foundry for all, one family unless AddFamily gives more, and per face its
// file, its library membership and, when a mode is given, its activation
// row.

#include <string>

#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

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
                   0 &&
               ReadLastID();
    }

    // The family of Open, which faces are in unless Add names another.
    static constexpr int kFamily = 901;

    // A family of its own and its family group, both with the id given.
    bool AddFamily(int family, const std::string& name)
    {
        const std::string n = std::to_string(family);
        return mDb.ExecNonQuery("INSERT OR IGNORE INTO FontFamily (id, value) VALUES (" + n + ", '" + name +
                                "');"
                                "INSERT OR IGNORE INTO FamilyGroup (id, foundry_id, family_id, scanned_name, "
                                "font_type) VALUES (" +
                                n + ", 901, " + n + ", '" + name + "', 'TrueType');") == 0;
    }

    // Appends a face of the file to the pending batch and gives its id (after
    // those the agent gave the system's fonts); mode < 0 writes no activation
    // row (never activated).
    int Add(const std::string& postScriptName, const std::string& path, int mode, int family = kFamily)
    {
        const int id = ++mLastID;
        const std::string n = std::to_string(id);
        const std::string f = std::to_string(family);
        const std::string folder = path.substr(0, path.rfind('/'));
        mSql +=
            "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
            "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
            "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, "
            "system_font_kind) VALUES (" +
            n + ", 901, 901, " + f + ", " + f + ", '" + postScriptName + "', '" + postScriptName +
            "', 'F', 'W', '1.0', 'TrueType', 0, " + n +
            ", 0, '2', '2', 0);"
            "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES (" +
            n + ", '" + path + "', '" + folder +
            "', 1, 1, 1);"
            "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" +
            n + ", " + n +
            ");"
            "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
            n + ", 901);";
        if (mode >= 0)
            mSql += "INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (" + n + ", 0, '" +
                    std::to_string(mode) + "', 0);";
        // A statement text has a size limit.
        if (++mPending == kFacesPerTransaction)
            (void)Commit();
        return id;
    }

    // Writes the pending faces; false when a batch of them failed.
    bool Commit()
    {
        if (!mSql.empty() && mDb.ExecNonQuery("BEGIN;" + mSql + "COMMIT;") != 0)
            mFailed = true;
        mSql.clear();
        mPending = 0;
        return !mFailed;
    }

    GSqliteDatabase& Database() { return mDb; }

    // The activation status recorded for the face, as stored ("none"
    // without a row, "unread" when the query failed).
    std::string Mode(int face)
    {
        GSqliteResultset rs;
        if (mDb.ExecQuery(&rs, "SELECT status FROM FontActivation WHERE face_id = " + std::to_string(face)) != 0)
            return "unread";
        char* raw = nullptr;
        if (rs.GetRowCount() == 0 || rs.GetRawValue(0, 0, raw) != 0 || raw == nullptr)
            return "none";
        return raw;
    }

private:
    bool ReadLastID()
    {
        GSqliteResultset rs;
        if (mDb.ExecQuery(&rs, "SELECT MAX(id) FROM (SELECT id FROM FontFace UNION ALL SELECT id FROM AssetFile);") !=
            0)
            return false;
        int last = 0;
        if (rs.GetRowCount() == 1 && rs.GetValue(0, 0u, last) != 0)
            last = 0;
        mLastID = last;
        return true;
    }

    static constexpr int kFacesPerTransaction = 1000;
    int mLastID = 0;
    GSqliteDatabase mDb;
    std::string mSql;
    int mPending = 0;
    bool mFailed = false;
};
