// Storing 10k scanned faces through GOrchidraSql::InsertFontFace, beside the
// same rows written by plain prepared SQLite statements in one transaction
// (the anchor, in the same program), and the family list of 1,000 family
// groups read through GetFamilyGroupDataByIDs.
//
// The anchor runs on its own sqlite3 connection to a database made by the
// same schema, so it pays for the schema's persistent triggers but not for
// the per-connection change-recording triggers a GSqliteDatabase installs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"

namespace
{
const int kFaces = 10000;
// Gives 10,000 / 10 = 1,000 families in the two storing benchmarks; the family list uses
// kFacesPerGroup instead.
const int kFacesPerFamily = 10;
const int kFamilyGroups = 1000;
const int kFacesPerGroup = 3;

// Face i: family i / 10, one of 7 foundries, one of 4 classifications, two
// of 8 styles.
SFontMetaData ScannedFace(int i)
{
    static const char* const kStyles[] = {"Regular", "Bold",   "Italic", "Light",
                                          "Black",   "Narrow", "Wide",   "Oblique"};
    // Integer division: faces 0 to 9 are in Family 0, faces 10 to 19 in Family 1. The foundry
    // changes with every face, so the ten faces of a family spread over all seven foundries.
    const std::string family = "Family " + std::to_string(i / kFacesPerFamily);
    // The first style changes with every face, the second with every eighth: face 10 is Italic and
    // Bold.
    std::vector<SServerMetaDataField> styles = {SServerMetaDataField(kStyles[i % 8]),
                                                SServerMetaDataField(kStyles[(i / 8) % 8])};
    // Both picks can be the same, as for face 9, which gets Bold twice. The repeat is dropped so
    // that a face is not linked to one style twice; this happens for 8 of every 64 faces.
    if (styles[0].strValue == styles[1].strValue)
        styles.pop_back();
    SFontMetaData md("/src/f" + std::to_string(i) + ".otf", "", "", "",
                     "Class " + std::to_string(i % 4), "Display " + std::to_string(i), family,
                     "Foundry " + std::to_string(i % 7), "Version 1.0", 0, static_cast<TUInt32>(i),
                     "Full " + std::to_string(i), "Win " + std::to_string(i), 0,
                     "PS-" + std::to_string(i), kFontType_OpenTypePostscript, kPlatform_CrossPlatform,
                     "font_good", styles);
    md.strAddedBy = "bench";
    // A fixed date, so every run and both writers start from the same values.
    md.addedDate.SetFromISO8601String("2020-01-02T03:04:05.006Z");
    return md;
}

// A new font database file on the current schema, with library 1.
std::string NewDatabaseFile(const std::string& name)
{
    FmTestSandboxInstall();
    const std::string path = FmTestMakeTempFolder("bench") + "/" + name;
    boost::shared_ptr<GSqliteSchemaDef> spSchema(new GOrchidraSchemaDef());
    GSqliteDatabase db(spSchema);
    // An empty path stands for failure; ConnectTo and the plain benchmark both test for it.
    if (db.Open(GFileSystemSpec(path), true) != 0 ||
        db.ExecNonQuery("INSERT INTO FontWorkgroup (id, name, type) VALUES (1, 'Library', '3');") != 0)
        return std::string();
    // Only the path is handed on, so each benchmark measures a connection that it opened itself.
    db.Close();
    return path;
}

// Returns null for an empty path or when either manager call fails, so callers have one thing to
// test. The connection is also known to the shared manager, which is why the benchmarks clear the
// manager when they are done.
boost::shared_ptr<GSqliteDatabase> ConnectTo(const std::string& path)
{
    boost::shared_ptr<GSqliteDatabase> db;
    GSqliteDatabaseConnMgr& mgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    boost::shared_ptr<GSqliteSchemaDef> spSchema(new GOrchidraSchemaDef());
    if (path.empty() || mgr.SetDatabase(GFileSystemSpec(path), spSchema) != 0 ||
        mgr.GetDatabaseConnection(db) != 0)
        db.reset();
    return db;
}

// Holds one transaction around all the faces, like the anchor, so the two differ in the work per
// face and not in the number of commits. Both also build each ScannedFace inside the timed part,
// which adds the same cost to each.
bool StoreFacesThroughTheSdk(boost::shared_ptr<GSqliteDatabase>& db)
{
    GScopedSqliteTransaction tx;
    if (tx.Begin(db) != 0)
        return false;
    // One element with the value 1, the library that NewDatabaseFile inserted.
    const std::vector<TUInt32> libraries(1, 1);
    for (int i = 0; i < kFaces; ++i)
    {
        TUInt32 id = 0;
        if (GOrchidraSql::InsertFontFace(db, id, ScannedFace(i), libraries, kLocationType_Vault,
                                         kSystemFontKind_None) != 0)
            return false;
    }
    return tx.Commit() == 0;
}

// ---- The anchor: plain prepared statements ----

class PlainWriter
{
public:
    // Borrows the connection and never closes it.
    explicit PlainWriter(sqlite3* db) : m_db(db) {}
    // Must run before the connection is closed, since sqlite3_close refuses while statements are
    // open. Finalizing a null handle, left by a failed prepare, does nothing.
    ~PlainWriter()
    {
        for (auto& s : m_statements)
            sqlite3_finalize(s.second);
    }

