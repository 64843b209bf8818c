/*
 * Exercises the retry loop with scripted attempts, recording the pauses instead of waiting for
 * them. Execute calls PerformAttempt, looks at the returned code and the status written, and then
 * ends or pauses and tries again. ScriptedAttempts supplies those outcomes and keeps what the loop
 * passed in, while the fixture collects pauses and log lines. A last test puts real HTTP requests
 * through the same loop.
 */
#include "GExponentialBackoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "CoreErrorCodes.h"
#include "FmTestHttpServer.h"
#include "GHTTP.h"
#include "GLogCapture.h"

namespace {

// Plays back one (code, status) pair per attempt; the last pair repeats.
// A status of kNoStatus leaves the preset value alone.
class ScriptedAttempts : public GExponentialBackoff::Callback
{
public:
    static const TUInt32 kNoStatus = 0xFFFFFFFF;
    explicit ScriptedAttempts(std::vector<std::pair<TUInt32, TUInt32>> script) : mScript(std::move(script)) {}

    TUInt32 PerformAttempt(TUInt32 attempt, TUInt32 attemptCount, TUInt32& status) override
    {
        attempts.push_back(attempt);
        counts.push_back(attemptCount);
        // Taken before the script writes its own status, so it shows what the loop had put there.
        presets.push_back(status);
        // Stays on the last pair once the script is used up: with one pair, attempt 7 still reads
        // index 0. The script must not be empty, because size() - 1 would wrap around.
        const auto& step = mScript[std::min<size_t>(attempt, mScript.size() - 1)];
        if (step.second != kNoStatus)
            status = step.second;
        return step.first;
    }

    std::vector<TUInt32> attempts, counts, presets;

private:
    std::vector<std::pair<TUInt32, TUInt32>> mScript;
};

size_t CountContaining(const std::vector<std::string>& lines, const std::string& part)
{
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Sets up a loop for which 200 is success and 503 asks for another try. Tests that need other sets
// add to these or use an object of their own.
class GExponentialBackoffTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBackoff.SetSleeper([this](TUInt32 ms) { mPauses.push_back(ms); });
        mBackoff.AddSuccessStatusCode(200);
        mBackoff.AddRetryStatusCode(503);
        // Set to debug so that the level filter does not hold back the warnings that the tests
        // count.
        GLogger::GetSharedInstance().SetLoggingLevelForIdentifier("Uploads", GLogger::kLoggingLevel_Debug);
    }

    GSharedLogCapture mLog;
    GExponentialBackoff mBackoff;
    std::vector<TUInt32> mPauses;
};

} // namespace

TEST_F(GExponentialBackoffTest, EightRetriedAttemptsPauseTwiceAsLongEachTimeThenFail)
{
    ScriptedAttempts op({{0x0100101C, 503}});
    // Once the attempts are used up, the result is the general error and not the code the
    // operation returned.
    EXPECT_EQ(mBackoff.Execute(op, "Uploads"), CoreErrorCodes::kError);
    EXPECT_EQ(op.attempts, (std::vector<TUInt32>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(op.counts, std::vector<TUInt32>(8, 8));
    // The status is set to 1 before each attempt, so the 503 of the previous one does not carry
    // over.
    EXPECT_EQ(op.presets, std::vector<TUInt32>(8, 1));
    // Starts at 25 ms and doubles. Eight attempts have seven pauses between them, 3175 ms in all,
    // and none follows the last.
    EXPECT_EQ(mPauses, (std::vector<TUInt32>{25, 50, 100, 200, 400, 800, 1600}));

    const std::vector<std::string> lines = mLog.Lines();
    // One more than the pauses, since the last attempt logs the warning as well.
    EXPECT_EQ(CountContaining(lines, "[Uploads]\t[Warning]\tOperation failed. Retrying."), 8u);
    EXPECT_EQ(CountContaining(lines, "Expression='CoreErrorCodes::kError'"), 1u);
    EXPECT_EQ(CountContaining(lines, "[Uploads]\t[Error]"), 1u);

    // Each run starts again at attempt 0 with the first pause.
    mPauses.clear();
    ScriptedAttempts again({{0, 503}, {0, 200}});
    EXPECT_EQ(mBackoff.Execute(again, "Uploads"), 0u);
    EXPECT_EQ(mPauses, std::vector<TUInt32>{25});
}

TEST_F(GExponentialBackoffTest, OutcomeOfEachAttemptDecidesWhatFollows)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<TUInt32, TUInt32>> script;
        TUInt32 result;
        size_t attempts;
    };
    const TUInt32 kFail = 0x0100101C;
    // The status is what counts first: 200 gives success even with an error code. A failing code
    // with a status in neither set ends the run and is returned. Code 0 with such a status uses up
    // all eight attempts and ends in the general error.
    const Case cases[] = {
        {"success at once", {{0, 200}}, 0, 1},
        {"success status wins over the code", {{kFail, 200}}, 0, 1},
        {"retry, then success", {{kFail, 503}, {0, 503}, {0, 200}}, 0, 3},
        {"a failure without retry status ends at once", {{0, 503}, {kFail, 404}}, kFail, 2},
        {"code 0 and an unexpected status is tried again silently", {{0, 404}}, CoreErrorCodes::kError, 8},
        {"an operation that writes no status reports 1", {{kFail, ScriptedAttempts::kNoStatus}}, kFail, 1},
    };
    for (const Case& c : cases)
    {
        mPauses.clear();
        ScriptedAttempts op(c.script);
        EXPECT_EQ(mBackoff.Execute(op, "Uploads"), c.result) << c.what;
        EXPECT_EQ(op.attempts.size(), c.attempts) << c.what;
        EXPECT_EQ(mPauses.size(), c.attempts - 1) << c.what;
    }
    const std::vector<std::string> lines = mLog.Lines();
    // The log covers all rows together. The two errors come from the rows that return kFail. The
    // three warnings are two from the row that retries and then succeeds, and one from the row
    // that ends with 404; the silent row adds none.
    EXPECT_EQ(CountContaining(lines, "Expression='err'"), 2u);
    EXPECT_EQ(CountContaining(lines, "Operation failed. Retrying."), 3u);
}

