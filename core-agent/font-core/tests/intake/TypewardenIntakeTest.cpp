// The real agent and its real helper: DejaVu as installed, added through the
// SDK's agent link in place and into the vault, and the built-in attribute
// names of a fresh library.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <mutex>
#include <thread>

#include <boost/make_shared.hpp>

#include "FcAgentProcess.h"
#include "FcIntakeTestSupport.h"
#include "FmKillChild.h"
#include "FmTestSandbox.h"
#include "FmAgentTaskLog.h"
#include "GAddFontLocation.h"
#include "GAgentIF.h"
#include "GKSBucket.h"
#include "GKSDiskManager.h"
#include "GKVControlMessages.h"
#include "GMetadataConstants.h"
#include "GOrchidraFileVault.h"
#include "GOrchidraSdk.h"
#include "GShapeforgeConnector.h"
#include "SfTestFonts.h"
#include "GStringUtils.h"
#include "GTaskProxy.h"

namespace
{
// Counts the notifications of one name.
class FcCountingSink : public GAgentIFNotificationHandler
{
public:
    explicit FcCountingSink(const std::string& name) : GAgentIFNotificationHandler(name) {}
    bool HandleNotification(const GKVMessage&) override
    {
        ++mCount;
        return false;
    }
    std::atomic<int> mCount{0};
};

// The client's end of an add: its error items and its outcome.
class FcAddRecorder : public GTaskProxy
{
public:
    void HandleError(const GErrorInfo& error) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        mErrors.push_back(error);
    }
    void HandleTaskFinished(const GErrorInfo& result) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        mResult = result;
        mFinished = true;
    }
    bool WaitFinished()
    {
        return EventuallyTrue(
            [this] {
                std::lock_guard<std::mutex> guard(mLock);
                return mFinished;
            },
            180000);
    }
    bool Finished()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mFinished;
    }
    std::vector<GErrorInfo> Errors()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mErrors;
    }
    GErrorInfo Result()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mResult;
    }

private:
    std::mutex mLock;
    std::vector<GErrorInfo> mErrors;
    GErrorInfo mResult;
    bool mFinished = false;
};

class TypewardenIntakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mAgent.StartService()) << "the agent did not start";
        // The agent's own database, shared through the sandboxed home.
        ASSERT_EQ(0u, GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                               GOrchidraSdk::kSDKHostType_Generic, 0));
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(mDb.mDb, true, false));
        ASSERT_EQ(0u, Link());
    }
    void TearDown() override
    {
        mLink.reset();
        mDb.mDb.reset();
        (void)GOrchidraSdk::ReleaseDatabase();
    }

    // A client's link to the agent, made anew; 0 once it is made.
    TUInt32 Link()
    {
        mLink = std::make_unique<GAgentIF>();
        return mLink->Initialize(GOrchidraConfig::GetClientIPCIdentifier(),
                                 GOrchidraConfig::GetAgentIPCReceiverBaseName(), 15000);
    }
    // Ends the agent as a client asks it to, and drops the link; fails the
    // test unless the agent ended cleanly.
    void StopAgent()
    {
        GKVMessage_Shutdown shutdown;
        GKVMessage stopped;
        ASSERT_EQ(0u, mLink->SendMessage(shutdown, stopped, 10000));
        ASSERT_EQ(0, mAgent.WaitForExit());
        mLink.reset();
    }

    // The request that adds the folder's fonts into the library.
    static GKVMessage AddRequest(const std::string& folder, EAddFontLocation location, unsigned int library)
    {
        GKVMessage msg;
        msg.SetMessageAction("addFontsMessage");
        msg.SetMessageDataValue("paths", GValue(std::vector<std::string>{folder}));
        msg.SetMessageDataValue("fontIds", GValue(std::vector<unsigned int>()));
        msg.SetMessageDataValue("targetWorkgroupID", GValue(library));
        msg.SetMessageDataValue("addLocation", GValue(static_cast<int>(location)));
        return msg;
    }
    GKVMessage Add(const std::string& folder, EAddFontLocation location, unsigned int library)
    {
        GKVMessage msg = AddRequest(folder, location, library);
        GKVMessage reply;
        EXPECT_EQ(0u, mLink->SendMessage(msg, reply, 180000));
        return reply;
    }
    static std::vector<std::string> DejaVuFiles()
    {
        std::vector<GFileSystemSpec> contents;
        (void)GFileSystem::GetFolderContents(GFileSystemSpec(FcDejaVuFolder()), false, contents);
        std::vector<std::string> files;
        for (const GFileSystemSpec& spec : contents)
            if (spec.GetPathExtension() == "ttf")
                files.push_back(spec.GetFullPath());
        std::sort(files.begin(), files.end());
        return files;
    }
    void ExpectBuiltInNamesOnce()
    {
        EXPECT_EQ(static_cast<long long>(GMetadataConstants::GetStyles().size()), mDb.Count("FontStyle"));
        EXPECT_EQ(static_cast<long long>(GMetadataConstants::GetFoundries().size()), mDb.Count("FontFoundry"));
        EXPECT_EQ(static_cast<long long>(GMetadataConstants::GetClassifications().size()),
                  mDb.Count("FontClassification"));
    }

    FcAgentProcess mAgent;
    FcIntakeDatabase mDb;
    std::unique_ptr<GAgentIF> mLink;
};
}  // namespace

