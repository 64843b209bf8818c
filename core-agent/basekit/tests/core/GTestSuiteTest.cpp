// The built-in self-test framework (GTest.h), exercised from GoogleTest.
#include "GTest.h"

#include "GThread.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace
{
// A test whose cases are named by their outcome.
class ScriptedTest : public GTest
{
public:
    ScriptedTest(const std::string& name, const std::vector<std::string>& cases)
        : GTest(cases), mName(name)
    {
    }

    std::vector<std::string> GetAllTestIdentifiers() override { return mIdentifiers; }
    std::string GetIdentifier() override { return mName; }

    // The identifier is logged before an outcome is chosen, so ran lists failing cases too, in
    // call order and with repeats.
    EResult RunTestByIdentifier(std::string identifier) override
    {
        ran.push_back(identifier);
        // A group runs a registered sub-test under the sub-test's own identifier, not under one of
        // its case names. Success here is what lets first-sub and second-sub count as passes
        // further down.
        if (identifier == mName)
            return kResult_Success;
        if (identifier == "pass" || identifier == "a" || identifier == "b")
            return kResult_Success;
        if (identifier == "todo")
            return kResult_NotImplemented;
        if (identifier == "assert")
        {
            // The result is dropped because the condition is a constant false; the call is made
            // for its failure text. LogResult completes that text with the case name, and only the
            // last part of the path, GFoo, is printed.
            Assert("x == 1", false, "/src/a/GFoo", 42);
            return kResult_Failure;
        }
        // Every identifier not listed above fails, so "fail" needs no branch of its own.
        return kResult_Failure;
    }

    // Returning false makes RunTest fail the case without entering the body. The identifier is
    // logged first, so refused cases appear in prepared as well.
    bool PrepareForTest(std::string identifier) override
    {
        prepared.push_back(identifier);
        return identifier != "unprepared";
    }

    void PostTestCleanup(std::string identifier) override { cleaned.push_back(identifier); }

    std::vector<std::string> ran, prepared, cleaned;

private:
    std::string mName;
};

// Gives GThread an entry to hold. The threads built with it here are never started; only their
// registration matters.
unsigned int NoWork(GThread*)
{
    return 0;
}

// Cases that drop or leave behind a registered thread object.
class ThreadCountTest : public GTest
{
public:
    ThreadCountTest() : GTest(std::vector<std::string>{"drops", "leaves"}) {}
    // The object from "leaves" has to stay registered until RunTest has returned, so it is freed
    // here. toDrop is freed by the "drops" case instead.
    ~ThreadCountTest() override { delete leftBehind; }
    std::vector<std::string> GetAllTestIdentifiers() override { return mIdentifiers; }
    std::string GetIdentifier() override { return "threads"; }
    EResult RunTestByIdentifier(std::string identifier) override
    {
        // One branch lowers the number of registered threads during the run and the other raises
        // it. Both report success, so a thread failure can only come from RunTest itself.
        if (identifier == "drops")
        {
            delete toDrop;
            toDrop = nullptr;
        }
        else
        {
            leftBehind = new GThread(NoWork, nullptr);
        }
        return kResult_Success;
    }
    GThread* toDrop = nullptr;
    GThread* leftBehind = nullptr;
};

class GTestRunner : public ::testing::Test
{
protected:
    void SetUp() override { GTest::SetOutputStream(out); }
    // The output stream is shared by all GTest objects. It must be pointed away from out before
    // the fixture is destroyed, or later output would go to a dead stream.
    void TearDown() override { GTest::SetOutputStream(std::cerr); }
    std::ostringstream out;
};
} // namespace

