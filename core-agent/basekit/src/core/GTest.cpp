#include "GTest.h"

#include <cassert>
#include <iostream>

#include "GStringUtils.h"
#include "GThread.h"

namespace
{
const char* const kLineEnd = "\r\n";
} // namespace

std::ostream* GTest::g_pOutputStream = &std::cerr;
std::vector<std::string> GTest::sTestModes;

GTest::GBatchedResults& GTest::GBatchedResults::operator+=(const EResult& result)
{
    ++mCounts[result];
    return *this;
}

GTest::GBatchedResults& GTest::GBatchedResults::operator+=(const GBatchedResults& other)
{
    for (const auto& entry : other.mCounts)
        mCounts[entry.first] += entry.second;
    return *this;
}

TUInt32 GTest::GBatchedResults::GetCount(EResult result) const
{
    const auto it = mCounts.find(result);
    return it == mCounts.end() ? 0 : it->second;
}

TUInt32 GTest::GBatchedResults::GetFailures() const
{
    return GetCount(kResult_Failure) + GetCount(kResult_FailureMultipleThreads);
}

TUInt32 GTest::GBatchedResults::GetUnimplemented() const
{
    return GetCount(kResult_NotImplemented);
}

GTest::GTest()
{
}

GTest::GTest(const std::vector<std::string>& vIdentifiers) : mIdentifiers(vIdentifiers)
{
}

GTest::GTest(const std::string& identifier) : mIdentifiers(1, identifier)
{
}

GTest::~GTest()
{
}

bool GTest::PrepareForTest(std::string)
{
    return true;
}

void GTest::PostTestCleanup(std::string)
{
}

void GTest::LogResult(EResult result, const std::string& identifier)
{
    std::ostream& out = *g_pOutputStream;
    switch (result)
    {
    case kResult_Failure:
        out << " in " << identifier << "." << kLineEnd;
        break;
    case kResult_FailureMultipleThreads:
        out << " * Failure in " << identifier << " MultipleThreads (" << GThread::ThreadCount()
            << ")." << kLineEnd;
        break;
    case kResult_Success:
        out << " - " << identifier << " succeeded." << kLineEnd;
        break;
    case kResult_NotImplemented:
        out << " ? " << identifier << " is not fully implemented." << kLineEnd;
        break;
    default:
        assert(!"unknown test result");
        break;
    }
}

void GTest::LogResultsSummary(GBatchedResults& results)
{
    *g_pOutputStream << " -=- " << GetIdentifier() << " tests summary: " << mIdentifiers.size()
                     << " tests, " << results.GetFailures() << " failures, "
                     << results.GetUnimplemented() << " unimplemented." << kLineEnd << kLineEnd;
}

GTest::EResult GTest::RunTest(const std::string& identifier)
{
    EResult result = kResult_Failure;
    if (PrepareForTest(identifier))
    {
        const size_t threadsBefore = GThread::ThreadCount();
        result = RunTestByIdentifier(identifier);
        if (result == kResult_Success && GThread::ThreadCount() < threadsBefore)
            result = kResult_FailureMultipleThreads;
    }
    PostTestCleanup(identifier);
    return result;
}

GTest::GBatchedResults GTest::RunEachTest()
{
    *g_pOutputStream << " -=- " << GetIdentifier() << ": running " << mIdentifiers.size()
                     << " tests..." << kLineEnd;
    GBatchedResults results;
    // A copy: a case may not change the list it is run from.
    const std::vector<std::string> vIdentifiers = mIdentifiers;
    for (const std::string& identifier : vIdentifiers)
    {
        const EResult result = RunTest(identifier);
        results += result;
        LogResult(result, identifier);
    }
    LogResultsSummary(results);
    return results;
}

GTest::GBatchedResults GTest::RunSpecificTests(const std::vector<std::string>& vRequested)
{
    *g_pOutputStream << " -=- " << GetIdentifier() << ": running " << vRequested.size()
                     << " tests..." << kLineEnd;
    GBatchedResults results;
    const std::vector<std::string> vIdentifiers = mIdentifiers;
    for (const std::string& identifier : vIdentifiers)
    {
        for (const std::string& requested : vRequested)
        {
            if (requested != identifier)
                continue;
            const EResult result = RunTest(identifier);
            results += result;
            LogResult(result, identifier);
        }
    }
    LogResultsSummary(results);
    return results;
}

bool GTest::Assert(const std::string& expression, bool condition, const std::string& file, int line)
{
    if (!condition)
        DisplayFailureMessage(expression, file, line);
    return condition;
}

void GTest::DisplayFailureMessage(const std::string& expression, const std::string& file, int line)
{
    const std::vector<std::string> pieces = GStringUtils::TokenizeString(file, "\\/");
    const std::string fileName = pieces.empty() ? file : pieces.back();
    *g_pOutputStream << " * Failure \"" << expression << "\" at " << fileName << ":" << line;
}

