// Resolving a host's font name to the library's face (HostFontResolver over
// AgentLibraryFaces) through the agent wrapper on the library of 100,000
// faces: a family and a style as LibreOffice gives them, which the
// conventional names miss, so the family's 20 faces are listed, read and
// compared; one family per name and a resolver per name, as a document with
// 1,000 fonts of as many families would ask. The anchor is the plain SQL
// look-up of the same names on the same database: the family's faces with
// the names the resolver compares, one prepared statement on a connection of
// its own. Beside it the interface library's plain look-up of one PostScript
// name, and the family look-up and the face record, the two calls a
// resolution is made of; the family look-up also by a legacy family name
// (the library's faces carry 25,000 of them). Goal: median under 1 ms per
// name.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AgentLibraryFaces.h"
#include "FontLookupBenchLibrary.h"
#include "HostAppInterface.h"
#include "HostFontResolver.h"

using namespace FontLookupBenchLibrary;

namespace
{
class QuietHost : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
};

void BM_ResolveFamilyAndStyle(benchmark::State& state)
{
    CoreAgentInterface* wrapper = Wrapper();
    if (wrapper == nullptr)
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    FontManagerInterface::SetFontManager(wrapper);
    // Names differ across repetitions too: the interface library keeps
    // answers it gave.
    static int i = 0;
    for (auto _ : state)
    {
        AgentLibraryFaces faces(kLibrary);
        HostFontResolver resolver(faces);
        const std::string family = "Family " + std::to_string(i++ % fm_bench::kFamilies + 1);
        if (resolver.ResolveFamilyAndStyle(family, "Bold").empty())
            state.SkipWithError("the name was not resolved");
    }
}

void BM_PlainPostScriptLookUp(benchmark::State& state)
{
    static int i = 0;
    TimeLookUpExport(state, &CPILoader::pfGetFontsByPostscriptName, 1024,
                     [] { return "Face-" + std::to_string(i++ % 90000 + 1); });
}

void BM_PlainSqlFamilyFaces(benchmark::State& state)
{
    if (Wrapper() == nullptr)
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    sqlite3* raw = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(sDatabase.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(raw,
                           "SELECT FontFace.postscript_name, FontFamily.value, FontFace.full_name FROM FontFamily "
                           "JOIN FontFace ON FontFace.family_id = FontFamily.id WHERE FontFamily.value = ?1 COLLATE "
                           "NOCASE AND EXISTS (SELECT 1 FROM FontFaceWorkgroup WHERE FontFaceWorkgroup.FontFace_id = "
                           "FontFace.id AND FontFaceWorkgroup.FontWorkgroup_id = ?2) ORDER BY FontFace.id;",
                           -1, &stmt, nullptr) != SQLITE_OK)
    {
        state.SkipWithError(raw != nullptr ? sqlite3_errmsg(raw) : "the database was not opened");
        sqlite3_close(raw);
        return;
    }
    static int i = 0;
    for (auto _ : state)
    {
        const std::string family = "Family " + std::to_string(i++ % fm_bench::kFamilies + 1);
        sqlite3_bind_text(stmt, 1, family.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, kLibrary);
        int faces = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
        {
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 2));
            ++faces;
        }
        sqlite3_reset(stmt);
        if (faces == 0)
            state.SkipWithError("the family was not found");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

// The two kinds of call a resolution makes: a family's look-up and a
// face's record.
void BM_PlainFamilyLookUp(benchmark::State& state)
{
    static int i = 2500;
    TimeLookUpExport(state, &CPILoader::pfGetFontsByFamilyName, 4096,
                     [] { return "Family " + std::to_string(i++ % fm_bench::kFamilies + 1); });
}

// A family look-up by a legacy family name, which the families' table
// lacks: the four faces of the name are found through their PostScript
// names.
void BM_OtherNameFamilyLookUp(benchmark::State& state)
{
    static int i = 0;
    TimeLookUpExport(state, &CPILoader::pfGetFontsByFamilyName, 4096,
                     []
                     {
                         const int n = i++;
                         return "Legacy Family " + std::to_string(n % fm_bench::kFamilies + 1) + " " +
                                std::to_string(n / fm_bench::kFamilies % 5);
                     });
}

void BM_FaceRecord(benchmark::State& state)
{
    CoreAgentInterface* wrapper = Wrapper();
    if (wrapper == nullptr)
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    static int i = 0;
    for (auto _ : state)
    {
        std::string name;
        if (wrapper->GetPostscriptNameByID(name, kLibrary, static_cast<UInt32>(i++ % 90000 + 1)) != 0 || name.empty())
            state.SkipWithError("the record was not read");
    }
}

BENCHMARK(BM_PlainFamilyLookUp)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_OtherNameFamilyLookUp)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_FaceRecord)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PlainSqlFamilyFaces)->Unit(benchmark::kMillisecond)->Iterations(1000)->Repetitions(3);
BENCHMARK(BM_PlainPostScriptLookUp)->Unit(benchmark::kMillisecond)->Iterations(1000)->Repetitions(3);
BENCHMARK(BM_ResolveFamilyAndStyle)->Unit(benchmark::kMillisecond)->Iterations(1000)->Repetitions(3);
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    static QuietHost* const sHost = new QuietHost();
    return sHost;
}
