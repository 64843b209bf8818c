// Fetching font-server files into the vault: plain, AppleSingle and zip
// packages, and archives that try to reach outside.

#include "AssetTestSupport.h"

#include <minizip/zip.h>

#include "CoreErrorCodes.h"
#include "GFile.h"
#include "GMIMEEncoding.h"
#include "GOrchidraAssetRef.h"

namespace
{
typedef GOrchidraAssetManager M;

// The result of Read is not passed on; callers notice a missing file only because the bytes differ
// from those they expect.
std::string FileBytes(const char* path)
{
    std::string text;
    std::vector<TByte> bytes;
    GFile::Read(GFileSystemSpec(path), bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Only the data fork is filled. The name goes inside the package, where the tests use it to show
// that it has no say in where the file lands.
std::string AppleSingleOf(const std::string& data, const std::string& name)
{
    GMIMEEncoding::SAppleFile file;
    file.fileName = name;
    file.dataFork.assign(data.begin(), data.end());
    file.hasDataFork = true;
    return GMIMEEncoding::Pack(file, 0);
}

// A zip written member by member with the names given, as any server could.
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& members)
{
    const std::string path = FmTestMakeTempFolder("zip") + "/package.zip";
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& m : members)
    {
        zip_fileinfo info = {};
        // The member name is written unchanged, so a test can store names such as
        // "../../escape.s.as" that an ordinary packing tool might alter.
        zipOpenNewFileInZip64(zf, m.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zf, m.second.data(), static_cast<unsigned>(m.second.size()));
        zipCloseFileInZip(zf);
    }
    // Closing writes the archive's central directory, without which it cannot be opened; the bytes
    // may be read only after this.
    zipClose(zf, nullptr);
    return FileBytes(path.c_str());
}

class FcAssetDownloadTest : public FcAssetTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the rows below need its database and the parent rows.
        FcAssetTest::SetUp();
        mServer = std::make_shared<FcFakeServerLink>();
        Manager().SetServerLink(mServer);
        AddFace(1, "Server");
        // Asset 10 has a font identifier but is not ready and has no file on disk, so acquiring it
        // has to go to the server link.
        AddAsset(10, "SA/s/Server/Server.ttf", true, false, "Server:CRV:1");
        Link(1, 10);
    }
    TUInt32 Acquire(TUInt32 asset)
    {
        // Runs on a GThread because the bytes served may be a zip. Capturing by reference is fine,
        // as the call returns only after the work is done.
        return FcRunOnGThread([&] { return Manager().AcquireAssetFile(asset, kAcquireAssetHint_OfflineDownload); });
    }
    std::string VaultBytes(const std::string& relative) { return FileBytes((mVault + "/" + relative).c_str()); }

    // Shared with the manager, so a test can change the bytes or log out between two calls.
    std::shared_ptr<FcFakeServerLink> mServer;
};
}  // namespace

TEST_F(FcAssetDownloadTest, PlainAndAppleSingleFilesLandAtTheAssetPath)
{
    const std::string font = FileBytes(kDejaVuSans);
    mServer->mBytes = font;
    ASSERT_EQ(0u, Acquire(10));
    EXPECT_EQ("Server:CRV:1", mServer->mLastIdentifier);
    EXPECT_EQ(font, VaultBytes("SA/s/Server/Server.ttf"));
    EXPECT_TRUE(Flag(10, "isReady"));
    // Present now: no second fetch.
    ASSERT_EQ(0u, Acquire(10));
    // The count is still 1 after two calls, so the second was met from the vault.
    EXPECT_EQ(1, mServer->mFetches);

    AddFace(2, "Packed");
    // The mime type is what sets this row apart from asset 10: its bytes are unpacked before they
    // are stored, while those of asset 10, with an empty type, are stored as they came.
    AddAsset(20, "SA/s/Packed/Packed.ttf", true, false, "Packed:CRV:1", "applesingle");
    Link(2, 20);
    mServer->mBytes = AppleSingleOf(font, "whatever-the-server-says");
    ASSERT_EQ(0u, Acquire(20));
    EXPECT_EQ(font, VaultBytes("SA/s/Packed/Packed.ttf"));
    EXPECT_TRUE(Flag(20, "isReady"));

    // Logged out meanwhile: the client's answer, nothing written.
    AddFace(3, "Later");
    AddAsset(30, "SA/s/Later/Later.ttf", true, false, "Later:CRV:1");
    Link(3, 30);
    mServer->mLoggedIn = false;
    // The link's own error code comes through unchanged, so a caller can tell a missing login from
    // a failed download.
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, Acquire(30));
    EXPECT_FALSE(Flag(30, "isReady"));
}