void GTest::SetTestModes(const std::vector<std::string>& vModes)
{
    sTestModes.clear();
    for (const std::string& mode : vModes)
        sTestModes.push_back(GStringUtils::OSToLowerCase(mode));
}

bool GTest::IsTestModeSet(const std::string& mode)
{
    const std::string lower = GStringUtils::OSToLowerCase(mode);
    for (const std::string& known : sTestModes)
    {
        if (known == lower)
            return true;
    }
    return false;
}

GAutoTest::GAutoTest(const std::string& name) : mName(name)
{
}

GAutoTest::~GAutoTest()
{
    mSubTests.clear();
}

void GAutoTest::AddSubTest(GTest* pTest)
{
    const std::string identifier = pTest->GetIdentifier();
    mSubTests[identifier] = pTest;
    mIdentifiers.push_back(identifier);
}

std::vector<std::string> GAutoTest::GetAllTestIdentifiers()
{
    std::vector<std::string> vIdentifiers;
    for (const auto& entry : mSubTests)
        vIdentifiers.push_back(entry.second->GetIdentifier());
    return vIdentifiers;
}

std::string GAutoTest::GetIdentifier()
{
    return mName;
}

GTest::EResult GAutoTest::RunTestByIdentifier(std::string identifier)
{
    const auto it = mSubTests.find(identifier);
    if (it != mSubTests.end() && it->second->PrepareForTest(identifier))
        return it->second->RunTestByIdentifier(identifier);
    *g_pOutputStream << "UNKNOWN TEST: " << identifier << "\n";
    g_pOutputStream->flush();
    return kResult_Failure;
}

bool GTestSuite::order_alphabetically::operator()(GTest* a, GTest* b) const
{
    return a->GetIdentifier() < b->GetIdentifier();
}

GTestSuite::GTestSuite() : mName("Test suite")
{
}

GTestSuite::GTestSuite(const std::string& name) : mName(name)
{
}

GTestSuite::~GTestSuite()
{
    for (GTest* pTest : mTests)
        delete pTest;
    mTests.clear();
}

void GTestSuite::AddTest(GTest* pTest)
{
    if (pTest == nullptr)
        return;
    if (!mTests.insert(pTest).second)
        delete pTest;
}

GTest::GBatchedResults GTestSuite::RunTests()
{
    std::ostream& out = *GTest::g_pOutputStream;
    out << "   -====- Running test suite \"" << mName << "\" -====-" << "\r\n";
    GTest::GBatchedResults results;
    TUInt32 total = 0;
    for (GTest* pTest : mTests)
    {
        total += static_cast<TUInt32>(pTest->mIdentifiers.size());
        results += pTest->RunEachTest();
    }
    out << "   -====- Test suite \"" << mName << "\" totals: " << total << " tests, "
        << results.GetFailures() << " failures, " << results.GetUnimplemented()
        << " unimplemented." << "\r\n\r\n\r\n";
    return results;
}

GTest::GBatchedResults GTestSuite::RunTestByName(const std::string& name,
                                                 const std::vector<std::string>& vIdentifiers)
{
    GTest::GBatchedResults results;
    for (GTest* pTest : mTests)
    {
        if (pTest->GetIdentifier() != name)
            continue;
        results += vIdentifiers.empty() ? pTest->RunEachTest() : pTest->RunSpecificTests(vIdentifiers);
    }
    return results;
}

TUInt32 GTestSuite::GetTotalNumTestCases()
{
    TUInt32 total = 0;
    for (GTest* pTest : mTests)
        total += static_cast<TUInt32>(pTest->mIdentifiers.size());
    return total;
}

GTestSuite::TSuiteMap& GTestSuite::GetAutoregisteredSuiteMap()
{
    static TSuiteMap s_mSuites;
    return s_mSuites;
}

GTestSuite& GTestSuite::GetAutoregisteredSuiteByName(std::string name)
{
    TSuiteMap& suites = GetAutoregisteredSuiteMap();
    auto it = suites.find(name);
    if (it == suites.end())
        it = suites.emplace(std::piecewise_construct, std::forward_as_tuple(name),
                            std::forward_as_tuple(name))
                 .first;
    return it->second;
}

void GTestSuite::RegisterTest(GTest* pTest, std::string groupName, std::string suiteName)
{
    if (suiteName.empty())
        suiteName = "Automatically registered tests";
    GTestSuite& suite = GetAutoregisteredSuiteByName(suiteName);
    for (GTest* pExisting : suite.mTests)
    {
        if (pExisting->GetIdentifier() == groupName)
        {
            if (GAutoTest* pGroup = dynamic_cast<GAutoTest*>(pExisting))
            {
                pGroup->AddSubTest(pTest);
                return;
            }
            break;
        }
    }
    GAutoTest* pGroup = new GAutoTest(groupName);
    pGroup->AddSubTest(pTest);
    suite.AddTest(pGroup);
}
