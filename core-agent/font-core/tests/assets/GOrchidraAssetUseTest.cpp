// Use checks, acquisition and the upload bytes of a face.

#include "AssetTestSupport.h"

#include <unistd.h>

#include <functional>

#include "CoreErrorCodes.h"
#include "FcTestClient.h"
#include "FcTestSupport.h"
#include "GAgentNotificationManager.h"
#include "GFontManagerConstants.h"
#include "GFile.h"
#include "GMIMEEncoding.h"
#include "GOrchidraAssetRef.h"
#include "GZipDirectory.h"

namespace
{
typedef GOrchidraAssetManager M;

// In use and preview-only, as the recycler asks while holding the asset.
std::pair<bool, bool> UseOf(TUInt32 asset, bool exclusive = false)
{
    M& manager = M::GetSharedInstance();
    // The use check answers kNotFound for an asset nobody holds, so the coordinator is taken
    // before the question and given back after it.
    M::TCoordinatorPtr held;
    EXPECT_EQ(0u, manager.GetAssetCoordinator(asset, held));
    // Both start as true, so a false in the returned pair was written by the call.
    bool inUse = true, previewOnly = true;
    EXPECT_EQ(0u, manager.GetIsAssetFileInUse(asset, exclusive, inUse, previewOnly));
    EXPECT_EQ(0u, manager.ReleaseAssetCoordinator(held));
    return {inUse, previewOnly};
}
}  // namespace

// Every step asks about asset 10 of face 1 until the server part, and each removes its rows or
// holders before the next, so an answer has a single cause.
TEST_F(FcAssetTest, UseChecksSeeHoldersActivationsAndPreviews)
{
    AddVaultFace(1, 10);
    EXPECT_EQ(std::make_pair(false, false), UseOf(10));
    EXPECT_EQ(std::make_pair(false, false), UseOf(10, true));

    // Another holder in the agent: count 3, in use whatever the database says.
    {
        // The reference lives only in this block. Its end lets the asset go, so the activation
        // rows below are judged without a second holder.
        GOrchidraAssetRef other;
        ASSERT_EQ(0u, other.Retain(10, kAcquireAssetHint_Activate));
        EXPECT_EQ(std::make_pair(true, false), UseOf(10));
    }
    // OS activations count unless inactive-user-permanent (8) or without id.
    const struct
    {
        const char* status;
        int activationID;
        bool inUse;
    } rows[] = {{"1", 5, true}, {"8", 5, false}, {"1", 0, false}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::string(r.status) + "/" + std::to_string(r.activationID));
        // Without this the round before would still count: the row with status 1 and activation id
        // 5 would make the "8" round come out as in use.
        Exec("DELETE FROM FontActivationFile; DELETE FROM FontActivation;");
        Exec("INSERT INTO FontActivation (id, face_id, user_id, status, activationID) VALUES (1, 1, NULL, '" +
             std::string(r.status) + "', " + std::to_string(r.activationID) + ");"
             "INSERT INTO FontActivationFile (FontActivation_id, AssetFile_id) VALUES (1, 10);");
        // The second half stays false in each round, because an activation is not a preview:
        // status 1 with id 5 gives (true, false).
        EXPECT_EQ(std::make_pair(r.inUse, false), UseOf(10));
    }
    // The last round leaves its rows behind. They go first, so that the answer below comes from
    // the preview alone.
    Exec("DELETE FROM FontActivationFile; DELETE FROM FontActivation;");
    // A preview of any process, an ended one included: in use, preview only.
    Exec("INSERT INTO FontPreviewActivation (id, fontface_id, processId, activation_token) VALUES (1, 1, 4000000001, 3);"
         "INSERT INTO FontPreviewActivationFile (FontPreviewActivation_id, AssetFile_id) VALUES (1, 10);");
    EXPECT_EQ(std::make_pair(true, true), UseOf(10));
    bool previewed = false;
    ASSERT_EQ(0u, Manager().GetIsAssetFilePreviewedOutsideClient(10, previewed));
    EXPECT_TRUE(previewed);
    // The asset is named only in FontPreviewActivationFile, so the deletion has to follow that
    // link to reach the FontPreviewActivation row counted next.
    ASSERT_EQ(0u, Manager().DeletePreviewActivationsForAssetID(10));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontPreviewActivation"));

    // Without holding the coordinator: kNotFound, the count back where it was.
    bool inUse = true, previewOnly = true;
    EXPECT_EQ(CoreErrorCodes::kNotFound, Manager().GetIsAssetFileInUse(10, false, inUse, previewOnly));
    // It was true before the call, so the output is reset even though the call fails.
    EXPECT_FALSE(inUse);
    EXPECT_EQ(0u, Manager().GetCoordinatorRefCount(10));
    // An unknown asset gives the same code as a known one that is not held; the code alone does
    // not tell them apart.
    EXPECT_EQ(CoreErrorCodes::kNotFound, Manager().GetIsAssetFileInUse(999, false, inUse, previewOnly));

    // Font-server assets are those with a font identifier.
    AddFace(2, "Server");
    AddAsset(20, "SA/s/Server/Server.otf", true, false, "Server:CRV:1");
    Link(2, 20);
    bool isServer = false;
    // The flag goes from false to true to false over these two calls, so neither answer can be a
    // value left from before.
    ASSERT_EQ(0u, Manager().GetIsFontServerAsset(20, isServer));
    EXPECT_TRUE(isServer);
    ASSERT_EQ(0u, Manager().GetIsFontServerAsset(10, isServer));
    EXPECT_FALSE(isServer);
    EXPECT_EQ(CoreErrorCodes::kNotFound, Manager().GetIsFontServerAsset(999, isServer));
}

