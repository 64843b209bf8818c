/*
 * Runs the HTTP client against local servers and checks what goes out, what comes back and what is
 * left on disk. Calls that keep the reply in memory return 0 for most statuses and leave the
 * judgement to the caller, while downloads to a file accept only a good status. Further tests
 * cover redirects, header fields that would break the request apart, and limits on the size and
 * speed of a reply. The client's settings apply to the whole process, so tests that depend on
 * limits set them before the call. Servers are local objects that stop answering when they leave
 * their scope.
 */
#include "GHTTP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "CoreErrorCodes.h"
#include "FmTestHttpServer.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GHTTPRedirects.h"

namespace {

std::string Text(const TByteVector& v)
{
    return std::string(v.begin(), v.end());
}

TByteVector Bytes(const std::string& s)
{
    return TByteVector(s.begin(), s.end());
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Answers by path: "/ok" 200, "/missing" 404 with a page, "/login" a
// challenge, "/echo" the method and body back, "/slow" after a delay.
FmTestHttpResponse Route(const FmTestHttpRequest& r)
{
    FmTestHttpResponse out;
    if (r.target == "/ok")
    {
        out.body = "font bytes";
        // The repeated field is deliberate: the client is expected to join both values into one
        // entry, a, b.
        out.headers = {{"ETag", "\"v1\""}, {"X-Multi", "a"}, {"X-Multi", "b"}};
    }
    else if (r.target == "/missing")
    {
        out.status = 404;
        out.body = "<html>not here</html>";
    }
    else if (r.target == "/login")
    {
        out.status = 401;
        out.headers = {{"WWW-Authenticate", "Basic realm=\"fonts\""}};
        out.body = "denied";
    }
    else if (r.target == "/echo")
    {
        // A 204 reply has no body by definition, so the echoed text is of use only for the other
        // methods.
        out.status = r.method == "PUT" ? 204 : 200;
        out.body = r.method + ":" + r.body;
    }
    else if (r.target == "/slow")
    {
        out.delayMs = 1500;
        out.body = "late";
    }
    else
        out.status = 500;
    // Any other path ends here with 500, such as /boom in the download test.
    return out;
}

// Gives each test a server that answers through Route, and fresh settings with short time-outs.
// Nothing is restored afterwards; the next SetUp replaces whatever a test has changed.
class GHTTPTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GHTTP::SSettings s;
        s.connectTimeoutMs = 2000;
        s.totalTimeoutMs = 5000;
        GHTTP::SetSettings(s);
    }
    FmTestHttpServer mServer{Route};
};

} // namespace

TEST_F(GHTTPTest, GetReturnsBodyStatusAndHeadersWhateverTheStatus)
{
    // The body and the header map start with old content to show that a call replaces them and
    // does not add to them.
    TByteVector body = Bytes("stale");
    TUInt32 status = 0;
    THTTPHeaders response = {{"Old", "field"}};
    ASSERT_EQ(GHTTP::Get(mServer.Url("/ok"), body, status, response, {{"X-Session", "s1"}, {"accept", "*/*"}}), 0u);
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(Text(body), "font bytes");
    EXPECT_EQ(response.count("Old"), 0u);
    EXPECT_EQ(response["ETag"], "\"v1\"");
    EXPECT_EQ(response["X-Multi"], "a, b");
    ASSERT_EQ(mServer.Requests().size(), 1u);
    // The test server keeps field names in lower case, hence the different spelling from the one
    // sent.
    EXPECT_EQ(mServer.Requests()[0].headers["x-session"], "s1");

    // The request itself worked, so the result is 0 and the error page is handed over like any
    // other body.
    ASSERT_EQ(GHTTP::Get(mServer.Url("/missing"), body, status, response), 0u);
    EXPECT_EQ(status, 404u);
    EXPECT_EQ(Text(body), "<html>not here</html>");
}