TEST_F(GExponentialBackoffTest, AStatusInBothSetsCountsAsSuccessAndEmptySetsNeverRetry)
{
    // 503 is now in both sets, and the error code that comes with it is ignored as for any success
    // status.
    mBackoff.AddSuccessStatusCode(503);
    ScriptedAttempts both({{0x0100101C, 503}});
    EXPECT_EQ(mBackoff.Execute(both, "Uploads"), 0u);
    EXPECT_EQ(both.attempts.size(), 1u);

    // Without any codes no status counts as success. A failing operation ends at once with its own
    // code, whereas one returning 0 is repeated until the attempts run out.
    GExponentialBackoff empty;
    std::vector<TUInt32> pauses;
    empty.SetSleeper([&](TUInt32 ms) { pauses.push_back(ms); });
    ScriptedAttempts failing({{CoreErrorCodes::kNotFound, 503}});
    EXPECT_EQ(empty.Execute(failing, "Uploads"), CoreErrorCodes::kNotFound);
    EXPECT_EQ(failing.attempts.size(), 1u);
    ScriptedAttempts succeeding({{0, 200}});
    EXPECT_EQ(empty.Execute(succeeding, "Uploads"), CoreErrorCodes::kError);
    EXPECT_EQ(succeeding.attempts.size(), 8u);
    EXPECT_EQ(pauses.size(), 7u);
}

// The loop around real requests: a server that is busy twice, then serves.
TEST_F(GExponentialBackoffTest, RetriesARequestUntilTheServerServes)
{
    int served = 0;
    FmTestHttpServer server([&](const FmTestHttpRequest&) {
        FmTestHttpResponse r;
        // Requests one and two get 503, the third gets 200.
        r.status = ++served <= 2 ? 503 : 200;
        r.body = "font";
        return r;
    });
    struct Download : GExponentialBackoff::Callback
    {
        std::string url;
        TByteVector bytes;
        TUInt32 PerformAttempt(TUInt32, TUInt32, TUInt32& status) override
        {
            THTTPHeaders headers;
            // A 503 reply is still a completed request, so Get returns 0 and the status alone
            // makes the loop go on.
            return GHTTP::Get(url, bytes, status, headers);
        }
    } download;
    download.url = server.Url("/font.otf");
    EXPECT_EQ(mBackoff.Execute(download, "Uploads"), 0u);
    // All three replies carry this body, so finding it once shows that each attempt replaces the
    // bytes and does not append.
    EXPECT_EQ(std::string(download.bytes.begin(), download.bytes.end()), "font");
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(mPauses, (std::vector<TUInt32>{25, 50}));
}
