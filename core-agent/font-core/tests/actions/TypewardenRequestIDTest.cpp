// The real agent over its own IPC, asked by a client that writes its
// requests itself: the requests clients send, each id field in turn set to
// an id that names nothing, to a list where one id goes, to a negative
// number, to 2^63 and to a word. Every one is refused with what was wrong,
// and no database the agent keeps changes; the same requests with the real
// ids are then carried out.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FcAgentProcess.h"
#include "FcTestClient.h"
#include "FcVaultFaces.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "FmTreeWalk.h"
#include "GAgentRequestIDFields.h"
#include "GKVMessage_ActivateFonts.h"
#include "GOrchidraConfig.h"

namespace
{
typedef std::vector<unsigned int> TIds;
// Table name -> its rows, each as text, sorted; per database file.
typedef std::map<std::string, std::map<std::string, std::multiset<std::string>>> TDump;

// A file as the kernel has it: a SQLite write changes its database's or its
// write-ahead log's size or modification time, so a file whose stamps are
// those of its last read reads as it did then.
struct SStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long modifiedNs = -1;
    bool operator==(const SStamp&) const = default;
};
SStamp StampOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return SStamp();
    return SStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// Every table of a SQLite database, read through the SQLite C API; none when
// the file is no database or does not open.
std::optional<std::map<std::string, std::multiset<std::string>>> DumpDatabase(const std::string& path)
{
    char magic[16] = {};
    std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
    if (std::string(magic, sizeof magic) != std::string("SQLite format 3\0", 16))
        return std::nullopt;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        return std::nullopt;
    }
    std::map<std::string, std::multiset<std::string>> tables;
    sqlite3_busy_timeout(db, 5000);
    std::vector<std::string> names;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &list, nullptr) ==
        SQLITE_OK)
        while (sqlite3_step(list) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    for (const std::string& name : names)
    {
        sqlite3_stmt* rows = nullptr;
        char* sql = sqlite3_mprintf("SELECT * FROM \"%w\"", name.c_str());
        if (sqlite3_prepare_v2(db, sql, -1, &rows, nullptr) == SQLITE_OK)
            while (sqlite3_step(rows) == SQLITE_ROW)
            {
                std::string row;
                for (int c = 0; c < sqlite3_column_count(rows); ++c)
                {
                    const unsigned char* text = sqlite3_column_text(rows, c);
                    row += (c == 0 ? "" : "|") + (text ? std::string(reinterpret_cast<const char*>(text)) : "NULL");
                }
                tables[name].insert(row);
            }
        sqlite3_finalize(rows);
        sqlite3_free(sql);
    }
    sqlite3_close(db);
    return tables;
}

// Every table of every SQLite database under the folder. The test dumps the
// sandbox after each of its hundreds of requests, beside the agent's index
// of a thousand files: a file is read again only when its stamps (and its
// write-ahead log's) changed since its last read.
TDump DumpDatabases(const std::string& folder)
{
    struct SRead
    {
        SStamp file, log;
        std::optional<std::map<std::string, std::multiset<std::string>>> tables;
    };
    static std::map<std::string, SRead> reads;
    TDump dump;
    for (const auto& entry : FmEntriesBelow(folder))
    {
        // The name server's map of receivers changes with every client and
        // helper that comes and goes; it holds nothing of the user's.
        if (!entry.is_regular_file() || entry.path().filename() == "NameServer.db")
            continue;
        const std::string path = entry.path().string();
        const SStamp file = StampOf(path);
        auto read = reads.find(path);
        // Only a database has a log to look at.
        const bool same = read != reads.end() && read->second.file == file &&
                          (!read->second.tables || read->second.log == StampOf(path + "-wal"));
        if (!same)
        {
            const SStamp log = StampOf(path + "-wal");
            read = reads.insert_or_assign(path, SRead{file, log, DumpDatabase(path)}).first;
        }
        if (read->second.tables)
            dump[path] = *read->second.tables;
    }
    return dump;
}

