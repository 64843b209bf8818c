#include "GFakeFontServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GHTTP.h"
#include "RestfulMapperJson.h"

using restful_mapper::Json::Node;
using restful_mapper::Json::Parser;

namespace {

// A bare TLS client for what GHTTP never sends: several requests on one
// connection, and malformed ones.
class CRawTLSClient
{
public:
    CRawTLSClient(int port, const std::string& caFile)
    {
        mContext = SSL_CTX_new(TLS_client_method());
        SSL_CTX_load_verify_locations(mContext, caFile.c_str(), nullptr);
        SSL_CTX_set_verify(mContext, SSL_VERIFY_PEER, nullptr);
        mFD = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(mFD, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            return;
        mSSL = SSL_new(mContext);
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(mSSL), "127.0.0.1");
        SSL_set_fd(mSSL, mFD);
        mConnected = SSL_connect(mSSL) == 1;
    }

    ~CRawTLSClient()
    {
        SSL_free(mSSL);
        ::close(mFD);
        SSL_CTX_free(mContext);
    }

    bool IsConnected() const { return mConnected; }

    bool Write(const std::string& data)
    {
        return SSL_write(mSSL, data.data(), static_cast<int>(data.size())) == static_cast<int>(data.size());
    }

    // One whole response (head and Content-Length body); empty when the
    // server closed first.
    std::string ReadResponse()
    {
        size_t headEnd;
        while ((headEnd = mBuffer.find("\r\n\r\n")) == std::string::npos)
            if (!ReadMore())
                return std::string();
        size_t length = 0;
        const size_t field = mBuffer.find("Content-Length: ");
        if (field != std::string::npos && field < headEnd)
            length = std::stoul(mBuffer.substr(field + 16));
        while (mBuffer.size() < headEnd + 4 + length)
            if (!ReadMore())
                return std::string();
        const std::string response = mBuffer.substr(0, headEnd + 4 + length);
        mBuffer.erase(0, response.size());
        return response;
    }

