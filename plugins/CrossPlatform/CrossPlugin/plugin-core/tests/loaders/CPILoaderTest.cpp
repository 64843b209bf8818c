// The interface loader's search (private copy, running agent, launched
// agent, nothing), its counts and its log lines. Each scenario runs in a
// process of its own: the loader is made once per process.

#include <gtest/gtest.h>

#include <string>

#include "CPILoader.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "PlatformStringUtils.h"
#include "PluginBundles.h"
#include "PluginCoreAgentFixtures.h"
#include "PluginCoreBundleFixtures.h"
#include "PluginCoreIsolation.h"
#include "TressoryGlobals.h"

namespace
{
std::string Describe(CPILoader* loader)
{
    std::string path = "?", version = "?";
    int32_t miss = -1;
    const bool loaded = loader->IsLoaded(&path, &version, &miss);
    return "loaded=" + std::to_string(loaded) + " path=" + path + " version=" + version +
           " miss=" + std::to_string(miss);
}

std::string Real(const std::string& folder)
{
    char real[4096];
    return realpath(folder.c_str(), real) != nullptr ? real : "{missing}";
}

int BoundCount(CPILoader* loader)
{
    int bound = 0;
#define CPI_FUNCTION(name, checked) bound += loader->pf##name != nullptr;
#include "CPILoaderFunctions.def"
#undef CPI_FUNCTION
    return bound;
}

void IdentifyPlugin()
{
    TressoryGlobals::IdentifyPluginBundleID(
        CFStringCreateWithCString(nullptr, kTestPluginIdentifier, kCFStringEncodingUTF8));
}
}  // namespace

TEST(CPILoader, APrivateCopyIsBoundWithoutLookingForTheAgent)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            const std::string agentFolder = FmTestMakeTempFolder("unused-agent");
            WriteLaunchInfo(WriteRecordingAgent(agentFolder), "-standalone");
            MakeInterfaceFramework(MakePluginBundle(), FM_STUB_FULL);
            IdentifyPlugin();
            ScopedTraceCapture trace;
            CPILoader* loader = CPILoader::GetSharedInstance();
            return Describe(loader) + " bound=" + std::to_string(BoundCount(loader)) +
                   " looked=" + std::to_string(trace.Contains("GetPathToRunningProcessExe")) +
                   " launched=" + std::to_string(trace.Contains("FindAndLaunchTypewarden")) +
                   " same=" + std::to_string(loader == CPILoader::GetSharedInstance());
        });
    EXPECT_EQ("loaded=1 path= version=9.9 miss=0 bound=81 looked=0 launched=0 same=1", text);
}

TEST(CPILoader, BindsTheLibraryInTheRunningAgentsFolder)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            const std::string folder = FmTestMakeTempFolder("agent");
            FakeRunningAgent agent(folder);
            WritePidFile(agent.Pid(), ProcessStartTimeOf(agent.Pid()), agent.Exe());
            MakeInterfaceFramework(folder, FM_STUB_FULL, "8.0");
            IdentifyPlugin();
            const std::string expected =
                "loaded=1 path=" + Real(folder) + "/CorvantaPluginInterface.framework version=8.0 miss=0";
            const std::string described = Describe(CPILoader::GetSharedInstance());
            return described == expected ? std::string("as expected") : described + " != " + expected;
        });
    EXPECT_EQ("as expected", text);
}

TEST(CPILoader, LaunchesTheAgentWhenNoneRunsAndBindsBesideIt)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            const std::string folder = FmTestMakeTempFolder("launched");
            WriteLaunchInfo(WriteRecordingAgent(folder), "-standalone");
            MakeInterfaceFramework(folder, FM_STUB_FULL);
            IdentifyPlugin();
            const std::string described = Describe(CPILoader::GetSharedInstance());
            const std::string expected =
                "loaded=1 path=" + folder + "/CorvantaPluginInterface.framework version=9.9 miss=0";
            const bool launched = EventuallyTrue([&] { return access((folder + "/launched").c_str(), F_OK) == 0; });
            return (described == expected ? std::string("as expected") : described + " != " + expected) +
                   " launched=" + std::to_string(launched);
        });
    EXPECT_EQ("as expected launched=1", text);
}

