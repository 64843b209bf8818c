// The globals: host types by name prefix, host names by bundle identifier,
// the services gate and the trace of each flag's setter.

#include <gtest/gtest.h>

#include <string>

#include "PlatformStringUtils.h"
#include "PluginCoreIsolation.h"
#include "PluginCoreTestSupport.h"
#include "TressoryGlobals.h"

TEST(TressoryGlobals, HostTypesFollowTheNamesPrefix)
{
    const struct
    {
        const char* hostApp;
        int32_t type;
    } cases[] = {
        {"PhotoshopCC2017", 2},    {"Photoshop", 2},   {"QuarkXPress2016", 6}, {"IllustratorCC2015", 3},
        {"AfterEffectsCC2017", 3}, {"After", 3},       {"InDesignCC2017", 4},  {"InDesignServerCC", 4},
        {"InCopyCC2017", 5},       {"photoshopCC", 0}, {"Adobe Photoshop", 0}, {"", 0},
        {"CorvantaTestHost", 0},   {"InDesig", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.type, TressoryGlobals::GetHostTypeFromHostAppID(std::string(c.hostApp))) << c.hostApp;
        CFStringRef name = CFStringCreateWithCString(nullptr, c.hostApp, kCFStringEncodingUTF8);
        EXPECT_EQ(c.type, TressoryGlobals::GetHostTypeFromHostAppID(name)) << c.hostApp;
        CFRelease(name);
    }
    EXPECT_EQ(0, TressoryGlobals::GetHostTypeFromHostAppID(static_cast<CFStringRef>(nullptr)));
}

TEST(TressoryGlobals, HostNamesOfTheKnownBundlesAndTheRecordedHost)
{
    const std::string text = RunIsolated(
        []
        {
            ScopedTraceCapture trace;
            std::string out = TressoryGlobals::MapBundleIDtoHostApp("com.corvanta.AutoActivationPlugin.AE138") + "|" +
                              TressoryGlobals::MapBundleIDtoHostApp("com.corvanta.autoactivationplugin.ai19") + "|";
            out += std::to_string(
                trace.Contains("Unknown bundleID in MapBundleIDtoHostApp(com.corvanta.autoactivationplugin.ai19)"));
            TressoryGlobals::IdentifyPluginBundleID(CFSTR("com.corvanta.AutoActivationPlugin.AI21"));
            TressoryGlobals::IdentifyPluginHostApp(nullptr);
            out += " " + TressoryGlobals::GetPluginHostApp() +
                   " illustrator=" + std::to_string(TressoryGlobals::HostAppIsIllustrator()) +
                   " indesign=" + std::to_string(TressoryGlobals::HostAppIsInDesign());
            TressoryGlobals::IdentifyPluginHostApp(CFSTR("QuarkXPress2016"));
            out += " quark=" + std::to_string(TressoryGlobals::HostAppIsQuark());
            TressoryGlobals::IdentifyPluginBundleID(CFSTR("com.corvanta.Other"));
            TressoryGlobals::IdentifyPluginHostApp(nullptr);
            out += " unknown='" + TressoryGlobals::GetPluginHostApp() + "'";
            return out;
        });
    EXPECT_EQ("AfterEffectsCC2016||1 IllustratorCC2017 illustrator=1 indesign=0 quark=1 unknown=''", text);
}

TEST(TressoryGlobals, ServicesNeedAllThreeFlagsAndEachSetterTracesItsValue)
{
    const std::string text = RunIsolated(
        []
        {
            ScopedTraceCapture trace;
            std::string out;
            for (int mask = 0; mask < 8; ++mask)
            {
                TressoryGlobals::SetPluginServicesEnabled(mask & 1);
                TressoryGlobals::SetLoggedIn(mask & 2);
                TressoryGlobals::SetUserHasWorkgroups(mask & 4);
                out += std::to_string(TressoryGlobals::ArePluginServicesEnabled());
            }
            TressoryGlobals::SetBulkReplicationRunning(false);
            TressoryGlobals::SetIncrementalReplicationRunning(true);
            out += " replicating=" + std::to_string(TressoryGlobals::ReplicationRunning());
            TressoryGlobals::SetConnectedToCore(true);
            for (const char* line : {"Calling TressoryGlobals::SetPluginServicesEnabled( enable=1 )",
                                     "Calling TressoryGlobals::SetLoggedIn(loggedIn=0)",
                                     "Calling TressoryGlobals::SetUserHasWorkgroups(hasWorkgroups=1)",
                                     "Calling TressoryGlobals::SetBulkReplicationRunning(isReplicating=0)",
                                     "Calling TressoryGlobals::SetIncrementalReplicationRunning(isReplicating=1)",
                                     "Calling TressoryGlobals::SetConnectedToCore(connected=1)"})
                out += std::to_string(trace.Contains(line));
            return out;
        });
    EXPECT_EQ("00000001 replicating=1111111", text);
}