    // True when the server has closed the connection.
    bool IsClosedByServer() { return mBuffer.empty() && !ReadMore(); }

private:
    bool ReadMore()
    {
        char chunk[4096];
        const int n = SSL_read(mSSL, chunk, sizeof(chunk));
        if (n <= 0)
            return false;
        mBuffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    SSL_CTX* mContext = nullptr;
    SSL* mSSL = nullptr;
    int mFD = -1;
    bool mConnected = false;
    std::string mBuffer;
};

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

// Without the server's certificate the system store alone is asked, which
// does not trust it: no request gets through and none is logged.
TEST_F(GFakeFontServerTest, HandshakeFailsVerificationWithoutTheCAFile)
{
    GHTTP::SSettings settings = GHTTP::GetSettings();
    settings.extraCAFile.clear();
    GHTTP::SetSettings(settings);
    EXPECT_EQ(Send("GET", "libraries").err, GHTTP::kFailedToConnectToHost);

    // A CA file of another server's certificate is no better.
    GFakeFontServer other(FmTestMakeTempFolder("other-server"));
    ASSERT_TRUE(other.IsRunning());
    settings.extraCAFile = other.GetCAFilePath();
    GHTTP::SetSettings(settings);
    EXPECT_EQ(Send("GET", "libraries").err, GHTTP::kFailedToConnectToHost);

    // A CA file that cannot be read fails the request rather than falling
    // back to anything.
    settings.extraCAFile = FmTestMakeTempFolder("no-ca") + "/missing.pem";
    GHTTP::SetSettings(settings);
    EXPECT_EQ(Send("GET", "libraries").err, GHTTP::kFailedToConnectToHost);

    EXPECT_TRUE(mServer->GetRequests().empty());
    EXPECT_TRUE(other.GetRequests().empty());
}

TEST_F(GFakeFontServerTest, ListensOnLoopbackWithAnHttpsBaseURL)
{
    EXPECT_GT(mServer->GetPort(), 0);
    EXPECT_EQ(mServer->GetBaseURL(), "https://127.0.0.1:" + std::to_string(mServer->GetPort()) + "/");
    // The address is the certificate's name: "localhost" is not.
    TByteVector body;
    TUInt32 status = 0;
    THTTPHeaders headers;
    EXPECT_EQ(GHTTP::Get("https://localhost:" + std::to_string(mServer->GetPort()) + "/libraries", body, status,
                         headers),
              GHTTP::kFailedToConnectToHost);
}

TEST_F(GFakeFontServerTest, LibrariesAndSetTreesKeepTheirState)
{
    const SAnswer created = Send("POST", "libraries", "{\"name\":\"Team\",\"created\":null,\"is_cohortia\":null}");
    ASSERT_EQ(created.err, 0u);
    ASSERT_EQ(created.status, 201u);
    const std::string library = StringAt(created.body, "uuid");
    ASSERT_FALSE(library.empty());
    EXPECT_EQ(StringAt(created.body, "name"), "Team");
    EXPECT_FALSE(StringAt(created.body, "created").empty()); // the server dates what the client left null

    // A whole tree goes up at once; every set comes back with its token and
    // a UUID of its own.
    const SAnswer tree = Send("PUT", "libraries/" + library + "/sets",
                              "{\"children\":[{\"name\":\"A\",\"token\":7,\"children\":[{\"name\":\"B\","
                              "\"token\":8,\"app_identifier\":\"com.app\"}]}]}");
    ASSERT_EQ(tree.status, 200u);
    Parser parser;
    parser.load(tree.body);
    const std::vector<Node> top = parser.root().to_map().at("children").to_array();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].to_map().at("token").to_int64(), 7);
    const std::string setA = top[0].to_map().at("uuid").to_string();
    const std::vector<Node> below = top[0].to_map().at("children").to_array();
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0].to_map().at("token").to_int64(), 8);
    EXPECT_EQ(below[0].to_map().at("app_identifier").to_string(), "com.app");
    const std::string setB = below[0].to_map().at("uuid").to_string();
    EXPECT_NE(setA, setB);

    // A child created under B, B renamed, then moved to the top and A copied.
    const SAnswer child = Send("POST", "libraries/" + library + "/sets/" + setB, "{\"name\":\"C\"}");
    ASSERT_EQ(child.status, 201u);
    EXPECT_EQ(Send("PUT", "libraries/" + library + "/sets/" + setB, "{\"name\":\"B2\"}").status, 200u);
    const SAnswer moved = Send("PATCH", "libraries/" + library + "/sets",
                               "{\"operations\":[{\"op\":\"move\",\"path\":\"/\",\"from\":\"/" + setB + "\"}]}");
    ASSERT_EQ(moved.status, 200u);
    EXPECT_EQ(Send("PATCH", "libraries/" + library + "/sets",
                   "{\"operations\":[{\"op\":\"copy\",\"path\":\"/" + setB + "\",\"from\":\"/" + setA + "\"}]}")
                  .status,
              200u);
    // A set cannot go below itself; the refused patch changes nothing.
    const std::string before = mServer->GetResourceJSON("libraries/" + library + "/sets");
    EXPECT_EQ(Send("PATCH", "libraries/" + library + "/sets",
                   "{\"operations\":[{\"op\":\"move\",\"path\":\"/" + StringAt(child.body, "uuid") +
                       "\",\"from\":\"/" + setB + "\"}]}")
                  .status,
              400u);
    EXPECT_EQ(mServer->GetResourceJSON("libraries/" + library + "/sets"), before);

    parser.load(Send("GET", "libraries/" + library + "/sets").body);
    const std::vector<Node> now = parser.root().to_map().at("children").to_array();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].to_map().at("name").to_string(), "A");
    EXPECT_TRUE(now[0].to_map().at("children").to_array().empty());
    EXPECT_EQ(now[1].to_map().at("name").to_string(), "B2");
    const std::vector<Node> underB = now[1].to_map().at("children").to_array();
    ASSERT_EQ(underB.size(), 2u);
    EXPECT_EQ(underB[0].to_map().at("name").to_string(), "C");
    EXPECT_EQ(underB[1].to_map().at("name").to_string(), "A"); // the copy
    EXPECT_NE(underB[1].to_map().at("uuid").to_string(), setA);

    EXPECT_EQ(Send("DELETE", "libraries/" + library + "/sets/" + setB).status, 200u);
    EXPECT_EQ(Send("DELETE", "libraries/" + library + "/sets/" + setB).status, 404u);
    EXPECT_EQ(Send("PUT", "libraries/" + library, "{\"name\":\"Renamed\"}").status, 200u);
    EXPECT_EQ(mServer->GetLibraryName(library), "Renamed");
    EXPECT_EQ(Send("DELETE", "libraries/" + library).status, 200u);
    EXPECT_EQ(Send("DELETE", "libraries/" + library).status, 404u);
    EXPECT_EQ(Send("GET", "libraries").body, "{\"libraries\":[]}");
}