TEST_F(GHTTPTest, BodyVerbsSendTheirMethodAndBody)
{
    // Default arguments are not part of a function pointer's type, so calls through this table
    // have to pass the header map explicitly.
    struct Case
    {
        const char* verb;
        TUInt32 (*call)(const std::string&, const TByteVector&, TByteVector&, TUInt32&, const THTTPHeaders&);
        TUInt32 status;
    };
    const Case cases[] = {{"POST", &GHTTP::Post, 200}, {"PUT", &GHTTP::Put, 204}, {"PATCH", &GHTTP::Patch, 200}};
    for (const Case& c : cases)
    {
        TByteVector response;
        TUInt32 status = 0;
        ASSERT_EQ(c.call(mServer.Url("/echo"), Bytes("{\"a\":1}"), response, status, {}), 0u) << c.verb;
        EXPECT_EQ(status, c.status);
        if (c.status == 200)
        {
            EXPECT_EQ(Text(response), std::string(c.verb) + ":{\"a\":1}");
        }
    }
    TByteVector response;
    TUInt32 status = 0;
    ASSERT_EQ(GHTTP::Put(mServer.Url("/echo"), TByteVector(), response, status), 0u);
    // An empty body is still announced, with a length of 0, instead of leaving the field out.
    EXPECT_EQ(mServer.Requests().back().headers["content-length"], "0");
    EXPECT_EQ(mServer.Requests().back().body, "");

    ASSERT_EQ(GHTTP::Delete(mServer.Url("/echo"), status, {}), 0u);
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(mServer.Requests().back().method, "DELETE");
}

TEST_F(GHTTPTest, HeadStartsFromZeroAndReturnsNoBody)
{
    THTTPHeaders response;
    // Starts at a value the server never sends, so a status that was not written would be noticed.
    TUInt32 status = 77;
    ASSERT_EQ(GHTTP::Head(mServer.Url("/ok"), response, status, {}), 0u);
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(response["ETag"], "\"v1\"");
}

TEST_F(GHTTPTest, AuthenticationChallengeIsStatus401WithoutBody)
{
    TByteVector response = Bytes("x");
    TUInt32 status = 0;
    // A challenge is an error for this call, although the status tells the caller what happened.
    // The page sent with it is dropped and the old content of the response is cleared. Head treats
    // the same answer as a normal reply and returns 0.
    EXPECT_EQ(GHTTP::Post(mServer.Url("/login"), Bytes("a"), response, status, {}), GHTTP::kFailedToConnectToHost);
    EXPECT_EQ(status, 401u);
    EXPECT_TRUE(response.empty());

    THTTPHeaders headers;
    EXPECT_EQ(GHTTP::Head(mServer.Url("/login"), headers, status, {}), 0u);
    EXPECT_EQ(status, 401u);
}

TEST_F(GHTTPTest, DownloadWritesOnlyAcceptedBodies)
{
    const std::string folder = FmTestMakeTempFolder("http");
    // Neither new nor deeper exists yet, so the download has to create the folders on the way.
    const std::string dest = folder + "/new/deeper/font.otf";
    TUInt32 status = 0;
    THTTPHeaders headers;
    ASSERT_EQ(GHTTP::Get(mServer.Url("/ok"), GFileSystemSpec(dest), status, headers), 0u);
    EXPECT_EQ(ReadAll(dest), "font bytes");

    // An error page never ends up in the file, and the old file stays.
    EXPECT_EQ(GHTTP::Get(mServer.Url("/missing"), GFileSystemSpec(dest), status, headers), CoreErrorCodes::kError);
    // The status is filled in despite the error, so the caller can tell a missing file from other
    // failures.
    EXPECT_EQ(status, 404u);
    EXPECT_EQ(ReadAll(dest), "font bytes");
    const std::string other = folder + "/other.otf";
    EXPECT_EQ(GHTTP::Get(mServer.Url("/boom"), GFileSystemSpec(other), status, headers), CoreErrorCodes::kError);
    EXPECT_FALSE(Exists(other));

    // Nothing but the destination is left in its folder.
    std::vector<GFileSystemSpec> contents;
    ASSERT_EQ(GFileSystem::GetFolderContents(GFileSystemSpec(folder + "/new/deeper"), false, contents), 0u);
    EXPECT_EQ(contents.size(), 1u);
}