// What differs between two dumps, a line per table, for the failure text.
std::string Changes(const TDump& before, const TDump& after)
{
    std::string text;
    std::set<std::string> files;
    for (const auto& f : before)
        files.insert(f.first);
    for (const auto& f : after)
        files.insert(f.first);
    for (const std::string& file : files)
    {
        const auto b = before.find(file);
        const auto a = after.find(file);
        if (b == before.end() || a == after.end())
        {
            text += file + (b == before.end() ? " appeared\n" : " went\n");
            continue;
        }
        std::set<std::string> tables;
        for (const auto& t : b->second)
            tables.insert(t.first);
        for (const auto& t : a->second)
            tables.insert(t.first);
        for (const std::string& table : tables)
        {
            const auto bt = b->second.find(table);
            const auto at = a->second.find(table);
            const std::multiset<std::string> none;
            const auto& br = bt == b->second.end() ? none : bt->second;
            const auto& ar = at == a->second.end() ? none : at->second;
            if (br != ar)
                text += file.substr(file.rfind('/') + 1) + " " + table + ": " + std::to_string(br.size()) + " -> " +
                        std::to_string(ar.size()) + " rows\n";
        }
    }
    return text;
}

// The rows the requests name, written into the vault before the agent starts.
constexpr unsigned kLibrary = 901, kOtherLibrary = 902;
constexpr unsigned kSet = 950, kEmptySet = 951, kSetToDelete = 952;
constexpr unsigned kSmartSet = 960, kSmartSetToDelete = 961;
constexpr unsigned kSmartList = 970, kSmartListToDelete = 971;
constexpr unsigned kKeyword = 980, kKeywordToDelete = 981;
constexpr unsigned kStyle = 985, kStyleToDelete = 986;
constexpr unsigned kFoundry = 990, kClassification = 991;
const char* const kQuery =
    "<custom-find criteria=\"Any\"><query-term target=\"favorite\" operator=\"Matches\" value=\"1\" /></custom-find>";
const char* const kOtherFault = "a fault that names no id";

// One id field of a request, and what it holds.
struct SField
{
    const char* key;
    bool single;
    // Faces the handler answers one by one: only values that are no ids
    // are refused whole.
    bool eachReported = false;
};

struct SRequest
{
    const char* action;
    std::function<void(GKVMessage&)> fill;  // the request with the real ids
    std::vector<SField> ids;
    // The control's answer: success; kOtherFault for a request this
    // product or fixture refuses whatever its ids (any answer that is not an
    // id's refusal); none for a request whose work is too long or outside
    // the product here.
    std::string control = "success.ok";
};

typedef std::vector<std::pair<std::string, GValue>> TData;
std::function<void(GKVMessage&)> Data(TData data)
{
    return [data](GKVMessage& msg) {
        for (const auto& entry : data)
            msg.SetMessageDataValue(entry.first, entry.second);
    };
}

class TypewardenRequestIDTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        ASSERT_TRUE(FcMakeVaultWithAFirstRun());
        // The agent logs each task it completes: its start tasks' end is
        // what the databases are read after.
        ASSERT_TRUE(FcLogAgentTasks());
        sFolder = FmTestMakeTempFolder("request-ids");
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf"})
            std::filesystem::copy_file(std::string("/usr/share/fonts/truetype/dejavu/") + name,
                                       sFolder + "/" + name);
        FcVaultFaces vault;
        ASSERT_TRUE(vault.Open());
        sFace = static_cast<unsigned>(vault.Add("DejaVuSans", sFolder + "/DejaVuSans.ttf", -1));
        sOtherFace = static_cast<unsigned>(vault.Add("DejaVuSerif", sFolder + "/DejaVuSerif.ttf", -1));
        ASSERT_TRUE(vault.Commit());
        const std::string f = std::to_string(sFace);
        const std::string q = kQuery;
        for (const std::string& sql : {
                 std::string("INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, "
                             "modification_date) VALUES (902, 'Other', '1', '--', '', '--', '')"),
                 std::string("INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, appIdentifier) "
                             "VALUES (950, 901, NULL, 'Top', '/', 0, ''), (951, 901, NULL, 'Empty', '/', 0, ''), "
                             "(952, 901, NULL, 'Gone', '/', 0, '')"),
                 "INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (" + f + ", 950)",
                 "INSERT INTO FontSmartSet (id, name, query_terms, isLocked, is_uploaded, date_updated, "
                 "serverAssignedUuid) VALUES (960, 'Smart', '" + q + "', 0, 0, '', ''), (961, 'Gone', '" + q +
                     "', 0, 0, '', '')",
                 std::string("INSERT INTO FontSmartList (id, name, query_terms, serverAssignedUuid) VALUES "
                             "(970, 'List', '<1/>', ''), (971, 'Gone', '<2/>', '')"),
                 std::string("INSERT INTO FontKeyword (id, keyword) VALUES (980, 'Qxkept'), (981, 'Qxgone')"),
                 "INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) VALUES (" + f + ", 980)",
                 std::string("INSERT INTO FontStyle (id, style, isLocked) VALUES (985, 'Qxwide', 0), (986, 'Qxgone', 0)"),
                 std::string("INSERT INTO FontFoundry (id, value, isLocked) VALUES (990, 'Qxfoundry', 0)"),
                 std::string("INSERT INTO FontClassification (id, value, isLocked) VALUES (991, 'Qxclass', 0)")})
            ASSERT_EQ(0u, vault.Database().ExecNonQuery(sql)) << sql;
    }

    // The requests begin once the agent's own start-up writes are over: its
    // start tasks fill the system library in batches, with pauses between
    // them that a quiet spell of the files cannot tell from their end.
    void SetUp() override { ASSERT_EQ("", mAgent.StartServiceAndSettle()); }

    // The answer to the request; fails the test when none comes.
    GKVMessage Ask(GKVMessage msg)
    {
        GKVMessage reply;
        EXPECT_TRUE(mClient.Request(msg, reply, 60000)) << msg.GetMessageAction();
        return reply;
    }

    std::vector<SRequest> Requests() const
    {
        const unsigned F = sFace, G = sOtherFace;
        const std::string folder = sFolder;
        const auto exportTo = [folder](TData data) {
            data.push_back({"fsDestinationFolder", GValue(FmTestMakeTempFolder("export"))});
            data.push_back({"ignoreUnavailableFonts", GValue(false)});
            data.push_back({"workgroupID", GValue(kLibrary)});
            return Data(data);
        };
        // The fonts of an attribute task, and their library.
        const std::vector<SField> fontsOfLibrary = {{"fontIDs", false}, {"WorkgroupID", true}};
        const auto withFonts = [&](std::vector<SField> ids) {
            ids.insert(ids.end(), fontsOfLibrary.begin(), fontsOfLibrary.end());
            return ids;
        };
        const TData inLibrary = {{"fontIDs", GValue(TIds{F})}, {"WorkgroupID", GValue(kLibrary)}};
        const auto plus = [&](TData data) {
            data.insert(data.end(), inLibrary.begin(), inLibrary.end());
            return Data(data);
        };
        GKVMessage_ActivateFonts activation;
        (void)activation.SetFontIDs({F});
        (void)activation.SetActivationMode("user-temporary");
        GKVTree options;
        (void)activation.GetOptions(options);
        // Ordered so that a control never takes away what a later one names.
        return {
            {"addFontsToSets", Data({{"fontIDs", GValue(TIds{G})}, {"setIDs", GValue(TIds{kEmptySet})}}),
             {{"fontIDs", false}, {"setIDs", false}}},
            {"copySetToSet", Data({{"srcID", GValue(TIds{kEmptySet})}, {"destID", GValue(kSet)}}),
             {{"srcID", false}, {"destID", true}}},
            {"copySetToWorkgroup", Data({{"srcID", GValue(TIds{kEmptySet})}, {"destID", GValue(kOtherLibrary)}}),
             {{"srcID", false}, {"destID", true}}},
            {"createChildSet", Data({{"SetName", GValue("Kid")}, {"SetID", GValue(kSet)}}), {{"SetID", true}}},
            {"createTopLevelSet",
             Data({{"SetName", GValue("New")},
                   {"SetType", GValue(0)},
                   {"SetIsServerPermActiveFlag", GValue(false)},
                   {"WorkgroupID", GValue(kLibrary)},
                   {"appIdentifier", GValue("")},
                   {"fontIDs", GValue(TIds{F})}}),
             {{"WorkgroupID", true}, {"fontIDs", false}}},
            {"renameSet", Data({{"SetID", GValue(kSet)}, {"SetName", GValue("Renamed")}}), {{"SetID", true}}},
            {"setTopLevelSetType", Data({{"setIDs", GValue(TIds{kSet})}, {"SetType", GValue(0)}}),
             {{"setIDs", false}},
             kOtherFault},
            {"setIsServerPermActiveSet",
             Data({{"setIDs", GValue(TIds{kSet})}, {"SetIsServerPermActiveFlag", GValue(true)}}),
             {{"setIDs", false}},
             "fault.error.CoreErrorCodes::kNotSupported"},
            {"createSmartSet",
             Data({{"SetName", GValue("Found")}, {"QueryTerms", GValue(kQuery)}, {"WorkgroupID", GValue(kLibrary)}}),
             {{"WorkgroupID", true}}},
            {"renameSmartSet", Data({{"SetID", GValue(kSmartSet)}, {"SetName", GValue("Renamed")}}),
             {{"SetID", true}}},
            {"setSmartSetQuery", Data({{"SetID", GValue(kSmartSet)}, {"QueryTerms", GValue(kQuery)}}),
             {{"SetID", true}}},
            {"createSmartList",
             Data({{"name", GValue("L")},
                   {"WorkgroupIDs", GValue(TIds{kLibrary})},
                   {"setIDs", GValue(TIds{kSet})},
                   {"smartSetIDs", GValue(TIds{kSmartSet})}}),
             {{"WorkgroupIDs", false}, {"setIDs", false}, {"smartSetIDs", false}}},
            {"renameSmartList", Data({{"name", GValue("R")}, {"SmartListID", GValue(kSmartList)}}),
             {{"SmartListID", true}}},
            {"setSmartListQuery",
             Data({{"SmartListID", GValue(kSmartList)},
                   {"WorkgroupIDs", GValue(TIds{kLibrary})},
                   {"setIDs", GValue(TIds{kSet})},
                   {"smartSetIDs", GValue(TIds{kSmartSet})}}),
             {{"SmartListID", true}, {"WorkgroupIDs", false}, {"setIDs", false}, {"smartSetIDs", false}}},
            {"addFontsToWorkgroup", Data({{"fontIDs", GValue(TIds{F})}, {"WorkgroupID", GValue(kOtherLibrary)}}),
             {{"fontIDs", false}, {"WorkgroupID", true}}},
            {"renameWorkgroup", Data({{"WorkgroupID", GValue(kLibrary)}, {"name", GValue("Renamed")}}),
             {{"WorkgroupID", true}}},
            {"getFontConflicts", Data({{"fontIDs", GValue(TIds{F})}, {"include-display-conflict", GValue(false)}}),
             {{"fontIDs", false}}},
            {"setFavoriteFonts", Data({{"IDs", GValue(TIds{F})}, {"isFavorite", GValue(true)}}), {{"IDs", false}}},
            {"addKeywordsToFont", plus({{"IDs", GValue(TIds{kKeyword})}}), withFonts({{"IDs", false}})},
            {"editKeyword", Data({{"value", GValue("Edited")}, {"ID", GValue(kKeyword)}}), {{"ID", true}}},
            {"removeKeywordsFromFont", plus({{"IDs", GValue(TIds{kKeyword})}}), withFonts({{"IDs", false}})},
            {"addStylesToFont", plus({{"IDs", GValue(TIds{kStyle})}}), withFonts({{"IDs", false}})},
            {"editCustomStyle", Data({{"value", GValue("Edited")}, {"ID", GValue(kStyle)}}), {{"ID", true}}},
            {"removeStylesFromFont", plus({{"IDs", GValue(TIds{kStyle})}}), withFonts({{"IDs", false}})},
            {"revertToScannedStyles", plus({}), fontsOfLibrary},
            {"assignFoundryToFont", plus({{"foundryID", GValue(kFoundry)}}), withFonts({{"foundryID", true}})},
            {"editCustomFoundry", Data({{"value", GValue("Edited")}, {"ID", GValue(kFoundry)}}), {{"ID", true}}},
            {"revertToScannedFoundry", plus({}), fontsOfLibrary},
            {"assignClassificationToFont", plus({{"classificationID", GValue(kClassification)}}),
             withFonts({{"classificationID", true}})},
            {"editCustomClassification", Data({{"value", GValue("Edited")}, {"ID", GValue(kClassification)}}),
             {{"ID", true}}},
            {"revertToScannedClassification", plus({}), fontsOfLibrary},
            {"getCorruptFontsByIDs", Data({{"fontIDs", GValue(TIds{F})}}), {{"fontIDs", false}}},
            {"broadcastMissingFontIDs", Data({{"fontIDs", GValue(TIds{G})}}), {{"fontIDs", false}}},
            {"repairAllMissingFonts", Data({{"path", GValue(folder)}, {"workgroupID", GValue(kLibrary)}}),
             {{"workgroupID", true}}},
            {"acquireFontFaceAssets", Data({{"hint", GValue(1u)}, {"fontFaceID", GValue(F)}}),
             {{"fontFaceID", true}}},
            {"exportFonts", exportTo({{"fontIDs", GValue(TIds{F})}}), {{"fontIDs", false}, {"workgroupID", true}}, kOtherFault},
            {"exportFonts", exportTo({{"setIDs", GValue(TIds{kSet})}}), {{"setIDs", false}}, kOtherFault},
            {"exportFonts", exportTo({{"smartSetIDs", GValue(TIds{kSmartSet})}}), {{"smartSetIDs", false}}, kOtherFault},
            {"activateFonts", Data({{"ids", GValue(TIds{F})}, {"options", GValue(options)}}),
             {{"ids", false, true}}},
            {"deactivateFonts", Data({{"ids", GValue(TIds{F})}}), {{"ids", false, true}}},
            {"GetLibraryPermissions", Data({{"WorkgroupID", GValue(kLibrary)}}), {{"WorkgroupID", true}}},
            {"ShareLibrary", Data({{"WorkgroupID", GValue(kLibrary)}}), {{"WorkgroupID", true}}, ""},
            {"UnshareLibrary", Data({{"WorkgroupID", GValue(kLibrary)}}), {{"WorkgroupID", true}}, ""},
            {"moveInPlaceFontsIntoVault", Data({{"WorkgroupID", GValue(kLibrary)}}), {{"WorkgroupID", true}}, ""},
            {"repairMissingFonts",
             Data({{"fontIDs", GValue(TIds{F})},
                   {"paths", GValue(std::vector<std::string>{folder + "/DejaVuSans.ttf"})}}),
             {{"fontIDs", false}},
             ""},
            {"addFontsMessage",
             Data({{"paths", GValue(std::vector<std::string>{folder + "/DejaVuSerif.ttf"})},
                   {"fontIds", GValue(TIds{})},
                   {"targetWorkgroupID", GValue(kLibrary)},
                   {"targetSetIDs", GValue(TIds{kEmptySet})}}),
             {{"targetWorkgroupID", true}, {"targetSetIDs", false}}},
            {"addFontsMessage",
             Data({{"paths", GValue(std::vector<std::string>{})},
                   {"fontIds", GValue(TIds{F})},
                   {"targetWorkgroupID", GValue(kOtherLibrary)}}),
             {{"fontIds", false}}},
            {"moveFonts",
             Data({{"fontIDs", GValue(TIds{F})},
                   {"srcContainerIDs", GValue(TIds{kSet})},
                   {"srcContainerType", GValue(0)},
                   {"destContainerType", GValue(0)},
                   {"destContainerID", GValue(kEmptySet)}}),
             {{"fontIDs", false}, {"srcContainerIDs", false}, {"destContainerID", true}}},
            {"moveSetToSet", Data({{"srcID", GValue(TIds{kEmptySet})}, {"destID", GValue(kSet)}}),
             {{"srcID", false}, {"destID", true}}},
            {"moveSetToWorkgroup", Data({{"setIDs", GValue(TIds{kEmptySet})}, {"WorkgroupID", GValue(kLibrary)}}),
             {{"setIDs", false}, {"WorkgroupID", true}}},
            {"removeFontsFromSets",
             Data({{"setIDs", GValue(TIds{kSet})}, {"fontIDs", GValue(TIds{F})}, {"isDeepDelete", GValue(false)}}),
             {{"setIDs", false}, {"fontIDs", false}}},
            {"removeFontsFromSetAncestries",
             Data({{"setIDs", GValue(TIds{kSet})}, {"fontIDs", GValue(TIds{G})}, {"isDeepDelete", GValue(false)}}),
             {{"setIDs", false}, {"fontIDs", false}}},
            {"deleteSets", Data({{"setIDs", GValue(TIds{kSetToDelete})}, {"isDeepDelete", GValue(false)}}),
             {{"setIDs", false}}},
            {"deleteSmartSets", Data({{"setIDs", GValue(TIds{kSmartSetToDelete})}}), {{"setIDs", false}}},
            {"deleteSmartList", Data({{"SmartListID", GValue(kSmartListToDelete)}}), {{"SmartListID", true}}},
            {"deleteKeywords", Data({{"IDs", GValue(TIds{kKeywordToDelete})}}), {{"IDs", false}}},
            {"deleteCustomStyles", Data({{"IDs", GValue(TIds{kStyleToDelete})}}), {{"IDs", false}}},
            {"deleteCustomFoundries", Data({{"IDs", GValue(TIds{kFoundry})}}), {{"IDs", false}}},
            {"deleteCustomClassifications", Data({{"IDs", GValue(TIds{kClassification})}}), {{"IDs", false}}},
            {"deleteFontsFromWorkgroup", Data({{"fontIDs", GValue(TIds{F})}, {"WorkgroupID", GValue(kOtherLibrary)}}),
             {{"WorkgroupID", true}, {"fontIDs", false}}},
            {"deleteWorkgroup", Data({{"WorkgroupID", GValue(kOtherLibrary)}}), {{"WorkgroupID", true}}},
        };
    }

    static std::string sFolder;
    static unsigned sFace, sOtherFace;
    FcAgentProcess mAgent;
    FcTestClient mClient;
};
std::string TypewardenRequestIDTest::sFolder;
unsigned TypewardenRequestIDTest::sFace = 0;
unsigned TypewardenRequestIDTest::sOtherFace = 0;