TEST_F(TypewardenIntakeTest, InstalledDejaVuInPlaceAndIntoTheVault)
{
    EXPECT_EQ(112u, GMetadataConstants::GetStyles().size());
    EXPECT_EQ(98u, GMetadataConstants::GetFoundries().size());
    EXPECT_EQ(15u, GMetadataConstants::GetClassifications().size());
    ExpectBuiltInNamesOnce();

    const std::vector<std::string> files = DejaVuFiles();
    ASSERT_FALSE(files.empty());
    const unsigned int library = mDb.AddLibrary("DejaVu");
    // Clients that listen learn of the new faces.
    auto changes = boost::make_shared<FcCountingSink>("notification.data-changed");
    ASSERT_EQ(0u, mLink->RegisterNotificationHandler(changes));

    // The agent's start takes the installed fonts as system fonts. The add
    // comes after it, as a user's would: an add that raced it would find
    // the files first and keep them in place.
    const std::string systemFaces =
        "FontFace f JOIN FontFaceFile l ON l.FontFace_id = f.id JOIN AssetFile a ON a.id = "
        "l.AssetFile_id WHERE f.fontLocation = 8 AND a.local_path LIKE '" +
        std::string(FcDejaVuFolder()) + "/%.ttf'";
    ASSERT_TRUE(EventuallyTrue([&] { return mDb.Count(systemFaces) >= static_cast<long long>(files.size()); }, 60000));
    GKVMessage inPlace = Add(FcDejaVuFolder(), kAddFontLocation_InPlace, library);
    ASSERT_EQ("success.ok", inPlace.GetMessageAction()) << inPlace.GetMessageFault();
    std::vector<unsigned int> ids;
    ASSERT_EQ(0u, inPlace.GetMessageDataValue("fontIDs", ids));
    EXPECT_EQ(files.size(), ids.size());
    EXPECT_TRUE(EventuallyTrue([&] { return changes->mCount.load() > 0; }, 10000));
    // Added in place, each file keeps its one face, the system's.
    for (const std::string& file : files)
    {
        const std::string name = FcIntakeDatabase::FcQuery(file, "postscriptname");
        EXPECT_EQ(1, mDb.Count("FontFace f JOIN FontFaceFile l ON l.FontFace_id = f.id JOIN AssetFile a ON a.id = "
                               "l.AssetFile_id WHERE a.local_path = '" +
                               file + "' AND f.postscript_name = '" + name + "'"))
            << file;
    }
    EXPECT_EQ(static_cast<long long>(files.size()), mDb.Count(systemFaces));

    GKVMessage vault = Add(FcDejaVuFolder(), kAddFontLocation_Vault, library);
    ASSERT_EQ("success.ok", vault.GetMessageAction()) << vault.GetMessageFault();
    ASSERT_EQ(0u, vault.GetMessageDataValue("fontIDs", ids));
    EXPECT_EQ(files.size(), ids.size());
    EXPECT_EQ(static_cast<long long>(files.size()), mDb.Count("FontFace WHERE fontLocation = 1"));
    GFileSystemSpec vaultRoot;
    ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vaultRoot));
    for (const std::string& stored :
         mDb.Column("SELECT a.local_path FROM AssetFile a JOIN FontFaceFile l ON l.AssetFile_id = a.id JOIN FontFace f "
                    "ON f.id = l.FontFace_id WHERE f.fontLocation = 1"))
    {
        EXPECT_NE('/', stored.front()) << stored;
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(vaultRoot.GetFullPath() + "/" + stored))) << stored;
    }
    // Adding the same fonts again adds nothing new.
    GKVMessage again = Add(FcDejaVuFolder(), kAddFontLocation_InPlace, library);
    ASSERT_EQ("success.ok", again.GetMessageAction());
    // (The agent's own refresh keeps the system fonts in the system library.)
    EXPECT_EQ(static_cast<long long>(2 * files.size()),
              mDb.Count("FontFaceWorkgroup WHERE FontWorkgroup_id = " + std::to_string(library)));
}

// Through the real agent and helper: a folder holding a font whose names
// hold characters XML cannot carry, and a FIFO. The font is added with its
// names less those characters, at once; the FIFO is passed over.
TEST_F(TypewardenIntakeTest, OddNamesAreAddedAndAFifoPassedOverWithoutWaiting)
{
    const std::string folder = FmTestMakeTempFolder("oddfolder");
    const std::string odd = folder + "/OddSans.ttf";
    SfWriteFile(odd, SfMakeOddNamesFont());
    ASSERT_EQ(0, ::mkfifo((folder + "/Pipe.ttf").c_str(), 0600));
    const unsigned int library = mDb.AddLibrary("Odd");

    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    GKVMessage reply = Add(folder, kAddFontLocation_InPlace, library);
    EXPECT_LT(MsSince(start), GShapeforgeConnector::kReplyWaitTime);
    ASSERT_EQ("success.ok", reply.GetMessageAction()) << reply.GetMessageFault();
    std::vector<unsigned int> ids;
    ASSERT_EQ(0u, reply.GetMessageDataValue("fontIDs", ids));
    ASSERT_EQ(1u, ids.size());
    EXPECT_EQ(1, mDb.Count("FontFace f JOIN FontFaceFile l ON l.FontFace_id = f.id JOIN AssetFile a ON a.id = "
                           "l.AssetFile_id JOIN FontFamily m ON m.id = f.family_id WHERE f.id = " +
                           std::to_string(ids[0]) + " AND f.fontLocation = 2 AND a.local_path = '" + odd +
                           "' AND f.postscript_name = '" + SSfOddNames::kPostScriptName + "' AND m.value = '" +
                           SSfOddNames::kFamily + "' AND f.full_name = '" + SSfOddNames::kFullName + "'"));
    EXPECT_EQ(0, mDb.Count("AssetFile WHERE local_path LIKE '%Pipe.ttf'"));
}

TEST_F(TypewardenIntakeTest, BuiltInNamesAreStoredOnceOverRestarts)
{
    ExpectBuiltInNamesOnce();
    ASSERT_NO_FATAL_FAILURE(StopAgent());
    ASSERT_TRUE(mAgent.StartService());
    ExpectBuiltInNamesOnce();
}

