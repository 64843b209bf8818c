/*
 * Builds the whole library on a connection that the caller opened and owns. FillLibrary runs a
 * chain of inserts in one transaction, each step guarded by the success of those before it, and
 * hands InsertRows a lambda per table that binds row i. Row numbers serve as ids, so a later table
 * reaches an earlier one by arithmetic on i instead of a lookup. The link tables come last,
 * derived from FontFace by INSERT ... SELECT, which is why the faces, files and value tables must
 * be filled first.
 */
#pragma once

// A synthetic library of 100,000 faces for the benchmarks, written straight
// into a database file of the current schema through a plain sqlite3
// connection: one file each, 5,000 family groups, 50 foundries, 10
// classifications, keywords on every third face, a second library holding
// every fourth face, every fifth face activated; faces 90,001 to 100,000
// repeat the PostScript names of faces 1 to 10,000.

#include <sqlite3.h>

#include <string>

namespace fm_bench
{
// kFaces is a multiple of kFamilies, so the modulo in the face insert gives every family the same
// 100,000 / 5,000 = 20 faces.
const int kFaces = 100000;
const int kDuplicatedFaces = 10000;
const int kFamilies = 5000;

// sqlite3_exec runs every statement of the text in order and stops at the first error, so one call
// can carry a whole batch.
inline bool Step(sqlite3* raw, const std::string& sql)
{
    return sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs one prepared INSERT over the rows that fill binds each time.
template <typename TFill>
inline bool InsertRows(sqlite3* raw, const char* sql, int rows, TFill fill)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    // Counts from 1 because the lambdas bind i as the row's id; the first error ends the loop
    // through ok.
    for (int i = 1; i <= rows && ok; ++i)
    {
        // A false from fill leaves the row out without counting as a failure.
        if (!fill(stmt, i))
            continue;
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        // A statement must be reset before it is stepped again. Bindings survive a reset, so they
        // are cleared too, and a parameter left unbound becomes NULL instead of the previous row's
        // value.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3_finalize(stmt);
    return ok;
}

inline void BindText(sqlite3_stmt* stmt, int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text; the callers pass temporaries that are gone
    // before the statement is stepped.
    sqlite3_bind_text(stmt, index, text.c_str(), -1, SQLITE_TRANSIENT);
}

// Fills a database whose tables exist; true when every statement ran.
inline bool FillLibrary(sqlite3* raw)
{
    // One transaction for all rows; otherwise each insert would commit on its own.
    bool ok = Step(raw, "BEGIN;");
    ok = ok && InsertRows(raw, "INSERT INTO FontFoundry (id, value) VALUES (?1, ?2);", 50,
                          [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              BindText(s, 2, i == 1 ? "Adobe Systems" : "Foundry " + std::to_string(i));
                              return true;
                          });
    ok = ok && InsertRows(raw, "INSERT INTO FontClassification (id, value) VALUES (?1, ?2);", 10,
                          [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              BindText(s, 2, "Class " + std::to_string(i));
                              return true;
                          });
    ok = ok && InsertRows(raw, "INSERT INTO FontFamily (id, value) VALUES (?1, ?2);", kFamilies,
                          [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              BindText(s, 2, "Family " + std::to_string(i));
                              return true;
                          });
    // ?1 is both the group's id and its family_id, so a group and its family share one number, and
    // a face can bind that number once for both columns.
    ok = ok && InsertRows(raw,
                          "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
                          "VALUES (?1, ?2, ?1, ?3, 'TrueType');",
                          kFamilies, [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              sqlite3_bind_int(s, 2, i % 50 + 1);
                              BindText(s, 3, "Family " + std::to_string(i));
                              return true;
                          });
    ok = ok && InsertRows(raw, "INSERT INTO FontKeyword (id, keyword) VALUES (?1, ?2);", 100,
                          [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              BindText(s, 2, "Keyword " + std::to_string(i));
                              return true;
                          });
    ok = ok && Step(raw, "INSERT INTO FontWorkgroup (id, name, type) VALUES (1, 'Library', '3'), "
                         "(2, 'Shared', '10');");
    ok = ok && InsertRows(
                   raw,
                   "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
                   "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
                   "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
                   "platform, system_font_kind, addedBy, date_added) VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, "
                   "?7, ?7, ?8, ?9, 0, ?1, 0, ?10, '2', 0, ?11, '2020-01-02');",
                   kFaces, [](sqlite3_stmt* s, int i) {
                       // Face 1 is in family 2, face 4,999 in family 5,000 and face 5,000 in
                       // family 1, so the result stays within 1 to kFamilies.
                       const int family = i % kFamilies + 1;
                       // Face 90,000 keeps its own number, face 90,001 becomes 1 and face 100,000
                       // becomes 10,000. As 90,000 is a multiple of 2, 3, 10, 20 and 5,000, a
                       // repeat also matches its partner in family, foundry, classification,
                       // version and type; glyphseal_chk, display name and full name still differ.
                       const int named = i > kFaces - kDuplicatedFaces ? i - (kFaces - kDuplicatedFaces) : i;
                       sqlite3_bind_int(s, 1, i);
                       // The formula of the group insert, applied to the family, so a face's
                       // scanned foundry equals its group's foundry.
                       sqlite3_bind_int(s, 2, family % 50 + 1);
                       sqlite3_bind_int(s, 3, i % 10 + 1);
                       sqlite3_bind_int(s, 4, family);
                       BindText(s, 5, "Face-" + std::to_string(named));
                       BindText(s, 6, "Display " + std::to_string(i));
                       BindText(s, 7, "Full " + std::to_string(i));
                       BindText(s, 8, "1." + std::to_string(i % 20));
                       BindText(s, 9, i % 2 ? "TrueType" : "OpenType - PS");
                       BindText(s, 10, i % 3 ? "1" : "2");
                       // The same i % 3 test picks the path form in AssetFile below: face 3 gets
                       // location 2 and /fonts/3.otf, face 4 location 1 and f/4.ttf.
                       BindText(s, 11, "user" + std::to_string(i % 10));
                       return true;
                   });
    ok = ok && InsertRows(raw,
                          "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) "
                          "VALUES (?1, ?2, 'f', 1, 1);",
                          kFaces, [](sqlite3_stmt* s, int i) {
                              sqlite3_bind_int(s, 1, i);
                              BindText(s, 2, i % 3 ? "f/" + std::to_string(i) + ".ttf"
                                                   : "/fonts/" + std::to_string(i) + ".otf");
                              return true;
                          });
    // Files carry the id of their face, hence the pairs of id and id. The linked foundry differs
    // from the scanned one: face 1 is linked to foundry 2 but was scanned with foundry 3.
    ok = ok && Step(raw, "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) SELECT id, id FROM FontFace;"
                         "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) SELECT id, 1 FROM FontFace;"
                         "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) SELECT id, 2 FROM "
                         "FontFace WHERE id % 4 = 0;"
                         "INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) "
                         "SELECT id, id % 10 + 1 FROM FontFace;"
                         "INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) SELECT id, id % 50 + 1 "
                         "FROM FontFace;"
                         "INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) SELECT id, id % 100 + 1 "
                         "FROM FontFace WHERE id % 3 = 0;"
                         "INSERT INTO FontActivation (face_id, user_id, status, activationID) SELECT id, 0, "
                         "'4', id FROM FontFace WHERE id % 5 = 0;"
                         "INSERT INTO Favorite (FontFace_id, User_id, is_favorite) SELECT id, 0, 1 FROM "
                         "FontFace WHERE id % 50 = 0;");
    // Commits only if every insert ran. ANALYZE then stores table statistics, so the query planner
    // works from the real sizes.
    return ok && Step(raw, "COMMIT; ANALYZE;");
}

}  // namespace fm_bench