// The steps share one database and build on each other: asset 10 is acquired while its file exists
// and again after its deletion, and the server link set midway also serves the last step.
TEST_F(FcAssetTest, AcquisitionUsesFilesInPlaceAndMarksGoneOnesMissing)
{
    AddVaultFace(1, 10);
    // With the file present the hint must not change the result, so the values 0 to 7 are all
    // tried.
    for (TUInt32 hint = 0; hint <= 7; ++hint)
        EXPECT_EQ(0u, Manager().AcquireAssetFile(10, static_cast<EAcquireAssetHint>(hint))) << hint;
    EXPECT_TRUE(Flag(10, "isReady"));

    // A font kept in place whose file is gone: missing, again on every try.
    const std::string kept = FmTestMakeTempFolder("kept") + "/Kept.ttf";
    // A copy in a temporary folder, so the test can delete it and leave the installed font alone.
    ASSERT_EQ(0u, GFileSystem::OSCopyFileTo(GFileSystemSpec(kDejaVuSans), GFileSystemSpec(kept)));
    AddFace(2, "Kept", 2);
    AddAsset(20, kept, true, true);
    Link(2, 20);
    // Succeeds while the file is there, which ties the later failure to the deletion alone.
    ASSERT_EQ(0u, Manager().AcquireAssetFile(20, kAcquireAssetHint_Activate));
    ASSERT_EQ(0u, GFileSystem::OSDeleteFile(GFileSystemSpec(kept)));
    // These checks pin down the case: the file is gone, the row still names it, and the path lies
    // outside the vault. A vault file that is gone gets a different answer, as asset 10 shows
    // below.
    ASSERT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(kept)));
    ASSERT_EQ(kept, Text("SELECT local_path FROM AssetFile WHERE id = 20"));
    {
        M::TFileVaultPtr vault = Manager().GetFileVault();
        ASSERT_FALSE(vault->IsPathSpecInVault(GFileSystemSpec(kept))) << vault->GetRoot().GetFullPath() << " " << kept;
    }
    {
        // The clients hear of it, on every try.
        FcFastIPCSettings fastIPC;
        // Declared after fastIPC, so it is constructed after those settings and destroyed before
        // them.
        FcTestClient client;
        const std::string name = GFontManagerConstants::GetNotificationName_FontActivationChange();
        GAgentNotificationManager& notifications = GAgentNotificationManager::GetSharedInstance();
        // Registration comes before the acquisitions, since the client has to be known when the
        // change is announced.
        ASSERT_EQ(0u, notifications.RegisterClientForNotification(client.GetName(), name));
        // In the second run the activation already has status 7, and the notification must still
        // be sent although the status does not change.
        for (int run = 0; run < 2; ++run)
        {
            EXPECT_EQ(M::kFontMissing, Manager().AcquireAssetFile(20, kAcquireAssetHint_Activate));
            EXPECT_EQ("7", Text("SELECT status FROM FontActivation WHERE face_id = 2"));
            GKVMessage note;
            EXPECT_TRUE(client.WaitForAction(name, note)) << run;
        }
        (void)notifications.UnregisterClientForNotification(client.GetName(), name);
    }
    // The same in a client mode: kFileNotFound, nothing marked.
    Exec("DELETE FROM FontActivationFile; DELETE FROM FontActivation;");
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eClientServer, true));
    EXPECT_EQ(GFileSystem::kFileNotFound, Manager().AcquireAssetFile(20, kAcquireAssetHint_Activate));
    // Both tables were emptied just before, so a row here could come only from this acquisition.
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontActivation"));
    // The steps below expect standalone mode again.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));

    // A local vault file removed: kFileNotFound, no fetch.
    auto server = std::make_shared<FcFakeServerLink>();
    Manager().SetServerLink(server);
    // The result is not checked here: were the file still there, the acquisition below would
    // return 0 and the test would fail.
    GFileSystem::OSDeleteFile(GFileSystemSpec(mVault + "/TT/Sample/Face1/DejaVuSans.ttf"));
    EXPECT_EQ(GFileSystem::kFileNotFound, Manager().AcquireAssetFile(10, kAcquireAssetHint_Activate));
    EXPECT_EQ(0, server->mFetches);

    // A face made for the classic Mac: refused before any coordinator.
    AddFace(3, "MacOnly", 1, 0);
    // No file is put at this path. Getting the platform code and not kFileNotFound shows that the
    // platform is looked at before the file.
    AddAsset(30, "TT/Mac/MacOnly");
    Link(3, 30);
    EXPECT_EQ(M::kFontPlatformIncompatibility, Manager().AcquireAssetFile(30, kAcquireAssetHint_Preview));
    EXPECT_EQ(0u, Manager().GetCoordinatorRefCount(30));

    // A font-server file missing while nobody is logged in: not fetched.
    AddFace(4, "Server");
    AddAsset(40, "SA/s/Server/Server.ttf", true, false, "Server:CRV:1");
    Link(4, 40);
    server->mLoggedIn = false;
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, Manager().AcquireAssetFile(40, kAcquireAssetHint_Activate));
    // The count runs on from the asset 10 case, so 0 covers both acquisitions.
    EXPECT_EQ(0, server->mFetches);
    EXPECT_FALSE(Flag(40, "isReady"));
}