// The two-step add: an announcement hands out https upload URLs on the
// server itself for the files it lacks; the metadata that follows is kept
// only for fonts whose file arrived.
TEST_F(GFakeFontServerTest, TwoStepAddHandsOutUploadURLsAndKeepsUploadedFonts)
{
    const std::string library = mServer->AddLibrary("Lib");
    mServer->AddServerFont("held", "{\"font_identifier\":\"held\",\"family\":\"Held\"}", "HELD");
    mServer->MarkFontInvalid("bad");
    const std::string fonts = "libraries/" + library + "/fonts";
    const SAnswer announced =
        Send("PUT", fonts,
             "{\"font_metadata\":[],\"fonts_to_upload\":[{\"font_identifier\":\"new1\"},"
             "{\"font_identifier\":\"new2\"},{\"font_identifier\":\"held\"},{\"font_identifier\":\"bad\"}]}",
             {{"com-corvanta-partial", "true"}});
    ASSERT_EQ(announced.status, 200u);
    Parser parser;
    parser.load(announced.body);
    std::map<std::string, Node> answer = parser.root().to_map();
    const std::vector<Node> wanted = answer.at("fonts_to_upload").to_array();
    ASSERT_EQ(wanted.size(), 2u);
    EXPECT_EQ(answer.at("invalid_fonts_to_upload").to_array().at(0).to_string(), "bad");
    // The font the server holds is in the library at once.
    EXPECT_EQ(mServer->GetLibraryFontIdentifiers(library), std::vector<std::string>({"held"}));

    const std::string url1 = wanted[0].to_map().at("font_upload_url").to_string();
    EXPECT_EQ(wanted[0].to_map().at("font_identifier").to_string(), "new1");
    EXPECT_EQ(url1.rfind(mServer->GetBaseURL() + "upload/", 0), 0u) << url1;
    TByteVector response;
    TUInt32 status = 0;
    const std::string file = std::string("OTTO\0\1binary", 12);
    ASSERT_EQ(GHTTP::Put(url1, TByteVector(file.begin(), file.end()), response, status), 0u);
    EXPECT_EQ(status, 200u);
    std::string stored;
    ASSERT_TRUE(mServer->GetUploadedFile("new1", stored));
    EXPECT_EQ(stored, file);

    // new2's file never came: its row is refused.
    const SAnswer rows = Send("PUT", fonts,
                              "{\"font_metadata\":[{\"font_identifier\":\"new1\",\"family\":\"One\",\"styles\":[\"Bold\"]},"
                              "{\"font_identifier\":\"new2\",\"family\":\"Two\"}],\"fonts_to_upload\":[]}");
    ASSERT_EQ(rows.status, 200u);
    parser.load(rows.body);
    answer = parser.root().to_map();
    ASSERT_EQ(answer.at("invalid_font_rows").to_array().size(), 1u);
    EXPECT_EQ(answer.at("invalid_font_rows").to_array()[0].to_string(), "new2");
    EXPECT_EQ(mServer->GetLibraryFontIdentifiers(library), std::vector<std::string>({"held", "new1"}));

    // Read back: the record as sent, with where its file is.
    parser.load(Send("GET", fonts).body);
    const std::vector<Node> records = parser.root().to_map().at("font_metadata").to_array();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].to_map().at("family").to_string(), "One");
    EXPECT_EQ(records[1].to_map().at("styles").to_array().at(0).to_string(), "Bold");
    const std::string fileURL = records[1].to_map().at("file_url").to_string();
    EXPECT_EQ(fileURL, mServer->GetBaseURL() + "fonts/new1/file");
    const SAnswer download = Send("GET", "fonts/new1/file");
    EXPECT_EQ(download.status, 200u);
    EXPECT_EQ(download.body, file);
    EXPECT_EQ(Send("GET", "fonts/new2/file").status, 404u);

    // Removal by PATCH of "remove" operations.
    EXPECT_EQ(Send("PATCH", fonts, "{\"operations\":[{\"op\":\"remove\",\"path\":\"/held\"}]}").status, 200u);
    EXPECT_EQ(mServer->GetLibraryFontIdentifiers(library), std::vector<std::string>({"new1"}));
}

