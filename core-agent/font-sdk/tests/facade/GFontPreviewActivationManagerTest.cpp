/*
 * Checks which application fonts fontconfig holds as the preview manager activates and releases
 * faces. Activations go straight to the process-wide manager, while releases go either to it or
 * through the facade's list calls. The outcome is then read back from fontconfig's own application
 * set and from the rows of the activation table, so both records must agree. Because manager and
 * font set are shared by the whole process, every test has to end with no preview active. Two
 * tests add threads, one changing the set concurrently and one reading it during changes.
 */
#include "FontManagerTestSupport.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <thread>

#include "CoreErrorCodes.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GFileSystemSpec.h"
#include "GFontPreviewActivationManager.h"
#include "GOrchidraFacade.h"

namespace
{
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Returns the one instance for the process, so what a test activates stays active until it is
// released or TearDown runs.
GFontPreviewActivationManager& Manager()
{
    return GFontPreviewActivationManager::GetSharedInstance();
}

// The files of the process's application fonts, in the set's order.
std::vector<std::string> ApplicationFiles()
{
    // A null configuration means the current one, and the set it returns still belongs to that
    // configuration, so nothing is freed here. The set can be null when no application font was
    // added, which the loop condition turns into an empty list. File names are copied because the
    // pattern owns the strings.
    std::vector<std::string> files;
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files.emplace_back(reinterpret_cast<const char*>(file));
    }
    return files;
}
}  // namespace

// Faces 1 to kFaces, each with its own copy of DejaVu Sans, ready in place.
class GFontPreviewActivationManagerTest : public FontManagerFacadeTest
{
protected:
    // The threaded test uses all of them: 12 held faces plus 3 threads with 4 faces each make 24.
    static constexpr int kFaces = 24;

    void SetUp() override
    {
        FontManagerFacadeTest::SetUp();
        std::vector<TByte> bytes;
        ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(kDejaVu), bytes));
        AddLibrary(1, kWorkgroupType_Personal);
        for (int face = 1; face <= kFaces; ++face)
        {
            // Each face gets a file of its own so that a path in the font set identifies exactly
            // one face. Paths are appended in face order, which PathOf relies on: face 1 is at
            // index 0.
            mPaths.push_back(std::string(getenv("TMPDIR")) + "/face-" + std::to_string(face) + ".ttf");
            ASSERT_EQ(0u, GDurableFile::WriteFile(GFileSystemSpec(mPaths.back()), bytes));
            AddFaceAt(face, kLocationType_LeftInPlace, "DejaVuSans" + std::to_string(face));
            AddToLibrary(face, 1);
            AddAssetFile(face, mPaths.back());
            LinkFile(face, face);
        }
        Exec("UPDATE AssetFile SET isReady = 1;");
    }
    void TearDown() override
    {
        // Runs before the base class tears down its fixture, so that no activation outlives the
        // test in the shared manager.
        Manager().DeactivateAllPreviews();
        FontManagerFacadeTest::TearDown();
    }
    const std::string& PathOf(int face) const { return mPaths[static_cast<size_t>(face - 1)]; }
    bool Activate(int face)
    {
        TActivationToken token = 0;
        // Success needs both a zero code and a token that was really handed out; the token starts
        // at 0 so an unwritten one counts as failure.
        return Manager().PreviewActivateFont(static_cast<TUInt32>(face), 1, false, false, token) == 0 && token != 0;
    }

    std::vector<std::string> mPaths;
};

TEST_F(GFontPreviewActivationManagerTest, ReleasingAListLeavesTheOthersInActivationOrder)
{
    for (int face = 1; face <= 6; ++face)
        ASSERT_TRUE(Activate(face));
    // Of the active faces 1 to 6, the list names 2, 4, 3 and 5. Face 3 is refused, so 1, 3 and 6
    // remain, in their old order and with three table rows. Face 5 stands after the refused entry
    // to show that the list is worked through to its end.
    std::vector<GFontManagerFacade::SFontToken> tokens(4);
    tokens[0].fontFaceID = 2;
    tokens[1].fontFaceID = 4;
    // A design release without its token fails alone; the list goes on.
    tokens[2].fontFaceID = 3;
    tokens[2].design = true;
    tokens[3].fontFaceID = 5;
    EXPECT_EQ(GFontManagerFacade::kSomePreviewDeactivationErrors,
              mFontManager->PreviewDeactivateFonts(tokens, true, false));
    EXPECT_EQ((std::vector<std::string>{PathOf(1), PathOf(3), PathOf(6)}), ApplicationFiles());
    EXPECT_EQ(3, Count("FontPreviewActivation"));

    // A face activated again comes last, as the newest activation.
    ASSERT_TRUE(Activate(4));
    EXPECT_EQ((std::vector<std::string>{PathOf(1), PathOf(3), PathOf(6), PathOf(4)}), ApplicationFiles());
    // Given back in the background: the set follows.
    ASSERT_EQ(0u, mFontManager->PreviewDeactivateFonts(GFontManagerFacade::TIDVector{1, 6}, false, false));
    // The call may return before the release is done, so the test polls for face 6, the last in
    // the list, before it compares the whole set.
    EXPECT_TRUE(EventuallyTrue([&] { return !Manager().IsApplicationFont(PathOf(6)); }));
    EXPECT_EQ((std::vector<std::string>{PathOf(3), PathOf(4)}), ApplicationFiles());
}

