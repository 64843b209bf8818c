// Font files fetched from the fake server: the bytes land at the target,
// failing servers are tried again, and nothing is written on a failure.

#include <fstream>
#include <sstream>

#include "FcFontServerTestSupport.h"
#include "GFileSystemSpec.h"

namespace
{
class GRestFontServerProxyDownloadTest : public FcFakeFontServerTest
{
protected:
    // The folders "deep" and "er" do not exist yet, so a download to this path has to create them
    // first.
    std::string Target() { return mFolder + "/deep/er/face.otf"; }
    bool Exists(const std::string& path) { return std::ifstream(path).good(); }
    // Reads in binary mode, so that no platform changes line ends and the bytes compare exactly.
    std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string mFolder = FmTestMakeTempFolder("downloads");
};
}  // namespace

TEST_F(GRestFontServerProxyDownloadTest, TheFileLandsAtTheTargetWithItsFolder)
{
    // The length is given because the text has a zero byte after "OTTO"; without it the string
    // would end there, at 4 bytes instead of 4 + 2 + 6 = 12.
    const std::string bytes("OTTO\0\1binary", 12);
    mServer->AddServerFont("Sample-Regular|v1", "{\"font_identifier\":\"Sample-Regular|v1\"}", bytes);
    ASSERT_EQ(0u, mProxy->DownloadAssetFile("Sample-Regular|v1", GFileSystemSpec(Target())));
    EXPECT_EQ(bytes, Read(Target()));
    const std::vector<SFakeServerRequest> requests = mServer->GetRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    // The identifier is a single path segment, so its "|" is sent percent-encoded as %7C.
    EXPECT_EQ("fonts/Sample-Regular%7Cv1/file", requests[0].GetRelativePath());
    EXPECT_EQ(mSession->session, requests[0].GetHeader("com-corvanta-sessionid"));
}

TEST_F(GRestFontServerProxyDownloadTest, AFailingServerIsTriedAgainAndARefusalWritesNothing)
{
    mServer->AddServerFont("Face", "{\"font_identifier\":\"Face\"}", "bytes");
    SFakeServerFault fault;
    fault.method = "GET";
    fault.path = "fonts/Face/file";
    fault.status = 503;
    // Two tries get a 503 and the third gets the file, hence the three requests below.
    fault.times = 2;
    mServer->InjectFault(fault);
    ASSERT_EQ(0u, mProxy->DownloadAssetFile("Face", GFileSystemSpec(Target())));
    EXPECT_EQ("bytes", Read(Target()));
    EXPECT_EQ(3u, mServer->GetRequests().size());

    // A font the server does not have: every try fails, nothing is written.
    mServer->ClearRequests();
    const std::string other = mFolder + "/other.otf";
    EXPECT_EQ(CoreErrorCodes::kError, mProxy->DownloadAssetFile("Missing", GFileSystemSpec(other)));
    // A missing font is tried 8 times before the call gives up with the general error.
    EXPECT_EQ(8u, mServer->GetRequests().size());
    EXPECT_FALSE(Exists(other));

    // Nobody logged in: no request at all.
    mServer->ClearRequests();
    // The login is checked before anything is sent, so this case costs no tries.
    mSession->user.clear();
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mProxy->DownloadAssetFile("Face", GFileSystemSpec(other)));
    EXPECT_TRUE(mServer->GetRequests().empty());
    EXPECT_FALSE(Exists(other));
}

TEST_F(GRestFontServerProxyDownloadTest, AFontWithoutIdentifierAsksForNothing)
{
    const std::string target = mFolder + "/new/face.otf";
    // An empty identifier is refused up front, as it would leave no font to name in the URL.
    EXPECT_EQ(CoreErrorCodes::kNotFound, mProxy->DownloadAssetFile("", GFileSystemSpec(target)));
    EXPECT_TRUE(mServer->GetRequests().empty());
    EXPECT_FALSE(Exists(target));
}
