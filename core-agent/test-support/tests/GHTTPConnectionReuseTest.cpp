// GHTTP's kept-alive connections, tried against the fake font server (TLS,
// keep-alive): one connection per thread and server, none shared across TLS
// settings, and a request that changes the server never sent twice when
// its connection turns out closed.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "FmTestSandbox.h"
#include "GFakeFontServer.h"
#include "GHTTP.h"

namespace
{
class GHTTPConnectionReuseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = GHTTP::GetSettings();
        mServer = std::make_unique<GFakeFontServer>(FmTestMakeTempFolder("reuse"));
        ASSERT_TRUE(mServer->IsRunning());
        Trust(*mServer);
    }
    void TearDown() override
    {
        mServer.reset();
        GHTTP::SetSettings(mSaved);
    }
    void Trust(const GFakeFontServer& server)
    {
        GHTTP::SSettings settings = mSaved;
        settings.extraCAFile = server.GetCAFilePath();
        GHTTP::SetSettings(settings);
    }
    // err, or the status when the request got an answer.
    TUInt32 Send(const std::string& method, const std::string& path, const std::string& body = "")
    {
        const std::string url = mServer->GetBaseURL() + path;
        TByteVector response;
        TUInt32 status = 0;
        TUInt32 err = 0;
        if (method == "GET")
        {
            THTTPHeaders responseHeaders;
            err = GHTTP::Get(url, response, status, responseHeaders);
        }
        else if (method == "POST")
            err = GHTTP::Post(url, TByteVector(body.begin(), body.end()), response, status, THTTPHeaders());
        else
            err = GHTTP::Put(url, TByteVector(body.begin(), body.end()), response, status, THTTPHeaders());
        return err != 0 ? err : status;
    }

    GHTTP::SSettings mSaved;
    std::unique_ptr<GFakeFontServer> mServer;
};
}  // namespace

TEST_F(GHTTPConnectionReuseTest, AThreadsRequestsShareOneConnectionAndOtherThreadsHaveTheirOwn)
{
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_EQ(200u, Send("GET", "libraries"));
        ASSERT_EQ(201u, Send("POST", "libraries", "{\"name\":\"L" + std::to_string(i) + "\"}"));
    }
    EXPECT_EQ(1, mServer->GetConnectionCount());
    EXPECT_EQ(10u, mServer->GetLibraryUUIDs().size());

    TUInt32 other = 0;
    std::thread thread([&] {
        for (int i = 0; i < 5; ++i)
            other = Send("GET", "libraries");
    });
    thread.join();
    EXPECT_EQ(200u, other);
    EXPECT_EQ(2, mServer->GetConnectionCount());
    EXPECT_EQ(200u, Send("GET", "favorites"));
    EXPECT_EQ(2, mServer->GetConnectionCount());
}

TEST_F(GHTTPConnectionReuseTest, AConnectionIsNeverReusedUnderOtherTrustSettings)
{
    ASSERT_EQ(200u, Send("GET", "libraries"));
    // Trusting another server's certificate only: the kept connection to
    // this one must not carry the request past verification.
    GFakeFontServer other(FmTestMakeTempFolder("other"));
    ASSERT_TRUE(other.IsRunning());
    Trust(other);
    EXPECT_EQ(GHTTP::kFailedToConnectToHost, Send("GET", "libraries"));
    Trust(*mServer);
    EXPECT_EQ(200u, Send("GET", "libraries"));
}

TEST_F(GHTTPConnectionReuseTest, ARequestThatChangesTheServerIsNotSentTwiceWhenItsConnectionDrops)
{
    struct SCase
    {
        const char* method;
        const char* path;
        const char* body;
        // Requests the server sees: a GET may go again on a fresh connection.
        size_t seen;
        TUInt32 result;
    };
    const SCase kCases[] = {
        {"POST", "libraries", "{\"name\":\"Once\"}", 1, GHTTP::kFailedToConnectToHost},
        {"PUT", "favorites", "{\"font_favorites\":[]}", 1, GHTTP::kFailedToConnectToHost},
        {"GET", "libraries", "", 2, 200},
    };
    for (const SCase& c : kCases)
    {
        // A kept connection first, then one drop on it.
        ASSERT_EQ(200u, Send("GET", "favorites")) << c.method;
        mServer->ClearRequests();
        SFakeServerFault drop;
        drop.method = c.method;
        drop.path = c.path;
        drop.kind = EFakeServerFault::kDropConnection;
        drop.times = 1;
        mServer->InjectFault(drop);
        EXPECT_EQ(c.result, Send(c.method, c.path, c.body)) << c.method;
        EXPECT_EQ(c.seen, mServer->GetRequests().size()) << c.method;
        mServer->ClearFaults();
    }
    EXPECT_TRUE(mServer->GetLibraryUUIDs().empty());
}