TEST_F(GTestRunner, RunsEachCaseAndWritesHeaderResultsAndSummary)
{
    ScriptedTest test("group", {"pass", "fail", "todo"});
    const GTest::GBatchedResults results = test.RunEachTest();
    EXPECT_EQ(results.GetCount(GTest::kResult_Success), 1u);
    EXPECT_EQ(results.GetFailures(), 1u);
    EXPECT_EQ(results.GetUnimplemented(), 1u);
    EXPECT_EQ(out.str(), " -=- group: running 3 tests...\r\n"
                         " - pass succeeded.\r\n"
                         " in fail.\r\n"
                         " ? todo is not fully implemented.\r\n"
                         " -=- group tests summary: 3 tests, 1 failures, 1 unimplemented.\r\n\r\n");
    // Cleanup follows preparation for each case, whatever its outcome and in the same order.
    EXPECT_EQ(test.cleaned, test.prepared);
}

TEST_F(GTestRunner, FailedAssertionAndResultMakeOneLine)
{
    ScriptedTest test("group", {"assert"});
    EXPECT_EQ(test.RunTest("assert"), GTest::kResult_Failure);
    // The case ran as "assert" but is logged as caseA: the name in the line is the one passed
    // here.
    test.LogResult(GTest::kResult_Failure, "caseA");
    EXPECT_EQ(out.str(), " * Failure \"x == 1\" at GFoo:42 in caseA.\r\n");
    EXPECT_TRUE(GTest::Assert("fine", true, "f", 1));
}

TEST_F(GTestRunner, ACaseThatEndsThreadsItDidNotStartFails)
{
    ThreadCountTest test;
    // Created before RunTest so that it is already registered when the case begins; deleting it
    // inside leaves one thread fewer at the end.
    test.toDrop = new GThread(NoWork, nullptr);
    EXPECT_EQ(test.RunTest("drops"), GTest::kResult_FailureMultipleThreads);
    // Ending with one thread more is accepted; only a drop is a failure.
    EXPECT_EQ(test.RunTest("leaves"), GTest::kResult_Success);
    test.LogResult(GTest::kResult_FailureMultipleThreads, "caseA");
    // leftBehind is still registered here. Reading the count now, rather than writing a number,
    // keeps the test independent of threads registered elsewhere.
    EXPECT_EQ(out.str(), " * Failure in caseA MultipleThreads (" + std::to_string(GThread::ThreadCount()) +
                             ").\r\n");
}

TEST_F(GTestRunner, FailedPreparationSkipsTheBodyButNotTheCleanup)
{
    ScriptedTest test("group", {"unprepared"});
    EXPECT_EQ(test.RunTest("unprepared"), GTest::kResult_Failure);
    EXPECT_TRUE(test.ran.empty());
    EXPECT_EQ(test.cleaned, std::vector<std::string>{"unprepared"});
}

TEST_F(GTestRunner, RunSpecificTestsRunsMatchesInTheTestsOwnOrder)
{
    ScriptedTest test("t", {"a", "b"});
    // A repeated identifier runs twice, while "zz", which matches no case, is passed over without
    // counting as a failure.
    const GTest::GBatchedResults results = test.RunSpecificTests({"b", "b", "zz"});
    EXPECT_EQ(test.ran, (std::vector<std::string>{"b", "b"}));
    EXPECT_EQ(results.GetCount(GTest::kResult_Success), 2u);
    // The header counts the identifiers asked for, 3, but the summary counts the cases run, 2.
    EXPECT_NE(out.str().find(" -=- t: running 3 tests...\r\n"), std::string::npos);
    EXPECT_NE(out.str().find(" -=- t tests summary: 2 tests, 0 failures, 0 unimplemented.\r\n\r\n"),
              std::string::npos);
}