// AcquireAssetFile and Retain each take either an asset id or a row from GetFaceAssetFiles. Such a
// row is a snapshot, so it is read after the case has set up its files and flags.
TEST_F(FcAssetTest, AcquiringAFileReadAheadEndsAsAcquiringItByItsID)
{
    // Each case twice, alike: its face (and asset) read ahead in one query
    // and acquired from what was read, and its twin 100 higher acquired by
    // id; the code, the ready flag and the holders must come out the same.
    const char* const ebGaramond = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
    const char* const latinModern = "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf";
    const char* const herosCn = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheroscn-regular.otf";
    const struct
    {
        const char* name;
        // Takes the ids as arguments so that one recipe can build both twins.
        std::function<void(int face, int asset)> make;
    } cases[] = {
        {"a ready vault file",
         [&](int face, int asset)
         {
             AddVaultFace(face, asset, "EBGaramond12-Regular.otf", ebGaramond);
             Exec("UPDATE AssetFile SET isReady = 1 WHERE id = " + std::to_string(asset));
         }},
        {"a vault file not marked ready",
         [&](int face, int asset) { AddVaultFace(face, asset, "lmroman10-regular.otf", latinModern); }},
        {"a ready vault file gone",
         [&](int face, int asset)
         {
             const std::string path = AddVaultFace(face, asset, "texgyreheroscn-regular.otf", herosCn);
             Exec("UPDATE AssetFile SET isReady = 1 WHERE id = " + std::to_string(asset));
             // An ASSERT inside a lambda leaves only the lambda: the failure is recorded, but the
             // loop below goes on with the case.
             ASSERT_EQ(0u, GFileSystem::OSDeleteFile(GFileSystemSpec(path)));
         }},
        {"a ready face of the classic Mac",
         [&](int face, int asset)
         {
             // The face number goes into name and path, so twins such as 4 and 104 do not share a
             // file path.
             AddFace(face, "MacOnly" + std::to_string(face), 1, 0);
             AddAsset(asset, "TT/Mac/MacOnly" + std::to_string(face), true, true);
             Link(face, asset);
         }},
    };
    int face = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Faces 1 to 4 get assets 10 to 40, and their twins 101 to 104 get 110 to 140, so no id is
        // used twice.
        const int asset = 10 * face;
        c.make(face, asset);
        c.make(face + 100, asset + 100);
        std::vector<GOrchidraSql::SFaceAssetFile> files;
        ASSERT_EQ(0u, GOrchidraSql::GetFaceAssetFiles(mDb, {static_cast<TUInt32>(face)}, files));
        ASSERT_EQ(1u, files.size());
        std::string byID;
        ASSERT_EQ(0u, GOrchidraSql::GetAssetFileLocalPath(mDb, static_cast<TUInt32>(asset), byID));
        EXPECT_EQ(byID, files[0].localPath);
        EXPECT_EQ(static_cast<TUInt32>(asset), files[0].assetID);

        const TUInt32 readAhead = Manager().AcquireAssetFile(files[0], kAcquireAssetHint_Activate);
        // The twin has its own row, so what the first acquisition marked cannot influence this
        // one. The codes are compared with each other, not with a fixed value.
        const TUInt32 byItsID = Manager().AcquireAssetFile(static_cast<TUInt32>(asset + 100), kAcquireAssetHint_Activate);
        EXPECT_EQ(byItsID, readAhead);
        EXPECT_EQ(Flag(asset + 100, "isReady"), Flag(asset, "isReady"));
        EXPECT_EQ(0u, Manager().GetCoordinatorRefCount(static_cast<TUInt32>(asset)));
        // Held through a reference: the count stays raised until it goes.
        {
            GOrchidraAssetRef ref;
            // The same snapshot is used a second time, after an acquisition that may have changed
            // the ready flag in the database; the code must not differ.
            EXPECT_EQ(byItsID, ref.Retain(files[0], kAcquireAssetHint_Activate));
            // This holds in all four cases, failed ones included: Retain joins the coordinator
            // even when the acquisition is refused, while the plain acquisition above leaves no
            // holder.
            EXPECT_EQ(1u, Manager().GetCoordinatorRefCount(static_cast<TUInt32>(asset)));
        }
        EXPECT_EQ(0u, Manager().GetCoordinatorRefCount(static_cast<TUInt32>(asset)));
        ++face;
    }
}