TEST_F(GHTTPTest, RefusesOtherSchemesAndReportsDeadHosts)
{
    TByteVector body;
    // A start value to recognise: none of the failed calls below may write a status, though they
    // do empty the header map.
    TUInt32 status = 1234;
    THTTPHeaders headers = {{"stale", "x"}};
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not a url", ""})
        EXPECT_EQ(GHTTP::Get(url, body, status, headers), CoreErrorCodes::kInvalidParam) << url;

    int port;
    {
        FmTestHttpServer closed(Route);
        port = std::stoi(closed.Url("").substr(17));
    }
    EXPECT_EQ(GHTTP::Get("http://127.0.0.1:" + std::to_string(port) + "/ok", body, status, headers),
              GHTTP::kFailedToConnectToHost);
    EXPECT_EQ(status, 1234u);
    EXPECT_TRUE(headers.empty());
}

TEST_F(GHTTPTest, TotalTimeOutEndsASlowRequest)
{
    GHTTP::SSettings s = GHTTP::GetSettings();
    // Far below the 1500 ms that /slow waits before it answers.
    s.totalTimeoutMs = 300;
    GHTTP::SetSettings(s);
    TByteVector body;
    TUInt32 status = 0;
    THTTPHeaders headers;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GHTTP::Get(mServer.Url("/slow"), body, status, headers), GHTTP::kFailedToConnectToHost);
    // The bound lies below the server's delay, so the call must have given up and not waited for
    // the reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
}

TEST(GHTTPRedirect, FollowsOnlyWithinTheSameHostWhenHeadersAreSet)
{
    // Listens on a second loopback address, which makes it another host for the redirect rules
    // while staying on this machine.
    FmTestHttpServer elsewhere([](const FmTestHttpRequest&) {
        FmTestHttpResponse r;
        r.body = "elsewhere";
        return r;
    }, "127.0.0.2");
    std::string sameTarget;
    // One path leads to the same host, one to a file URL, and any other path to the second server.
    FmTestHttpServer origin([&](const FmTestHttpRequest& r) {
        FmTestHttpResponse out;
        if (r.target == "/here")
            out.body = "here";
        else if (r.target == "/to-here")
            out = {302, {{"Location", "/here"}}, "", 0, {}};
        else if (r.target == "/to-file")
            out = {302, {{"Location", "file:///etc/passwd"}}, "", 0, {}};
        else
            out = {302, {{"Location", elsewhere.Url("/x")}}, "", 0, {}};
        return out;
    });
    TByteVector body;
    TUInt32 status = 0;
    THTTPHeaders headers;
    const THTTPHeaders session = {{"X-Session-Token", "secret"}};
    // The caller's own header field does not stop a redirect that stays on the same host.
    ASSERT_EQ(GHTTP::Get(origin.Url("/to-here"), body, status, headers, session), 0u);
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(Text(body), "here");

    // Following would hand the session field to another host. The client stops instead and returns
    // the 302 itself with result 0, so callers must look at the status.
    ASSERT_EQ(GHTTP::Get(origin.Url("/to-elsewhere"), body, status, headers, session), 0u);
    EXPECT_EQ(status, 302u);
    EXPECT_TRUE(elsewhere.Requests().empty());

    // The same redirect without extra fields has nothing to give away and is followed.
    ASSERT_EQ(GHTTP::Get(origin.Url("/to-elsewhere"), body, status, headers), 0u);
    EXPECT_EQ(Text(body), "elsewhere");

    // Even a bare request does not leave HTTP: the file is not opened and the 302 is the final
    // answer.
    ASSERT_EQ(GHTTP::Get(origin.Url("/to-file"), body, status, headers), 0u);
    EXPECT_EQ(status, 302u);
}

