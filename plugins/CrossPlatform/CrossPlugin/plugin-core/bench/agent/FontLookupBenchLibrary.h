#pragma once

// The library the plug-in core's look-up benchmarks run on: the real agent
// in the benchmark's sandbox, its database made again holding the 100,000
// faces of GFontLibraryFixture.h, and the agent wrapper over the real
// interface library, opened as a host opens it. Made once per process; null
// (with the reason on the error output) when a step failed.

#include <dirent.h>
#include <dlfcn.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AgentLauncher.h"
#include "CPILoader.h"
#include "CoreAgentInterface.h"
#include "FmTestSandbox.h"
#include "GFontLibraryFixture.h"

extern char** environ;

namespace FontLookupBenchLibrary
{
constexpr size_t kPathBytes = 4096;
// The fixture's library of all 100,000 faces.
constexpr SInt32 kLibrary = 1;

// The vault a first start of the SDK makes, in a child process so that this
// process's SDK starts on the filled database.
inline std::string MakeVault()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::string();
    const pid_t child = ::fork();
    if (child == 0)
    {
        void* handle = ::dlopen(FM_PLUGIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        char path[kPathBytes] = {};
        if (handle != nullptr)
        {
            auto facade =
                reinterpret_cast<decltype(&GetPluginFacadeInstance)>(::dlsym(handle, "GetPluginFacadeInstance"));
            auto init = reinterpret_cast<decltype(&InitAppInstance)>(::dlsym(handle, "InitAppInstance"));
            auto vault = reinterpret_cast<decltype(&GetFontVaultPath)>(::dlsym(handle, "GetFontVaultPath"));
            // The agent answers pings before it answers the SDK's start.
            uint32_t started = init(facade(), 0, 0);
            for (int attempt = 0; started != 0 && attempt < 40; ++attempt)
            {
                ::usleep(250000);
                started = init(facade(), 0, 0);
            }
            if (started == 0)
                (void)vault(facade(), sizeof(path), path);
            else
                std::fprintf(stderr, "InitAppInstance failed: 0x%08x\n", started);
        }
        (void)!::write(fds[1], path, sizeof(path));
        ::_exit(0);
    }
    ::close(fds[1]);
    char path[kPathBytes] = {};
    (void)!::read(fds[0], path, sizeof(path));
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return path;
}

// The statements that made the tables (tables) or everything else of the
// attached database "made", in the order the agent made them; SQLite's own
// left out.
inline std::vector<std::string> SchemaStatements(sqlite3* raw, bool tables)
{
    std::vector<std::string> statements;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw,
                           "SELECT type, sql FROM made.sqlite_master WHERE sql NOT NULL AND name NOT LIKE "
                           "'sqlite_%' ORDER BY rowid;",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return statements;
    while (sqlite3_step(stmt) == SQLITE_ROW)
    {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if ((type == "table") == tables)
            statements.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
    sqlite3_finalize(stmt);
    return statements;
}

// The agent's first start filled the tables the fixture writes (foundries,
// libraries, the system's faces) under the fixture's ids, and its triggers
// refuse removing them: the database is made again from its schema, every
// other table copied, the fixture's tables holding the fixture alone, the
// indexes and triggers made last.
inline bool RemakeWithFixture(const std::string& database)
{
    sqlite3* raw = nullptr;
    // What a killed agent left in the write-ahead log goes into the file first.
    bool ok = sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              fm_bench::Step(raw, "PRAGMA wal_checkpoint(TRUNCATE);");
    sqlite3_close(raw);
    const std::string made = database + ".made";
    ok = ok && ::rename(database.c_str(), made.c_str()) == 0;
    raw = nullptr;
    ok =
        ok && sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    char* quoted = sqlite3_mprintf("ATTACH DATABASE %Q AS made;", made.c_str());
    ok = ok && fm_bench::Step(raw, quoted);
    sqlite3_free(quoted);
    for (const std::string& statement : ok ? SchemaStatements(raw, true) : std::vector<std::string>())
        ok = ok && fm_bench::Step(raw, statement);
    std::vector<std::string> tables;
    sqlite3_stmt* stmt = nullptr;
    if (ok && sqlite3_prepare_v2(raw,
                                 "SELECT name FROM made.sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                 "'sqlite_%';",
                                 -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const std::string& table : tables)
        // The fixture's tables start empty; the rest keep what the agent made
        // (it may have made a set of its own before it was stopped).
        if (std::find(std::begin(fm_bench::kFilledTables), std::end(fm_bench::kFilledTables), table) ==
            std::end(fm_bench::kFilledTables))
            ok = ok && fm_bench::Step(raw, "INSERT INTO main.\"" + table + "\" SELECT * FROM made.\"" + table + "\";");
    int version = 0;
    if (ok && sqlite3_prepare_v2(raw, "PRAGMA made.user_version;", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    const std::vector<std::string> rest = ok ? SchemaStatements(raw, false) : std::vector<std::string>();
    // No face is active: an agent starting on 20,000 active faces whose
    // files do not exist spends its start activating them again.
    ok = ok && fm_bench::Step(raw, "DETACH DATABASE made;") && fm_bench::FillLibrary(raw) &&
         fm_bench::Step(raw, "DELETE FROM FontActivation;") &&
         fm_bench::Step(raw, "PRAGMA user_version = " + std::to_string(version) + ";");
    for (const std::string& statement : rest)
        ok = ok && fm_bench::Step(raw, statement);
    if (!ok)
        std::fprintf(stderr, "filling failed: %s\n", raw != nullptr ? sqlite3_errmsg(raw) : "no database");
    sqlite3_close(raw);
    ::unlink(made.c_str());
    return ok;
}

// The other family names of the faces, in the file beside the database
// that the interface library's family look-ups read as well: a family's
// faces (ids a family count apart) in five groups of four, each group's faces under one legacy name
// ("legacy family 7 3", kept in lower case), as a legacy family name
// groups a regular, bold, italic and bold italic.
inline bool FillOtherFamilyNames(const std::string& database)
{
    const std::string beside = database.substr(0, database.size() - 3) + ".familynames";
    ::unlink(beside.c_str());
    sqlite3* raw = nullptr;
    bool ok = sqlite3_open_v2(beside.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    char* attach = sqlite3_mprintf("ATTACH DATABASE %Q AS library;", database.c_str());
    ok = ok &&
         fm_bench::Step(raw,
                        "CREATE TABLE OtherFamilyName (name TEXT NOT NULL, postscript_name TEXT NOT NULL, "
                        "glyphseal_chk INTEGER NOT NULL, UNIQUE (name, postscript_name, glyphseal_chk));") &&
         fm_bench::Step(raw, attach) &&
         fm_bench::Step(raw,
                        "INSERT OR IGNORE INTO OtherFamilyName SELECT lower('legacy ' || FontFamily.value || ' ' "
                        "|| (FontFace.id / " +
                            std::to_string(fm_bench::kFamilies) +
                            " % 5)), FontFace.postscript_name, FontFace.glyphseal_chk FROM library.FontFace "
                            "JOIN library.FontFamily ON FontFamily.id = FontFace.family_id;");
    sqlite3_free(attach);
    if (!ok)
        std::fprintf(stderr, "the other family names were not written: %s\n",
                     raw != nullptr ? sqlite3_errmsg(raw) : "no file");
    sqlite3_close(raw);
    return ok;
}

inline pid_t sAgent = -1;
// The filled database, once Wrapper made it.
inline std::string sDatabase;

// The SDK starts only with an agent: the sandbox's own, stopped at exit,
// once a first client's handshake has gone through.
inline bool StartAgent(UInt32 answerWithinMs)
{
    char program[] = FM_TYPEWARDEN_PATH;
    char mode[] = "-standalone";
    char* argv[] = {program, mode, nullptr};
    if (::posix_spawn(&sAgent, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    std::atexit(
        []
        {
            ::kill(sAgent, SIGKILL);
            ::waitpid(sAgent, nullptr, 0);
        });
    // The first agent was killed: until this one registers, its name
    // still leads to the dead one, which the wait sees through.
    if (!WaitUntilAgentAnswers(answerWithinMs))
    {
        int status = 0;
        const bool ended = ::waitpid(sAgent, &status, WNOHANG) == sAgent;
        std::fprintf(stderr, "the agent did not answer (%s %d)\n", ended ? "it ended with" : "it runs,",
                     ended ? status : 0);
        return false;
    }
    char fontctl[] = FM_FONTCTL_PATH;
    char handshake[] = "-handshake";
    char* words[] = {fontctl, mode, handshake, nullptr};
    pid_t child = -1;
    int status = -1;
    const bool shook = ::posix_spawn(&child, fontctl, nullptr, nullptr, words, environ) == 0 &&
                       ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!shook)
        std::fprintf(stderr, "fontctl's handshake failed (status %d)\n", status);
    return shook;
}

inline CoreAgentInterface* Wrapper()
{
    static CoreAgentInterface* const sWrapper = []() -> CoreAgentInterface*
    {
        FmTestSandboxInstall();
        if (!StartAgent(30000))
        {
            std::fprintf(stderr, "the agent did not start\n");
            return nullptr;
        }
        const std::string vault = MakeVault();
        if (vault.empty())
        {
            std::fprintf(stderr, "no vault\n");
            return nullptr;
        }
        // The library is filled while no agent holds the database.
        ::kill(sAgent, SIGKILL);
        ::waitpid(sAgent, nullptr, 0);
        // The vault's one database; its name follows the product mode the
        // SDK of the interface library read.
        std::string database;
        if (DIR* folder = ::opendir(vault.c_str()))
        {
            while (dirent* entry = ::readdir(folder))
            {
                const std::string name = entry->d_name;
                if (database.empty() && name.size() > 3 && name.compare(name.size() - 3, 3, ".db") == 0)
                    database = vault + "/" + name;
            }
            ::closedir(folder);
        }
        const bool filled = !database.empty() && RemakeWithFixture(database) && FillOtherFamilyNames(database);
        sDatabase = database;
        // On a library this large the agent indexes its faces before it
        // serves.
        if (!filled || !StartAgent(180000))
        {
            std::fprintf(stderr,
                         filled ? "the agent did not start on the filled library\n" : "the library was not filled\n");
            return nullptr;
        }
        void* handle = ::dlopen(FM_PLUGIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            std::fprintf(stderr, "the interface library was not opened: %s\n", ::dlerror());
            return nullptr;
        }
        CPILoader* loader = CPILoader::GetSharedInstance();
#define CPI_FUNCTION(name, checked) \
    loader->pf##name = reinterpret_cast<decltype(loader->pf##name)>(::dlsym(handle, #name));
#include "CPILoaderFunctions.def"
#undef CPI_FUNCTION
        return new CoreAgentInterface();
    }();
    return sWrapper;
}
// Times one of the interface library's name look-ups (the loader's member
// for GetFontsByPostscriptName or GetFontsByFamilyName, bound once Wrapper
// has opened the library), called as a host calls it, on the names nextName
// gives, answers of at most capacity ids.
template <typename FLookUp, typename FName>
inline void TimeLookUpExport(benchmark::State& state, FLookUp CPILoader::*lookUpMember, uint32_t capacity,
                             FName nextName)
{
    if (Wrapper() == nullptr)
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    CPILoader* loader = CPILoader::GetSharedInstance();
    const FLookUp lookUp = loader->*lookUpMember;
    CorvantaPluginFacadeRef facade = loader->pfGetPluginFacadeInstance();
    const uint32_t library = kLibrary;
    std::vector<uint32_t> ids(capacity);
    for (auto _ : state)
    {
        uint32_t count = 0;
        const std::string name = nextName();
        if (lookUp(facade, name.c_str(), &library, 1, ids.data(), capacity, &count) != 0 || count == 0)
            state.SkipWithError("the lookup failed");
    }
}
}  // namespace FontLookupBenchLibrary
