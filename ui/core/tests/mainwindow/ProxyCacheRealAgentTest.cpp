// The item cache behind the agent controller on a sandboxed Typewarden with
// DejaVu, Liberation and Noto faces: an activation made by another client
// (the real fontctl) reaches the cached items through the agent's broadcast
// and changes them in place. A Type 1 face in a Windows-format .pfb (URW's
// C059 Roman, whose PostScript name is no family name without blanks) keeps
// the platform its file was made for, yet is a font of this system: its
// item previews, activates for fontconfig and goes into the similar-font
// index.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>

#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "FcAgentProcess.h"
#include "FcFontctlRun.h"
#include "FontListConstants.h"
#include "GAddFontLocation.h"
#include "GFontActivationTableDef.h"
#include "GOrchidraSdk.h"
#include "LibraryProxies.h"
#include "CoreAgentPreviewBridge.h"
#include "FmTestSandbox.h"
#include "GFontActivationUtils.h"
#include "GFontFaceTableDef.h"
#include "GOrchidraSql.h"
#include "IMainWindowContext.h"
#include "OperationQueue.h"
#include "PreviewActivationManager.h"
#include "ProxyCacheController.h"
#include "UiTestSupport.h"

namespace
{
namespace fs = std::filesystem;
const char* const kFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation",
                                "/usr/share/fonts/truetype/noto"};
// Enough of each folder for a library of several families, few enough for
// a quick add.
const size_t kFilesPerFolder = 10;

// The main window as the activation command reads it: one library selected.
class SelectedLibraryWindow : public IMainWindowContext
{
public:
    explicit SelectedLibraryWindow(std::shared_ptr<WorkgroupProxy> library) : mLibrary(std::move(library)) {}
    void* GetWindow() override { return nullptr; }
    GDictionaryPtr uiStateDictionary() override { return GDictionary::Make(); }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return mLibrary; }
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32) override { return nullptr; }
    bool userGlobalPermissionForKey(const std::string&) override { return false; }
    void showCantActivateWindowWithConflicts(const std::vector<TUInt32>&, const std::vector<TUInt32>&) override {}

private:
    std::shared_ptr<WorkgroupProxy> mLibrary;
};

class ProxyCacheRealAgentTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        for (const char* folder : kFolders)
            if (!fs::is_directory(folder))
                GTEST_SKIP() << "no " << folder;
        static const TUInt32 started =
            GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0);
        ASSERT_EQ(0u, started);
        mAgent = std::make_unique<FcAgentProcess>();
        ASSERT_TRUE(mAgent->StartService());
        ProxyCacheController::installAsProxyCacheFactory();
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
        mCache = std::dynamic_pointer_cast<ProxyCacheController>(mController->proxyCacheController());
        ASSERT_TRUE(mCache);
    }
    void TearDown() override
    {
        GMainWindowContext::Install(nullptr);
        if (mPreviews)
            mPreviews->prepareToBeDeallocated();
        mPreviews.reset();
        if (mController)
            mController->prepareToBeDeallocated();
        mController.reset();
        mCache.reset();
        CoreAgentController::setProxyCacheFactory(nullptr);
        OperationQueue::prepareToBeDeallocated();
        if (mAgent && !mAgent->HasExited())
        {
            mAgent->Signal(SIGTERM);
            (void)mAgent->WaitForExit();
        }
        UiServicesTest::TearDown();
    }

    // The first files of each folder, copied into the vault of a new library.
    std::shared_ptr<WorkgroupProxy> AddFonts()
    {
        const fs::path folder = fs::path(FmTestMakeTempFolder("fonts")) / "Fonts";
        fs::create_directories(folder);
        for (const char* source : kFolders)
        {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(source))
                if (entry.is_regular_file() && entry.path().extension() == ".ttf")
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            files.resize(std::min(files.size(), kFilesPerFolder));
            for (const fs::path& file : files)
                fs::copy_file(file, folder / file.filename());
        }
        return AddFolder(folder, "Sandbox fonts");
    }
    // The folder's fonts copied into the vault of a new library.
    std::shared_ptr<WorkgroupProxy> AddFolder(const fs::path& folder, const std::string& name)
    {
        auto library = std::make_shared<WorkgroupProxy>();
        library->setName(name);
        CoreAgentController::TError error;
        EXPECT_TRUE(mController->addANewLibrary(library, 3, &error));
        const auto done = Observe(AddFontOperation::kNotification_FontAddingDone);
        mController->addFontFiles({folder.string()}, library->workgroupID(), std::nullopt, kAddFontLocation_Vault,
                                  false, false);
        EXPECT_TRUE(TurnUntil([&] { return !done->empty(); }, 200000));
        EXPECT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }, 60000));
        return library;
    }
    std::vector<std::shared_ptr<FontProxy>> ListedFonts(const std::shared_ptr<WorkgroupProxy>& library)
    {
        CoreAgentController::SListQuery query;
        query.workgroups = {library};
        query.sortColumnIdentifier = FontList::displayNameColumnIdentifier;
        CoreAgentController::TError error;
        std::vector<std::shared_ptr<FontProxy>> fonts;
        for (const auto& item : mController->getListOfFontsOrFamilies(query, &error))
            if (const auto font = std::dynamic_pointer_cast<FontProxy>(item))
                fonts.push_back(font);
        EXPECT_FALSE(error);
        (void)mCache->fillFontProxies(fonts);
        EXPECT_TRUE(TurnUntil(
            [&] { return std::none_of(fonts.begin(), fonts.end(), [](const auto& f) { return f->needsFill(); }); },
            20000));
        return fonts;
    }
    static std::string IdList(const std::vector<std::shared_ptr<FontProxy>>& fonts)
    {
        std::string ids;
        for (const auto& font : fonts)
            ids += (ids.empty() ? "" : ",") + std::to_string(font->coreAgentID());
        return ids;
    }
    static bool AllInMode(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode)
    {
        return std::all_of(fonts.begin(), fonts.end(),
                           [mode](const auto& font) { return font->activationMode() == mode; });
    }

    std::unique_ptr<FcAgentProcess> mAgent;
    std::shared_ptr<CoreAgentController> mController;
    std::shared_ptr<ProxyCacheController> mCache;
    std::shared_ptr<PreviewActivationManager> mPreviews;
};
}  // namespace

