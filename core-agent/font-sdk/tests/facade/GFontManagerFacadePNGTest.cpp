/*
 * Covers the PNG previews of fonts: the order of requests, rendering from a file, cache paths and
 * URLs, and the batches that RenderFontNamePreviewPNGs hands to a background thread. A batch's
 * result comes back through a callback, which stores it in a global list under a lock; the tests
 * poll that list's size and then look at the entry. The number of acquireFontFaceAssets messages
 * at the fake agent shows whether a preview was drawn or taken from the cache or the server. Tests
 * that change the process-wide settings put them back at their end.
 */
#include "FontManagerTestSupport.h"

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <queue>

#include "CoreErrorCodes.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "GPNGCodec.h"
#include "FmTestHttpServer.h"

namespace
{
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// What the completion callback received.
std::mutex gMapsLock;
// One element per finished batch, keyed by face id. In an entry, first.first holds the image bytes
// and second.first the path of the cache file. Read and written under gMapsLock, as the callback
// and the test run on different threads.
std::vector<GFontManagerFacade::TPNGMap> gMaps;

// The map is copied because the reference is to the caller's object, which need not outlive this
// call.
TUInt32 RecordMap(GFontManagerFacade::TPNGMap& pngMap)
{
    std::lock_guard<std::mutex> lock(gMapsLock);
    gMaps.push_back(pngMap);
    return 0;
}

size_t MapCount()
{
    std::lock_guard<std::mutex> lock(gMapsLock);
    return gMaps.size();
}

GFontManagerFacade::PNGRenderRequest Request(TUInt32 priority, const std::string& name, TUInt32 id = 0)
{
    GFontManagerFacade::PNGRenderRequest request;
    request.priority = priority;
    request.displayName = name;
    request.fontID = id;
    return request;
}

// Dark pixels of a PNG.
size_t DarkPixels(const std::vector<TByte>& png, TUInt32& width, TUInt32& height)
{
    std::vector<TByte> rgba;
    EXPECT_EQ(0u, GPNGCodec::DecodeRGBA(png, 4096, 4096, width, height, rgba));
    size_t dark = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        dark += rgba[i] < 128 ? 1 : 0;
    return dark;
}
}  // namespace

class GFontManagerFacadePNGTest : public FontManagerFacadeTest
{
protected:
    void SetUp() override
    {
        FontManagerFacadeTest::SetUp();
        {
            std::lock_guard<std::mutex> lock(gMapsLock);
            // The list is global and outlives a test, so results of an earlier test would spoil
            // the counts. The inner scope lets go of the lock before the slower setup.
            gMaps.clear();
        }
        mFontPath = std::string(getenv("TMPDIR")) + "/DejaVuSans-copy.ttf";
        std::vector<TByte> bytes;
        ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(kDejaVu), bytes));
        ASSERT_EQ(0u, GDurableFile::WriteFile(GFileSystemSpec(mFontPath), bytes));
        AddLibrary(1, kWorkgroupType_Personal);
        AddFaceAt(1, kLocationType_LeftInPlace, "DejaVuSans");
        AddToLibrary(1, 1);
        Exec("UPDATE FontFace SET display_name = 'DejaVu Sans' WHERE id = 1;");
        AddAssetFile(1, mFontPath);
        // Without a WHERE clause this marks the rows that exist now; files added later by a test
        // are not covered.
        Exec("UPDATE AssetFile SET isReady = 1;");
        LinkFile(1, 1);
        // The fake agent reports success without touching a file, so whatever a test wants found
        // must already be on disk.
        mAgent.ReplyWithCode("acquireFontFaceAssets", 0);
    }
    std::string mFontPath;
};

TEST_F(GFontManagerFacadePNGTest, RequestsRankByPriorityThenDisplayNameBytes)
{
    // A priority_queue gives out its greatest element, so the request's ordering must treat the
    // higher priority as greater and, at equal priority, the name that sorts first. Among the
    // three at 300, "Arial" precedes "Arial Black" as its prefix, and both precede "arial" because
    // 'A' is 65 and 'a' is 97. Then come 202, 201 and 100.
    std::priority_queue<GFontManagerFacade::PNGRenderRequest> queue;
    for (const auto& request : {Request(100, "a"), Request(202, "b"), Request(201, "c"), Request(300, "arial"),
                                Request(300, "Arial Black"), Request(300, "Arial")})
        queue.push(request);
    std::vector<std::string> order;
    for (; !queue.empty(); queue.pop())
        order.push_back(queue.top().displayName);
    EXPECT_EQ((std::vector<std::string>{"Arial", "Arial Black", "arial", "b", "c", "a"}), order);

    GFontManagerFacade::PNGRenderRequest request;
    for (EFontType type : {kFontType_TrueType, kFontType_OpenTypeTrueType})
    {
        request.fontType = type;
        EXPECT_TRUE(mFontManager->CanRenderInProcessWithoutActivation(request));
    }
    // PostScript outlines and collections do not qualify, even though a collection may hold
    // TrueType faces.
    for (EFontType type : {kFontType_Postscript, kFontType_OpenTypePostscript, kFontType_TrueTypeCollection})
    {
        request.fontType = type;
        EXPECT_FALSE(mFontManager->CanRenderInProcessWithoutActivation(request));
    }
}