TEST_F(GTestRunner, SuiteRunsTestsAlphabeticallyAndTotalsThem)
{
    GTestSuite suite("Small");
    ScriptedTest* zeta = new ScriptedTest("zeta", {"pass"});
    ScriptedTest* alpha = new ScriptedTest("alpha", {"pass", "fail"});
    suite.AddTest(zeta);
    suite.AddTest(alpha);
    suite.AddTest(new ScriptedTest("alpha", {"todo"})); // same identifier: not taken
    // One case from zeta and two from the first alpha. The refused alpha adds nothing, which is
    // also why the totals below show 0 unimplemented.
    EXPECT_EQ(suite.GetTotalNumTestCases(), 3u);
    const GTest::GBatchedResults results = suite.RunTests();
    EXPECT_EQ(results.GetFailures(), 1u);
    EXPECT_EQ(results.GetCount(GTest::kResult_Success), 2u);
    const std::string text = out.str();
    EXPECT_EQ(text.find("   -====- Running test suite \"Small\" -====-\r\n"), 0u);
    EXPECT_LT(text.find(" -=- alpha: running"), text.find(" -=- zeta: running"));
    EXPECT_NE(text.find("   -====- Test suite \"Small\" totals: 3 tests, 1 failures, 0 unimplemented.\r\n\r\n\r\n"),
              std::string::npos);

    // Empties the captured text but keeps the same stream installed, so the next check sees only
    // what RunTestByName writes.
    out.str("");
    EXPECT_TRUE(suite.RunTestByName("nobody", {}).empty());
    EXPECT_EQ(out.str(), "");
    const GTest::GBatchedResults one = suite.RunTestByName("alpha", {"fail"});
    EXPECT_EQ(one.GetFailures(), 1u);
    // The case list is a filter: alpha's "pass" case is not run, so there is no success to count.
    EXPECT_EQ(one.GetCount(GTest::kResult_Success), 0u);
}

TEST_F(GTestRunner, RegisteredTestsShareTheirGroupInTheDefaultSuite)
{
    // Sub-tests belong to their creator.
    static ScriptedTest first("first-sub", {"pass"});
    // Static storage keeps the sub-tests alive as long as the registration that points to them.
    static ScriptedTest second("second-sub", {"pass"});
    // Registration lasts for the process; register once even when repeated.
    static const bool registered = [] {
        GTestSuite::RegisterTest(&first, "registered-group", "");
        GTestSuite::RegisterTest(&second, "registered-group", "");
        return true;
    }();
    ASSERT_TRUE(registered);
    // The objects outlive one run of this test, so their logs would grow when it is repeated in
    // the same process.
    first.ran.clear();
    second.ran.clear();
    GTestSuite& suite = GTestSuite::GetAutoregisteredSuiteByName("Automatically registered tests");
    EXPECT_EQ(suite.GetName(), "Automatically registered tests");
    // Counts each sub-test as one case. Another automatic registration in this test program would
    // change the number.
    EXPECT_EQ(suite.GetTotalNumTestCases(), 2u);
    const GTest::GBatchedResults results = suite.RunTestByName("registered-group", {});
    // The group runs its sub-tests by their identifiers.
    EXPECT_EQ(first.ran, std::vector<std::string>{"first-sub"});
    EXPECT_EQ(second.ran, std::vector<std::string>{"second-sub"});
    EXPECT_EQ(results.GetCount(GTest::kResult_Success), 2u);

    out.str("");
    GAutoTest group("g");
    // This group was given no sub-tests, so any identifier is unknown: it fails and writes a line
    // ending in a bare newline, unlike the report lines.
    EXPECT_EQ(group.RunTestByIdentifier("missing"), GTest::kResult_Failure);
    EXPECT_EQ(out.str(), "UNKNOWN TEST: missing\n");
}

TEST_F(GTestRunner, TestModesIgnoreCase)
{
    GTest::SetTestModes({"FAST", "Network"});
    EXPECT_TRUE(GTest::IsTestModeSet("Fast"));
    EXPECT_TRUE(GTest::IsTestModeSet("network"));
    EXPECT_FALSE(GTest::IsTestModeSet("slow"));
    // Setting the modes replaces the earlier ones, so an empty list clears "FAST". It also keeps
    // the shared modes from reaching later tests.
    GTest::SetTestModes({});
    EXPECT_FALSE(GTest::IsTestModeSet("fast"));
}
