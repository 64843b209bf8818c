// The connector against the real helper program.

#include <gtest/gtest.h>

#include <csignal>

#include "FmProcessFiles.h"
#include "FmTestSandbox.h"
#include "GLibXMLSerializable.h"
#include "GLogCapture.h"
#include "GShapeforgeConnector.h"
#include "GShapeforgeKeys.h"

namespace
{
typedef GShapeforgeKeys K;

GKVTree Request(const std::string& path)
{
    GKVTree t;
    t.SetValueForKey(GValue(path), K::GetFontFileToAdd());
    t.SetValueForKey(GValue(false), K::GetCorruptionCheck());
    t.SetValueForKey(GValue(false), K::GetRepair());
    return t;
}

size_t FileCount(const GKVTree& reply)
{
    const GValue* v = reply.GetValuePtrForKey(K::GetResultsKVTreeVector());
    size_t n = 0;
    GValue::TreePtr p;
    while (v && v->GetKVTreeValuePtr(p, static_cast<unsigned int>(n)) == 0)
        ++n;
    return n;
}

pid_t PidOfListenName(const std::vector<std::string>& args)
{
    // The helper's pid is not exposed; find it by its unique receiving name.
    return FmProcessWithArgument(args.at(1));
}
}  // namespace

TEST(GShapeforgeConnectorTest, StartsOnFirstUseValidatesAndReusesTheHelper)
{
    GShapeforgeConnector connector{GFileSystemSpec(FM_SHAPEFORGE_FOLDER)};
    EXPECT_EQ(0u, connector.QuitShapeforge());  // never started: nothing to send
    EXPECT_TRUE(connector.GetLastArguments().empty());
    ASSERT_EQ(0u, connector.ValidateShapeforge());

    const std::vector<std::string> args = connector.GetLastArguments();
    ASSERT_EQ(8u, args.size());
    EXPECT_EQ("-listenOnPort", args[0]);
    EXPECT_EQ(0u, args[1].rfind("font.", 0));
    EXPECT_EQ(0u, args[3].rfind("font.", 0));
    EXPECT_NE(args[1], args[3]);
    EXPECT_EQ('"', args[5].front());
    EXPECT_EQ('"', args[5].back());
    EXPECT_EQ("-nameserverPath", args[6]);

    GKVTree reply;
    ASSERT_EQ(0u, connector.ProcessFile(Request("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), reply));
    EXPECT_EQ(1u, FileCount(reply));
    // Same helper, same names.
    EXPECT_EQ(args, connector.GetLastArguments());
}

TEST(GShapeforgeConnectorTest, HelperThatDiedIsStartedAgainUnderNewNames)
{
    GShapeforgeConnector connector{GFileSystemSpec(FM_SHAPEFORGE_FOLDER)};
    ASSERT_EQ(0u, connector.ValidateShapeforge());
    const std::vector<std::string> first = connector.GetLastArguments();
    const pid_t pid = PidOfListenName(first);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(0, ::kill(pid, SIGKILL));

    GKVTree reply;
    ASSERT_EQ(0u, connector.ProcessFile(Request("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"), reply));
    EXPECT_EQ(1u, FileCount(reply));
    EXPECT_NE(first[1], connector.GetLastArguments()[1]);
    EXPECT_NE(first[3], connector.GetLastArguments()[3]);
}

// A request holding text XML cannot carry (a file name with a control
// character) is refused without sending it; the helper was not the fault
// and stays.
TEST(GShapeforgeConnectorTest, RequestThatCannotBeWrittenWholeIsRefusedUnsent)
{
    GShapeforgeConnector connector{GFileSystemSpec(FM_SHAPEFORGE_FOLDER)};
    ASSERT_EQ(0u, connector.ValidateShapeforge());
    const std::vector<std::string> args = connector.GetLastArguments();
    const pid_t pid = PidOfListenName(args);
    ASSERT_GT(pid, 0);

    GKVTree reply;
    reply.SetValueForKey(GValue("stale"), K::GetError());
    EXPECT_EQ(GLibXMLSerializable::kInvalidTextContent,
              connector.ProcessFile(Request(FmTestMakeTempFolder("odd") + "/Odd\x01" "Sans.ttf"), reply));
    EXPECT_EQ(GKVTree(), reply);
    EXPECT_EQ(args, connector.GetLastArguments());
    EXPECT_EQ(0, ::kill(pid, 0));
    ASSERT_EQ(0u, connector.ProcessFile(Request("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), reply));
    EXPECT_EQ(1u, FileCount(reply));
}

TEST(GShapeforgeConnectorTest, MissingHelperFailsLaunchAndRequests)
{
    GShapeforgeConnector connector{GFileSystemSpec(FmTestMakeTempFolder("nohelper"))};
    EXPECT_EQ(GShapeforgeConnector::kShapeforgeFailedToLaunch, connector.LaunchIfNeeded());
    GKVTree reply;
    EXPECT_EQ(GShapeforgeConnector::kShapeforgeCrashed, connector.ProcessFile(Request("/nonexistent"), reply));
    // Validation names the cause: the helper never started.
    EXPECT_EQ(GShapeforgeConnector::kShapeforgeFailedToLaunch, connector.ValidateShapeforge());
}

TEST(GShapeforgeConnectorTest, DestructionMakesTheHelperExit)
{
    // A helper killed right before: the quit may find it gone or still
    // listed as running, with its socket closed; neither is a failure.
    for (const bool killedFirst : {false, true})
    {
        pid_t pid = -1;
        GSharedLogCapture log;
        {
            GShapeforgeConnector connector{GFileSystemSpec(FM_SHAPEFORGE_FOLDER)};
            ASSERT_EQ(0u, connector.ValidateShapeforge());
            pid = PidOfListenName(connector.GetLastArguments());
            ASSERT_GT(pid, 0);
            if (killedFirst)
            {
                ASSERT_EQ(0, ::kill(pid, SIGKILL));
                EXPECT_EQ(0u, connector.QuitShapeforge());
            }
        }
        // The process object reaped it: no such process remains.
        EXPECT_NE(0, ::kill(pid, 0)) << killedFirst;
        EXPECT_EQ(0u, log.CountContaining("[Error]")) << killedFirst << log.All();
    }
}