TEST_F(GFontManagerFacadePNGTest, LineOfTextFromAFontFileAtOneAndTwiceTheSize)
{
    // The second output starts with a stray byte, which must be gone for the result to decode
    // below.
    GFontManagerFacade::TPNGBytes png, png2x{1};
    ASSERT_EQ(0u, mFontManager->RenderPreviewPNG(mFontPath, true, 24, 300, 40, "DejaVu Sans Preview", png, png2x));
    TUInt32 width = 0, height = 0, width2x = 0, height2x = 0;
    // This call also fills width and height, so it has to come before the two checks on them.
    EXPECT_GT(DarkPixels(png, width, height), 300u);
    EXPECT_EQ(300u, width);
    EXPECT_EQ(40u, height);
    DarkPixels(png2x, width2x, height2x);
    EXPECT_EQ(600u, width2x);
    EXPECT_EQ(80u, height2x);
    // Kept for a look at it.
    GDurableFile::WriteFile(GFileSystemSpec(std::string(getenv("TMPDIR")) + "/preview.png"), png);
    if (const char* keep = getenv("FM_KEEP_PREVIEW_PNG"))
        GDurableFile::WriteFile(GFileSystemSpec(keep), png);

    // A missing file leaves both outputs as they were.
    GFontManagerFacade::TPNGBytes before = png;
    EXPECT_NE(0u, mFontManager->RenderPreviewPNG("/nonexistent.ttf", true, 24, 300, 40, "x", png, png2x));
    EXPECT_EQ(before, png);

    // The system font stands for font id 0.
    boost::shared_ptr<GFont> font;
    // No row with id 0 was added to the database, so this succeeds without one.
    ASSERT_EQ(0u, mFontManager->CreateFont(0, 1234, 18, false, font));
    EXPECT_TRUE(font);
}

