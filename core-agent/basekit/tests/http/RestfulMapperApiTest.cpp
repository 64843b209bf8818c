#include "RestfulMapperApi.h"

#include <gtest/gtest.h>

#include <functional>

#include "CoreErrorCodes.h"
#include "FmTestHttpServer.h"
#include "GHTTP.h"
#include "GStringUtils.h"

using namespace restful_mapper;

namespace {

// "/api/echo" tells what it received; "/api/status/N" answers N with a body
// of its own; the rest are the server's refusals.
FmTestHttpResponse Route(const FmTestHttpRequest& r)
{
    FmTestHttpResponse out;
    const std::string path = r.target.substr(0, r.target.find('?'));
    auto header = [&](const char* name) {
        auto it = r.headers.find(name);
        return it == r.headers.end() ? std::string("-") : it->second;
    };
    if (path == "/api/echo")
    {
        static const std::map<std::string, int> kStatus = {
            {"GET", 200}, {"POST", 201}, {"PUT", 204}, {"PATCH", 200}, {"DELETE", 204}};
        out.status = kStatus.at(r.method);
        out.body = r.method + "|" + header("content-type") + "|" + header("accept") + "|" + header("x-session") +
                   "|" + r.body;
    }
    else if (path == "/api/fonts")
    {
        if (header("if-none-match") == "\"v7\"")
            out.status = 304;
        else
        {
            out.headers = {{"ETag", "\"v7\""}};
            out.body = std::string("font\0data", 9);
        }
    }
    else if (path.compare(0, 12, "/api/status/") == 0)
    {
        out.status = std::stoi(path.substr(12));
        out.body = "server says " + path.substr(12);
    }
    else if (path == "/api/bad")
    {
        out.status = 400;
        out.body = "{\"message\":\"name is taken\"}";
    }
    else if (path == "/api/invalid")
    {
        out.status = 400;
        out.body = "{\"validation_errors\":{\"zip_code\":\"too short\",\"first_name\":[\"is required\"]}}";
    }
    else if (path == "/api/login")
    {
        out.status = 401;
        out.headers = {{"WWW-Authenticate", "Bearer realm=\"fonts\""}};
    }
    else if (path == "/api/slow")
    {
        out.delayMs = 1500;
        out.body = "late";
    }
    else
        out.status = 500;
    return out;
}

void InstallHTTPTransport()
{
    Api::get_callback = [](const std::string& url, TByteVector& response, TUInt32& status,
                           THTTPHeaders& responseHeaders, const THTTPHeaders& requestHeaders)
    { return GHTTP::Get(url, response, status, responseHeaders, requestHeaders); };
    Api::post_callback = &GHTTP::Post;
    Api::put_callback = &GHTTP::Put;
    Api::patch_callback = &GHTTP::Patch;
    Api::delete_callback = &GHTTP::Delete;
    Api::url_escape_callback = &GStringUtils::EscapeURLComponent;
    Api::json_escape_callback = &GStringUtils::EscapeJSON;
    Api::get_etag_callback = nullptr;
}

void ClearSlots()
{
    Api::get_callback = nullptr;
    Api::post_callback = nullptr;
    Api::put_callback = nullptr;
    Api::patch_callback = nullptr;
    Api::delete_callback = nullptr;
    Api::url_escape_callback = nullptr;
    Api::json_escape_callback = nullptr;
    Api::get_etag_callback = nullptr;
}

// Runs the call and gives back what it threw (or nothing).
template <typename TError>
std::unique_ptr<TError> Catch(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const TError& e)
    {
        return std::make_unique<TError>(e);
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << "other exception: " << typeid(e).name() << " " << e.what();
    }
    return nullptr;
}

class RestfulMapperApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSettings = GHTTP::GetSettings();
        GHTTP::SSettings s;
        s.connectTimeoutMs = 2000;
        s.totalTimeoutMs = 5000;
        GHTTP::SetSettings(s);
        InstallHTTPTransport();
        mBase = Api::set_url(mServer.Url("/api"));
    }
    void TearDown() override
    {
        ClearSlots();
        Api::set_url("");
        GHTTP::SetSettings(mSavedSettings);
    }

    FmTestHttpServer mServer{Route};
    std::string mBase;
    GHTTP::SSettings mSavedSettings;
};

} // namespace

TEST(RestfulMapperApiUrlTest, SetUrlStoresOneFinalSlash)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/api", "http://h/api/"}, {"http://h/api/", "http://h/api/"}, {"", ""}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Api::set_url(c.first), c.second) << c.first;
        EXPECT_EQ(Api::url("x/1"), std::string(c.second) + "x/1");
    }
    Api::set_url("");
}

TEST_F(RestfulMapperApiTest, VerbsSendTheirMethodHeadersAndBody)
{
    THTTPHeaders request = {{"X-Session", "s1"}, {"Content-Type", "text/plain"}, {"Accept", "text/html"}};
    THTTPHeaders response = {{"stale", "x"}};
    // A GET carries the caller's fields only.
    EXPECT_EQ(Api::get("echo", request, response), "GET|text/plain|text/html|s1|");
    EXPECT_EQ(request.size(), 3u);
    EXPECT_EQ(response.count("stale"), 0u);
    EXPECT_EQ(response["Content-Length"], "28");

    const std::string json = "{\"name\":\"Serif\"}";
    EXPECT_EQ(Api::post("echo", request, json), "POST|application/json|application/json|s1|" + json);
    // The layer writes its fields into the caller's map, over the caller's values.
    EXPECT_EQ(request["Content-Type"], "application/json");
    EXPECT_EQ(request["Accept"], "application/json");

    // A PUT answered 204 stored the data: a success with an empty body.
    EXPECT_EQ(Api::put("echo", request, json), "");
    EXPECT_EQ(Api::patch("echo", request, json), "PATCH|application/json|application/json|s1|" + json);
    EXPECT_EQ(Api::del("echo", request), "");

    const std::vector<FmTestHttpRequest> seen = mServer.Requests();
    ASSERT_EQ(seen.size(), 5u);
    const char* methods[] = {"GET", "POST", "PUT", "PATCH", "DELETE"};
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].method, methods[i]);
        EXPECT_EQ(seen[i].target, "/api/echo");
    }
    EXPECT_EQ(seen[2].body, json);
    EXPECT_EQ(seen[4].body, "");
    EXPECT_EQ(seen[4].headers.at("content-type"), "application/json");
}

TEST_F(RestfulMapperApiTest, GetSendsTheStoredETagAndTurns304IntoResponseError)
{
    std::string storedETag;
    std::string askedFor;
    Api::get_etag_callback = [&](const std::string& endpoint, std::string& etag) -> TUInt32 {
        askedFor = endpoint;
        etag = storedETag;
        return 0;
    };
    THTTPHeaders request, response;
    EXPECT_EQ(Api::get("fonts", request, response), std::string("font\0data", 9));
    EXPECT_EQ(askedFor, "fonts");
    EXPECT_EQ(request.count("If-None-Match"), 0u) << "an empty stored ETag sends no condition";
    EXPECT_EQ(response["ETag"], "\"v7\"");

    storedETag = "\"v7\"";
    THTTPHeaders second;
    auto error = Catch<ResponseError>([&] { Api::get("fonts", second, response); });
    ASSERT_TRUE(error);
    EXPECT_EQ(second["If-None-Match"], "\"v7\"");
    EXPECT_EQ(error->code(), 304);
    EXPECT_EQ(std::string(error->what()), "Server at \"" + mBase + "fonts\" responded with code 304");

    // The byte form keeps NUL bytes.
    storedETag.clear();
    EXPECT_EQ(Api::get_file("fonts", request), TByteVector({'f', 'o', 'n', 't', '\0', 'd', 'a', 't', 'a'}));
}