TEST_F(TypewardenIntakeTest, FontsLeftInPlaceMoveIntoTheVault)
{
    // Copies of the installed faces, in a folder of the test's own: the
    // installed files are the system's fonts once the agent's start has taken
    // them (above), so an add of them that raced the start would leave some
    // in place and keep the others as the system's.
    const std::string folder = FmTestMakeTempFolder("inplace");
    std::vector<std::string> files;
    for (const std::string& installed : DejaVuFiles())
    {
        files.push_back(folder + "/" + GFileSystemSpec(installed).GetLastPathComponent());
        std::filesystem::copy_file(installed, files.back());
    }
    ASSERT_FALSE(files.empty());
    const unsigned int library = mDb.AddLibrary("In place");
    GKVMessage inPlace = Add(folder, kAddFontLocation_InPlace, library);
    ASSERT_EQ("success.ok", inPlace.GetMessageAction()) << inPlace.GetMessageFault();
    const std::string inLibrary =
        "FontFace f JOIN FontFaceWorkgroup w ON w.FontFace_id = f.id WHERE w.FontWorkgroup_id = " +
        std::to_string(library);
    const long long faces = mDb.Count(inLibrary);
    ASSERT_GT(faces, 0);

    GKVMessage move;
    move.SetMessageAction("moveInPlaceFontsIntoVault");
    move.SetMessageDataValue("WorkgroupID", GValue(library));
    GKVMessage reply;
    ASSERT_EQ(0u, mLink->SendMessage(move, reply, 180000)) << reply.GetMessageFault();
    EXPECT_EQ("success.ok", reply.GetMessageAction()) << reply.GetMessageFault();
    // The library holds the same fonts, now as copies in the vault; the
    // files left in place stay where they are.
    EXPECT_EQ(faces, mDb.Count(inLibrary + " AND f.fontLocation = 1"));
    EXPECT_EQ(0, mDb.Count(inLibrary + " AND f.fontLocation = 2"));
    for (const std::string& file : files)
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(file))) << file;
}

TEST_F(TypewardenIntakeTest, PathsNoMessageCanCarryAreEachReportedAndTheRestIsAdded)
{
    // Not UTF-8, and a control character: neither can travel in a request to
    // the analysis helper, nor in a reply.
    const std::string folder = FmTestMakeTempFolder("names");
    const struct
    {
        const char* source;
        std::string name;
        const char* shown;
        const char* reason;
    } cases[] = {
        {"DejaVuSans.ttf", "\xFF\xFE.ttf", "%FF%FE.ttf", "The file's path is not valid UTF-8 text."},
        {"DejaVuSansMono.ttf", "\x01.ttf", "%01.ttf", "The file's path holds a control character."},
    };
    for (const auto& c : cases)
        std::filesystem::copy_file(std::string(FcDejaVuFolder()) + "/" + c.source, folder + "/" + c.name);
    std::filesystem::copy_file(std::string(FcDejaVuFolder()) + "/DejaVuSerif.ttf", folder + "/Good.ttf");
    const unsigned int library = mDb.AddLibrary("Names");

    GKVMessage msg = AddRequest(folder, kAddFontLocation_InPlace, library);
    auto recorder = boost::make_shared<FcAddRecorder>();
    ASSERT_EQ(0u, mLink->SendTaskMessage(msg, recorder));
    ASSERT_TRUE(recorder->WaitFinished());

    std::string outcome;
    ASSERT_EQ(0u, recorder->Result().GetErrorCode(outcome));
    EXPECT_EQ("success.ok", outcome);
    const std::string good = folder + "/Good.ttf";
    EXPECT_EQ(1, mDb.Count("FontFace f JOIN FontFaceFile l ON l.FontFace_id = f.id JOIN AssetFile a ON a.id = "
                           "l.AssetFile_id WHERE a.local_path = '" + good + "'"));
    EXPECT_EQ(1, mDb.Count("AssetFile WHERE local_path LIKE '" + folder + "/%'"));

    const std::string folderShown = GStringUtils::EscapeURL(folder, false);
    std::vector<GErrorInfo> errors = recorder->Errors();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        const auto item = std::find_if(errors.begin(), errors.end(), [&](const GErrorInfo& error) {
            std::string shown;
            return error.GetErrorDataValue("OriginalFont", shown) == 0 && shown == folderShown + "/" + c.shown;
        });
        ASSERT_NE(errors.end(), item);
        std::string code, reason, name;
        unsigned int number = 0;
        EXPECT_EQ(0u, item->GetErrorCode(code));
        EXPECT_EQ("GFileSystem::kInvalidCharacterForFileSystemRepresentation", code);
        EXPECT_EQ(0u, item->GetErrorDataValue("ErrorCodeName", name));
        EXPECT_EQ(code, name);
        EXPECT_EQ(0u, item->GetErrorDataValue("TModuleErrorCode", number));
        EXPECT_EQ(GFileSystem::kInvalidCharacterForFileSystemRepresentation, number);
        EXPECT_EQ(0u, item->GetErrorDescription(reason));
        EXPECT_EQ(c.reason, reason);
    }
}

namespace
{
// The folders of the vault below a folder named "temp" (a work folder's
// parent): an add's in the server vaults, the similar-font index's in the
// vault's own. With addsHoldingFiles, only an add's holding a file. Folders
// that go away during the walk (the agent is at work) are passed over.
std::vector<std::string> WorkFoldersIn(const std::string& vault, bool addsHoldingFiles)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(vault, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::filesystem::path& path = it->path();
        if (path.parent_path().filename() != "temp" || !it->is_directory(ec) ||
            (addsHoldingFiles && path.parent_path().parent_path() == vault))
            continue;
        bool holdsFile = !addsHoldingFiles;
        std::error_code inner;
        for (std::filesystem::recursive_directory_iterator sub(path, inner), subEnd;
             !holdsFile && !inner && sub != subEnd; sub.increment(inner))
            holdsFile = sub->is_regular_file(inner);
        if (holdsFile)
            found.push_back(path.string());
    }
    return found;
}

