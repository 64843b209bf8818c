// Libraries, sets and smart sets with the real agent in the sandbox and the
// program's English texts: the built-in names localized and stored once,
// without the listing waiting for the store,
// set trees with an orphan and mixed kinds, system-font set names.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "CoreAgentController.h"
#include "FcAgentProcess.h"
#include "FmTestWait.h"
#include "FontListTestSupport.h"
#include "GFontWorkgroupTableDef.h"
#include "LibraryProxies.h"

namespace
{
std::vector<std::string> Column(const std::string& sql)
{
    std::vector<std::string> values;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(ListTestDatabasePath().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_busy_timeout(raw, 10000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                values.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(raw);
    return values;
}

// Runs the statements with the set table's parent check lifted, so a set
// whose parent is gone can be written, as damaged data has it.
bool WithoutParentCheck(const std::string& sql)
{
    const std::vector<std::string> names = Column(
        "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'FontSet' AND sql LIKE "
        "'%parentSet_id%';");
    const std::vector<std::string> bodies = Column(
        "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'FontSet' AND sql LIKE '%parentSet_id%';");
    std::string script = "BEGIN;";
    for (const std::string& name : names)
        script += "DROP TRIGGER \"" + name + "\";";
    script += sql;
    for (const std::string& body : bodies)
        script += body + ";";
    return ListTestSql(script + "COMMIT;");
}

std::vector<std::string> StoredSmartSetNames()
{
    std::vector<std::string> stored = Column("SELECT name FROM FontSmartSet;");
    std::sort(stored.begin(), stored.end());
    return stored;
}

std::vector<std::string> Names(const std::vector<std::shared_ptr<SetProxy>>& sets)
{
    std::vector<std::string> names;
    for (const auto& set : sets)
        names.push_back(set->name());
    return names;
}

class LibraryAgentTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        static const TUInt32 started =
            GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0);
        ASSERT_EQ(0u, started);
        mStrings->LoadEnglish();
        mAgent = std::make_unique<FcAgentProcess>();
        ASSERT_TRUE(mAgent->StartService());
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
    }
    void TearDown() override
    {
        mController.reset();
        if (mAgent && !mAgent->HasExited())
        {
            mAgent->Signal(SIGTERM);
            (void)mAgent->WaitForExit();
        }
        mAgent.reset();
        UiServicesTest::TearDown();
    }

    std::shared_ptr<WorkgroupProxy> LibraryOfType(TSInt32 type)
    {
        CoreAgentController::TError error;
        const auto libraries = mController->getListOfWorkgroupsWithError(&error);
        EXPECT_FALSE(error);
        if (libraries)
            for (const auto& library : *libraries)
                if (library->workgroupType() == type)
                    return library;
        return nullptr;
    }

    std::unique_ptr<FcAgentProcess> mAgent;
    std::shared_ptr<CoreAgentController> mController;
};
}  // namespace