TEST(CPILoader, TwoMissingNamesLeaveExactlyTheirMembersNull)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            MakeInterfaceFramework(MakePluginBundle(), FM_STUB_TWO_MISSING);
            IdentifyPlugin();
            CPILoader* loader = CPILoader::GetSharedInstance();
            ScopedTraceCapture trace;
            const std::string described = Describe(loader);
            const bool verified = loader->VerifyThatAllMembersAre(true);
            return described + " bound=" + std::to_string(BoundCount(loader)) +
                   " smartList=" + std::to_string(loader->pfGetSmartList != nullptr) +
                   " click=" + std::to_string(loader->pfTrackFontPanelClick != nullptr) +
                   " verified=" + std::to_string(verified) +
                   " reason=" + std::to_string(trace.Contains("returning false because of one or more null inputs.")) +
                   " reported=" +
                   std::to_string(trace.Contains("ERROR:  this->pfGetSmartList is NULL.") &&
                                  trace.Contains("ERROR:  this->pfTrackFontPanelClick is NULL.") &&
                                  !trace.Contains("ERROR:  this->pfActivateFonts is NULL."));
        });
    EXPECT_EQ("loaded=0 path= version=9.9 miss=2 bound=79 smartList=0 click=0 verified=0 reason=1 reported=1", text);
}

TEST(CPILoader, NoLibraryAnywhereLeavesEveryMemberNullAndTheCountAt81)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            IdentifyPlugin();
            ScopedTraceCapture trace;
            CPILoader* loader = CPILoader::GetSharedInstance();
            const std::string described = Describe(loader);
            CFStringRef version = loader->VersionStringRef();
            const std::string versionText = version != nullptr ? "'" + GetStdString(version) + "'" : "null";
            return described + " bound=" + std::to_string(BoundCount(loader)) + " version=" + versionText +
                   " cannotFind=" +
                   std::to_string(trace.Contains("ERROR:  cannot find CorvantaPluginInterface.framework")) +
                   " all=" + std::to_string(trace.Contains("returning false because all 81 functions are missing.")) +
                   " launchFailed=" + std::to_string(trace.Contains("Could not launch Typewarden"));
        });
    EXPECT_EQ("loaded=0 path= version= miss=81 bound=0 version='' cannotFind=1 all=1 launchFailed=1", text);
}

TEST(CPILoader, IsLoadedCalledWithANullArgumentCopiesNothing)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            MakeInterfaceFramework(MakePluginBundle(), FM_STUB_FULL);
            IdentifyPlugin();
            CPILoader* loader = CPILoader::GetSharedInstance();
            ScopedTraceCapture trace;
            std::string path = "kept", version = "kept";
            int32_t miss = 7;
            std::string out;
            out += std::to_string(loader->IsLoaded(nullptr, &version, &miss));
            out += std::to_string(loader->IsLoaded(&path, nullptr, &miss));
            out += std::to_string(loader->IsLoaded(&path, &version, nullptr));
            return out + " " + path + " " + version + " " + std::to_string(miss) + " " +
                   std::to_string(
                       trace.Contains("CPILoader::IsLoaded() returning false because it was called incorrectly."));
        });
    EXPECT_EQ("000 kept kept 7 1", text);
}

TEST(CPILoader, ThePrivateFrameworksFolderIsTheFirstOneFound)
{
    const std::string text = RunIsolated(
        []
        {
            const std::string frameworks = MakePluginBundle();
            CFStringRef plugin = CFStringCreateWithCString(nullptr, kTestPluginIdentifier, kCFStringEncodingUTF8);
            const std::string first = PrivateFrameworksFolderPath(plugin);
            const std::string second = PrivateFrameworksFolderPath(CFSTR("com.corvanta.other"));
            const std::string third = PrivateFrameworksFolderPath(nullptr);
            return std::to_string(first == Real(frameworks)) + std::to_string(second == first) +
                   std::to_string(third == first);
        });
    EXPECT_EQ("111", text);
}

TEST(CPILoader, TheBundleLookupFindsTheRecordedPluginAndLogsWhatItCannotFind)
{
    const std::string text = RunIsolated(
        []
        {
            ScopedTraceCapture trace;
            EXPECT_EQ(nullptr, GetBundleWithIdentifierReliably(nullptr));
            const std::string frameworks = MakePluginBundle();
            CFBundleRef found = GetBundleWithIdentifierReliably(
                CFStringCreateWithCString(nullptr, kTestPluginIdentifier, kCFStringEncodingUTF8));
            CFBundleRef missing = GetBundleWithIdentifierReliably(CFSTR("com.corvanta.nobody"));
            return std::to_string(found != nullptr) + std::to_string(missing == nullptr) +
                   std::to_string(
                       trace.Contains("*** ERROR:  NULL bundleIdentifier passed to GetBundleWithIdentifierReliably")) +
                   std::to_string(trace.Contains(
                       "CFBundleGetBundleWithIdentifier could not get a CFBundleRef for 'com.corvanta.nobody'")) +
                   std::to_string(trace.Contains("*** ERROR:  Unable to get a CFBundleRef for 'com.corvanta.nobody'"));
        });
    EXPECT_EQ("11111", text);
}
