#include "GFakeFontServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GHTTP.h"
#include "RestfulMapperJson.h"

using restful_mapper::Json::Node;
using restful_mapper::Json::Parser;

namespace {

// Every test talks to its own server through GHTTP, trusting the server's
// certificate through the transport's extra CA file.
class GFakeFontServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSettings = GHTTP::GetSettings();
        mServer = std::make_unique<GFakeFontServer>(FmTestMakeTempFolder("fake-server"));
        ASSERT_TRUE(mServer->IsRunning());
        GHTTP::SSettings settings = mSavedSettings;
        settings.extraCAFile = mServer->GetCAFilePath();
        settings.connectTimeoutMs = 5000;
        settings.totalTimeoutMs = 20000;
        GHTTP::SetSettings(settings);
    }

    void TearDown() override
    {
        mServer.reset();
        GHTTP::SetSettings(mSavedSettings);
    }

    std::string Url(const std::string& path) const { return mServer->GetBaseURL() + path; }

    struct SAnswer
    {
        TUInt32 err = 0;
        TUInt32 status = 0;
        std::string body;
        THTTPHeaders headers;
    };

    SAnswer Send(const std::string& verb, const std::string& path, const std::string& body = "",
                 const THTTPHeaders& requestHeaders = THTTPHeaders())
    {
        SAnswer answer;
        TByteVector response;
        const TByteVector bytes(body.begin(), body.end());
        THTTPHeaders headers = requestHeaders;
        if (verb == "GET")
            answer.err = GHTTP::Get(Url(path), response, answer.status, answer.headers, headers);
        else if (verb == "POST")
            answer.err = GHTTP::Post(Url(path), bytes, response, answer.status, headers);
        else if (verb == "PUT")
            answer.err = GHTTP::Put(Url(path), bytes, response, answer.status, headers);
        else if (verb == "PATCH")
            answer.err = GHTTP::Patch(Url(path), bytes, response, answer.status, headers);
        else if (verb == "DELETE")
            answer.err = GHTTP::Delete(Url(path), answer.status, headers);
        answer.body.assign(response.begin(), response.end());
        return answer;
    }

    // The string under the key of a JSON object text.
    static std::string StringAt(const std::string& json, const std::string& key)
    {
        Parser parser;
        parser.load(json);
        Node value;
        return parser.root().find(key, value) && value.is_string() ? value.to_string() : std::string();
    }

    GHTTP::SSettings mSavedSettings;
    std::unique_ptr<GFakeFontServer> mServer;
};

TEST_F(GFakeFontServerTest, HandshakeSucceedsWithTheServersCAFile)
{
    const SAnswer answer = Send("GET", "libraries");
    ASSERT_EQ(answer.err, 0u);
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.body, "{\"libraries\":[]}");
}

} // namespace