TEST_F(ProxyCacheRealAgentTest, AnActivationByAnotherClientChangesTheCachedItemsInPlace)
{
    const auto library = AddFonts();
    const std::vector<std::shared_ptr<FontProxy>> fonts = ListedFonts(library);
    ASSERT_GE(fonts.size(), 3 * kFilesPerFolder);
    // The inactive faces of every third row (several families and folders)
    // and the inactive rest. A face may be active already: an earlier test
    // of the process activated it, and the agent may still be restoring it.
    std::vector<std::shared_ptr<FontProxy>> chosen;
    std::vector<std::shared_ptr<FontProxy>> others;
    for (size_t row = 0; row < fonts.size(); ++row)
        if (fonts[row]->activationMode() == kActivationMode_inactive)
            (row % 3 == 0 ? chosen : others).push_back(fonts[row]);
    ASSERT_GE(chosen.size(), kFilesPerFolder / 2);

    const SRun activated =
        RunFontctl({"-activateFonts", "ids=" + IdList(chosen), "mode=permanent", "system-override=yes"});
    ASSERT_EQ(0, activated.status) << activated.out << activated.err;
    EXPECT_TRUE(TurnUntil([&] { return AllInMode(chosen, kActivationMode_userPermanent); }, 30000));
    for (const auto& font : chosen)
        EXPECT_EQ(font, mCache->getFontProxyForID(font->coreAgentID()));
    EXPECT_TRUE(AllInMode(others, kActivationMode_inactive));

    const SRun deactivated = RunFontctl({"-deactivateFonts", "ids=" + IdList(chosen)});
    ASSERT_EQ(0, deactivated.status) << deactivated.out << deactivated.err;
    EXPECT_TRUE(TurnUntil([&] { return AllInMode(chosen, kActivationMode_inactive); }, 30000));
}

TEST_F(ProxyCacheRealAgentTest, APfbType1FacePreviewsActivatesAndIsIndexed)
{
    const fs::path pfb = "/usr/share/fonts/X11/Type1/C059-Roman.pfb";
    if (!fs::exists(pfb))
        GTEST_SKIP() << "no " << pfb << " (fonts-urw-base35)";
    const fs::path folder = fs::path(FmTestMakeTempFolder("pfb")) / "Type1";
    fs::create_directories(folder);
    fs::copy_file(pfb, folder / pfb.filename());
    const std::shared_ptr<WorkgroupProxy> library = AddFolder(folder, "Type 1");
    const std::vector<std::shared_ptr<FontProxy>> fonts = ListedFonts(library);
    ASSERT_EQ(1u, fonts.size());
    const std::shared_ptr<FontProxy>& font = fonts.front();
    EXPECT_EQ("C059-Roman", font->postScriptName());
    // Stored as made for Windows, as peers and stored files read it.
    EXPECT_EQ(kPlatform_Win, font->fontPlatformType());
    EXPECT_FALSE(font->isOtherPlatformFont());

    // A preview: a drawable face, not the other platform's placeholder.
    mPreviews = PreviewActivationManager::create(CoreAgentPreviewBridge::create(mController));
    DrawableFont::TPtr drawable;
    TSInt32 result = mPreviews->activateForPreviewFromFontProxy(font, 24, &drawable);
    EXPECT_NE(PreviewActivationManager::kResult_WindowsFont, result);
    EXPECT_TRUE(TurnUntil(
        [&]
        {
            result = mPreviews->activateForPreviewFromFontProxy(font, 24, &drawable);
            return result != PreviewActivationManager::kResult_Pending;
        },
        30000));
    EXPECT_EQ(PreviewActivationManager::kResult_Ready, result);
    EXPECT_TRUE(drawable);

    // The GUI's activation command, in the library's window: fontconfig
    // lists the face.
    GMainWindowContext::Install(std::make_shared<SelectedLibraryWindow>(library));
    const size_t before = UiActiveFontFiles("C059");
    CoreAgentController::TError error;
    ASSERT_TRUE(mController->activateFonts({font->coreAgentID()}, 4, true, true, &error))
        << (error ? error->code : 0);
    ASSERT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }, 60000));
    EXPECT_EQ(before + 1, UiActiveFontFiles("C059"));

    // The similar-font index takes it.
    GOrchidraSql::TDatabasePtr db;
    ASSERT_EQ(0u, GFontActivationUtils::GetDatabaseConnection(db));
    std::set<TUInt32> indexable;
    ASSERT_EQ(0u, GOrchidraSql::GetIndexableFontsForKinseeker(db, indexable));
    EXPECT_EQ(1u, indexable.count(font->coreAgentID()));

    ASSERT_TRUE(mController->deactivateFonts({font}, &error));
    ASSERT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }, 60000));
    EXPECT_EQ(before, UiActiveFontFiles("C059"));
}