// The font files of the vault (those below its folders; the databases lie
// in its root, and the similar-font index, which the agent writes whenever
// it has indexed new faces, through work folders in the vault's own temp
// folder, is no font), relative to its root. A work folder the agent
// removes while the walk is in it ends that walk, and the vault is walked
// again; a file it removes meanwhile is simply not there.
std::set<std::string> FilesIn(const std::string& vault)
{
    GFileSystemSpec indexFolder;
    EXPECT_EQ(0u, GKSDiskManager::GetSharedInstance().GetKinseekerFolderSpec(indexFolder));
    std::set<std::string> files;
    for (int walk = 0; walk < 20; ++walk)
    {
        files.clear();
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(vault, ec), end;
        for (; !ec && it != end; it.increment(ec))
        {
            std::error_code kind;
            if (it->path() == indexFolder.GetFullPath() || it->path() == vault + "/temp")
                it.disable_recursion_pending();
            else if (it->is_regular_file(kind) && it->path().parent_path() != vault)
                files.insert(it->path().lexically_relative(vault).string());
        }
        if (!ec)
            break;
    }
    return files;
}

// The agent started with the task manager's Info lines in its log, where
// the end of each start-up sequence shows.
class TypewardenIntakeStartupTest : public TypewardenIntakeTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        ASSERT_TRUE(FcLogAgentTasks());
        TypewardenIntakeTest::SetUp();
    }
};
}  // namespace

// A kill while collections are split into the vault's work folders, then a
// start: start-up takes away every work folder the killed agent left. The
// new agent indexes the faces the add stored at once, in work folders of its
// own, so only the folders there at the kill are looked for.
TEST_F(TypewardenIntakeStartupTest, WorkFoldersOfAnAddKilledMidSplitGoAtTheNextStart)
{
    const std::string folder = FmTestMakeTempFolder("collections");
    const std::vector<TByte> collection =
        SfDejaVuCollection({"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf", "DejaVuSans-Bold.ttf"});
    // Many collections, so that the add spends its time splitting them.
    for (int i = 0; i < 24; ++i)
        SfWriteFile(folder + "/Pack" + std::to_string(i) + ".ttc", collection);
    const unsigned int library = mDb.AddLibrary("Collections");
    GFileSystemSpec vaultRoot;
    ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vaultRoot));
    const std::string vault = vaultRoot.GetFullPath();

    // A round whose kill came too late (the add had ended, or had just
    // moved its last split) is run again on a fresh agent.
    bool leftWork = false;
    for (int round = 0; round < 5 && !leftWork; ++round)
    {
        if (round > 0)
        {
            ASSERT_TRUE(mAgent.StartService());
            ASSERT_EQ(0u, Link());
        }
        ASSERT_TRUE(EventuallyTrue([&] { return FcAgentProcess::CompletedStartups() > static_cast<size_t>(round); },
                                   60000));
        GKVMessage msg = AddRequest(folder, kAddFontLocation_Vault, library);
        auto recorder = boost::make_shared<FcAddRecorder>();
        ASSERT_EQ(0u, mLink->SendTaskMessage(msg, recorder));
        (void)EventuallyTrue([&] { return !WorkFoldersIn(vault, true).empty(); }, 120000);
        mAgent.Signal(SIGKILL);
        ASSERT_NE(-1, mAgent.WaitForExit());
        mLink.reset();
        leftWork = !WorkFoldersIn(vault, true).empty();
    }
    ASSERT_TRUE(leftWork) << "no kill met a split in progress";
    const std::vector<std::string> left = WorkFoldersIn(vault, false);

    const size_t startsBefore = FcAgentProcess::CompletedStartups();
    ASSERT_TRUE(mAgent.StartService());
    ASSERT_TRUE(EventuallyTrue([&] { return FcAgentProcess::CompletedStartups() > startsBefore; }, 60000));
    for (const std::string& work : left)
        EXPECT_FALSE(std::filesystem::exists(work)) << work;
    ASSERT_EQ(0u, Link());
}