TEST_F(GFontManagerFacadePNGTest, CachePathsArePrivateSanitisedAndTheURLEncoded)
{
    GFileSystemSpec file;
    ASSERT_EQ(0u, mFontManager->GetDesignPNGFileSpec("Abc-Bold", 12345, false, file));
    EXPECT_EQ("Abc-Bold_12345.png", file.GetLastPathComponent());
    GFileSystemSpec folder = file;
    folder.RemoveLastPathComponent();
    // Files are spread over subfolders named after the first character of the file name.
    EXPECT_EQ("A", folder.GetLastPathComponent());
    GFileSystemSpec root;
    ASSERT_EQ(0u, mFontManager->GetDesignPNGRootFolder(root));
    EXPECT_EQ(std::string(getenv("XDG_CACHE_HOME")) + "/corvanta/panel-previews", root.GetFullPath());
    struct stat info;
    // lstat does not follow a symbolic link, so the mode read is that of the entry itself, and the
    // mask keeps just its permission bits.
    ASSERT_EQ(0, ::lstat(root.GetFullPath().c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777);
    ASSERT_EQ(0u, mFontManager->GetDesignPNGFileSpec("Abc-Bold", 0, true, file));
    EXPECT_EQ("Abc-Bold_0@2x.png", file.GetLastPathComponent());

    // A name from a font file never leaves its folder.
    ASSERT_EQ(0u, mFontManager->GetDesignPNGFileSpec("../../evil/x", 1, false, file));
    // Each dot and slash becomes an underscore: the six characters of "../../" give six, and the
    // slash before x gives one more. What is left is a single path component.
    EXPECT_EQ("______evil_x_1.png", file.GetLastPathComponent());
    folder = file;
    // The sanitised name begins with an underscore, so that is its subfolder, directly below the
    // root.
    EXPECT_EQ(root.GetFullPath() + "/_", folder.RemoveLastPathComponent().GetFullPath());
    // An empty name has no first character to choose a subfolder by.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mFontManager->GetDesignPNGFileSpec("", 1, false, file));

    std::string url;
    ASSERT_EQ(0u, mFontManager->GetDesignPNGURL("Abc-Bold", 12345, true, url));
    // In the URL the @2x mark stands before the id, while in the cache file name it stands after
    // it. The subfolder is missing here too.
    EXPECT_EQ("/Abc-Bold_@2x12345.png", url);
    ASSERT_EQ(0u, mFontManager->GetDesignPNGURL("a/b?c", 7, false, url));
    // Special characters are percent-encoded here, not replaced by underscores as in the file
    // name: the slash becomes %2F and the question mark %3F.
    EXPECT_EQ("/a%2Fb%3Fc_7.png", url);

    // A cache folder someone else may write is refused.
    ::chmod(root.GetFullPath().c_str(), 0777);
    EXPECT_NE(0u, mFontManager->GetDesignPNGRootFolder(root));
    ::chmod(root.GetFullPath().c_str(), 0700);
}

TEST_F(GFontManagerFacadePNGTest, FontNamePreviewsAreRenderedCachedAndThenServedFromTheCache)
{
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              mFontManager->RenderFontNamePreviewPNGs({}, {}, 1, false, 24, 300, 40, &RecordMap));
    // Face 1 is in both lists, yet one request to the agent is expected for it below.
    ASSERT_EQ(0u, mFontManager->RenderFontNamePreviewPNGs({1}, {1}, 1, false, 24, 300, 40, &RecordMap));
    // The call has returned before the image exists, so the result has to be polled for.
    ASSERT_TRUE(EventuallyTrue([] { return MapCount() == 1; }, 20000));
    GFontManagerFacade::TPNGMap first;
    {
        std::lock_guard<std::mutex> lock(gMapsLock);
        // Copied out under the lock, so the checks below can run without holding it.
        first = gMaps[0];
    }
    ASSERT_EQ(1u, first.count(1));
    const auto& entry = first[1];
    ASSERT_FALSE(entry.first.first.empty());
    EXPECT_TRUE(entry.first.second.empty());
    GFileSystemSpec expected;
    ASSERT_EQ(0u, mFontManager->GetDesignPNGFileSpec("DejaVuSans", 1, false, expected));
    EXPECT_EQ(expected.GetFullPath(), entry.second.first);
    std::vector<TByte> cached;
    ASSERT_EQ(0u, GFile::Read(expected, cached));
    EXPECT_EQ(entry.first.first, cached);
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction("acquireFontFaceAssets").size());
    // The reference taken for the rendering is gone again.
    EXPECT_EQ(0, Count("FontPreviewActivation"));

    // The second time the cache serves it: the agent is not asked again.
    ASSERT_EQ(0u, mFontManager->RenderFontNamePreviewPNGs({}, {1}, 1, false, 24, 300, 40, nullptr));
    ASSERT_TRUE(EventuallyTrue([] { return MapCount() == 2; }, 20000));
    {
        std::lock_guard<std::mutex> lock(gMapsLock);
        // The first index is the batch, the second the face id.
        EXPECT_EQ(cached, gMaps[1][1].first.first);
    }
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction("acquireFontFaceAssets").size());

    // A damaged cache file is not served but rendered again.
    ASSERT_EQ(0u, GDurableFile::WriteFile(expected, std::string("not a png")));
    ASSERT_EQ(0u, mFontManager->RenderFontNamePreviewPNGs({}, {1}, 1, false, 24, 300, 40, nullptr));
    ASSERT_TRUE(EventuallyTrue([] { return MapCount() == 3; }, 20000));
    // Held to the end of the test. That is harmless here because nothing below waits for another
    // callback, which would need this lock.
    std::lock_guard<std::mutex> lock(gMapsLock);
    EXPECT_EQ(0u, GPNGCodec::Validate(gMaps[2][1].first.first, 1000, 1000));
    ASSERT_EQ(0u, GFile::Read(expected, cached));
    EXPECT_EQ(0u, GPNGCodec::Validate(cached, 1000, 1000));
}