TEST_F(GHTTPTest, RefusesHeaderFieldsThatWouldAddLines)
{
    // Covers CR LF, a lone LF, a lone CR, a line break in the name and a zero byte. The last value
    // needs its length of 19 given, because construction from a plain literal would stop at the
    // zero after abc.
    const THTTPHeaders refused[] = {
        {{"X-Note", "abc\r\nX-Injected: yes"}},
        {{"X-Note", "abc\nX-Injected: yes"}},
        {{"X-Note", "abc\rX-Injected: yes"}},
        {{"X-Note\r\nX-Injected", "yes"}},
        {{"X-Note", std::string("abc\0X-Injected: yes", 19)}},
    };
    TByteVector body;
    TUInt32 status = 0;
    THTTPHeaders headers;
    for (const THTTPHeaders& fields : refused)
    {
        SCOPED_TRACE(fields.begin()->first + ": " + fields.begin()->second);
        EXPECT_EQ(GHTTP::Get(mServer.Url("/ok"), body, status, headers, fields), CoreErrorCodes::kInvalidParam);
        EXPECT_EQ(GHTTP::Post(mServer.Url("/echo"), Bytes("b"), body, status, fields), CoreErrorCodes::kInvalidParam);
    }
    // The fields are refused before anything is sent, for requests with and without a body.
    EXPECT_TRUE(mServer.Requests().empty());

    ASSERT_EQ(GHTTP::Get(mServer.Url("/ok"), body, status, headers, {{"X-Note", "abc: def"}}), 0u);
    const std::vector<FmTestHttpRequest> requests = mServer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // A colon inside a value is harmless and must pass. Searching the raw request with the
    // preceding line break shows that the field starts a line of its own.
    EXPECT_NE(requests[0].raw.find("\r\nX-Note: abc: def"), std::string::npos) << requests[0].raw;
    EXPECT_EQ(requests[0].raw.find("X-Injected"), std::string::npos) << requests[0].raw;
}

// Uses 307 and 308 because these keep the method and the body; following one to another host would
// deliver the upload there.
TEST(GHTTPRedirect, RequestWithABodyIsNeverSentElsewhere)
{
    FmTestHttpServer elsewhere([](const FmTestHttpRequest&) { return FmTestHttpResponse(); }, "127.0.0.2");
    FmTestHttpServer origin([&](const FmTestHttpRequest& r) {
        FmTestHttpResponse out;
        if (r.target == "/here")
            out.body = r.method + ":" + r.body;
        else if (r.target == "/to-here")
            out = {307, {{"Location", "/here"}}, "", 0, {}};
        else
            out = {308, {{"Location", elsewhere.Url("/x")}}, "", 0, {}};
        return out;
    });
    TByteVector response;
    TUInt32 status = 0;
    // The header map is empty, so the body alone must be the reason for not following.
    ASSERT_EQ(GHTTP::Post(origin.Url("/to-elsewhere"), Bytes("private upload"), response, status, THTTPHeaders()), 0u);
    EXPECT_EQ(status, 308u);
    EXPECT_TRUE(elsewhere.Requests().empty());

    // Within the same host the body goes along.
    ASSERT_EQ(GHTTP::Post(origin.Url("/to-here"), Bytes("private upload"), response, status, THTTPHeaders()), 0u);
    EXPECT_EQ(status, 200u);
    // The echo shows that the method stayed POST and the body was sent a second time after the
    // redirect.
    EXPECT_EQ(Text(response), "POST:private upload");
}