// Twin files of one face (one font under two names, a Type 1 font as .pfb
// and as .t1 with its metrics): the library stores the face once, so only
// the file its row names stays in the vault; deleting the library and
// recycling leaves the vault without fonts.
TEST_F(TypewardenIntakeStartupTest, TwinFilesOfAStoredFaceLeaveNoCopyInTheVault)
{
    const std::string folder = FmTestMakeTempFolder("twins");
    const std::string x11 = "/usr/share/fonts/X11/Type1/", urw = "/usr/share/fonts/type1/urw-base35/";
    const std::vector<std::pair<std::string, std::string>> files = {
        {SfDejaVuFolder() + "DejaVuSans.ttf", "Sans.ttf"},
        {SfDejaVuFolder() + "DejaVuSans.ttf", "Sans Copy.ttf"},
        {x11 + "C059-Roman.pfb", "C059-Roman.pfb"},
        {urw + "C059-Roman.t1", "C059-Roman.t1"},
        {urw + "C059-Roman.afm", "C059-Roman.afm"},
    };
    for (const auto& file : files)
    {
        if (!std::filesystem::exists(file.first))
            GTEST_SKIP() << file.first << " is not installed";
        std::filesystem::copy_file(file.first, folder + "/" + file.second);
    }
    const unsigned int library = mDb.AddLibrary("Twins");
    ASSERT_TRUE(EventuallyTrue([] { return FcAgentProcess::CompletedStartups() > 0; }, 60000));
    GFileSystemSpec vaultRoot;
    ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vaultRoot));
    const std::string vault = vaultRoot.GetFullPath();

    GKVMessage reply = Add(folder, kAddFontLocation_Vault, library);
    ASSERT_EQ("success.ok", reply.GetMessageAction()) << reply.GetMessageFault();
    const std::string vaultFaces = "FontFace WHERE fontLocation = 1";
    EXPECT_EQ(2, mDb.Count(vaultFaces));
    // The vault as it is once the similar-font index has taken the faces.
    for (const std::string& face : mDb.Column("SELECT id FROM " + vaultFaces))
    {
        const TUInt32 id = static_cast<TUInt32>(std::stoul(face));
        GFileSystemSpec bucket;
        ASSERT_EQ(0u, GKSDiskManager::GetSharedInstance().GetBucketFolderSpec(
                          GKSDiskManager::GetSharedInstance().GetBucketNumberForFont(id), bucket));
        EXPECT_TRUE(EventuallyTrue(
            [&] {
                std::set<TUInt32> indexed;
                return GKSBucket::FastGetBucketFontIDs(bucket, indexed) == 0 && indexed.count(id) == 1;
            },
            60000))
            << "face " << id << " is not indexed";
    }
    const std::vector<std::string> named = mDb.Column(
        "SELECT a.local_path FROM AssetFile a JOIN FontFaceFile l ON l.AssetFile_id = a.id JOIN FontFace f ON "
        "f.id = l.FontFace_id WHERE f.fontLocation = 1");
    EXPECT_EQ(std::set<std::string>(named.begin(), named.end()), FilesIn(vault));
    // Adding them again changes nothing on disk.
    reply = Add(folder, kAddFontLocation_Vault, library);
    ASSERT_EQ("success.ok", reply.GetMessageAction()) << reply.GetMessageFault();
    EXPECT_EQ(std::set<std::string>(named.begin(), named.end()), FilesIn(vault));

    GKVMessage remove;
    remove.SetMessageAction("deleteWorkgroup");
    remove.SetMessageDataValue("WorkgroupID", GValue(library));
    auto removed = boost::make_shared<FcAddRecorder>();
    ASSERT_EQ(0u, mLink->SendTaskMessage(remove, removed));
    ASSERT_TRUE(removed->WaitFinished());
    std::string outcome;
    ASSERT_EQ(0u, removed->Result().GetErrorCode(outcome));
    ASSERT_EQ("success.ok", outcome);
    // A recycle request is answered without a pass while another pass runs
    // (kBusy) or while the recycler is held off (by the start-up sequence
    // or an add): asked until a pass has taken the files.
    EXPECT_TRUE(EventuallyTrue(
        [&] {
            GKVMessage recycle;
            recycle.SetMessageAction("recycleAssets");
            recycle.SetMessageDataValue("recycleAssets", GValue(false));
            GKVMessage recycled;
            if (mLink->SendMessage(recycle, recycled, 60000) == 0 && FilesIn(vault).empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return false;
        },
        60000));
    EXPECT_EQ(0, mDb.Count(vaultFaces));
    EXPECT_EQ(std::set<std::string>(), FilesIn(vault));
}

namespace
{
// The vault's font files (its work folders and the index's buckets left
// out), relative to its root.
// Files that go while the walk runs (the agent is at work) are passed over.
// The durable writer's temporaries anywhere in the vault.
std::vector<std::string> WriterTemporariesIn(const std::string& vault)
{
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(vault, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind("._cvtmp-", 0) == 0)
            found.push_back(it->path().string());
    return found;
}

std::set<std::string> FontFilesIn(const std::string& vault)
{
    std::set<std::string> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(vault, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code kind;
        const std::string file = it->path().lexically_relative(vault).string();
        if (it->is_regular_file(kind) && file.find('/') != std::string::npos && file.rfind("Kinseeker/", 0) != 0 &&
            file.rfind("temp/", 0) != 0 && file.find("/temp/") == std::string::npos)
            files.insert(file);
    }
    return files;
}

// A real corpus that meets the rules of the vault: TrueType fonts, Type 1
// fonts as .t1 with their metrics, and the same faces again as .pfb (twins
// of faces stored already once the .t1 files are in).
std::string CopyKillCorpus()
{
    const std::string folder = FmTestMakeTempFolder("corpus");
    const std::vector<std::pair<std::string, std::string>> sources = {
        {SfDejaVuFolder(), ".ttf"},
        {"/usr/share/fonts/type1/urw-base35/", ".t1"},
        {"/usr/share/fonts/type1/urw-base35/", ".afm"},
        {"/usr/share/fonts/X11/Type1/", ".pfb"},
    };
    std::error_code error;
    for (const auto& [from, extension] : sources)
        for (std::filesystem::directory_iterator it(from, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == extension)
                std::filesystem::copy_file(it->path(), folder + "/" + it->path().filename().string(), error);
    return folder;
}
}  // namespace

// The child half of the kill test: an add of the corpus into the vault
// killed (-9) once the vault holds the given share of the corpus's files,
// a restart, and a re-add of the corpus. The vault then holds exactly the
// files the library lists, and every listed file is there.
TEST_F(TypewardenIntakeStartupTest, DISABLED_KilledAddThenRestartAndReAdd)
{
    const char* share = std::getenv("FM_INTAKE_KILL_AT");
    ASSERT_NE(nullptr, share);
    const std::string folder = CopyKillCorpus();
    // The faces stored in the end are those of the .ttf and .t1 files.
    size_t faces = 0;
    for (const std::string& name : FmTestFolderNames(folder))
        faces += name.size() > 4 && (name.substr(name.size() - 4) == ".ttf" || name.substr(name.size() - 3) == ".t1");
    ASSERT_GT(faces, 40u) << "the corpus's fonts are not installed";
    const size_t killAt = std::max<size_t>(1, static_cast<size_t>(faces * std::atof(share)));
    const unsigned int library = mDb.AddLibrary("Corpus");
    GFileSystemSpec vaultRoot;
    ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vaultRoot));
    const std::string vault = vaultRoot.GetFullPath();
    ASSERT_TRUE(EventuallyTrue([] { return FcAgentProcess::CompletedStartups() > 0; }, 60000));

    GKVMessage msg = AddRequest(folder, kAddFontLocation_Vault, library);
    auto recorder = boost::make_shared<FcAddRecorder>();
    ASSERT_EQ(0u, mLink->SendTaskMessage(msg, recorder));
    (void)EventuallyTrue([&] { return FontFilesIn(vault).size() >= killAt || recorder->Finished(); }, 60000);
    mAgent.Signal(SIGKILL);
    ASSERT_NE(-1, mAgent.WaitForExit());
    mLink.reset();

    const size_t startsBefore = FcAgentProcess::CompletedStartups();
    const size_t sweepsBefore = FmCompletedAgentTasks("vaultleftoverstask");
    ASSERT_TRUE(mAgent.StartService());
    ASSERT_TRUE(EventuallyTrue([&] { return FcAgentProcess::CompletedStartups() > startsBefore; }, 60000));
    ASSERT_TRUE(EventuallyTrue([&] { return FmCompletedAgentTasks("vaultleftoverstask") > sweepsBefore; }, 120000));
    // The copy the kill cut short went with the restart's sweep, before any
    // add of the same name could take it.
    const std::vector<std::string> temporaries = WriterTemporariesIn(vault);
    EXPECT_TRUE(temporaries.empty()) << temporaries.size() << " left, the first " << temporaries.front();
    ASSERT_EQ(0u, Link());
    const GKVMessage reply = Add(folder, kAddFontLocation_Vault, library);
    ASSERT_EQ("success.ok", reply.GetMessageAction()) << reply.GetMessageFault();

    std::set<std::string> listed;
    for (const std::string& path : mDb.Column("SELECT local_path FROM AssetFile"))
        if (!path.empty() && path[0] != '/')
            listed.insert(path);
    const std::set<std::string> files = FontFilesIn(vault);
    std::vector<std::string> unlisted, missing;
    std::set_difference(files.begin(), files.end(), listed.begin(), listed.end(), std::back_inserter(unlisted));
    std::set_difference(listed.begin(), listed.end(), files.begin(), files.end(), std::back_inserter(missing));
    EXPECT_TRUE(unlisted.empty()) << unlisted.size() << " unlisted, the first " << unlisted.front();
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, the first " << missing.front();
    EXPECT_FALSE(listed.empty());
}