TEST_F(GFontManagerFacadePNGTest, AFaceWhoseFileStaysMissingIsMarkedAndBroadcast)
{
    // Face 2 has its database rows but no file on disk, and the agent still answers the fetch with
    // success. The failure must therefore be noticed from the file itself.
    AddFaceAt(2, kLocationType_LeftInPlace, "Gone");
    AddToLibrary(2, 1);
    AddAssetFile(2, std::string(getenv("TMPDIR")) + "/gone.ttf");
    LinkFile(2, 2);
    mAgent.ReplyWithCode("broadcastMissingFontIDs", 0);
    ASSERT_EQ(0u, mFontManager->RenderFontNamePreviewPNGs({}, {1, 2}, 3, false, 24, 300, 40, &RecordMap));
    ASSERT_TRUE(EventuallyTrue([] { return MapCount() == 1; }, 20000));
    std::lock_guard<std::mutex> lock(gMapsLock);
    // A face that could not be drawn keeps its entry, with empty bytes and an empty path, and does
    // not hold back face 1 of the same batch.
    ASSERT_EQ(2u, gMaps[0].size());
    EXPECT_FALSE(gMaps[0][1].first.first.empty());
    EXPECT_TRUE(gMaps[0][2].first.first.empty());
    EXPECT_TRUE(gMaps[0][2].second.first.empty());
    std::vector<GKVMessage> broadcasts = mAgent.GetReceivedWithAction("broadcastMissingFontIDs");
    ASSERT_EQ(1u, broadcasts.size());
    std::vector<unsigned int> ids;
    ASSERT_EQ(0u, broadcasts[0].GetMessageDataValue("fontIDs", ids));
    EXPECT_EQ((std::vector<unsigned int>{2}), ids);
    EXPECT_EQ(0, Count("FontPreviewActivation"));
}

TEST_F(GFontManagerFacadePNGTest, ThePNGServerIsAskedFirstAndGetsWhatWasRendered)
{
    // The handler below captures both variables by reference from the server's side. Declared
    // before the server, they are destroyed after it.
    std::mutex storedLock;
    std::string stored;
    FmTestHttpServer server([&](const FmTestHttpRequest& request) {
        std::lock_guard<std::mutex> lock(storedLock);
        FmTestHttpResponse response;
        // The server keeps the last uploaded body and hands it out for later GETs; until there is
        // one it answers 404.
        if (request.method == "PUT")
        {
            stored = request.body;
            response.status = 201;
        }
        else if (stored.empty())
        {
            response.status = 404;
            response.body = "no such preview";
        }
        else
        {
            response.body = stored;
        }
        return response;
    });
    GOrchidraConfig::SetConfigFileSetting("font-manager.png-url-base", server.Url(""));
    // With the file cache off, a preview can come from the server or from a new rendering, and the
    // message counts tell which.
    GOrchidraConfig::SetConfigFileSetting("font-manager.cache-png-files", "false");

    // Not on the server: fetched, drawn and uploaded.
    ASSERT_EQ(0u, mFontManager->RenderFontNamePreviewPNGs({}, {1}, 1, false, 24, 300, 40, &RecordMap));
    ASSERT_TRUE(EventuallyTrue([] { return MapCount() == 1; }, 20000));
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction("acquireFontFaceAssets").size());
    std::vector<FmTestHttpRequest> requests = server.Requests();
    // One GET that missed and one PUT. The next batch adds a single GET, which makes the three
    // counted further down.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("/DejaVuSans_1.png", requests[0].target);
    EXPECT_EQ("PUT", requests[1].method);
    {
        std::lock_guard<std::mutex> lock(gMapsLock);
        EXPECT_EQ(std::string(gMaps[0][1].first.first.begin(), gMaps[0][1].first.first.end()), requests[1].body);
        // Caching is off: no path.
        EXPECT_TRUE(gMaps[0][1].second.first.empty());
    }

    // On the server now: taken from there, nothing fetched or uploaded.
    ASSERT_EQ(0u, mFontManager->RenderFontNamePreviewPNGs({}, {1}, 1, false, 24, 300, 40, nullptr));
    ASSERT_TRUE(EventuallyTrue([] { return MapCount() == 2; }, 20000));
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction("acquireFontFaceAssets").size());
    EXPECT_EQ(3u, server.Requests().size());

    // A body that is no PNG is not used, even with status 200.
    {
        std::lock_guard<std::mutex> lock(storedLock);
        stored = "<html>moved</html>";
    }
    ASSERT_EQ(0u, mFontManager->RenderFontNamePreviewPNGs({}, {1}, 1, false, 24, 300, 40, nullptr));
    ASSERT_TRUE(EventuallyTrue([] { return MapCount() == 3; }, 20000));
    // The count rises from 1 to 2: the face was fetched and drawn again in place of the bad body.
    EXPECT_EQ(2u, mAgent.GetReceivedWithAction("acquireFontFaceAssets").size());
    {
        std::lock_guard<std::mutex> lock(gMapsLock);
        EXPECT_EQ(0u, GPNGCodec::Validate(gMaps[2][1].first.first, 1000, 1000));
    }
    // The settings belong to the process, not to this facade, so they would reach the tests that
    // run after this one.
    GOrchidraConfig::SetConfigFileSetting("font-manager.png-url-base", "");
    GOrchidraConfig::SetConfigFileSetting("font-manager.cache-png-files", "true");
}

