#pragma once

// The built-in self-test framework: GTest (a test with named cases),
// GAutoTest (a named group of self-registering tests) and GTestSuite (an
// alphabetically ordered set of tests, and the process-wide registry of
// suites). Results are counted per outcome and written as text lines ending
// in CR LF to one output stream of the process (standard error until
// SetOutputStream points it elsewhere).
//
// Not synchronised: registration, runs and output are meant for one thread at
// a time. (These names live beside GoogleTest's, which keeps its own in the
// namespace testing and in upper-case macros.)

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "GTypes.h"

class GTest
{
public:
    enum EResult
    {
        kResult_Failure = 0,
        kResult_FailureMultipleThreads = 1,
        kResult_Success = 2,
        kResult_NotImplemented = 3
    };

    // Counts per outcome; an outcome never seen counts 0.
    class GBatchedResults
    {
    public:
        GBatchedResults& operator+=(const EResult& result);
        GBatchedResults& operator+=(const GBatchedResults& other);
        TUInt32 GetCount(EResult result) const;
        // kResult_Failure and kResult_FailureMultipleThreads together.
        TUInt32 GetFailures() const;
        TUInt32 GetUnimplemented() const;
        bool empty() const { return mCounts.empty(); }

    private:
        std::map<EResult, TUInt32> mCounts;
    };

    GTest();
    explicit GTest(const std::vector<std::string>& vIdentifiers);
    explicit GTest(const std::string& identifier);
    virtual ~GTest();

    virtual std::vector<std::string> GetAllTestIdentifiers() = 0;
    virtual std::string GetIdentifier() = 0;
    virtual EResult RunTestByIdentifier(std::string identifier) = 0;
    // Called before a case; a false answer fails the case without running it.
    virtual bool PrepareForTest(std::string identifier);
    // Called after every case.
    virtual void PostTestCleanup(std::string identifier);
    virtual void LogResult(EResult result, const std::string& identifier);
    virtual void LogResultsSummary(GBatchedResults& results);

    // Runs every case in list order, with header, result lines and summary.
    GBatchedResults RunEachTest();
    // Runs the cases named in the list, in this test's own order, once per
    // matching entry.
    GBatchedResults RunSpecificTests(const std::vector<std::string>& vIdentifiers);
    // One case with its preparation and clean-up. A case that succeeds while
    // the registered thread count fell is reported as failing on threads.
    EResult RunTest(const std::string& identifier);

    // Returns the condition; when false, first writes the failure text
    // (completed by the result line of the failing case).
    static bool Assert(const std::string& expression, bool condition, const std::string& file,
                       int line);
    static void DisplayFailureMessage(const std::string& expression, const std::string& file,
                                      int line);
    static void SetTestModes(const std::vector<std::string>& vModes);
    static bool IsTestModeSet(const std::string& mode);
    static void SetOutputStream(std::ostream& stream) { g_pOutputStream = &stream; }

protected:
    friend class GTestSuite;

    static std::ostream* g_pOutputStream;
    static std::vector<std::string> sTestModes;

    std::vector<std::string> mIdentifiers;
};

class GAutoTest : public GTest
{
public:
    explicit GAutoTest(const std::string& name);
    // Forgets its sub-tests; they belong to whoever created them.
    ~GAutoTest() override;

    // Stores the sub-test under its identifier (replacing one stored under
    // the same identifier) and appends that identifier to the list.
    void AddSubTest(GTest* pTest);

    std::vector<std::string> GetAllTestIdentifiers() override;
    std::string GetIdentifier() override;
    EResult RunTestByIdentifier(std::string identifier) override;

private:
    std::map<std::string, GTest*> mSubTests;
    std::string mName;
};

class GTestSuite
{
public:
    struct order_alphabetically
    {
        bool operator()(GTest* a, GTest* b) const;
    };
    typedef std::set<GTest*, order_alphabetically> TTestSet;
    typedef std::map<std::string, GTestSuite> TSuiteMap;

    GTestSuite();
    explicit GTestSuite(const std::string& name);
    virtual ~GTestSuite();

    GTestSuite(const GTestSuite&) = delete;
    GTestSuite& operator=(const GTestSuite&) = delete;

    // The suite owns the test from now on. A suite holds at most one test per
    // identifier: a second one is not taken in and is deleted at once.
    void AddTest(GTest* pTest);
    GTest::GBatchedResults RunTests();
    // All cases (empty list) or the named cases of the test with that
    // identifier; no suite header or totals; empty when no test has the name.
    GTest::GBatchedResults RunTestByName(const std::string& name,
                                         const std::vector<std::string>& vIdentifiers);
    TUInt32 GetTotalNumTestCases();
    const std::string& GetName() const { return mName; }

    static TSuiteMap& GetAutoregisteredSuiteMap();
    // The registry's suite of that name, created empty when missing.
    static GTestSuite& GetAutoregisteredSuiteByName(std::string name);
    // Adds a self-registering test to its group in its suite ("Automatically
    // registered tests" when the suite name is empty).
    static void RegisterTest(GTest* pTest, std::string groupName, std::string suiteName);

private:
    std::string mName;
    TTestSet mTests;
};
