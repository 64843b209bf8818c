/*
 * Drives -shareLibraries and -unshareLibraries against a fake agent whose answer depends on the
 * library id in the request. Sharing a library takes two tasks, moveInPlaceFontsIntoVault and then
 * ShareLibrary, and the second is sent only if the first succeeds; unsharing takes one. The tests
 * compare the printed lines with the ids in the recorded requests. A library that fails does not
 * stop the ones after it, but the death of the agent does.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "CoreErrorCodes.h"
#include "FontctlFakeAgent.h"
#include "FontctlTestSupport.h"

namespace
{
class FontctlSharingTest : public FontctlFakeAgentTest
{
protected:
    // Ends each task of action with success, or with code for the ids in failing.
    void AnswerByLibrary(const std::string& action, const std::set<unsigned int>& failing, TUInt32 code)
    {
        // The copies of failing and code live on in the handler, which answers requests after this
        // method has returned; references would dangle by then.
        mAgent.SetHandler(action, [=](GFakeAgent& agent, const GKVMessage& request) {
            // A request without a WorkgroupID keeps 0, which is in none of the failing sets used
            // here, and so is answered with success.
            unsigned int id = 0;
            (void)request.GetMessageDataValue("WorkgroupID", id);
            agent.PostTaskProgress(request.GetMessageID(), "started", nullptr);
            const bool fails = failing.count(id) != 0;
            GKVTree data;
            data.SetValueForKey(GValue(static_cast<unsigned int>(fails ? code : 0)), "TModuleErrorCode");
            (void)agent.SendReply(GKVReplyMessage(request, fails ? "fault.error" : "success.ok", data));
        });
    }

    // Keeps repeated ids, and shows a request without an id as 0, so comparing with an exact list
    // also catches a request too many.
    std::vector<unsigned int> LibrariesOf(const std::string& action)
    {
        std::vector<unsigned int> ids;
        for (const GKVMessage& request : mAgent.GetReceivedWithAction(action))
        {
            unsigned int id = 0;
            (void)request.GetMessageDataValue("WorkgroupID", id);
            ids.push_back(id);
        }
        return ids;
    }
};

TEST_F(FontctlSharingTest, UnsharesEachLibraryInTurn)
{
    AnswerByLibrary("UnshareLibrary", {}, 0);
    SRun run = RunFontctl({"-unshareLibraries", "libraryIDs=4:6"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ((std::vector<unsigned int>{4, 5, 6}), LibrariesOf("UnshareLibrary"));
    // Each search starts where the last block was found, so the blocks must come in the order 4,
    // 5, 6. After a miss the position is npos, and the searches that follow miss too.
    size_t at = 0;
    for (const char* id : {"4", "5", "6"})
    {
        at = run.out.find(std::string("Unsharing library ID ") + id + "\nFinished unsharing library ID " + id +
                              "\nError code = success.ok\n",
                          at);
        EXPECT_NE(std::string::npos, at) << id << "\n" << run.out;
    }

    run = RunFontctl({"-shareLibraries"});
    EXPECT_EQ(2, run.status) << run.out;
}

// A list that names no library is refused with the line, as every id list
// is, and nothing is sent.
TEST_F(FontctlSharingTest, AListThatNamesNoLibraryIsRefused)
{
    const std::string kList =
        "ERROR : The parameter 'libraryids' must be a comma-separated list of ids or ranges of ids (such as 4,7:9)";
    // The number 18446744073709551617 is 2 to the power of 64 plus 1, which would wrap to library
    // 1 in 64 bits if it were not refused. In "2,x" one bad item refuses the whole list, so
    // library 2 is not sent either.
    const struct
    {
        const char* list;
        std::string said;
    } cases[] = {
        {"-1", kList + ", not '-1'."},
        {",", kList + "."},
        {"18446744073709551617", kList + "."},
        {"2,x", kList + ", not 'x'."},
    };
    for (const char* command : {"-shareLibraries", "-unshareLibraries"})
        for (const auto& c : cases)
        {
            const SRun run = RunFontctl({command, std::string("libraryIDs=") + c.list});
            EXPECT_EQ(2, run.status) << command << " " << c.list;
            EXPECT_EQ("", run.out) << command << " " << c.list;
            EXPECT_EQ(0u, run.err.find(c.said + "\nUsage : " + std::string(command))) << command << " " << c.list
                                                                                        << ": " << run.err;
        }
    // All three actions are checked, because sharing would begin with the conversion request and
    // not with ShareLibrary.
    EXPECT_TRUE(mAgent.GetReceivedWithAction("UnshareLibrary").empty());
    EXPECT_TRUE(mAgent.GetReceivedWithAction("moveInPlaceFontsIntoVault").empty());
    EXPECT_TRUE(mAgent.GetReceivedWithAction("ShareLibrary").empty());
}

TEST_F(FontctlSharingTest, ConvertsFirstAndSkipsALibraryWhoseConversionFails)
{
    // Library 3 is in neither failing set and passes both steps, library 1 stops at the conversion
    // and library 2 at the sharing.
    AnswerByLibrary("moveInPlaceFontsIntoVault", {1}, CoreErrorCodes::kNotFound);
    AnswerByLibrary("ShareLibrary", {2}, CoreErrorCodes::kNotSupported);
    SRun run = RunFontctl({"-shareLibraries", "libraryIDs=3"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ(0u, run.out.find("Converting in-place fonts for library ID 3\n"
                               "Finished in-place font conversion for library ID 3\n"))
        << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Sharing library ID 3\nFinished sharing library ID 3\n")) << run.out;

    // Library 1 is skipped; library 2 converts, and the agent refuses to
    // share it: the printed lines tell, the status fails.
    mAgent.ClearReceived();
    // The requests for library 3 must be gone by now, or they would appear in the exact lists
    // compared at the end.
    run = RunFontctl({"-shareLibraries", "libraryIDs=1,2"});
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_NE(std::string::npos,
              run.out.find("Skipping sharing of library ID 1 due to in-place font conversion failure.  Will continue "
                           "with other libraries requested.Converting in-place fonts for library ID 2\n"))
        << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Failed sharing library ID 2\nError code = fault.error\n")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("An error occurred executing command")) << run.out;
    EXPECT_EQ((std::vector<unsigned int>{1, 2}), LibrariesOf("moveInPlaceFontsIntoVault"));
    EXPECT_EQ((std::vector<unsigned int>{2}), LibrariesOf("ShareLibrary"));
}

TEST_F(FontctlSharingTest, AgentDyingStopsAtThatLibrary)
{
    // Holding the request leaves fontctl waiting on library 7 when the agent crashes. The crash
    // has to come from a second thread, since RunFontctl blocks until the run ends.
    mAgent.Hold("UnshareLibrary");
    std::thread killer([&] {
        if (mAgent.WaitForHeld("UnshareLibrary", 1, 30000))
            mAgent.Crash();
    });
    const SRun run = RunFontctl({"-unshareLibraries", "libraryIDs=7,8,9"});
    // The thread uses mAgent by reference and must be joined on every path: destroying a
    // std::thread that is still joinable ends the process.
    killer.join();
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Failed unsharing library ID 7\nError code = fault.error.GIPCClient::kServiceUnavailable\n")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("library ID 9")) << run.out;
    // A lost agent adds the error block, which a library merely refused by the agent does not.
    EXPECT_NE(std::string::npos, run.out.find("An error occurred executing command: unshareLibraries")) << run.out;
}
} // namespace