TEST_F(GFontManagerFacadePNGTest, AFailedBatchDoesNotStopTheRenderThreadAndTheLatestCallbackIsUsed)
{
    // No PostScript name: no cache path can be formed and the batch fails.
    AddFaceAt(3, kLocationType_LeftInPlace, "X");
    // The cache file name is built from the PostScript name, and an empty one is refused with
    // kInvalidParam.
    Exec("UPDATE FontFace SET postscript_name = '' WHERE id = 3;");
    AddToLibrary(3, 1);
    AddAssetFile(3, std::string(getenv("TMPDIR")) + "/x.ttf");
    LinkFile(3, 3);
    ASSERT_EQ(0u, mFontManager->RenderFontNamePreviewPNGs({}, {3}, 1, false, 24, 300, 40, &RecordMap));
    ASSERT_TRUE(EventuallyTrue([&] { return mFontManager->GetPendingPNGRequestCount() == 0; }));
    // A pending count of zero says the request left the queue, not that its batch is over, so a
    // late callback gets time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(0u, MapCount());

    // The next batch is rendered, and reaches the newer callback.
    static std::atomic<int> newer{0};
    struct SNewer
    {
        static TUInt32 Callback(GFontManagerFacade::TPNGMap&)
        {
            ++newer;
            return 0;
        }
    };
    ASSERT_EQ(0u, mFontManager->RenderFontNamePreviewPNGs({}, {1}, 1, false, 24, 300, 40, &SNewer::Callback));
    EXPECT_TRUE(EventuallyTrue([] { return newer.load() == 1; }, 20000));
    // RecordMap was replaced and got neither batch.
    EXPECT_EQ(0u, MapCount());
}

TEST(GFontManagerFacadeProtectedFontsTest, TheListNamesTheDesktopFontsAndAddsToTheSet)
{
    // The name put in beforehand must survive, as the function adds to the set and does not
    // replace it.
    std::set<std::string> names{"Kept"};
    ASSERT_EQ(0u, GFontManagerFacade::OSGetProtectedSystemFonts(names));
    EXPECT_EQ(1u, names.count("Kept"));
    EXPECT_EQ(1u, names.count("DejaVuSans"));
    EXPECT_GT(names.size(), 10u);
}

TEST_F(GFontManagerFacadePNGTest, APreviewServerThatNeverStopsIsReadNoFurtherThanAPreviewAndTheImageIsDrawn)
{
    // 64 KiB pieces until the server's own end at 128 MiB.
    std::atomic<unsigned long long> produced{0};
    FmTestHttpServer server([&](const FmTestHttpRequest& request) {
        FmTestHttpResponse response;
        // The upload of the drawn image is accepted at once; the endless body is for the GET.
        if (request.method == "PUT")
        {
            response.status = 201;
            return response;
        }
        response.headers = {{"Content-Type", "image/png"}};
        // Called for one piece after another until it returns false. At 65536 bytes a piece the
        // end would come after 2048 of them; the check below allows fewer than 48 MiB, which is
        // 768 pieces, so the client must have stopped early.
        response.stream = [&produced](std::string& piece) {
            if (produced >= (128ull << 20))
                return false;
            piece.assign(64 * 1024, 'x');
            produced += piece.size();
            return true;
        };
        return response;
    });
    GOrchidraConfig::SetConfigFileSetting("font-manager.png-url-base", server.Url(""));
    GOrchidraConfig::SetConfigFileSetting("font-manager.cache-png-files", "false");

    ASSERT_EQ(0u, mFontManager->RenderFontNamePreviewPNGs({}, {1}, 1, false, 24, 300, 40, &RecordMap));
    ASSERT_TRUE(EventuallyTrue([] { return MapCount() == 1; }, 20000));
    {
        std::lock_guard<std::mutex> lock(gMapsLock);
        EXPECT_EQ(0u, GPNGCodec::Validate(gMaps[0][1].first.first, 1000, 1000));
    }
    // A preview's budget, and what the socket buffers held past it.
    EXPECT_LT(produced.load(), 48ull << 20);
    GOrchidraConfig::SetConfigFileSetting("font-manager.png-url-base", "");
    GOrchidraConfig::SetConfigFileSetting("font-manager.cache-png-files", "true");
}
