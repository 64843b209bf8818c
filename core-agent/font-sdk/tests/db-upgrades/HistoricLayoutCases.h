#pragma once

// The table of frozen definitions against their hand-written layout files,
// and a plain SQLite database made from those files alone. Each range of
// versions registers its cases from a file of its own; one test walks them
// all (GHistoricTableDefsTest.cpp).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GSqliteTableDef.h"
#include "SchemaHistoryFixture.h"

namespace HistoricLayouts
{
typedef std::function<std::unique_ptr<GSqliteTableDef>()> TableFactory;

template <class T>
TableFactory Make()
{
    return [] { return std::unique_ptr<GSqliteTableDef>(new T()); };
}

struct SLayoutCase
{
    const char* layoutFile;
    TableFactory make;
};

// Every registered definition with the file it must yield.
inline std::vector<SLayoutCase>& Cases()
{
    static std::vector<SLayoutCase> sCases;
    return sCases;
}

// A namespace-scope object of this type adds its cases before main runs.
struct SRegistrar
{
    SRegistrar(std::initializer_list<SLayoutCase> cases) { Cases().insert(Cases().end(), cases); }
};

// An in-memory database holding the given layouts, without their guards
// (the tables they guard are not there) unless asked.
struct SFixtureDb
{
    sqlite3* db = nullptr;
    std::string error;

    // A file named with a leading "+" keeps its guards.
    explicit SFixtureDb(std::vector<std::string> files, bool bGuards = false)
    {
        sqlite3_open(":memory:", &db);
        std::vector<SchemaHistory::SLayout> layouts;
        for (std::string file : files)
        {
            const bool bKeep = bGuards || file[0] == '+';
            if (file[0] == '+')
                file.erase(0, 1);
            SchemaHistory::SLayout layout;
            EXPECT_TRUE(SchemaHistory::ReadLayout(file, layout, error)) << error;
            if (!bKeep)
                layout.guards.clear();
            layouts.push_back(layout);
        }
        EXPECT_TRUE(SchemaHistory::CreateLayouts(db, layouts, 0, error)) << error;
    }
    ~SFixtureDb() { sqlite3_close(db); }

    bool Run(const std::string& sql)
    {
        error.clear();
        return SchemaHistory::Exec(db, sql, error);
    }
    std::string One(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        {
            const unsigned char* text = sqlite3_column_text(st, 0);
            value = text ? reinterpret_cast<const char*>(text) : "{null}";
        }
        sqlite3_finalize(st);
        return value;
    }
};


// A frozen getter with the text it must give.
typedef const std::string& (*TGetter)();
typedef std::vector<std::pair<TGetter, const char*>> TGetterCases;

// Each getter, called from eight threads started at once, gives its text and
// one object, the same in every thread and on every call.
inline void ExpectOneObjectPerGetter(const TGetterCases& getters)
{
    const int kThreads = 8;
    std::vector<std::vector<const std::string*>> seen(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads)
            {
            }
            for (const auto& getter : getters)
                seen[t].push_back(&getter.first());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t g = 0; g < getters.size(); ++g)
    {
        SCOPED_TRACE(getters[g].second);
        EXPECT_EQ(getters[g].second, *seen[0][g]);
        EXPECT_EQ(&getters[g].first(), seen[0][g]);
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[0][g], seen[t][g]);
    }
}
}  // namespace HistoricLayouts