// Requests and releases on several threads while the set is rebuilt: each
// activation that returns is in the set with its file, each release out of
// it, and faces held throughout never leave it.
TEST_F(GFontPreviewActivationManagerTest, RequestsDuringRebuildsEndWithTheSetOfTheHeldFiles)
{
    const int heldFaces = 12;
    for (int face = 1; face <= heldFaces; ++face)
        ASSERT_TRUE(Activate(face));
    const int threads = 3;
    const int rounds = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        // The thread number is captured by value because the loop changes it while earlier workers
        // already run; the rest is shared by reference and outlives the workers, which are joined
        // below.
        workers.emplace_back(
            [&, t]
            {
                // Four faces of its own: two given back at once, two one by one.
                const int first = heldFaces + 1 + 4 * t;
                // Thread 0 owns faces 13 to 16, thread 1 faces 17 to 20 and thread 2 faces 21 to
                // 24. As no face is shared, each worker can check its own files exactly, whatever
                // the others do meanwhile.
                for (int round = 0; round < rounds; ++round)
                {
                    for (int face = first; face < first + 4; ++face)
                    {
                        TActivationToken token = 0;
                        std::string path;
                        if (Manager().PreviewActivateFont(static_cast<TUInt32>(face), 1, false, false, token) != 0 ||
                            Manager().GetActivatedFontFile(token, path) != 0 || path != PathOf(face) ||
                            !Manager().IsApplicationFont(path))
                            ++failures;
                    }
                    // Filled with one code per release, so two zeros mean that both faces of the
                    // pair were given back.
                    std::vector<TUInt32> results;
                    GFontPreviewActivationManager::SRelease release;
                    std::vector<GFontPreviewActivationManager::SRelease> pair(2, release);
                    pair[0].fontFaceID = static_cast<TUInt32>(first);
                    pair[1].fontFaceID = static_cast<TUInt32>(first + 1);
                    Manager().DeactivateFonts(pair, false, results);
                    if (results != std::vector<TUInt32>{0, 0} || Manager().IsApplicationFont(PathOf(first)) ||
                        Manager().IsApplicationFont(PathOf(first + 1)))
                        ++failures;
                    for (int face = first + 2; face < first + 4; ++face)
                        if (Manager().PreviewDeactivateFont(static_cast<TUInt32>(face)) != 0 ||
                            Manager().IsApplicationFont(PathOf(face)))
                            ++failures;
                }
                GOrchidraFacade::DestroyThreadInstance();
            });
    }
    for (std::thread& worker : workers)
        worker.join();
    // Workers only count failures, and the total is judged here once they have all been joined.
    EXPECT_EQ(0, failures.load());
    std::vector<std::string> held(mPaths.begin(), mPaths.begin() + heldFaces);
    // Compares order as well as content: rebuilding the set 40 rounds long must leave faces 1 to
    // 12 as they were first activated.
    EXPECT_EQ(held, ApplicationFiles());
    EXPECT_EQ(heldFaces, Count("FontPreviewActivation"));
}

// Another thread of the process (a web view's font fallback) sorts the
// current configuration's fonts while faces are activated and given back:
// a change of the application fonts never frees what it is sorting.
TEST_F(GFontPreviewActivationManagerTest, AThreadSortingTheFontsMeanwhileSeesWholeSets)
{
    std::atomic<bool> stop{false};
    std::atomic<int> sorts{0};
    std::thread reader(
        [&]
        {
            // Each pass builds and frees its own pattern and sorted set, so the only data shared
            // with the main thread is the current configuration.
            while (!stop)
            {
                FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
                FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
                FcDefaultSubstitute(pattern);
                FcResult result = FcResultNoMatch;
                FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
                if (sorted != nullptr)
                    FcFontSetDestroy(sorted);
                FcPatternDestroy(pattern);
                ++sorts;
            }
        });
    for (int round = 0; round < 20; ++round)
    {
        for (int face = 1; face <= kFaces; ++face)
            ASSERT_TRUE(Activate(face));
        GFontManagerFacade::TIDVector all;
        for (int face = 1; face <= kFaces; ++face)
            all.push_back(static_cast<TUInt32>(face));
        // Releasing all 24 faces in one synchronous call empties the set before the next round
        // fills it again.
        ASSERT_EQ(0u, mFontManager->PreviewDeactivateFonts(all, true, false));
    }
    stop = true;
    reader.join();
    EXPECT_GT(sorts.load(), 0);
    EXPECT_TRUE(ApplicationFiles().empty());
}
