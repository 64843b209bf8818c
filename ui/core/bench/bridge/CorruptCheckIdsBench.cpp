// The corruption check's id collection on the library of 100,000 faces
// (GFontLibraryFixture.h): the fonts of its 25,000-face set limited by a
// smart set of the TrueType faces (the query's rule joins the two; the set
// is all TrueType) and those of 500 families (10,000 faces), read
// by the agent controller (the font query over the set and the smart set,
// then the one over the families, ascending without repeats), against the
// same two SELECTs the queries write, stepped on a plain sqlite3 connection
// to the same file, and a sort-unique, in the same program. The project
// path's figure carries its ratio to the anchor ("ratio"); the goal is
// within 1.5x.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "FmTestSandbox.h"
#include "FontProxies.h"
#include "GFakeAgent.h"
#include "GFileSystemSpec.h"
#include "GFontLibraryFixture.h"
#include "GFontQuery.h"
#include "GIPCSettings.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GSmartSetQuery.h"
#include "LibraryProxies.h"

namespace
{
const TUInt32 kSmartSetID = 1;
const TUInt32 kFamilies = 500;
double sAnchorSeconds = 0;

struct SLibrary
{
    std::string path;
    sqlite3* raw = nullptr;
    GFakeAgent agent;
    std::shared_ptr<CoreAgentController> controller;
    std::vector<std::shared_ptr<GItem>> items;
    std::vector<std::string> selects;
    size_t expected = 0;
};

// The SQL the query writes, as a plain connection can run it.
std::string PlainSql(GFontQuery& query)
{
    std::string sql;
    (void)query.GetSqlString(sql);
    for (size_t at = sql.find("StringNoCase"); at != std::string::npos; at = sql.find("StringNoCase"))
        sql.replace(at, 12, "NOCASE");
    return sql;
}

SLibrary* Library()
{
    static SLibrary* library = []() -> SLibrary*
    {
        FmTestSandboxInstall();
        auto* lib = new SLibrary;
        if (GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0) != 0)
            return nullptr;
        GFileSystemSpec vault;
        GOrchidraFacade::GetFontVaultPath(vault);
        vault.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
        lib->path = vault.GetFullPath();
        // Filled while no connection of the SDK holds the file.
        GOrchidraSdk::ReleaseDatabase();
        if (sqlite3_open_v2(lib->path.c_str(), &lib->raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            !fm_bench::FillLibrary(lib->raw))
            return nullptr;
        GSmartSetQuery trueType(kFontMatchCriteria_All, false);
        trueType.AddQueryTerm(kQueryTarget_FontType, kQueryOperator_Matches, "TrueType");
        std::ostringstream xml;
        trueType.WriteToXMLStream(xml, "", false, 0);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(lib->raw,
                           "INSERT INTO FontSmartSet (id, name, query_terms, date_updated) VALUES (?1, 'TrueType', "
                           "?2, '2020-01-02');",
                           -1, &insert, nullptr);
        sqlite3_bind_int(insert, 1, static_cast<int>(kSmartSetID));
        fm_bench::BindText(insert, 2, xml.str());
        const bool inserted = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_finalize(insert);
        if (!inserted || GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None,
                                                  true, GOrchidraSdk::kSDKHostType_Generic, 0) != 0)
            return nullptr;

        SIPCSettings settings = GIPCSettings::Get();
        settings.connectAttempts = 3;
        settings.connectRetryIntervalMs = 10;
        GIPCSettings::Set(settings);
        if (lib->agent.Start() != 0)
            return nullptr;
        lib->controller = CoreAgentController::create();
        if (!lib->controller)
            return nullptr;

        auto set = std::make_shared<SetProxy>();
        set->setCoreAgentID(fm_bench::kLargeSetID);
        auto smartSet = std::make_shared<SmartSetProxy>();
        smartSet->setCoreAgentID(kSmartSetID);
        lib->items = {set, smartSet};
        std::vector<TUInt32> familyIDs;
        for (TUInt32 family = 1; family <= kFamilies; ++family)
        {
            auto item = std::make_shared<FamilyProxy>();
            item->setCoreAgentID(family);
            lib->items.push_back(item);
            familyIDs.push_back(family);
        }

        // The anchor's statements: those of the two queries the check runs.
        GFontQuery sets;
        sets.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
        sets.FilterByFontsInSets(std::vector<TUInt32>{static_cast<TUInt32>(fm_bench::kLargeSetID)}, true);
        sets.FilterByFontsInSmartSets({kSmartSetID}, {});
        lib->selects.push_back(PlainSql(sets));
        GFontQuery families;
        families.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
        families.FilterByFontsInFamilyGroups(familyIDs);
        lib->selects.push_back(PlainSql(families));
        return lib;
    }();
    return library;
}

void BM_PlainSelectsAndSortUnique_Anchor(benchmark::State& state)
{
    SLibrary* lib = Library();
    if (lib == nullptr)
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    double seconds = 0;
    size_t ids = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::vector<TUInt32> found;
        for (const std::string& sql : lib->selects)
        {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(lib->raw, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            {
                state.SkipWithError(sqlite3_errmsg(lib->raw));
                return;
            }
            while (sqlite3_step(stmt) == SQLITE_ROW)
                found.push_back(static_cast<TUInt32>(sqlite3_column_int64(stmt, 0)));
            sqlite3_finalize(stmt);
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ids = found.size();
    }
    lib->expected = ids;
    state.counters["ids"] = static_cast<double>(ids);
    if (state.iterations() > 0)
        sAnchorSeconds = seconds / static_cast<double>(state.iterations());
}

void BM_CorruptCheckIdCollection(benchmark::State& state)
{
    SLibrary* lib = Library();
    if (lib == nullptr)
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    double seconds = 0;
    size_t ids = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::vector<TUInt32> found;
        if (lib->controller->corruptFontsCheckIDs(lib->items, found) != 0)
        {
            state.SkipWithError("the reads failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ids = found.size();
    }
    if (lib->expected != 0 && ids != lib->expected)
        state.SkipWithError("not the anchor's ids");
    state.counters["ids"] = static_cast<double>(ids);
    if (sAnchorSeconds > 0 && state.iterations() > 0)
        state.counters["ratio"] = (seconds / static_cast<double>(state.iterations())) / sAnchorSeconds;
}
}  // namespace

BENCHMARK(BM_PlainSelectsAndSortUnique_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorruptCheckIdCollection)->Unit(benchmark::kMillisecond);
