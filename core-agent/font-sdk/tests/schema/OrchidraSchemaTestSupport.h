#pragma once

// Helpers of the schema tests: a new font database file on the current
// schema, and statements whose rows come back as texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

typedef std::vector<std::vector<std::string> > TestRows;

// The rows of a result set as texts; NULL reads as "{null}".
inline TestRows ResultsetRows(const GSqliteResultset& rs)
{
    TestRows rows;
    for (unsigned int r = 0; r < rs.GetRowCount(); ++r)
    {
        std::vector<std::string> row;
        for (unsigned int c = 0; c < rs.GetColumnCount(); ++c)
        {
            char* raw = nullptr;
            rs.GetRawValue(r, c, raw);
            row.push_back(raw ? raw : "{null}");
        }
        rows.push_back(row);
    }
    return rows;
}

inline TestRows QueryRows(GSqliteDatabase& db, const std::string& sql)
{
    GSqliteResultset rs;
    const TUInt32 err = db.ExecQuery(&rs, sql);
    EXPECT_EQ(0u, err) << sql;
    return err == 0 ? ResultsetRows(rs) : TestRows();
}

inline std::string QueryText(GSqliteDatabase& db, const std::string& sql)
{
    const TestRows rows = QueryRows(db, sql);
    return rows.empty() || rows[0].empty() ? std::string("{none}") : rows[0][0];
}

inline long long QueryNumber(GSqliteDatabase& db, const std::string& sql)
{
    return std::stoll(QueryText(db, sql));
}

// A new database file on the current schema, in a fresh folder.
class OrchidraDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_spSchema.reset(new GOrchidraSchemaDef());
        m_spDb.reset(new GSqliteDatabase(m_spSchema));
        m_strPath = FmTestMakeTempFolder("schema") + "/fonts.db";
        ASSERT_EQ(0u, m_spDb->Open(GFileSystemSpec(m_strPath), true));
    }

    GSqliteDatabase& Db() { return *m_spDb; }

    void Exec(const std::string& sql) { ASSERT_EQ(0u, m_spDb->ExecNonQuery(sql)) << sql; }

    // The fewest rows a face needs: its foundry, classification, family and
    // family group.
    void AddFaceParents()
    {
        Exec("INSERT INTO FontFoundry (value) VALUES ('Foundry'); "
             "INSERT INTO FontClassification (value) VALUES ('Sans'); "
             "INSERT INTO FontFamily (value) VALUES ('Family'); "
             "INSERT INTO FamilyGroup (foundry_id, family_id, scanned_name, font_type) "
             "VALUES (1, 1, 'Family', 'TrueType'); ");
    }

    void AddFace(int id)
    {
        Exec("INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
             "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
             "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
             "platform, system_font_kind) VALUES (" +
             std::to_string(id) + ", 1, 1, 1, 1, 'PS" + std::to_string(id) +
             "', 'Face', 'Face', 'Face', '1.0', 'TrueType', 0, 0, 0, '1', '2', 0);");
    }

    boost::shared_ptr<GOrchidraSchemaDef> m_spSchema;
    boost::shared_ptr<GSqliteDatabase> m_spDb;
    std::string m_strPath;
};