TEST_F(LibraryAgentTest, TheBuiltInSmartSetsAreListedLocalizedAndRenamedOnce)
{
    const std::vector<std::string> localized = {"Activated", "Auto-Activated Fonts", "Duplicate Fonts",
                                                "Favorite Fonts", "Recently Added Fonts"};
    for (int listing = 0; listing < 2; ++listing)
    {
        CoreAgentController::TError error;
        const auto smartSets = mController->getListOfSmartSetsWithError(&error);
        ASSERT_TRUE(smartSets) << listing;
        EXPECT_FALSE(error) << listing;
        std::vector<std::string> names;
        for (const auto& smartSet : *smartSets)
        {
            names.push_back(smartSet->name());
            EXPECT_TRUE(smartSet->isLocked());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(localized, names) << listing;
        // Stored under the localized names, so the next listing finds no suffix.
        EXPECT_TRUE(EventuallyTrue([&] { return StoredSmartSetNames() == localized; })) << listing;
    }
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(LibraryAgentTest, TheListingDoesNotWaitForTheLocalizedNamesToBeStored)
{
    // Another connection holds the database's write lock, as the agent's
    // start-up pass does over a large library while the window opens: held
    // until the listing is back, or for ten seconds.
    std::atomic<bool> locked{false};
    std::atomic<bool> lockEnded{false};
    std::atomic<bool> listed{false};
    bool heldThroughTheListing = false;
    std::thread holder(
        [&]
        {
            sqlite3* raw = nullptr;
            if (sqlite3_open_v2(ListTestDatabasePath().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_busy_timeout(raw, 10000) == SQLITE_OK &&
                sqlite3_exec(raw, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK)
            {
                locked = true;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!listed && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                heldThroughTheListing = listed;
                (void)sqlite3_exec(raw, "ROLLBACK;", nullptr, nullptr, nullptr);
            }
            sqlite3_close(raw);
            lockEnded = true;
        });
    while (!locked && !lockEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(locked) << "no write lock on the database";

    CoreAgentController::TError error;
    const auto smartSets = mController->getListOfSmartSetsWithError(&error);
    listed = true;
    holder.join();
    ASSERT_TRUE(smartSets);
    EXPECT_FALSE(error);
    EXPECT_TRUE(heldThroughTheListing) << "the listing waited for the write lock";
    std::vector<std::string> names;
    for (const auto& smartSet : *smartSets)
        names.push_back(smartSet->name());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> localized = {"Activated", "Auto-Activated Fonts", "Duplicate Fonts",
                                                "Favorite Fonts", "Recently Added Fonts"};
    EXPECT_EQ(localized, names);
    // The names handed on are stored once the lock is free.
    EXPECT_TRUE(EventuallyTrue([&] { return StoredSmartSetNames() == localized; }));
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(LibraryAgentTest, TheDefaultLibraryIsRenamedInTheDatabaseOnce)
{
    mStrings->Set("Localizable", "Font Library", "Meine Schriften");
    ASSERT_EQ(std::vector<std::string>{GFontManagerConstants::GetDefaultLibraryNameStr()},
              Column("SELECT name FROM FontWorkgroup WHERE type = '3';"));
    const auto library = LibraryOfType(kWorkgroupType_LocalPersonal);
    ASSERT_TRUE(library);
    EXPECT_EQ("Meine Schriften", library->name());
    EXPECT_EQ(std::vector<std::string>{"Meine Schriften"}, Column("SELECT name FROM FontWorkgroup WHERE type = '3';"));
    // A later listing finds the stored name and keeps it, whatever the text.
    mStrings->Set("Localizable", "Font Library", "Other");
    const auto again = LibraryOfType(kWorkgroupType_LocalPersonal);
    ASSERT_TRUE(again);
    EXPECT_EQ("Meine Schriften", again->name());
    // The system library's name changes in the item only.
    const auto system = LibraryOfType(kWorkgroupType_System);
    ASSERT_TRUE(system);
    EXPECT_EQ("System Fonts", system->name());
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(LibraryAgentTest, SetTreesWithAnOrphanAndMixedKinds)
{
    const auto library = LibraryOfType(kWorkgroupType_LocalPersonal);
    ASSERT_TRUE(library);
    const std::string id = std::to_string(library->workgroupID());
    ASSERT_TRUE(WithoutParentCheck(
        "INSERT INTO FontSet (id, parentSet_id, workgroup_id, name, lineage, appIdentifier, type) VALUES"
        " (901, NULL, " +
        id +
        ", 'Zeta', '901', '', 0),"
        " (902, 901, " +
        id +
        ", 'Child App', '901.902', 'com.example.app', 0),"
        " (903, NULL, " +
        id +
        ", 'Apps', '903', 'com.example.app', 0),"
        " (904, 903, " +
        id +
        ", 'Inner', '903.904', '', 1),"
        " (905, 999, " +
        id +
        ", 'Orphan', '999.905', '', 0),"
        " (906, NULL, " +
        id +
        ", 'stored name', '906', '', 3),"
        " (907, NULL, " +
        id + ", 'Alpha', '907', '', 0);"));

    CoreAgentController::TError error;
    CoreAgentController::TSetList sets;
    CoreAgentController::TSetList appSets;
    CoreAgentController::TSetDictionary byID;
    CoreAgentController::TSetDictionary appByID;
    EXPECT_FALSE(mController->getSetsInWorkgroup(library->workgroupID(), &error, &sets, &appSets, &byID, &appByID));
    EXPECT_FALSE(error);
    // Top-level sets split by kind, in name order; a system-font set of the
    // user folder by its localized name.
    EXPECT_EQ((std::vector<std::string>{"Alpha", "User Fonts", "Zeta"}), Names(sets));
    EXPECT_EQ(std::vector<std::string>{"Apps"}, Names(appSets));
    // Children join the parent found, whatever their kind.
    EXPECT_EQ(std::vector<std::string>{"Child App"}, Names(byID.at(901)->childSets()));
    EXPECT_EQ(std::vector<std::string>{"Inner"}, Names(appByID.at(903)->childSets()));
    // The orphan lies in its dictionary but in no tree.
    ASSERT_EQ(1u, byID.count(905));
    for (const auto& set : sets)
        for (const auto& child : set->childSets())
            EXPECT_NE(905u, child->coreAgentID());
    EXPECT_TRUE(byID.at(905)->loadedFromDatabase());
    EXPECT_EQ(library->workgroupID(), byID.at(905)->parentWorkgroupID());

    // One set by id reads the whole library.
    const auto inner = mController->getSetProxyWithCoreAgentID(904, library->workgroupID(), &error);
    ASSERT_TRUE(inner);
    EXPECT_EQ("Inner", inner->name());
    EXPECT_EQ(1, inner->setType());
    EXPECT_FALSE(mController->getSetProxyWithCoreAgentID(904, library->workgroupID(), nullptr));
    // A refresh stores the trees into the library item.
    EXPECT_TRUE(mController->updateStaticSetsAppSetsInWorkgroup(*library, &error));
    EXPECT_EQ((std::vector<std::string>{"Alpha", "User Fonts", "Zeta"}), Names(library->staticSetsInWorkgroup()));
    EXPECT_EQ(library->workgroupID(), mController->getFirstWorkgroupForType(kWorkgroupType_LocalPersonal));
    EXPECT_EQ(0u, mController->getFirstWorkgroupForType(kWorkgroupType_Cohortia));
}

TEST_F(LibraryAgentTest, AGlobalLibraryKeepsItsTypeWithTheRightToActivateAndTheAgentGivesItsFlags)
{
    ASSERT_TRUE(ListTestSql("INSERT INTO FontWorkgroup (id, name, type) VALUES (950, 'Global', '1');"));
    const auto global = LibraryOfType(kWorkgroupType_Global);
    ASSERT_TRUE(global);
    EXPECT_EQ(950u, global->workgroupID());
    // Without an account the agent answers for its own libraries: not
    // read-only, and their fonts may be collected.
    EXPECT_FALSE(mController->workgroupIsReadOnly(global.get()));
    EXPECT_EQ(std::optional<bool>(true), mController->workgroupCanCollectForOutput(global.get()));
    CoreAgentController::tressoryReplicationFinished();
}
