#pragma once

// Fixture of the query tests: a small library written by plain SQL, so that
// no test builds its setting with the code it checks.
//
//  face  PostScript     display         family group type          location      platform added  library  sets
//  1     Alpha-Regular  Alpha Regular   Alpha  1     TrueType      1 vault       1 win    ann    1        10
//  2     Alpha-Bold     Alpha Bold      Alpha  1     TrueType      2 in place    0 mac    bob    1, 2     11
//  3     Beta-Regular   Beta Regular    Beta   2     OpenType - PS 10 Google     2 cross  ann    2        20
//  4     Beta_50%       Beta 50% Off    Beta   2     OpenType - PS 11 Typekit    2 cross  cy     1        12
//  5     Alpha-Regular  Alpha Regular   Alpha  1     TrueType      6 system      2 cross  ann    -        -
//  6     O'Brien        O'Brien Sans    Alpha  1     TrueType      3 in place tmp 1 win   dee    1        -
//
// Sets: 10 and 20 top-level sets of libraries 1 and 2, 11 below 10, 12 below
// 11. Assigned classification Sans (1, 2, 6) or Serif (3, 4); assigned
// foundry Acme (1, 2, 6) or "Adobe Systems" (3, 4); keywords "display" (1)
// and "body 100%" (3); style Bold assigned to 2, Italic only scanned on 4;
// favourite 1 (face 2 unmarked); licence on 3. Activation rows of the no
// user: 1 user permanent, 2 plug-in auto, 3 inactive user permanent, 4 global
// auto, 6 missing. Files: one per face (6 also has a printer file); vault
// and Google files by vault-relative paths. Face 1 was added today, the
// others in 2020.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GDateTime.h"
#include "GOrchidraColumnID.h"
#include "GSqliteResultset.h"
#include "OrchidraSqlTestSupport.h"

class QueryLibraryTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        Exec("INSERT INTO FontFoundry (id, value) VALUES (1, 'Acme'), (2, 'Adobe Systems');"
             "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans'), (2, 'Serif');"
             "INSERT INTO FontFamily (id, value) VALUES (1, 'Alpha'), (2, 'Beta');"
             "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES "
             "(1, 1, 1, 'Alpha', 'TrueType'), (2, 2, 2, 'Beta', 'OpenType - PS');");
        AddLibrary(1, kWorkgroupType_LocalPersonal, "Personal");
        AddLibrary(2, kWorkgroupType_FontServer, "Shared");
        const std::string today = GDateTime().GetAsISO8601String(true);
        AddFixtureFace(1, "Alpha-Regular", "Alpha Regular", 1, "TrueType", 1, 1, "ann", today, "1.9", 11);
        AddFixtureFace(2, "Alpha-Bold", "Alpha Bold", 1, "TrueType", 2, 0, "bob", "2020-01-02", "1.10", 12);
        AddFixtureFace(3, "Beta-Regular", "Beta Regular", 2, "OpenType - PS", 10, 2, "ann", "2020-01-03", "2.0", 13);
        AddFixtureFace(4, "Beta_50%", "Beta 50% Off", 2, "OpenType - PS", 11, 2, "cy", "2020-01-04", "2.0", 14);
        AddFixtureFace(5, "Alpha-Regular", "Alpha Regular", 1, "TrueType", 6, 2, "ann", "2020-01-05", "1.0", 15);
        AddFixtureFace(6, "O'Brien", "O'Brien Sans", 1, "TrueType", 3, 1, "dee", "2020-01-06", "1.0", 16);
        for (auto link : {std::make_pair(1, 1), std::make_pair(2, 1), std::make_pair(2, 2),
                          std::make_pair(3, 2), std::make_pair(4, 1), std::make_pair(6, 1)})
            AddToLibrary(link.first, link.second);
        AddSet(10, 1);
        AddSet(11, 1, 10);
        AddSet(12, 1, 11);
        AddSet(20, 2);
        AddToSet(1, 10);
        AddToSet(2, 11);
        AddToSet(4, 12);
        AddToSet(3, 20);
        Exec("INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES "
             "(1, 1), (2, 1), (3, 2), (4, 2), (6, 1);"
             "INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) VALUES "
             "(1, 1), (2, 1), (3, 2), (4, 2), (6, 1);"
             "INSERT INTO FontKeyword (id, keyword) VALUES (1, 'display'), (2, 'body 100%');"
             "INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) VALUES (1, 1), (3, 2);"
             "INSERT INTO FontStyle (id, style) VALUES (1, 'Bold'), (2, 'Italic');"
             "INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (2, 1, 0), (4, 2, 1);"
             "INSERT INTO Favorite (FontFace_id, User_id, is_favorite) VALUES (1, 0, 1), (2, 0, 0);"
             "INSERT INTO FontLicense (id, name, seats, vendor, enforcement_mode) VALUES (1, 'L', 1, 'V', 0);"
             "INSERT INTO FontFaceLicense (FontFace_id, FontLicense_id) VALUES (3, 1);"
             "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES "
             "(1, 'A/alpha.ttf', 'A', 1, 1), (2, '/fonts/alpha-bold.ttf', '/fonts', 1, 1), "
             "(3, 'G/beta.otf', 'G', 1, 1), (4, '/typekit/beta50.otf', '/typekit', 1, 1), "
             "(5, '/usr/share/fonts/alpha.ttf', '/usr/share/fonts', 1, 1), "
             "(6, '/tmp/obrien.pfb', '/tmp', 1, 1), (7, '/tmp/obrien.afm', '/tmp', 1, 0);"
             "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES "
             "(1, 1), (2, 2), (3, 3), (4, 4), (5, 5), (6, 6), (6, 7);");
        SetActivation(1, kActivationMode_userPermanent);
        SetActivation(2, kActivationMode_pluginAuto);
        SetActivation(3, kActivationMode_inactiveUserPermanent);
        SetActivation(4, kActivationMode_globalAuto);
        SetActivation(6, kActivationMode_missing);
    }

    void AddFixtureFace(int id, const std::string& ps, const std::string& display, int family,
                        const std::string& type, int location, int platform,
                        const std::string& addedBy, const std::string& dateAdded,
                        const std::string& version, int glyphSeal)
    {
        Exec("INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
             "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
             "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
             "platform, system_font_kind, addedBy, date_added) VALUES (" +
             std::to_string(id) + ", " + std::to_string(family) + ", 1, " + std::to_string(family) +
             ", " + std::to_string(family) + ", " + Quoted(ps) + ", " + Quoted(display) + ", " +
             Quoted(display + " Full") + ", 'W', " + Quoted(version) + ", " + Quoted(type) + ", 0, " +
             std::to_string(glyphSeal) + ", 0, '" + std::to_string(location) + "', '" +
             std::to_string(platform) + "', 0, " + Quoted(addedBy) + ", " + Quoted(dateAdded) + ");");
    }

    void SetActivation(int face, int status, int user = 0, unsigned long long token = 0)
    {
        Exec("INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (" +
             std::to_string(face) + ", " + std::to_string(user) + ", '" + std::to_string(status) +
             "', " + std::to_string(token) + ");");
    }

    // The distinct face ids the query finds, ascending; "FontFace__id" is
    // added first when the query lacks it.
    std::vector<TUInt32> Ids(GSqliteQuery& query, TUInt32 expectedCode = 0)
    {
        bool bHasId = false;
        for (const auto& spec : query.GetColumnSpecs())
            bHasId = bHasId || spec.strColumnId == GOrchidraColumnID::GetFontFaceIdColumnName();
        if (!bHasId)
        {
            EXPECT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
        }
        GSqliteResultset rs;
        const TUInt32 err = m_db->ExecQuery(query, rs);
        EXPECT_EQ(expectedCode, err);
        std::set<TUInt32> ids;
        if (err == 0 && rs.GetRowCount() > 0)
        {
            EXPECT_EQ(0u, rs.GetColumnAsTUInt32Set(GOrchidraColumnID::GetFontFaceIdColumnName(), ids));
        }
        return std::vector<TUInt32>(ids.begin(), ids.end());
    }

    TestRows RowsOf(GSqliteQuery& query)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, m_db->ExecQuery(query, rs));
        return ResultsetRows(rs);
    }

    // The steps of the query's plan, as SQLite would run its bound form.
    std::vector<std::string> PlanOf(GSqliteQuery& query)
    {
        std::string sql;
        GSqliteBindValues params;
        std::vector<std::string> steps;
        EXPECT_EQ(0u, query.GetSqlString(sql, params));
        GSqliteResultset plan;
        EXPECT_EQ(0u, m_db->ExecQuery(&plan, "EXPLAIN QUERY PLAN " + sql, params)) << sql;
        if (plan.GetRowCount() > 0)
        {
            EXPECT_EQ(0u, plan.GetColumnAsTUTF8StringVector("detail", steps));
        }
        return steps;
    }

    std::string SqlOf(GSqliteQuery& query)
    {
        std::string sql;
        EXPECT_EQ(0u, query.GetSqlString(sql, false));
        return sql;
    }

    // The client-server mode with user 1 of server 1 logged in, a member of
    // library 1 only.
    void LogInClient()
    {
        SetMode(GOrchidraConfig::eClientServer);
        LogIn(1, 1);
        AddMember(1, 1);
    }
};

inline std::vector<TUInt32> IdList(std::initializer_list<TUInt32> ids)
{
    return std::vector<TUInt32>(ids);
}