TEST(GHTTPRedirect, FollowsElsewhereOnlyBareRequestsAndNeverDownToHttp)
{
    using GHTTPRedirects::SEndpoint;
    const SEndpoint https{"https", "fonts.example", "443"};
    const SEndpoint httpSameHost{"http", "fonts.example", "80"};
    const SEndpoint other{"https", "cdn.example", "443"};
    const SEndpoint otherPort{"https", "fonts.example", "8443"};
    // The three flags say whether the request has its own headers, whether it has a body, and
    // whether it may follow. A different port counts as elsewhere even on the same host. The step
    // from https down to http is refused even for a bare request, while the step up is allowed for
    // a bare one but not with a body.
    const struct
    {
        SEndpoint origin, target;
        bool headers, body, follow;
    } rows[] = {
        {https, https, true, true, true},           {https, other, false, false, true},
        {https, other, true, false, false},         {https, other, false, true, false},
        {https, otherPort, false, true, false},     {https, httpSameHost, false, false, false},
        {httpSameHost, https, false, false, true},  {httpSameHost, https, false, true, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.follow, GHTTPRedirects::MayFollow(row.origin, row.target, row.headers, row.body))
            << row.origin.scheme << "://" << row.origin.host << ":" << row.origin.port << " -> " << row.target.scheme
            << "://" << row.target.host << ":" << row.target.port << " headers " << row.headers << " body "
            << row.body;
    SEndpoint parsed;
    EXPECT_FALSE(GHTTPRedirects::ParseHttpUrl("file:///etc/passwd", parsed));
    // Scheme and host are folded to lower case, the path is dropped, and the missing port becomes
    // 443, so the result equals the endpoint written out above.
    ASSERT_TRUE(GHTTPRedirects::ParseHttpUrl("HTTPS://Fonts.Example/a", parsed));
    EXPECT_EQ(https, parsed);
}


namespace {

// 1 MiB. With the slack below, the test accepts up to 25 MiB produced, well short of the 96 MiB at
// which the server stops, so a client that reads everything fails the check.
constexpr TUInt64 kTestBudget = 1 << 20;
// Past the budget the client may still have this much in its socket
// buffers and the server in its own; anything beyond was read on.
constexpr TUInt64 kBufferSlack = 24 << 20;
// A server's own end, so that a client that never stops reading fails the
// test instead of hanging it.
constexpr TUInt64 kServerStopsAt = 96 << 20;

// Pieces of 64 KiB for ever (up to kServerStopsAt), counted in produced.
std::function<bool(std::string&)> Endless(std::atomic<TUInt64>& produced)
{
    // The function keeps a reference to the counter, so the counter must outlive the server using
    // it. Returning false ends the body.
    return [&produced](std::string& piece) {
        if (produced >= kServerStopsAt)
            return false;
        piece.assign(64 * 1024, 'x');
        produced += piece.size();
        return true;
    };
}

} // namespace

TEST(GHTTPBudget, EndlessBodiesStopAtTheirBudgetAndLeaveNothing)
{
    struct Server
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    // Four ways to announce a body. In the third, chunked transfer overrides the stated 1000
    // bytes, so the budget must count what really arrives. In the last, the announced 64 MiB
    // already exceeds the budget.
    const Server servers[] = {
        {"no length", {}},
        {"chunked", {{"Transfer-Encoding", "chunked"}}},
        {"a small length, then more in chunks", {{"Content-Length", "1000"}, {"Transfer-Encoding", "chunked"}}},
        {"a length past the budget", {{"Content-Length", std::to_string(64 * kTestBudget)}}},
    };
    // The budget from the call or from the settings, into memory or a file.
    enum ECall
    {
        kGetWithBudget,
        kPostWithSettings,
        kDownloadWithBudget,
        kDownloadWithSettings
    };
    // Sixteen combinations, each with new settings, a new server and a new folder.
    for (const Server& server : servers)
        for (ECall call : {kGetWithBudget, kPostWithSettings, kDownloadWithBudget, kDownloadWithSettings})
        {
            SCOPED_TRACE(std::string(server.name) + ", call " + std::to_string(call));
            GHTTP::SSettings s;
            s.connectTimeoutMs = 2000;
            // Long enough that the budget and not the clock should end the transfer.
            s.totalTimeoutMs = 20000;
            s.maxReplyBytes = kTestBudget;
            s.maxDownloadBytes = kTestBudget;
            GHTTP::SetSettings(s);
            // Declared before the server, so it is destroyed after it. It is atomic because the
            // server advances it while this thread is inside the request.
            std::atomic<TUInt64> produced{0};
            FmTestHttpServer hostile([&](const FmTestHttpRequest&) {
                FmTestHttpResponse r;
                r.headers = server.headers;
                r.stream = Endless(produced);
                return r;
            });
            const std::string folder = FmTestMakeTempFolder("budget");
            const std::string dest = folder + "/font.otf";
            const std::string url = hostile.Url("/font?key=secret");
            TByteVector body;
            TUInt32 status = 0;
            THTTPHeaders headers;
            TUInt32 err = 0;
            switch (call)
            {
                case kGetWithBudget:
                    err = GHTTP::Get(url, body, status, headers, {}, kTestBudget);
                    break;
                case kPostWithSettings:
                    err = GHTTP::Post(url, Bytes("{}"), body, status, {});
                    break;
                case kDownloadWithBudget:
                    // Goes back to the default settings, so that only the budget in the call can
                    // stop this download.
                    GHTTP::SetSettings(GHTTP::SSettings());
                    err = GHTTP::Get(url, GFileSystemSpec(dest), status, headers, {}, kTestBudget);
                    break;
                case kDownloadWithSettings:
                    err = GHTTP::Get(url, GFileSystemSpec(dest), status, headers);
                    break;
            }
            // The same result for all four servers, whether the excess was announced or only found
            // while reading.
            EXPECT_EQ(err, GHTTP::kResponseTooLarge);
            EXPECT_TRUE(body.empty());
            EXPECT_LT(produced.load(), kTestBudget + kBufferSlack);
            EXPECT_EQ(FmTestFolderNames(folder), std::vector<std::string>()) << "a partial download was left";
        }
    // Later tests without the fixture would otherwise run with the small budgets.
    GHTTP::SetSettings(GHTTP::SSettings());
}

TEST(GHTTPBudget, BodiesWithinTheirBudgetAndAnnouncedLengthArrive)
{
    FmTestHttpServer server([](const FmTestHttpRequest& r) {
        FmTestHttpResponse out;
        // Exactly 1048576 bytes for /exact and one byte less for /under. The budget is inclusive,
        // so both have to arrive.
        out.body = std::string(r.target == "/exact" ? kTestBudget : kTestBudget - 1, 'f');
        return out;
    });
    const std::string folder = FmTestMakeTempFolder("budget");
    TByteVector body;
    TUInt32 status = 0;
    THTTPHeaders headers;
    for (const char* path : {"/exact", "/under"})
    {
        SCOPED_TRACE(path);
        ASSERT_EQ(GHTTP::Get(server.Url(path), body, status, headers, {}, kTestBudget), 0u);
        EXPECT_EQ(status, 200u);
        // The path brings its own slash, so the files are called exact and under.
        const std::string dest = folder + path;
        ASSERT_EQ(GHTTP::Get(server.Url(path), GFileSystemSpec(dest), status, headers, {}, kTestBudget), 0u);
        EXPECT_EQ(ReadAll(dest), Text(body));
    }
    // The body is still the one from the last round, /under.
    EXPECT_EQ(body.size(), kTestBudget - 1);
}

// Leaves only the speed limit to end the call in time: the total time-out is 60 s and the server
// goes on for 12 s, but the test allows 8 s. At about ten bytes per second the reply is never
// silent for long, so waiting for a pause would not help.
TEST(GHTTPBudget, ATricklingServerEndsAtTheLowSpeedLimit)
{
    const struct
    {
        const char* name;
        bool chunked, toFile;
    } rows[] = {{"into memory", false, false}, {"chunked into a file", true, true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        GHTTP::SSettings s;
        s.connectTimeoutMs = 2000;
        s.totalTimeoutMs = 60000;
        s.lowSpeedWindowSeconds = 1;
        GHTTP::SetSettings(s);
        // One byte every 100 ms, for 12 s at most.
        int sent = 0;
        FmTestHttpServer trickle([&](const FmTestHttpRequest&) {
            FmTestHttpResponse r;
            if (row.chunked)
                r.headers = {{"Transfer-Encoding", "chunked"}};
            // The counter lives outside the handler, so a repeated request would carry on with it
            // and not start another 12 s.
            r.stream = [&sent](std::string& piece) {
                if (sent >= 120)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                piece = "x";
                ++sent;
                return true;
            };
            return r;
        });
        const std::string folder = FmTestMakeTempFolder("trickle");
        TByteVector body;
        TUInt32 status = 0;
        THTTPHeaders headers;
        const auto start = std::chrono::steady_clock::now();
        const TUInt32 err = row.toFile
                                ? GHTTP::Get(trickle.Url("/f"), GFileSystemSpec(folder + "/f.otf"), status, headers)
                                : GHTTP::Get(trickle.Url("/f"), body, status, headers);
        // The connection did succeed; this code also stands for a transfer that was given up, as
        // with the total time-out.
        EXPECT_EQ(err, GHTTP::kFailedToConnectToHost);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
        // Bytes had already arrived by then, but a transfer that was cut off hands over none of
        // them.
        EXPECT_TRUE(body.empty());
        EXPECT_EQ(FmTestFolderNames(folder), std::vector<std::string>());
    }
    GHTTP::SetSettings(GHTTP::SSettings());
}