TEST_F(FcAssetDownloadTest, ZipMembersGoToTheirRowsPaths)
{
    const std::string regular = FileBytes(kDejaVuSans), bold = FileBytes(kDejaVuSansBold);
    // The second row shares face and font identifier with asset 10, so one package holds the files
    // of both.
    AddAsset(11, "SA/s/Server/ServerBol", false, false, "Server:CRV:1");
    Link(1, 11);
    // The member's role letter picks the row, not its name: "Chosen.s.as" becomes Server.ttf and
    // "ChosenBol.p.as" becomes ServerBol. The text file has no role and is passed over.
    mServer->mBytes = ZipOf({{"notes.txt", "hello"},
                             {"Chosen.s.as", AppleSingleOf(regular, "Chosen")},
                             {"ChosenBol.p.as", AppleSingleOf(bold, "ChosenBol")}});
    ASSERT_EQ(0u, Acquire(10));
    EXPECT_EQ(regular, VaultBytes("SA/s/Server/Server.ttf"));
    EXPECT_EQ(bold, VaultBytes("SA/s/Server/ServerBol"));
    // The whole folder is listed, so a leftover such as the package, a temporary file or notes.txt
    // would show up too.
    EXPECT_EQ((std::vector<std::string>{"Server.ttf", "ServerBol"}), FmTestFolderNames(mVault + "/SA/s/Server"));
    // The printer file came with its main file: found in place, marked ready.
    ASSERT_EQ(0u, Acquire(11));
    EXPECT_TRUE(Flag(11, "isReady"));
    EXPECT_EQ(1, mServer->mFetches);
}

TEST_F(FcAssetDownloadTest, HostileArchivesPlaceNothing)
{
    const std::string regular = FileBytes(kDejaVuSans);
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> members;
        // The general error stands for any failure in this table; only the other codes are
        // compared exactly.
        TUInt32 expected;
    } cases[] = {
        {"climbs out", {{"../../escape.s.as", AppleSingleOf(regular, "x")}}, CoreErrorCodes::kError},
        {"absolute", {{"/tmp/escape.s.as", AppleSingleOf(regular, "x")}}, CoreErrorCodes::kError},
        {"unknown role", {{"A.x.as", AppleSingleOf(regular, "x")}}, CoreErrorCodes::kNotFound},
        {"no members", {{"readme.txt", "text"}}, GFileSystem::kFileNotFound},
        {"damaged member", {{"A.s.as", "not AppleSingle at all"}}, CoreErrorCodes::kError},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One asset can serve all rows because each refusal leaves it without a file and not
        // ready, so the next call downloads again.
        mServer->mBytes = ZipOf(c.members);
        const TUInt32 err = Acquire(10);
        EXPECT_NE(0u, err);
        if (c.expected != CoreErrorCodes::kError)
        {
            EXPECT_EQ(c.expected, err);
        }
        EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(mVault + "/SA/s/Server/Server.ttf")));
        // This is where the climbing name would lead: two folders up from SA/s/Server is SA. The
        // path below /tmp belongs to the absolute name.
        EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(mVault + "/SA/escape.s.as")));
        EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec("/tmp/escape.s.as")));
        EXPECT_FALSE(Flag(10, "isReady"));
    }
}

TEST_F(FcAssetDownloadTest, DownloadRequestsAndPlatformRefusals)
{
    std::string url, mime;
    // The outputs start with values that must not survive: a header that has to be cleared and a
    // flag that has to become false.
    M::THeaderMap headers{{"stale", "1"}};
    bool direct = true;
    ASSERT_EQ(0u, Manager().GetAssetDownloadURL(10, url, mime, headers, direct));
    EXPECT_EQ("Server:CRV:1", url);
    EXPECT_FALSE(direct);
    EXPECT_TRUE(headers.empty());
    Exec("UPDATE AssetFile SET fuid = 'AAAAAAAA-2222-3333-4444-555555555555' WHERE id = 10");
    ASSERT_EQ(0u, Manager().GetAssetDownloadURL(10, url, mime, headers, direct));
    // With a fuid on the row the call still succeeds but gives an empty URL, so callers have to
    // check the text as well as the result.
    EXPECT_EQ("", url);
    EXPECT_EQ(CoreErrorCodes::kNotFound, Manager().GetAssetDownloadURL(999, url, mime, headers, direct));

    // Starts as true and is expected to change with each of the next two calls, so an output left
    // unwritten would be noticed.
    bool compatible = true;
    ASSERT_EQ(0u, Manager().IsPlatformTypeCompatible(kPlatform_Mac, compatible));
    EXPECT_FALSE(compatible);
    ASSERT_EQ(0u, Manager().IsPlatformTypeCompatible(kPlatform_CrossPlatform, compatible));
    EXPECT_TRUE(compatible);
    // No platform and an unlisted value are errors, not a plain "incompatible".
    EXPECT_EQ(CoreErrorCodes::kNotSupported, Manager().IsPlatformTypeCompatible(kPlatform_None, compatible));
    EXPECT_EQ(CoreErrorCodes::kNotSupported,
              Manager().IsPlatformTypeCompatible(static_cast<EPlatformType>(3), compatible));

    // A Mac face: the download succeeds with nothing fetched.
    Exec("UPDATE FontFace SET platform = '0' WHERE id = 1");
    EXPECT_EQ(0u, FcRunOnGThread([&] { return Manager().DownloadAssetFile(10); }));
    EXPECT_EQ(0, mServer->mFetches);
    // The result was 0, yet no file came: success here does not mean that the asset is ready, so
    // the flag has to be looked at.
    EXPECT_FALSE(Flag(10, "isReady"));
    // A main file linked to two faces: refused, nothing fetched.
    Exec("UPDATE FontFace SET platform = '2' WHERE id = 1");
    // The platform is back to the one that was accepted before, which leaves the second linked
    // face as the only ground for refusal.
    AddFace(2, "Twin");
    Link(2, 10);
    EXPECT_EQ(CoreErrorCodes::kError, FcRunOnGThread([&] { return Manager().DownloadAssetFile(10); }));
    EXPECT_EQ(0, mServer->mFetches);
}