TEST_F(RestfulMapperApiTest, StatusesOutsideTheVerbsSuccessesBecomeResponseErrors)
{
    struct Case
    {
        RequestType type;
        int status;
        bool succeeds;
    };
    const Case cases[] = {
        {kRequestType_Get, 200, true},     {kRequestType_Get, 201, false},    {kRequestType_Get, 204, false},
        {kRequestType_Post, 201, true},    {kRequestType_Post, 204, false},   {kRequestType_Put, 201, true},
        {kRequestType_Put, 204, true},     {kRequestType_Delete, 204, true},  {kRequestType_Delete, 201, false},
        {kRequestType_Patch, 204, true},   {kRequestType_Get, 404, false},    {kRequestType_Post, 500, false},
        {kRequestType_Put, 409, false},    {kRequestType_Delete, 404, false}, {kRequestType_Patch, 503, false},
    };
    for (const Case& c : cases)
    {
        const std::string endpoint = "status/" + std::to_string(c.status);
        THTTPHeaders request, response;
        auto call = [&] {
            switch (c.type)
            {
            case kRequestType_Get: Api::get(endpoint, request, response); break;
            case kRequestType_Post: Api::post(endpoint, request, "{}"); break;
            case kRequestType_Put: Api::put(endpoint, request, "{}"); break;
            case kRequestType_Delete: Api::del(endpoint, request); break;
            case kRequestType_Patch: Api::patch(endpoint, request, "{}"); break;
            }
        };
        auto error = Catch<ResponseError>(call);
        SCOPED_TRACE("type " + std::to_string(c.type) + " status " + std::to_string(c.status));
        EXPECT_EQ(error == nullptr, c.succeeds);
        if (error)
        {
            EXPECT_EQ(error->code(), c.status);
            EXPECT_EQ(std::string(error->what()),
                      "Server at \"" + mBase + endpoint + "\" responded with code " + std::to_string(c.status));
            // DELETE hands no body back through the HTTP client, and a 204
            // has none.
            if (c.type != kRequestType_Delete && c.status != 204)
            {
                EXPECT_EQ(error->details(), "server says " + std::to_string(c.status));
            }
        }
    }
}

TEST_F(RestfulMapperApiTest, RefusalsCarryTheServersOwnMessages)
{
    THTTPHeaders request;
    auto bad = Catch<BadRequestError>([&] { Api::post("bad", request, "{}"); });
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->code(), 400);
    EXPECT_STREQ(bad->what(), "name is taken");

    auto invalid = Catch<ValidationError>([&] { Api::put("invalid", request, "{}"); });
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->code(), 400);
    EXPECT_STREQ(invalid->what(), "First name is required\nZip code too short");
    const std::map<std::string, std::string> expected = {{"first_name", " is required"}, {"zip_code", "too short"}};
    EXPECT_EQ(invalid->errors(), expected);

    // A challenge is reported by the HTTP client with its error code, yet the
    // caller learns that the credentials were refused.
    auto auth = Catch<AuthenticationError>([&] { Api::post("login", request, "{}"); });
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->code(), 401);
    EXPECT_STREQ(auth->what(), "Unable to authenticate using the specified credentials");
}

