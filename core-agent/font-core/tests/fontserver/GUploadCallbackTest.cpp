#include "GUploadCallback.h"

#include <gtest/gtest.h>

#include <atomic>

#include "CoreErrorCodes.h"
#include "FmTestHttpServer.h"
#include "GLogCapture.h"

namespace
{
// The statuses the font-server client arms an upload's back-off with.
TUInt32 RunUpload(GUploadCallback& callback)
{
    GExponentialBackoff backoff;
    backoff.AddSuccessStatusCode(200);
    for (TUInt32 status : {400u, 403u, 500u, 502u, 503u, 504u})
        backoff.AddRetryStatusCode(status);
    backoff.SetSleeper([](TUInt32) {});
    return backoff.Execute(callback, "FontServerProxy");
}
} // namespace

TEST(GUploadCallback, RetriesAsTheStatusSaysAndLogsEachFailedTry)
{
    struct SCase
    {
        int status;
        bool succeeds;
        size_t attempts;
        size_t retryWarnings;
    };
    const SCase kCases[] = {
        {200, true, 1, 0},
        {403, false, 8, 8},
        {401, false, 8, 0},
    };
    for (const SCase& c : kCases)
    {
        std::atomic<int> requests{0};
        std::string method, body, session;
        FmTestHttpServer server([&](const FmTestHttpRequest& r) {
            ++requests;
            method = r.method;
            body = r.body;
            session = r.headers.count("com-corvanta-sessionid") ? "sent" : "";
            FmTestHttpResponse out;
            out.status = c.status;
            out.body = "storage says " + std::to_string(c.status);
            return out;
        });
        GSharedLogCapture log;
        GUploadCallback callback(server.Url("/upload/F1"), {'O', 'T', 'T', 'O'});
        const TUInt32 result = RunUpload(callback);
        EXPECT_EQ(result == 0, c.succeeds) << c.status;
        EXPECT_EQ(static_cast<size_t>(requests.load()), c.attempts) << c.status;
        EXPECT_EQ(method, "PUT");
        EXPECT_EQ(body, "OTTO");
        EXPECT_TRUE(session.empty());
        const size_t failures = c.succeeds ? 0 : c.attempts;
        EXPECT_EQ(log.CountContaining("Failed to upload file to server on try"), failures) << log.All();
        EXPECT_EQ(log.CountContaining("response=storage says " + std::to_string(c.status)), failures);
        EXPECT_EQ(log.CountContaining("Operation failed. Retrying."), c.retryWarnings) << c.status;
        if (!c.succeeds)
        {
            EXPECT_EQ(log.CountContaining("on try 0 of 8, err=0, errname="), 1u) << log.All();
            EXPECT_EQ(log.CountContaining("on try 7 of 8,"), 1u) << log.All();
        }
    }
}

TEST(GUploadCallback, ATransportFailureEndsTheUploadAtOnce)
{
    std::string url;
    {
        FmTestHttpServer gone([](const FmTestHttpRequest&) { return FmTestHttpResponse(); });
        url = gone.Url("/upload/F1");
    }
    GSharedLogCapture log;
    GUploadCallback callback(url, TByteVector());
    const TUInt32 result = RunUpload(callback);
    EXPECT_NE(result, 0u);
    EXPECT_NE(result, CoreErrorCodes::kError);
    EXPECT_EQ(log.CountContaining("Failed to upload file to server on try 0 of 8"), 1u) << log.All();
    EXPECT_EQ(log.CountContaining("on try 1 of 8"), 0u);
}

TEST(GUploadCallback, AnEmptyFileIsStillPut)
{
    std::string method = "none";
    std::string length;
    FmTestHttpServer server([&](const FmTestHttpRequest& r) {
        method = r.method;
        length = r.headers.count("content-length") ? r.headers.at("content-length") : "";
        return FmTestHttpResponse();
    });
    GUploadCallback callback(server.Url("/upload/F2"), TByteVector());
    EXPECT_EQ(RunUpload(callback), 0u);
    EXPECT_EQ(method, "PUT");
    EXPECT_EQ(length, "0");
}