// Upload URLs name their font, so a fault can refuse one font's file.
TEST_F(GFakeFontServerTest, UploadFaultRefusesOneFontsFile)
{
    const SAnswer announced = Send("POST", "fonts",
                                   "{\"font_metadata\":[],\"fonts_to_upload\":[{\"font_identifier\":\"keep\"},"
                                   "{\"font_identifier\":\"refused\"}]}");
    Parser parser;
    parser.load(announced.body);
    const std::vector<Node> wanted = parser.root().to_map().at("fonts_to_upload").to_array();
    ASSERT_EQ(wanted.size(), 2u);
    mServer->InjectFault({"PUT", "upload/refused/*", EFakeServerFault::kStatus, 413, "", 0});
    for (const Node& font : wanted)
    {
        const std::string identifier = font.to_map().at("font_identifier").to_string();
        TByteVector response;
        TUInt32 status = 0;
        ASSERT_EQ(GHTTP::Put(font.to_map().at("font_upload_url").to_string(), TByteVector(4, 'x'), response, status), 0u);
        EXPECT_EQ(status, identifier == "refused" ? 413u : 200u) << identifier;
    }
    std::string bytes;
    EXPECT_TRUE(mServer->GetUploadedFile("keep", bytes));
    EXPECT_FALSE(mServer->GetUploadedFile("refused", bytes));
    // A URL is good for its own font only.
    mServer->ClearFaults();
    const std::string url = wanted[0].to_map().at("font_upload_url").to_string();
    const std::string token = url.substr(url.rfind('/'));
    EXPECT_EQ(Send("PUT", "upload/refused" + token, "x").status, 404u);
}

TEST_F(GFakeFontServerTest, AccountFontsCollectionTakesPostOnly)
{
    const std::string announce = "{\"font_metadata\":[],\"fonts_to_upload\":[{\"font_identifier\":\"f\"}]}";
    EXPECT_EQ(Send("PUT", "fonts", announce).status, 405u);
    EXPECT_EQ(Send("GET", "fonts").status, 405u);
    const SAnswer posted = Send("POST", "fonts", announce);
    EXPECT_EQ(posted.status, 200u);
    EXPECT_NE(posted.body.find("\"font_upload_url\""), std::string::npos);
}

