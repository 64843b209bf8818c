/*
 * Drives -login and -logout against a fake agent that gives replies set beforehand and records the
 * requests it receives. A test sets the reply for an action, runs fontctl, then checks the exit
 * status, the printed text and the recorded request. Status 1 stands for a command that failed,
 * and status 2 for parameters that were not accepted.
 */
#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FontctlFakeAgent.h"
#include "FontctlTestSupport.h"
#include "GTressoryServerFacade.h"

namespace
{
using FontctlSessionTest = FontctlFakeAgentTest;

TEST_F(FontctlSessionTest, LoginTakesThePasswordFromTheValueOrFromStdin)
{
    GKVTree uuids;
    uuids.SetValueForKey(GValue(0u), "TModuleErrorCode");
    uuids.SetValueForKey(GValue(std::string("U-1")), "storedUUID");
    uuids.SetValueForKey(GValue(std::string("U-1")), "serverUUID");
    mAgent.ReplyWithData("TressoryLogin", uuids);
    // The line end is part of what is typed, but the password expected in the request comes
    // without it.
    const std::string typed = "typed secret\n";
    const struct
    {
        std::vector<std::string> words;
        const std::string* input;
        const char* password;
    } cases[] = {
        {{"-login", "email=ann@example.com", "password=given"}, nullptr, "given"},
        {{"-login", "email=ann@example.com"}, &typed, "typed secret"},
        {{"-login", "email=ann@example.com", "password=-"}, &typed, "typed secret"},
    };
    for (const auto& c : cases)
    {
        // Requests stay recorded between runs, so without this a case that sent nothing could pass
        // on the request of the case before it.
        mAgent.ClearReceived();
        const SRun run = RunFontctl(c.words, c.input);
        EXPECT_EQ(0, run.status) << run.out << run.err;
        // A successful login prints nothing, although the reply carries UUIDs.
        EXPECT_EQ("", run.out);
        const GKVTree data = RequestData("TressoryLogin");
        EXPECT_EQ("ann@example.com", TextAt(data, "Username"));
        EXPECT_EQ(c.password, TextAt(data, "Password")) << c.words.size();
    }
}

TEST_F(FontctlSessionTest, LoginAndLogoutFailures)
{
    // A refused login shows the facade's code in the failure report only.
    mAgent.ReplyWithCode("TressoryLogin", GTressoryServerFacade::kSignInFailed);
    SRun run = RunFontctl({"-login", "email=ann@example.com", "password=wrong"});
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("An error occurred executing command: login\n\nError code: "
                               "'GTressoryServerFacade::kSignInFailed'"))
        << run.out;
    // The password given must not be echoed in the failure report, on either stream.
    EXPECT_EQ(std::string::npos, run.out.find("wrong"));
    EXPECT_EQ(std::string::npos, run.err.find("wrong"));

    // Stdin that ends before a password sends nothing.
    mAgent.ClearReceived();
    const std::string empty;
    run = RunFontctl({"-login", "email=ann@example.com"}, &empty);
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("'CoreErrorCodes::kInvalidParam'")) << run.out;
    EXPECT_TRUE(mAgent.GetReceivedWithAction("TressoryLogin").empty());

    // A missing email is caught as a parameter error, hence 2 and not 1.
    run = RunFontctl({"-login", "password=x"});
    EXPECT_EQ(2, run.status) << run.out;

    mAgent.ReplyWithCode("TressoryLogout", 0);
    run = RunFontctl({"-logout"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ("", run.out);
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction("TressoryLogout").size());
    // This replaces the reply of code 0 set above, so the same command now fails with status 1.
    mAgent.ReplyWithCode("TressoryLogout", CoreErrorCodes::kNotFound);
    run = RunFontctl({"-logout"});
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("An error occurred executing command: logout\n\nError code: "
                               "'CoreErrorCodes::kNotFound'"))
        << run.out;
    run = RunFontctl({"-logout", "extra=1"});
    EXPECT_EQ(2, run.status) << run.out;
}
} // namespace