TEST_F(RestfulMapperApiTest, TransportFailuresNeverPassAsSuccess)
{
    THTTPHeaders request, response;
    // Nobody listens on the port of a server that is gone.
    std::string deadBase;
    {
        FmTestHttpServer gone(Route);
        deadBase = gone.Url("/api");
    }
    Api::set_url(deadBase);
    auto unreachable = Catch<TModuleErrorCodeError>([&] { Api::get("echo", request, response); });
    ASSERT_TRUE(unreachable);
    EXPECT_EQ(unreachable->error(), GHTTP::kFailedToConnectToHost);
    EXPECT_EQ(unreachable->code(), 1);
    EXPECT_STREQ(unreachable->what(), "TModuleErrorCode");

    // A time-out is a transport failure too.
    Api::set_url(mServer.Url("/api"));
    GHTTP::SSettings s = GHTTP::GetSettings();
    s.totalTimeoutMs = 300;
    GHTTP::SetSettings(s);
    auto late = Catch<TModuleErrorCodeError>([&] { Api::post("slow", request, "{}"); });
    ASSERT_TRUE(late);
    EXPECT_EQ(late->error(), GHTTP::kFailedToConnectToHost);

    // Transports of other kinds: no status and no code is still a failure
    // with a code, and a failing code is not hidden by a success status.
    Api::get_callback = [](const std::string&, TByteVector&, TUInt32& status, THTTPHeaders&,
                           const THTTPHeaders&) -> TUInt32 {
        status = 0;
        return 0;
    };
    auto silent = Catch<TModuleErrorCodeError>([&] { Api::get("echo", request, response); });
    ASSERT_TRUE(silent);
    EXPECT_NE(silent->error(), 0u);
    Api::put_callback = [](const std::string&, const TByteVector&, TByteVector&, TUInt32& status,
                           const THTTPHeaders&) -> TUInt32 {
        status = 200;
        return CoreErrorCodes::kOutOfMemory;
    };
    auto hidden = Catch<TModuleErrorCodeError>([&] { Api::put("echo", request, "{}"); });
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->error(), CoreErrorCodes::kOutOfMemory);
}

TEST_F(RestfulMapperApiTest, AnEmptySlotIsAnErrorNotACrash)
{
    ClearSlots();
    THTTPHeaders request, response;
    const std::vector<std::function<void()>> calls = {
        [&] { Api::get("echo", request, response); }, [&] { Api::get_file("echo", request); },
        [&] { Api::post("echo", request, "{}"); },    [&] { Api::put("echo", request, "{}"); },
        [&] { Api::patch("echo", request, "{}"); },   [&] { Api::del("echo", request); },
        [&] { Api::escape_("a b"); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
    {
        auto error = Catch<TModuleErrorCodeError>(calls[i]);
        ASSERT_TRUE(error) << i;
        EXPECT_EQ(error->error(), CoreErrorCodes::kNotInitialized) << i;
    }
    EXPECT_TRUE(mServer.Requests().empty());
}

TEST(RestfulMapperErrorTest, ValidationErrorsFormatNestedFieldsAndSurviveBadBodies)
{
    const ValidationError nested(
        "{\"validation_errors\":{\"address\":{\"zip_code\":[\"too short\",\"not a number\"],"
        "\"street\":{\"house_no\":\"missing\"}},\"age\":12}}");
    EXPECT_STREQ(nested.what(), "Address\n  Street\n    House no missing\n  Zip code too short not a number\nAge");
    EXPECT_EQ(nested.errors().at("age"), "");

    for (const char* body : {"binary data", "", "[1,2]", "{\"validation_errors\":[\"x\"]}", "{\"message\":7}"})
    {
        const ValidationError validation(body);
        const BadRequestError bad(body);
        EXPECT_STREQ(validation.what(), "") << body;
        EXPECT_TRUE(validation.errors().empty()) << body;
        EXPECT_STREQ(bad.what(), "") << body;
        EXPECT_EQ(bad.code(), 400);
    }
    EXPECT_EQ(ValidationError::format_field("first_name"), "First name");
    EXPECT_EQ(ValidationError::format_field("_x"), " x");
    EXPECT_EQ(ValidationError::format_field(""), "");
}

TEST(RestfulMapperQueryTest, QueryParametersJoinTheUrl)
{
    Api::url_escape_callback = &GStringUtils::EscapeURLComponent;
    EXPECT_EQ(Api::query_param_("http://host", "a", "b c"), "http://host/?a=b%20c");
    EXPECT_EQ(Api::query_param_("http://host/x?y=1", "a", "b&c"), "http://host/x?y=1&a=b%26c");
    EXPECT_EQ(Api::query_param_("https://host", "a", "b"), "https://host?a=b");
    EXPECT_EQ(Api::query_param_("fonts", "q", "x"), "fonts?q=x");
    Api::url_escape_callback = nullptr;
}