// An add into the vault killed early, midway and late: after a restart and
// a re-add, the vault holds exactly what the library lists. Each round runs
// in a child with a home of its own; FM_KILL_ROUNDS repeats them.
TEST(TypewardenIntakeKillTest, AnAddKilledAtThreePointsLeavesOnlyListedFilesInTheVault)
{
    const unsigned rounds = FmKillRounds(1);
    for (unsigned round = 0; round < rounds; ++round)
        for (const char* share : {"0.05", "0.4", "0.85"})
        {
            SCOPED_TRACE(std::string("killed at ") + share);
            const pid_t child = FmStartChild("TypewardenIntakeStartupTest.DISABLED_KilledAddThenRestartAndReAdd",
                                             {std::string("FM_INTAKE_KILL_AT=") + share});
            ASSERT_GT(child, 0);
            EXPECT_EQ(0, FmWaitForChild(child)) << "set FM_KILL_VERBOSE=1 to see the child's output";
        }
}

namespace
{
// The agent's Error lines that name one of the texts.
std::vector<std::string> ErrorLinesNaming(const std::vector<std::string>& texts)
{
    std::vector<std::string> found;
    std::istringstream log(FcAgentProcess::LogText());
    for (std::string line; std::getline(log, line);)
        if (line.find("[Error]") != std::string::npos)
            for (const std::string& text : texts)
                if (line.find(text) != std::string::npos)
                    found.push_back(line);
    return found;
}
}  // namespace

// Outcomes a normal run meets: no exclusion list installed, a folder added
// twice (its faces are duplicates the second time), and clients that end
// as fontctl does, unregistering on their way out. None is an error; the
// duplicate is still told, at Info.
TEST_F(TypewardenIntakeTest, ExpectedOutcomesAreNotLoggedAsErrors)
{
    // The first agent logs at its defaults; the intake's Info lines are
    // wanted from the next one.
    GFileSystemSpec config;
    ASSERT_EQ(0u, GOrchidraConfig::GetConfigFileSpec(config));
    std::filesystem::create_directories(std::filesystem::path(config.GetFullPath()).parent_path());
    std::ofstream(config.GetFullPath()) << "diagnostics.logging-level.FontAdderHandler = Info\n";
    ASSERT_NO_FATAL_FAILURE(StopAgent());
    ASSERT_TRUE(mAgent.StartService());

    const std::string folder = FmTestMakeTempFolder("again");
    std::filesystem::copy_file(SfDejaVuFolder() + "DejaVuSans.ttf", folder + "/DejaVuSans.ttf");
    const unsigned int library = mDb.AddLibrary("Again");
    for (int client = 0; client < 3; ++client)
    {
        ASSERT_EQ(0u, Link());
        ASSERT_EQ(0u, mLink->RegisterNotificationHandler(boost::make_shared<FcCountingSink>("notification.data-changed")));
        GKVMessage reply = Add(folder, kAddFontLocation_Vault, library);
        ASSERT_EQ("success.ok", reply.GetMessageAction()) << reply.GetMessageFault();
        mLink.reset();
    }
    ASSERT_EQ(0u, Link());
    ASSERT_NO_FATAL_FAILURE(StopAgent());

    const std::vector<std::string> errors = ErrorLinesNaming(
        {"kReceiverDisconnected", "kFileNotFound", "kFontAlreadyInDatabase"});
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::string log = FcAgentProcess::LogText();
    EXPECT_NE(std::string::npos, log.find("[Info]\tGShapeforgeResults::kFontAlreadyInDatabase File: \"" + folder +
                                          "/DejaVuSans.ttf\""))
        << log;
    ASSERT_TRUE(mAgent.StartService());
}

