// The item cache behind the agent controller on a sandboxed Typewarden with
// DejaVu, Liberation and Noto faces: an activation made by another client
// (the real fontctl) reaches the cached items through the agent's broadcast
// and changes them in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "FcAgentProcess.h"
#include "FcFontctlRun.h"
#include "FontListConstants.h"
#include "GAddFontLocation.h"
#include "GFontActivationTableDef.h"
#include "GOrchidraSdk.h"
#include "LibraryProxies.h"
#include "OperationQueue.h"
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
        auto library = std::make_shared<WorkgroupProxy>();
        library->setName("Sandbox fonts");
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