// A value that is no id, in the shape of the field.
struct SBadValue
{
    const char* what;
    GValue single;
    GValue list;
};
}  // namespace

TEST_F(TypewardenRequestIDTest, EveryIdFieldRefusesWhatNamesNoRowAndChangesNothingTheRealIdsAreCarriedOut)
{
    const std::vector<SRequest> requests = Requests();
    const unsigned F = sFace;
    const std::vector<SBadValue> noIds = {
        {"a negative number", GValue(-1), GValue(std::vector<int>{-1})},
        {"2^63", GValue(1ull << 63), GValue(std::vector<unsigned long long>{1ull << 63})},
        {"a word", GValue("abc"), GValue(std::vector<std::string>{"abc"})},
    };
    // Every id field the agent checks is one this table sets wrong.
    std::set<std::pair<std::string, std::string>> covered;
    for (const SRequest& r : requests)
        for (const SField& field : r.ids)
            covered.insert({r.action, field.key});
    for (const SAgentRequestIDField& row : GetAgentRequestIDFields())
        EXPECT_TRUE(covered.count({row.action, row.field.key}) != 0 || row.action == "trackFontPanelClick")
            << row.action << " " << row.field.key;

    const TDump start = DumpDatabases(FmTestSandboxRoot());
    for (const SRequest& r : requests)
    {
        for (const SField& field : r.ids)
        {
            GKVMessage base;
            base.SetMessageAction(r.action);
            r.fill(base);
            const GValue* real = base.GetMessageData()->GetValuePtrForKey(field.key);
            ASSERT_NE(nullptr, real) << r.action << " " << field.key;
            std::vector<unsigned> realIDs;
            ASSERT_EQ(0u, real->GetULongVectorValue(realIDs)) << r.action << " " << field.key;
            const unsigned known = realIDs.empty() ? F : realIDs[0];
            // An unknown id, alone or beside a known one, and a list where one id goes.
            std::vector<std::pair<std::string, GValue>> values;
            if (!field.eachReported)
            {
                values.push_back({"999999", field.single ? GValue(999999u) : GValue(TIds{known, 999999u})});
                values.push_back({"4294967295", field.single ? GValue(4294967295u) : GValue(TIds{4294967295u})});
            }
            if (field.single)
                values.push_back({"a list", GValue(TIds{known, 999999u})});
            for (const SBadValue& bad : noIds)
                values.push_back({bad.what, field.single ? bad.single : bad.list});
            for (const auto& value : values)
            {
                SCOPED_TRACE(std::string(r.action) + " " + field.key + " = " + value.first);
                GKVMessage msg = base;
                msg.SetMessageData(*base.GetMessageData());
                msg.SetMessageDataValue(field.key, value.second);
                const GKVMessage reply = Ask(msg);
                EXPECT_NE("success.ok", reply.GetMessageAction());
                EXPECT_NE("fault.taskStopped", reply.GetMessageAction());
                const bool unknown = value.first == "999999" || value.first == "4294967295";
                // The add's faults keep the text its clients know and go on
                // with the words of its error item.
                if (std::string(r.action) == "addFontsMessage")
                {
                    EXPECT_EQ(0u, reply.GetMessageFault().rfind("Error handling request: ", 0))
                        << reply.GetMessageAction() << ": " << reply.GetMessageFault();
                }
                if (unknown)
                    EXPECT_NE(std::string::npos, reply.GetMessageFault().find(" with id " + value.first))
                        << reply.GetMessageAction() << ": " << reply.GetMessageFault();
                else
                    EXPECT_NE(std::string::npos, reply.GetMessageFault().find(field.key))
                        << reply.GetMessageAction() << ": " << reply.GetMessageFault();
                const std::string changes = Changes(start, DumpDatabases(FmTestSandboxRoot()));
                EXPECT_EQ("", changes);
                if (!changes.empty() || HasFatalFailure())
                    return;
            }
        }
    }
    // The same requests with the real ids: each carried out (or refused for
    // what the product cannot do, never for an id).
    for (const SRequest& r : requests)
    {
        if (r.control.empty())
            continue;
        SCOPED_TRACE(std::string("control ") + r.action);
        GKVMessage msg;
        msg.SetMessageAction(r.action);
        r.fill(msg);
        const GKVMessage reply = Ask(msg);
        if (r.control == kOtherFault)
        {
            EXPECT_EQ(std::string::npos, reply.GetMessageAction().find("kNotFound")) << reply.GetMessageFault();
            EXPECT_EQ(std::string::npos, reply.GetMessageAction().find("kValueTypeError")) << reply.GetMessageFault();
            EXPECT_EQ(std::string::npos, reply.GetMessageFault().find(" with id ")) << reply.GetMessageFault();
        }
        else
            EXPECT_EQ(r.control, reply.GetMessageAction()) << reply.GetMessageFault();
    }
    EXPECT_NE("", Changes(start, DumpDatabases(FmTestSandboxRoot())));
    EXPECT_FALSE(mAgent.HasExited());
}