namespace
{
// How often the agent's log holds the text.
size_t LogCount(const std::string& text)
{
    const std::string log = FcAgentProcess::LogText();
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

// The agent started with the intake's Info lines too, as its owner: root
// without the capabilities that pass over a file's mode, as a user meets
// the vault.
class TypewardenVaultPlantTest : public TypewardenIntakeStartupTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        GFileSystemSpec config;
        ASSERT_EQ(0u, GOrchidraConfig::GetConfigFileSpec(config));
        std::filesystem::create_directories(std::filesystem::path(config.GetFullPath()).parent_path());
        std::ofstream(config.GetFullPath(), std::ios::app) << "\ndiagnostics.logging-level.FontAdderHandler = Info\n";
        TypewardenIntakeStartupTest::SetUp();
    }
    // Ends the agent and starts it again; true once its start-up sequence
    // ended and the link is made again.
    bool Restart()
    {
        StopAgent();
        if (HasFatalFailure())
            return false;
        const size_t startsBefore = FcAgentProcess::CompletedStartups();
        if (!mAgent.StartServiceAsItsOwner() ||
            !EventuallyTrue([&] { return FcAgentProcess::CompletedStartups() > startsBefore; }, 60000))
            return false;
        return Link() == 0;
    }
    // The first add after a start, of a folder the library holds already:
    // its time in milliseconds.
    long long TimedAdd(const std::string& folder, unsigned int library)
    {
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        GKVMessage reply = Add(folder, kAddFontLocation_Vault, library);
        const long long ms = MsSince(start);
        EXPECT_EQ("success.ok", reply.GetMessageAction()) << reply.GetMessageFault();
        return ms;
    }
    // Vault faces of the library's with the PostScript name.
    long long VaultFacesNamed(const std::string& postScriptName)
    {
        return mDb.Count("FontFace WHERE fontLocation = 1 AND postscript_name = '" + postScriptName + "'");
    }
    long long RowsNaming(const std::string& path)
    {
        return mDb.Count("AssetFile WHERE local_path LIKE '%" + path + "'");
    }
};

std::string CopyFontTo(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to);
    return to;
}
}  // namespace

// Files planted in the standalone vault before a start, beside a control
// timing of the same home before the plant. The sweep takes only the
// user's own regular files: a link to another user's font outside the
// vault, another user's font inside it and a FIFO are neither adopted nor
// read. The user's own font is adopted; the user's empty and non-font
// files go; those in a folder the user cannot write stay, remembered: the
// next start neither analyses nor tries them again, and its first add is
// as fast as in the home before the plant.
TEST_F(TypewardenVaultPlantTest, TheSweepTakesOnlyTheUsersOwnFilesAndClearsWhatItRefuses)
{
    const std::string liberation = "/usr/share/fonts/truetype/liberation/";
    for (const char* name : {"LiberationSans-Regular.ttf", "LiberationSerif-Regular.ttf", "LiberationMono-Regular.ttf"})
        if (!std::filesystem::exists(liberation + name))
            GTEST_SKIP() << liberation << name << " is not installed";
    ASSERT_TRUE(EventuallyTrue([] { return FcAgentProcess::CompletedStartups() > 0; }, 60000));
    const std::string probe = FmTestMakeTempFolder("probe");
    CopyFontTo(SfDejaVuFolder() + "DejaVuSerif.ttf", probe + "/Probe.ttf");
    const unsigned int library = mDb.AddLibrary("Probe");
    GKVMessage first = Add(probe, kAddFontLocation_Vault, library);
    ASSERT_EQ("success.ok", first.GetMessageAction()) << first.GetMessageFault();

    // The control: the first add after a start of this home before the plant.
    ASSERT_TRUE(Restart());
    const long long control = TimedAdd(probe, library);

    GFileSystemSpec vaultRoot;
    ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vaultRoot));
    const std::string plant = vaultRoot.GetFullPath() + "/" + GOrchidraFileVault::GetStandaloneFolderName() + "/" +
                              GOrchidraFileVault::GetLocalVaultFolderName() + "/plant";
    ASSERT_NO_FATAL_FAILURE(StopAgent());

    std::filesystem::create_directories(plant + "/empty");
    std::filesystem::create_directories(plant + "/locked");
    // Another user's font outside the vault, and a link to it inside.
    const std::string elsewhere = FmTestMakeTempFolder("elsewhere");
    const std::string othersFont = CopyFontTo(liberation + "LiberationSans-Regular.ttf", elsewhere + "/font.ttf");
    ASSERT_EQ(0, ::chown(othersFont.c_str(), 65534, 65534));
    std::filesystem::create_symlink(othersFont, plant + "/link-other-font.ttf");
    const std::string othersInVault =
        CopyFontTo(liberation + "LiberationSerif-Regular.ttf", plant + "/other-users-font.ttf");
    ASSERT_EQ(0, ::chown(othersInVault.c_str(), 65534, 65534));
    ASSERT_EQ(0, ::mkfifo((plant + "/pipe.ttf").c_str(), 0600));
    const std::string own = CopyFontTo(liberation + "LiberationMono-Regular.ttf", plant + "/own-font.ttf");
    const std::string othersName = FcIntakeDatabase::FcQuery(othersFont, "postscriptname");
    const std::string othersInVaultName = FcIntakeDatabase::FcQuery(othersInVault, "postscriptname");
    const std::string ownName = FcIntakeDatabase::FcQuery(own, "postscriptname");
    ASSERT_FALSE(othersName.empty() || othersInVaultName.empty() || ownName.empty());
    std::ofstream(plant + "/notes.ttf") << "not a font, only words\n";
    constexpr int kEmptyFiles = 50000;
    for (int i = 0; i < kEmptyFiles; ++i)
        std::ofstream(plant + "/empty/" + std::to_string(i) + ".ttf");
    // The user's own files in a folder the user cannot write: refused, and
    // not removable.
    std::ofstream(plant + "/locked/empty.ttf");
    std::ofstream(plant + "/locked/notes.ttf") << "not a font either\n";
    std::filesystem::permissions(plant + "/locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string keptOut = "is passed over from now on";
    const std::string analysed = "files in the vault that the library does not list are added";

    // One start and one add.
    const size_t sweepsBefore = FmCompletedAgentTasks("vaultleftoverstask");
    const size_t startsBefore = FcAgentProcess::CompletedStartups();
    ASSERT_TRUE(mAgent.StartServiceAsItsOwner());
    ASSERT_TRUE(EventuallyTrue([&] { return FcAgentProcess::CompletedStartups() > startsBefore; }, 60000));
    ASSERT_EQ(0u, Link());
    (void)TimedAdd(probe, library);
    ASSERT_TRUE(EventuallyTrue([&] { return FmCompletedAgentTasks("vaultleftoverstask") > sweepsBefore; }, 120000));

    EXPECT_EQ(0, VaultFacesNamed(othersName));
    EXPECT_EQ(0, VaultFacesNamed(othersInVaultName));
    EXPECT_EQ(0, RowsNaming("link-other-font.ttf"));
    EXPECT_EQ(0, RowsNaming("other-users-font.ttf"));
    EXPECT_EQ(0, RowsNaming("pipe.ttf"));
    // Left as they were.
    EXPECT_TRUE(std::filesystem::is_symlink(plant + "/link-other-font.ttf"));
    EXPECT_TRUE(std::filesystem::exists(othersFont));
    EXPECT_TRUE(std::filesystem::exists(othersInVault));
    EXPECT_TRUE(std::filesystem::is_fifo(plant + "/pipe.ttf"));
    // The user's own font is in the library, its file in the vault.
    ASSERT_EQ(1, VaultFacesNamed(ownName));
    for (const std::string& stored : mDb.Column(
             "SELECT a.local_path FROM AssetFile a JOIN FontFaceFile l ON l.AssetFile_id = a.id JOIN FontFace f ON "
             "f.id = l.FontFace_id WHERE f.fontLocation = 1 AND f.postscript_name = '" +
             ownName + "'"))
        EXPECT_TRUE(std::filesystem::exists(vaultRoot.GetFullPath() + "/" + stored)) << stored;
    // What was refused is gone, or remembered where it could not go.
    EXPECT_EQ(std::vector<std::string>(), FmTestFolderNames(plant + "/empty"));
    EXPECT_FALSE(std::filesystem::exists(plant + "/notes.ttf"));
    EXPECT_TRUE(RowsNaming("plant/own-font.ttf") == 1 || !std::filesystem::exists(own)) << own << " stays unlisted";
    EXPECT_EQ((std::vector<std::string>{"empty.ttf", "notes.ttf"}), FmTestFolderNames(plant + "/locked"));
    EXPECT_EQ(2u, LogCount(keptOut));
    const size_t analysedRuns = LogCount(analysed);

    // The next start reads none of it again.
    ASSERT_TRUE(Restart());
    const long long after = TimedAdd(probe, library);
    EXPECT_LT(after, control + 1000) << "the control took " << control << " ms";
    EXPECT_EQ(2u, LogCount(keptOut));
    EXPECT_EQ(analysedRuns, LogCount(analysed));
    EXPECT_EQ(1, VaultFacesNamed(ownName));
    std::filesystem::permissions(plant + "/locked", std::filesystem::perms::owner_all);
}

