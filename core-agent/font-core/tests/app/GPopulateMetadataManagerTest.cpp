// The built-in attribute names in a fresh standalone database: once each,
// a list at a time.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GLogCapture.h"
#include "GMetadataConstants.h"
#include "GOrchidraSchemaDef.h"
#include "GPopulateMetadataManager.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"

namespace
{
typedef GPopulateMetadataManager P;

// Gives each test a database in a new temp folder. The shared connection manager must be pointed
// at it before GetDatabase, so that the insert calls and mDb work on the same data.
class PopulateMetadataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
        ASSERT_EQ(0u, connMgr.SetDatabase(GFileSystemSpec(FmTestMakeTempFolder("db") + "/fonts.db"),
                                          boost::make_shared<GOrchidraSchemaDef>()));
        ASSERT_EQ(0u, P::GetDatabase(mDb));
    }
    void TearDown() override { mDb.reset(); }
    long long Count(const std::string& table)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, mDb->ExecQuery(&rs, "SELECT count(*) FROM " + table));
        char* raw = nullptr;
        rs.GetRawValue(0, 0, raw);
        // With no value to read the count is -1, which no real table gives.
        return raw ? std::stoll(raw) : -1;
    }
    std::string FirstName(const std::string& table, const std::string& column)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, mDb->ExecQuery(&rs, "SELECT " + column + " FROM " + table + " ORDER BY rowid LIMIT 1"));
        char* raw = nullptr;
        rs.GetRawValue(0, 0, raw);
        return raw ? raw : "";
    }
    GOrchidraSql::TDatabasePtr mDb;
};
}  // namespace

TEST_F(PopulateMetadataTest, BuiltInNamesOnceEach)
{
    // Counted first, as the tables of a new database may already hold rows; the checks below are
    // on growth.
    const long long styles = Count("FontStyle"), foundries = Count("FontFoundry"),
                    classes = Count("FontClassification");
    // The second run must add nothing: both compare with the counts from before the first, so
    // styles inserted twice would show as 224 more, not 112.
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(0u, P::InsertStyles());
        ASSERT_EQ(0u, P::InsertClassifications());
        ASSERT_EQ(0u, P::InsertFoundries());
        EXPECT_EQ(Count("FontStyle"), styles + 112) << run;
        EXPECT_EQ(Count("FontFoundry"), foundries + 98) << run;
        EXPECT_EQ(Count("FontClassification"), classes + 15) << run;
    }
    // Only in a table that began empty is the lowest rowid sure to be a name InsertStyles added.
    if (styles == 0)
    {
        EXPECT_EQ(FirstName("FontStyle", "style"), GMetadataConstants::GetStyles().front());
    }
}

TEST_F(PopulateMetadataTest, AFailingNameLeavesItsListUnchanged)
{
    GSharedLogCapture log(GLogger::kLoggingLevel_None);
    const std::string fifth = GMetadataConstants::GetFoundries().at(4);
    // A TEMP trigger exists only on the connection that made it, so InsertFoundries has to use
    // that of mDb to meet it. ABORT undoes just the failing statement; names inserted before the
    // fifth go only if the whole list is rolled back.
    ASSERT_EQ(0u, mDb->ExecNonQuery("CREATE TEMP TRIGGER refuse BEFORE INSERT ON FontFoundry WHEN NEW.value = '" +
                                    fifth + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const long long before = Count("FontFoundry");
    ASSERT_EQ(0u, P::InsertStyles());
    EXPECT_NE(0u, P::InsertFoundries());
    EXPECT_EQ(Count("FontFoundry"), before);
    // The styles, a list of their own inserted before the failure, must outlast it.
    EXPECT_GE(Count("FontStyle"), 112);
}