TEST_F(GFakeFontServerTest, AnswersNotModifiedToAMatchingETag)
{
    const SAnswer first = Send("GET", "smartsearches");
    ASSERT_EQ(first.status, 200u);
    const auto etag = first.headers.find("ETag");
    ASSERT_NE(etag, first.headers.end());

    const SAnswer unchanged = Send("GET", "smartsearches", "", {{"If-None-Match", etag->second}});
    EXPECT_EQ(unchanged.status, 304u);
    EXPECT_TRUE(unchanged.body.empty());
    EXPECT_EQ(unchanged.headers.at("ETag"), etag->second);

    // A change gives a new ETag, so the old one gets the whole answer.
    ASSERT_EQ(Send("POST", "smartsearches", "{\"name\":\"S\",\"query\":\"<q/>\",\"date_updated\":null}").status, 201u);
    const SAnswer changed = Send("GET", "smartsearches", "", {{"If-None-Match", etag->second}});
    EXPECT_EQ(changed.status, 200u);
    EXPECT_NE(changed.headers.at("ETag"), etag->second);
    EXPECT_NE(changed.body.find("\"name\":\"S\""), std::string::npos);

    // The header's name can be the lower-case one HTTP/2 servers send.
    mServer->SetETagHeaderName("etag");
    const SAnswer lower = Send("GET", "smartsearches");
    EXPECT_EQ(lower.headers.count("ETag"), 0u);
    EXPECT_EQ(lower.headers.count("etag"), 1u);
}