// What a durable writer killed during its copy leaves in the vault: its
// temporary, whose lock nobody holds. The start's sweep removes it, and
// nothing else of its form: a temporary whose writer still holds its lock,
// and a FIFO or a folder of such a name, stay as they are.
TEST_F(TypewardenVaultPlantTest, TheSweepRemovesAKilledWritersTemporaryAndNothingElseOfItsForm)
{
    ASSERT_TRUE(EventuallyTrue([] { return FcAgentProcess::CompletedStartups() > 0; }, 60000));
    GFileSystemSpec vaultRoot;
    ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vaultRoot));
    const std::string plant = vaultRoot.GetFullPath() + "/" + GOrchidraFileVault::GetStandaloneFolderName() + "/" +
                              GOrchidraFileVault::GetLocalVaultFolderName() + "/plant";
    ASSERT_NO_FATAL_FAILURE(StopAgent());

    std::filesystem::create_directories(plant);
    const std::string stale = plant + "/._cvtmp-NotoSansKharoshthi-Regular.ttf-46c7e7f2d86c3ac1";
    const std::string held = plant + "/._cvtmp-Held.ttf-0123456789abcdef";
    const std::string fifo = plant + "/._cvtmp-Pipe.ttf-fedcba9876543210";
    const std::string folder = plant + "/._cvtmp-Folder.ttf-00112233445566ff";
    std::ofstream(stale) << std::string(4096, 'x');
    std::ofstream(held) << std::string(4096, 'y');
    // Held as a writer holds its temporary while it copies.
    const int heldFd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(heldFd, 0);
    ASSERT_EQ(0, ::flock(heldFd, LOCK_EX | LOCK_NB));
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    std::filesystem::create_directories(folder);

    const size_t sweepsBefore = FmCompletedAgentTasks("vaultleftoverstask");
    const size_t startsBefore = FcAgentProcess::CompletedStartups();
    ASSERT_TRUE(mAgent.StartServiceAsItsOwner());
    ASSERT_TRUE(EventuallyTrue([&] { return FcAgentProcess::CompletedStartups() > startsBefore; }, 60000));
    ASSERT_TRUE(EventuallyTrue([&] { return FmCompletedAgentTasks("vaultleftoverstask") > sweepsBefore; }, 120000));
    ASSERT_EQ(0u, Link());

    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::is_regular_file(held));
    EXPECT_EQ(4096u, std::filesystem::file_size(held));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    ::close(heldFd);
}