TEST_F(FcAssetTest, UploadBytesInTheirThreeForms)
{
    // A plain file: its bytes, no work folder.
    AddVaultFace(1, 10);
    std::vector<TByte> bytes, original;
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(kDejaVuSans), original));
    // The argument is a face id, not an asset id. The files linked to the face, and whether a lone
    // file has a resource fork, decide the form of the bytes.
    ASSERT_EQ(0u, Manager().GetFontUploadBytes(1, bytes));
    EXPECT_EQ(original, bytes);

    // A file with a resource fork: its AppleSingle form.
    const std::string forked = AddVaultFace(2, 20, "Forked");
    {
        GMIMEEncoding::SAppleFile packed;
        packed.fileName = "Forked";
        packed.dataFork = original;
        packed.hasDataFork = true;
        packed.resourceFork = {1, 2, 3, 4};
        packed.hasResourceFork = true;
        // Decoding onto a path writes both forks, which is how the test gets a file with a
        // resource fork.
        ASSERT_EQ(0u, GMIMEEncoding::AppleSingleDecode(GMIMEEncoding::Pack(packed, 0), GFileSystemSpec(forked)));
    }
    // If the fork had not been kept, the file would count as plain and the checks below would not
    // test the AppleSingle form.
    ASSERT_TRUE(GFileSystem::OSHasResourceFork(GFileSystemSpec(forked)));
    ASSERT_EQ(0u, Manager().GetFontUploadBytes(2, bytes));
    std::vector<TByte> data, resource;
    ASSERT_EQ(0u, GMIMEEncoding::AppleSingleDecode(bytes, data, resource));
    EXPECT_EQ(original, data);
    EXPECT_EQ((std::vector<TByte>{1, 2, 3, 4}), resource);

    // A main file and a printer file: a zip of both AppleSingle forms.
    AddVaultFace(3, 30, "Font.ttf");
    PutInVault("TT/Sample/Face3/FontBol", kDejaVuSansBold);
    // The false makes this the printer file, which shows in the member name: Font.ttf becomes
    // Font.ttf.s.as and FontBol becomes FontBol.p.as.
    AddAsset(31, "TT/Sample/Face3/FontBol", false);
    Link(3, 31);
    ASSERT_EQ(0u, FcRunOnGThread([&] { return Manager().GetFontUploadBytes(3, bytes); }));
    const std::string unpacked = FmTestMakeTempFolder("unzip");
    // The archive gets a folder of its own, so the listing of the unpacked folder shows only its
    // members.
    const std::string zipPath = FmTestMakeTempFolder("zip") + "/upload.zip";
    {
        GFile out;
        ASSERT_EQ(0u, out.Open(GFileSystemSpec(zipPath), GFile::eWrite | GFile::eBinary));
        ASSERT_EQ(0u, out.Write(bytes));
        // Closed before the extraction opens the same path, so the whole archive is on disk by
        // then.
        ASSERT_EQ(0u, out.Close());
    }
    ASSERT_EQ(0u, FcRunOnGThread([&] {
        GZipDirectory zip;
        return zip.Extract(GFileSystemSpec(zipPath), GFileSystemSpec(unpacked));
    }));
    EXPECT_EQ((std::vector<std::string>{"Font.ttf.s.as", "FontBol.p.as"}), FmTestFolderNames(unpacked));
    // Both members are AppleSingle, the main one too (it has no fork).
    std::vector<TByte> bold, member;
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(kDejaVuSansBold), bold));
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(unpacked + "/Font.ttf.s.as"), member));
    ASSERT_EQ(0u, GMIMEEncoding::AppleSingleDecode(member, data, resource));
    EXPECT_EQ(original, data);
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(unpacked + "/FontBol.p.as"), member));
    ASSERT_EQ(0u, GMIMEEncoding::AppleSingleDecode(member, data, resource));
    EXPECT_EQ(bold, data);

    // No file at all: kNotFound, nothing read.
    AddFace(9, "NoFiles");
    // The vector still holds the zip of face 3, so finding it empty afterwards shows that the
    // failing call cleared it.
    EXPECT_EQ(CoreErrorCodes::kNotFound, Manager().GetFontUploadBytes(9, bytes));
    EXPECT_TRUE(bytes.empty());
}