TEST_F(GFakeFontServerTest, InjectedFaultsAnswerInsteadOfTheResource)
{
    struct SCase
    {
        const char* name;
        SFakeServerFault fault;
        TUInt32 err;
        TUInt32 status;
        const char* body; // nullptr: not checked
    };
    const SCase cases[] = {
        {"gateway", {"GET", "libraries", EFakeServerFault::kStatus, 502, "", 0}, 0, 502, ""},
        {"unavailable with body", {"", "libraries", EFakeServerFault::kStatus, 503, "{\"retry\":1}", 0}, 0, 503,
         "{\"retry\":1}"},
        {"validation", {"GET", "libraries", EFakeServerFault::kValidationErrors, 0, "", 0}, 0, 400, nullptr},
        {"dropped", {"GET", "libraries", EFakeServerFault::kDropConnection, 0, "", 0}, GHTTP::kFailedToConnectToHost,
         0, nullptr},
        {"bad JSON", {"GET", "libraries", EFakeServerFault::kBadJSON, 0, "", 0}, 0, 200, nullptr},
        {"no list key", {"GET", "libraries", EFakeServerFault::kMissingListKey, 0, "", 0}, 0, 200, "{}"},
        {"prefix", {"GET", "lib*", EFakeServerFault::kStatus, 410, "", 0}, 0, 410, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mServer->ClearFaults();
        mServer->InjectFault(c.fault);
        const SAnswer answer = Send("GET", "libraries/");
        EXPECT_EQ(answer.err, c.err);
        if (c.err != 0)
            continue;
        EXPECT_EQ(answer.status, c.status);
        if (c.body)
        {
            EXPECT_EQ(answer.body, c.body);
        }
        if (c.fault.kind == EFakeServerFault::kValidationErrors)
        {
            EXPECT_NE(answer.body.find("\"validation_errors\""), std::string::npos);
        }
        if (c.fault.kind == EFakeServerFault::kBadJSON)
        {
            EXPECT_THROW(Parser().load(answer.body), restful_mapper::Json::ParserError);
        }
    }

    // Another verb or path is not touched.
    mServer->ClearFaults();
    mServer->InjectFault({"GET", "libraries", EFakeServerFault::kStatus, 500, "", 0});
    EXPECT_EQ(Send("GET", "favorites").status, 200u);
    EXPECT_EQ(Send("POST", "libraries", "{\"name\":\"L\"}").status, 201u);
    EXPECT_EQ(Send("GET", "libraries/" + mServer->GetLibraryUUIDs().at(0)).status, 200u);
}

// A fault with a count fails that many requests, then the path works, and
// the failed requests changed nothing.
TEST_F(GFakeFontServerTest, CountedFaultFailsNTimesThenSucceeds)
{
    mServer->InjectFault({"POST", "libraries", EFakeServerFault::kStatus, 500, "", 2});
    EXPECT_EQ(Send("POST", "libraries", "{\"name\":\"L\"}").status, 500u);
    EXPECT_TRUE(mServer->GetLibraryUUIDs().empty());
    mServer->InjectFault({"POST", "libraries", EFakeServerFault::kDropConnection, 0, "", 1});
    EXPECT_EQ(Send("POST", "libraries", "{\"name\":\"L\"}").status, 500u); // the first fault comes first
    EXPECT_EQ(Send("POST", "libraries", "{\"name\":\"L\"}").err, GHTTP::kFailedToConnectToHost);
    EXPECT_TRUE(mServer->GetLibraryUUIDs().empty());
    EXPECT_EQ(Send("POST", "libraries", "{\"name\":\"L\"}").status, 201u);
    EXPECT_EQ(mServer->GetLibraryUUIDs().size(), 1u);
    EXPECT_EQ(mServer->GetRequests().size(), 4u);
}

TEST_F(GFakeFontServerTest, LogsEveryRequestWithoutPasswords)
{
    mServer->AddAccount("ann", "secret");
    const THTTPHeaders login = {{"com-corvanta-username", "ann"},
                                {"com-corvanta-password", "secret"},
                                {"com-corvanta-machineid", "M1"},
                                {"com-corvanta-productid", "P1"}};
    const SAnswer session = Send("POST", "sessions", "", login);
    ASSERT_EQ(session.status, 200u);
    const std::string sessionID = StringAt(session.body, "session_id");
    ASSERT_FALSE(sessionID.empty());
    mServer->InjectFault({"", "favorites", EFakeServerFault::kDropConnection, 0, "", 1});
    Send("PUT", "favorites?x=1&y=2", "{\"font_favorites\":[]}",
         {{"com-corvanta-username", "ann"}, {"com-corvanta-sessionid", sessionID}});

    const std::vector<SFakeServerRequest> log = mServer->GetRequests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/sessions");
    EXPECT_EQ(log[0].GetHeader("COM-CORVANTA-USERNAME"), "ann");
    EXPECT_EQ(log[0].GetHeader("com-corvanta-password"), GFakeFontServer::kRedacted);
    EXPECT_EQ(log[0].GetHeader("Content-Length"), "0");
    for (const SFakeServerRequest& request : log)
        for (const auto& header : request.headers)
            EXPECT_EQ(header.second.find("secret"), std::string::npos) << header.first;

    // A dropped request is logged too, with its query and body as sent.
    EXPECT_EQ(log[1].method, "PUT");
    EXPECT_EQ(log[1].path, "/favorites");
    EXPECT_EQ(log[1].GetRelativePath(), "favorites");
    EXPECT_EQ(log[1].query, "x=1&y=2");
    EXPECT_EQ(log[1].body, "{\"font_favorites\":[]}");
    EXPECT_EQ(log[1].GetHeader("com-corvanta-sessionid"), sessionID);
    EXPECT_FALSE(log[1].HasHeader("com-corvanta-password"));

    mServer->ClearRequests();
    EXPECT_TRUE(mServer->GetRequests().empty());
}

TEST_F(GFakeFontServerTest, SessionsLogInRefreshAndEnd)
{
    mServer->AddAccount("ann", "secret");
    const THTTPHeaders wrong = {{"com-corvanta-username", "ann"}, {"com-corvanta-password", "nope"}};
    EXPECT_EQ(Send("POST", "sessions", "", wrong).status, 401u);
    const THTTPHeaders right = {{"com-corvanta-username", "ann"}, {"com-corvanta-password", "secret"}};
    const std::string first = StringAt(Send("POST", "sessions", "", right).body, "session_id");
    const std::string second = StringAt(Send("POST", "sessions", "", right).body, "session_id");
    ASSERT_EQ(mServer->GetLiveSessionIDs().size(), 2u);

    EXPECT_EQ(Send("GET", "sessions/" + first).status, 200u);
    EXPECT_EQ(Send("DELETE", "sessions/" + first).status, 200u);
    EXPECT_EQ(Send("GET", "sessions/" + first).status, 404u);
    EXPECT_EQ(Send("DELETE", "sessions/" + first).status, 404u);

    // With sessions required, a resource needs a live one.
    mServer->SetRequireSession(true);
    EXPECT_EQ(Send("GET", "libraries").status, 401u);
    const THTTPHeaders live = {{"com-corvanta-username", "ann"}, {"com-corvanta-sessionid", second}};
    EXPECT_EQ(Send("GET", "libraries", "", live).status, 200u);

    // Ending every session of the user takes the password again.
    EXPECT_EQ(Send("DELETE", "sessions", "", wrong).status, 401u);
    EXPECT_EQ(Send("DELETE", "sessions", "", right).status, 200u);
    EXPECT_TRUE(mServer->GetLiveSessionIDs().empty());
    EXPECT_EQ(Send("GET", "libraries", "", live).status, 401u);

    mServer->SetSessionResponseBody("{\"envelope\":\"E\"}");
    EXPECT_EQ(Send("POST", "sessions", "", right).body, "{\"envelope\":\"E\"}");
}

TEST_F(GFakeFontServerTest, AttributesRelationsFavouritesAndMetricsKeepTheirState)
{
    const SAnswer put = Send("PUT", "metadata/tags",
                             "{\"metadata_collection\":[{\"uuid\":null,\"name\":\"Serif\",\"date_updated\":\"D1\","
                             "\"is_locked\":false}]}");
    ASSERT_EQ(put.status, 200u);
    Parser parser;
    parser.load(put.body);
    const std::string tag = parser.root().to_map().at("metadata_collection").to_array().at(0).to_map().at("uuid").to_string();
    ASSERT_FALSE(tag.empty());
    ASSERT_EQ(Send("PUT", "metadata/tags/fonts",
                   "{\"metadata_collection\":[{\"metadata_uuid\":\"" + tag +
                       "\",\"font_identifier\":\"f1\",\"date_updated\":\"D2\"}]}")
                  .status,
              200u);
    EXPECT_NE(mServer->GetResourceJSON("metadata/tags/fonts").find("\"f1\""), std::string::npos);
    // Deleting the value takes its relations with it.
    EXPECT_EQ(Send("PATCH", "metadata/tags", "{\"metadata_collection\":[{\"uuid\":\"" + tag + "\"}]}").status, 200u);
    EXPECT_EQ(mServer->GetResourceJSON("metadata/tags"), "{\"metadata_collection\":[]}");
    EXPECT_EQ(mServer->GetResourceJSON("metadata/tags/fonts"), "{\"metadata_collection\":[]}");
    EXPECT_EQ(Send("GET", "metadata/colours").status, 404u);

    ASSERT_EQ(Send("PUT", "favorites",
                   "{\"font_favorites\":[{\"font_identifier\":\"f1\",\"is_favorite\":true,\"date_updated\":\"D3\"}]}")
                  .status,
              200u);
    EXPECT_EQ(Send("GET", "favorites").body,
              "{\"font_favorites\":[{\"font_identifier\":\"f1\",\"is_favorite\":true,\"date_updated\":\"D3\"}]}");

    EXPECT_EQ(Send("POST", "metrics", "{\"client_version\":\"1\"}").status, 200u);
    EXPECT_EQ(mServer->GetMetricsReports(), std::vector<std::string>({"{\"client_version\":\"1\"}"}));
}

TEST_F(GFakeFontServerTest, KeepsTheConnectionForSeveralRequests)
{
    CRawTLSClient client(mServer->GetPort(), mServer->GetCAFilePath());
    ASSERT_TRUE(client.IsConnected());
    // Two requests in one write: the second waits in the buffer.
    const std::string body = "{\"name\":\"L\"}";
    ASSERT_TRUE(client.Write("GET /libraries HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                             "POST /libraries HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body));
    const std::string first = client.ReadResponse();
    EXPECT_EQ(first.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << first;
    EXPECT_NE(first.find("Connection: keep-alive\r\n"), std::string::npos);
    const std::string second = client.ReadResponse();
    EXPECT_EQ(second.rfind("HTTP/1.1 201 Created\r\n", 0), 0u) << second;

    ASSERT_TRUE(client.Write("GET /libraries HTTP/1.1\r\nConnection: close\r\n\r\n"));
    const std::string last = client.ReadResponse();
    EXPECT_NE(last.find("\"name\":\"L\""), std::string::npos) << last;
    EXPECT_NE(last.find("Connection: close\r\n"), std::string::npos);
    EXPECT_TRUE(client.IsClosedByServer());
    EXPECT_EQ(mServer->GetRequests().size(), 3u);
}

// Malformed requests are refused with a status and the connection closed,
// before anything is logged or handled.
TEST_F(GFakeFontServerTest, RefusesMalformedRequests)
{
    struct SCase
    {
        const char* name;
        std::string request;
        const char* statusLine;
    };
    const SCase cases[] = {
        {"chunked body", "POST /libraries HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 501 "},
        {"negative length", "POST /libraries HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 "},
        {"length with text", "POST /libraries HTTP/1.1\r\nContent-Length: 12x\r\n\r\n", "HTTP/1.1 400 "},
        {"body over the cap", "PUT /upload/a/b HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", "HTTP/1.1 413 "},
        {"no request line", "GARBAGE\r\n\r\n", "HTTP/1.1 400 "},
        {"not HTTP/1", "GET /libraries HTTP/2.0\r\n\r\n", "HTTP/1.1 400 "},
        {"relative target", "GET libraries HTTP/1.1\r\n\r\n", "HTTP/1.1 400 "},
        {"header without colon", "GET /libraries HTTP/1.1\r\nNoColon\r\n\r\n", "HTTP/1.1 400 "},
        {"endless head", "GET /libraries HTTP/1.1\r\nX: " + std::string(70 * 1024, 'a'), "HTTP/1.1 431 "},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRawTLSClient client(mServer->GetPort(), mServer->GetCAFilePath());
        ASSERT_TRUE(client.IsConnected());
        ASSERT_TRUE(client.Write(c.request));
        const std::string response = client.ReadResponse();
        EXPECT_EQ(response.rfind(c.statusLine, 0), 0u) << response;
        EXPECT_TRUE(client.IsClosedByServer());
    }
    EXPECT_TRUE(mServer->GetRequests().empty());
    EXPECT_TRUE(mServer->GetLibraryUUIDs().empty());
}

// Apply seeds state the way a request would, unlogged.
TEST_F(GFakeFontServerTest, AppliesSeedRequestsWithoutLoggingThem)
{
    std::string answer;
    EXPECT_EQ(mServer->Apply("POST", "smartsearches", "{\"name\":\"S\",\"query\":\"q\",\"date_updated\":null}", &answer),
              201);
    const std::string uuid = StringAt(answer, "uuid");
    EXPECT_EQ(mServer->Apply("GET", "/smartsearches/" + uuid, ""), 200);
    mServer->SetRequireSession(true);
    EXPECT_EQ(mServer->Apply("DELETE", "smartsearches/" + uuid, ""), 200);
    EXPECT_EQ(mServer->Apply("DELETE", "smartsearches/" + uuid, ""), 404);
    EXPECT_TRUE(mServer->GetRequests().empty());
}

// Size caps: an oversized head is refused before anything is handled.
TEST_F(GFakeFontServerTest, RefusesOversizedRequestHeads)
{
    const SAnswer answer = Send("GET", "libraries", "", {{"X-Big", std::string(70 * 1024, 'a')}});
    EXPECT_EQ(answer.err, 0u);
    EXPECT_EQ(answer.status, 431u);
    EXPECT_TRUE(mServer->GetRequests().empty());
}

} // namespace