    // A false return leaves the transaction open; closing the connection afterwards rolls it back.
    bool Store()
    {
        if (!Exec("BEGIN IMMEDIATE;"))
            return false;
        for (int i = 0; i < kFaces; ++i)
            if (!StoreFace(ScannedFace(i)))
                return false;
        return Exec("COMMIT;");
    }

private:
    bool Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Prepares each SQL text once and hands out the same handle from then on, ready for new
    // bindings. A second request for the same text resets that handle, so a caller must have read
    // its result before asking again.
    sqlite3_stmt* Statement(const std::string& sql)
    {
        // A reference into the map: a new text starts as null, and the prepare below writes the
        // handle straight into the cache.
        sqlite3_stmt*& s = m_statements[sql];
        if (!s)
            sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr);
        // The lookups are stepped to their first row and left there, so the reset is what ends
        // them before they are reused.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }
    void BindText(sqlite3_stmt* s, int n, const std::string& v)
    {
        // Copies the text, as some callers pass a temporary such as the formatted date.
        sqlite3_bind_text(s, n, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    // For statements that return no rows; the lookups call sqlite3_step themselves and expect
    // SQLITE_ROW.
    bool Step(sqlite3_stmt* s) { return sqlite3_step(s) == SQLITE_DONE; }

    // The id of the value's row in the table, inserting it when missing.
    sqlite3_int64 ValueId(const std::string& table, const std::string& column, const std::string& value,
                          bool locked)
    {
        // FontFamily is written without isLocked, so locked has no effect there. For FontStyle the
        // text becomes INSERT OR IGNORE INTO FontStyle (style, isLocked) VALUES (?1, ?2).
        const bool lockColumn = table != "FontFamily";
        sqlite3_stmt* ins = Statement("INSERT OR IGNORE INTO " + table + " (" + column +
                                      (lockColumn ? ", isLocked" : "") + ") VALUES (?1" +
                                      (lockColumn ? ", ?2" : "") + ")");
        BindText(ins, 1, value);
        if (lockColumn)
            sqlite3_bind_int(ins, 2, locked ? 1 : 0);
        // An ignored duplicate also ends in SQLITE_DONE, so only a real error returns here.
        if (!Step(ins))
            return -1;
        // Looked up by value because an ignored insert does not change the last inserted row id,
        // which would then belong to some other row.
        sqlite3_stmt* sel = Statement("SELECT id FROM " + table + " WHERE " + column + " = ?1");
        BindText(sel, 1, value);
        return sqlite3_step(sel) == SQLITE_ROW ? sqlite3_column_int64(sel, 0) : -1;
    }

    // Works from parents to children: value rows, family group, face, then links, since each step
    // binds ids that the earlier ones produced. The first failed insert of a group, face or link
    // ends it with false.
    bool StoreFace(const SFontMetaData& md)
    {
        const sqlite3_int64 classification =
            ValueId("FontClassification", "value", md.scannedClassification.strValue, true);
        const sqlite3_int64 foundry = ValueId("FontFoundry", "value", md.scannedFoundry.strValue, true);
        const sqlite3_int64 family = ValueId("FontFamily", "value", md.scannedFamily.strValue, false);
        sqlite3_stmt* group = Statement(
            "INSERT OR IGNORE INTO FamilyGroup (scanned_name, family_id, foundry_id, font_type) "
            "VALUES (?1, ?2, ?3, 'OpenType - PS')");
        BindText(group, 1, md.scannedFamily.strValue);
        sqlite3_bind_int64(group, 2, family);
        sqlite3_bind_int64(group, 3, foundry);
        if (!Step(group))
            return false;
        // Read back by key for the same reason as in ValueId. The insert above does not set
        // server_id, so this relies on the column's default being 0.
        sqlite3_stmt* groupId = Statement(
            "SELECT id FROM FamilyGroup WHERE family_id = ?1 AND foundry_id = ?2 AND font_type = "
            "'OpenType - PS' AND server_id = 0");
        sqlite3_bind_int64(groupId, 1, family);
        sqlite3_bind_int64(groupId, 2, foundry);
        if (sqlite3_step(groupId) != SQLITE_ROW)
            return false;
        const sqlite3_int64 familyGroup = sqlite3_column_int64(groupId, 0);

        // The literal type has to agree with the one used for the family group above.
        sqlite3_stmt* face = Statement(
            "INSERT INTO FontFace (postscript_name, display_name, full_name, win_full_name, "
            "font_version, kerning_chk, fontLocation, legacyGlyphSeal_chk, glyphseal_chk, type, "
            "platform, system_font_kind, scanned_classification_id, scanned_foundry_id, family_id, "
            "scanned_family_group_id, serverAssignedUuid, serverAssignedVersion, fontIsLocal, addedBy, "
            "date_added, server_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?8, 'OpenType - PS', 2, 0, "
            "?9, ?10, ?11, ?12, '', 0, 0, ?13, ?14, 0)");
        BindText(face, 1, md.strPostScriptName);
        BindText(face, 2, md.strDisplayName);
        BindText(face, 3, md.strFullName);
        BindText(face, 4, md.strWindowsFullName);
        BindText(face, 5, md.strVersion);
        sqlite3_bind_int64(face, 6, md.nKerningChecksum);
        sqlite3_bind_int64(face, 7, md.nLegacyGlyphSeal);
        sqlite3_bind_int64(face, 8, md.nGlyphSeal);
        sqlite3_bind_int64(face, 9, classification);
        sqlite3_bind_int64(face, 10, foundry);
        sqlite3_bind_int64(face, 11, family);
        sqlite3_bind_int64(face, 12, familyGroup);
        BindText(face, 13, md.strAddedBy);
        BindText(face, 14, md.addedDate.GetAsISO8601String(true));
        if (!Step(face))
            return false;
        // Read before the link inserts below, which would replace it with their own row ids.
        const sqlite3_int64 faceId = sqlite3_last_insert_rowid(m_db);

        // The face's classification and foundry links reuse the ids found for its scanned values,
        // so no further lookup is needed.
        sqlite3_stmt* assignClass = Statement(
            "INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id, uploaded, "
            "date_updated) VALUES (?1, ?2, 1, '1970-01-01T00:00:00.000Z')");
        sqlite3_bind_int64(assignClass, 1, faceId);
        sqlite3_bind_int64(assignClass, 2, classification);
        sqlite3_stmt* assignFoundry = Statement(
            "INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id, uploaded, date_updated) "
            "VALUES (?1, ?2, 1, '1970-01-01T00:00:00.000Z')");
        if (!Step(assignClass))
            return false;
        sqlite3_bind_int64(assignFoundry, 1, faceId);
        sqlite3_bind_int64(assignFoundry, 2, foundry);
        if (!Step(assignFoundry))
            return false;
        // Links every style twice, once with IsScanned 0 and once with 1, so a face with two
        // styles gets four rows.
        for (int scanned = 0; scanned < 2; ++scanned)
        {
            for (const SServerMetaDataField& style : md.vScannedStyles)
            {
                const sqlite3_int64 styleId = ValueId("FontStyle", "style", style.strValue, true);
                sqlite3_stmt* link = Statement(
                    "INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned, uploaded, "
                    "date_updated) VALUES (?1, ?2, ?3, 0, ?4)");
                sqlite3_bind_int64(link, 1, faceId);
                sqlite3_bind_int64(link, 2, styleId);
                sqlite3_bind_int(link, 3, scanned);
                BindText(link, 4, md.addedDate.GetAsISO8601String(true));
                if (!Step(link))
                    return false;
            }
        }
        // The face joins library 1, the row that NewDatabaseFile created.
        sqlite3_stmt* library =
            Statement("INSERT OR IGNORE INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id, "
                      "webFontUUID) VALUES (?1, 1, '')");
        sqlite3_bind_int64(library, 1, faceId);
        return Step(library);
    }

    sqlite3* m_db;
    // Keyed by the full SQL text, so the variants that ValueId puts together per table each get
    // their own statement.
    std::map<std::string, sqlite3_stmt*> m_statements;
};

// Counts style links, not faces, as a check that the writers stored comparable data. For the
// anchor, 1,250 of the 10,000 faces have a single style, which makes 18,750 styles and, linked
// twice, 37,500 rows.
TUInt64 CountFaces(const std::string& path)
{
    sqlite3* raw = nullptr;
    TUInt64 n = 0;
    if (sqlite3_open(path.c_str(), &raw) == SQLITE_OK)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM FontFaceStyle", -1, &s, nullptr);
        // The handle is null when the prepare failed, for example because the table does not
        // exist; the result is then 0.
        if (s && sqlite3_step(s) == SQLITE_ROW)
            n = static_cast<TUInt64>(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
    // Outside the if, because a failed sqlite3_open usually still yields a handle that has to be
    // closed.
    sqlite3_close(raw);
    return n;
}
}  // namespace

static void BM_InsertFontFace10kScannedFaces(benchmark::State& state)
{
    GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
    // Declared outside the loop so that the file of the last round can be counted after it.
    std::string path;
    for (auto _ : state)
    {
        // Every round stores into a new database, and creating and connecting to it stays out of
        // the timing.
        state.PauseTiming();
        path = NewDatabaseFile("sdk.db");
        boost::shared_ptr<GSqliteDatabase> db = ConnectTo(path);
        state.ResumeTiming();
        if (!db || !StoreFacesThroughTheSdk(db))
        {
            state.SkipWithError("InsertFontFace failed");
            // SkipWithError does not leave a range-based loop by itself.
            break;
        }
        state.PauseTiming();
        // Lets go of this function's pointer and then of the manager's connections, so that the
        // next round starts from a connection of its own.
        db.reset();
        GSqliteDatabaseConnMgr::GetSharedInstance().ClearDatabaseConnections();
        state.ResumeTiming();
    }
    // The constant is scaled by the number of rounds and divided by the time: three rounds in 1.5
    // s give 30,000 / 1.5 = 20,000 faces per second.
    state.counters["faces_per_s"] =
        benchmark::Counter(kFaces, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["style_links"] = static_cast<double>(CountFaces(path));
}
// A fixed count spares the costly setup from being repeated while the benchmark library searches
// for a suitable number of rounds.
BENCHMARK(BM_InsertFontFace10kScannedFaces)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_PlainPreparedStatements10kFaces(benchmark::State& state)
{
    std::string path;
    for (auto _ : state)
    {
        state.PauseTiming();
        path = NewDatabaseFile("plain.db");
        // Stays null when the path is empty, and sqlite3_close accepts null.
        sqlite3* raw = nullptr;
        const bool opened = !path.empty() && sqlite3_open(path.c_str(), &raw) == SQLITE_OK;
        state.ResumeTiming();
        bool ok = false;
        if (opened)
        {
            // The inner block destroys the writer, and with it the prepared statements, before the
            // connection is closed below; finalizing them counts towards the time.
            PlainWriter writer(raw);
            ok = writer.Store();
        }
        state.PauseTiming();
        sqlite3_close(raw);
        state.ResumeTiming();
        if (!ok)
        {
            state.SkipWithError("plain statements failed");
            break;
        }
    }
    state.counters["faces_per_s"] =
        benchmark::Counter(kFaces, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["style_links"] = static_cast<double>(CountFaces(path));
}
BENCHMARK(BM_PlainPreparedStatements10kFaces)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000 family groups of three faces each, with activation, favourite,
// licence and file rows; the family list reads the columns the GUI shows.
static void BM_FamilyListOf1000Groups(benchmark::State& state)
{
    GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
    const std::string path = NewDatabaseFile("list.db");
    boost::shared_ptr<GSqliteDatabase> db = ConnectTo(path);
    // Carries any failure of the setup to the loop, which reports it on its first round.
    bool ok = db != nullptr;
    if (ok)
    {
        GScopedSqliteTransaction tx;
        ok = tx.Begin(db) == 0;
        const std::vector<TUInt32> libraries(1, 1);
        for (int i = 0; ok && i < kFamilyGroups * kFacesPerGroup; ++i)
        {
            SFontMetaData md = ScannedFace(i);
            // Replaces the family that ScannedFace chose, which spans ten faces, with one for
            // every three: faces 3, 4 and 5 go to Family 1.
            md.scannedFamily.strValue = md.assignedFamily.strValue =
                "Family " + std::to_string(i / kFacesPerGroup);
            TUInt32 id = 0;
            bool exists = false;
            TUInt32 asset = 0;
            // Evaluated left to right, which matters: id and asset are filled by the first two
            // calls and used by the later ones. Of the three faces in a family the first gets
            // status 4 and the others 3, so states are mixed within it. Every fifth face also
            // becomes a favourite; for the rest the last condition is already true.
            ok = GOrchidraSql::InsertFontFace(db, id, md, libraries, kLocationType_Vault,
                                              kSystemFontKind_None) == 0 &&
                 GOrchidraSql::InsertAssetFileRow(db, "F/" + std::to_string(i) + "/f.otf", true, true,
                                                  100, asset, exists) == 0 &&
                 GOrchidraSql::InsertAssetFileLookupRow(db, id, asset) == 0 &&
                 db->ExecNonQuery("INSERT INTO FontActivation (face_id, user_id, status, activationID) "
                                  "VALUES (?1, 0, ?2, 1)",
                                  {id, std::to_string(i % 3 == 0 ? 4 : 3)}) == 0 &&
                 (i % 5 != 0 || db->ExecNonQuery("INSERT INTO Favorite (FontFace_id, User_id, is_favorite) "
                                                 "VALUES (?1, 0, 1)", {id}) == 0);
        }
        ok = ok && tx.Commit() == 0;
    }
    std::vector<TUInt32> groups;
    // Asks for ids 1 to 1,000, counting on a new database numbering its groups from 1.
    for (int g = 1; g <= kFamilyGroups; ++g)
        groups.push_back(static_cast<TUInt32>(g));
    typedef GSqliteQuery::SDataColumnSpec Spec;
    // Only the group name is sorted on, so the timing includes ordering the list by name.
    const std::vector<Spec> specs = {
        Spec(GOrchidraColumnID::GetFamilyGroupIDColumnName(), "", GSqliteQuery::eNoSorting, false, false),
        Spec(GOrchidraColumnID::GetFamilyGroupNameColumnName(), "", GSqliteQuery::eAscending, false, false),
        Spec(GOrchidraColumnID::GetFoundryColumnName(), "", GSqliteQuery::eNoSorting, false, false),
        Spec(GOrchidraColumnID::GetClassificationColumnName(), "", GSqliteQuery::eNoSorting, false, false),
        Spec(GOrchidraColumnID::GetFamilyColumnName(), "", GSqliteQuery::eNoSorting, false, false),
        Spec(GOrchidraColumnID::GetFontIsFavoriteColumnName(), "", GSqliteQuery::eNoSorting, false, false),
        Spec(GOrchidraColumnID::GetIsLicensedColumnName(), "", GSqliteQuery::eNoSorting, false, false),
        Spec(GOrchidraColumnID::GetLocalPathSubbingVaultColumnName(), "", GSqliteQuery::eNoSorting, false,
             false),
        Spec(GOrchidraColumnID::GetFamilyGroupActivationStateColumnName(), "", GSqliteQuery::eNoSorting,
             false, false),
    };
    unsigned int rows = 0;
    for (auto _ : state)
    {
        if (!ok)
        {
            state.SkipWithError("setup failed");
            break;
        }
        // A new result set per round, so its rows are built and released inside the timing.
        GSqliteResultset rs;
        if (GOrchidraSql::GetFamilyGroupDataByIDs(db, groups, specs, rs) != 0)
        {
            state.SkipWithError("family list failed");
            break;
        }
        rows = rs.GetRowCount();
    }
    state.counters["rows"] = rows;
    // The manager is shared by the whole program and would otherwise keep this file's connection
    // for whatever runs next.
    db.reset();
    GSqliteDatabaseConnMgr::GetSharedInstance().ClearDatabaseConnections();
}
BENCHMARK(BM_FamilyListOf1000Groups)->Unit(benchmark::kMillisecond)->Iterations(10);
