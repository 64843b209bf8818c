// The similar-font view as a user meets it, drawn by X (Xvfb) against the
// real Typewarden and its similar-font index: DejaVu, Liberation and Noto
// faces added to a library, the search run through the agent bridge, the
// panel sliding over a preview list whose rows carry relevance bars. The
// pictures go to build/ui/screenshots/similar/: the panel in the middle of
// its animation, shown, and hidden again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <QCoreApplication>
#include <QLabel>
#include <QParallelAnimationGroup>

#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "DrawableFont.h"
#include "FmTestSandbox.h"
#include "FontPreviewCell.h"
#include "FontPreviewsDataSourceCache.h"
#include "GOrchidraConfig.h"
#include "KinseekerArea.h"
#include "KinseekerController.h"
#include "KinseekerItemView.h"
#include "KinseekerLevelIndicator.h"
#include "LibraryProxies.h"
#include "NListViewWidget.h"
#include "PreviewCellPainters.h"
#include "PreviewSystemFont.h"
#include "UiQtTurn.h"
#include "UiQtScreenshotSupport.h"

namespace
{
namespace fs = std::filesystem;
const char* const kSample = "Hamburgefonstiv";

QString Picture(const char* name)
{
    const QString folder = QString(FM_UI_SCREENSHOTS) + "/similar";
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// The rows' faces straight from their vault files.
class VaultFontsCache : public FontPreviewsDataSourceCache
{
public:
    TSInt32 generateNSFontForFont(const std::shared_ptr<FontProxy>& font, float size,
                                  DrawableFont::TPtr& drawable) override
    {
        drawable.reset();
        if (!font || font->location().empty())
            return 4;
        return DrawableFont::CreateFromFile(font->location(), "", size == 0 ? previewTextSize() : size, drawable) == 0
                   ? 0
                   : 4;
    }
    void deactivatePreviewActivatedFont(const std::shared_ptr<FontProxy>&) override {}
};

class LayoutHeights : public INListViewDelegate
{
public:
    FontPreviewsDataSourceCache* cache = nullptr;
    TUInt32 answeredCalls() const override { return kCall_HeightOfRow; }
    float listViewHeightOfRow(NListView& list, TSInt64 row) override
    {
        const auto font = std::dynamic_pointer_cast<FontProxy>(cache->listViewObjectValueForRow(list, row));
        FontPreviewCachedInfo* entry = cache->getCachedInfoForFontProxy(font, true);
        return (entry != nullptr ? entry->rowHeight() : 0) +
               static_cast<float>(FontPreviewCell::previewCellAdditionalRowHeightBeyondPreviewText());
    }
};

// The window around the view: the real bridge's search and counter, the
// preview list in place of the pane.
class ListHost : public IKinseekerHost, public IFontPreviewCellHost
{
public:
    std::shared_ptr<CoreAgentController> bridge;
    std::shared_ptr<WorkgroupProxy> library;
    VaultFontsCache* cache = nullptr;
    NListViewWidget* list = nullptr;
    KinseekerController* view = nullptr;
    TFonts shown;
    const std::multimap<double, TUInt32>* fixedAnswer = nullptr;

    void cancelFindMode() override {}
    bool isPreviewPaneHidden() override { return false; }
    void showHidePreviews() override {}
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override { return library; }
    bool isAnimatingOrDraggingViews() override { return view != nullptr && view->isAnimatingViews(); }
    bool showingPreviewConfigPanel() override { return false; }
    void respondToShowHidePreviewConfigButton(const void*) override {}
    void hidePreviewHeader() override {}
    void showPreviewHeader() override {}
    bool isFontListShowing() override { return false; }
    float fontListMinHeight() override { return 0; }
    bool isMouseButtonDown() override { return false; }
    const void* agentNotificationSender() override { return bridge.get(); }
    void incrementNumKinseekerUses() override { bridge->incrementNumKinseekerUses(); }
    std::optional<TFonts> findKinseekerResultsForFont(const std::shared_ptr<FontProxy>& font,
                                                      const std::shared_ptr<WorkgroupProxy>& workgroup,
                                                      double minimumRelevance, bool style, bool classification,
                                                      const std::optional<std::string>& codepoints) override
    {
        if (fixedAnswer != nullptr)
            return bridge->kinseekerResultsToFontProxies(*fixedAnswer);
        return bridge->findKinseekerResultsForFont(font, workgroup, minimumRelevance, style, classification,
                                                   codepoints);
    }
    // The font's details and, from its file, the characters it covers.
    void Fill(FontProxy& font)
    {
        CoreAgentController::TError error;
        (void)bridge->fillInProxy(font, &error);
        DrawableFont::TPtr face;
        if (!font.location().empty() && DrawableFont::CreateFromFile(font.location(), "", 24, face) == 0)
            font.setCoveredCharacterSet(face->GetCoveredCharacterSet());
    }
    std::optional<std::string> currentPreviewString() override { return std::string(kSample); }
    void setNewPreviewListFontProxies(const TFonts& fonts, bool) override
    {
        shown = fonts;
        for (const auto& font : fonts)
            Fill(*font);
        cache->mergePurgeNewSelectedFontsList(
            std::make_shared<const FontPreviewsDataSourceCache::TItemList>(fonts.begin(), fonts.end()));
        list->list().reloadData();
    }
    std::vector<TUInt32> displayedFontIDs() override
    {
        std::vector<TUInt32> ids;
        for (const auto& font : shown)
            ids.push_back(font->coreAgentID());
        return ids;
    }
    void redisplayPreviewList() override { list->update(); }
    IPreviewDelegate* previewDelegate() override { return cache; }

    // IFontPreviewCellHost
    bool isShowingKinseeker() override { return view != nullptr && view->isShowingKinseeker(); }
    void hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>&) override {}
};

// Adds the DejaVu, Liberation and Noto faces to a new library of the real
// agent; the DejaVu Sans item in dejaVu.
void AddFaces(void* test, ListHost& host, std::shared_ptr<FontProxy>& dejaVu, std::vector<TUInt32>& added,
              bool* skipped)
{
    const fs::path folder = fs::path(FmTestMakeTempFolder("similar")) / "Faces";
    fs::create_directories(folder);
    const char* const sources[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                   "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                                   "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
                                   "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
                                   "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
                                   "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                   "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf",
                                   "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf"};
    size_t copied = 0;
    for (const char* source : sources)
        if (fs::exists(source))
        {
            fs::copy_file(source, folder / fs::path(source).filename());
            ++copied;
        }
    if (!fs::exists(sources[0]) || copied < 6)
    {
        *skipped = true;
        return;
    }
    AdoptApplicationFontForPreviews();
    // The agent indexes every face it knows, the system's too: many a pass
    // so the added ones are reached within the test.
    (void)GOrchidraConfig::SetConfigFileSetting("kinseeker.renderer.font-count", "400");

    host.bridge = CoreAgentController::create();
    ASSERT_TRUE(host.bridge);
    host.library = std::make_shared<WorkgroupProxy>();
    host.library->setName("Similar");
    CoreAgentController::TError error;
    ASSERT_TRUE(host.bridge->addANewLibrary(host.library, 3, &error));
    bool done = false;
    GNotificationCenter::Default().AddObserver(
        test, AddFontOperation::kNotification_FontAddingDone, nullptr,
        [&](const GNotification& n)
        {
            if (const GDictValue* ids = n.userInfo->Get(AddFontOperation::kNotification_AddedFontIDs))
                for (const GDictValue& id : *ids->GetArray())
                    added.push_back(id.GetUInt32());
            done = true;
        });
    host.bridge->addFontFiles({folder.string()}, host.library->workgroupID(), std::nullopt, 0, false, false);
    ASSERT_TRUE(UiQtTurn([&] { return done && added.size() >= copied; }, 120000)) << added.size() << " of " << copied;
    GNotificationCenter::Default().RemoveObserver(test);

    for (const TUInt32 id : added)
    {
        auto font = std::make_shared<FontProxy>();
        font->setCoreAgentID(id);
        if (host.bridge->fillInProxy(*font, &error) && font->postScriptName() == "DejaVuSans")
            dejaVu = font;
    }
    ASSERT_TRUE(dejaVu);
}

// The panel over a preview list of the answers: pictures mid-animation,
// shown and hidden, and the frames of each.
void ShowPanel(ListHost& host, const std::shared_ptr<FontProxy>& dejaVu)
{
    host.Fill(*dejaVu);
    QWidget window;
    window.resize(720, 560);
    auto* area = new KinseekerArea(&window);
    area->setGeometry(window.rect());
    VaultFontsCache cache;
    cache.setPreviewPaneWidth(700);
    cache.setPreviewTextSize(28);
    cache.setPreviewMode(3);
    cache.setPreviewText(kSample);
    auto* list = new NListViewWidget;
    LayoutHeights heights;
    heights.cache = &cache;
    auto cell = std::make_shared<FontPreviewCell>();
    cell->setHost(&host);
    cell->setDelegate(&cache);
    list->list().setCell(cell);
    list->list().setDelegate(&heights);
    list->list().setDataSource(&cache);
    list->setRowPainter([&](QPainter& painter, NListViewWidget& view, const NListView::SDrawnRow& row)
                        { FontPreviewCellPainter::paint(*cell, painter, row.cellFrame, &view); });
    area->setListArea(list);
    host.cache = &cache;
    host.list = list;
    KinseekerController controller(host, *area);
    host.view = &controller;
    area->setController(&controller);
    area->matchedFontView()->setPreviewDelegate(&cache);
    controller.awakeFromNib();
    window.show();
    ASSERT_TRUE(UiQtTurn([&] { return window.isVisible(); }, 5000));

    controller.enterKinseeker(dejaVu);
    ASSERT_TRUE(controller.isShowingKinseeker());
    ASSERT_NE(area->animation(), nullptr);
    // Half way through the 0.25 s slide.
    UiQtTurn([&] { return area->animation()->currentTime() >= 110 || !controller.isAnimatingViews(); }, 2000);
    EXPECT_TRUE(window.grab().save(Picture("panel-mid-animation.png")));
    ASSERT_TRUE(UiQtTurn([&] { return !controller.isAnimatingViews(); }, 5000));
    // The rows' previews are laid out as they are first drawn.
    window.grab();
    UiQtTurn([] { return false; }, 1500);
    EXPECT_TRUE(window.grab().save(Picture("panel-shown.png")));
    EXPECT_TRUE(cell->hasLevelIndicator());
    // The matched row, lying below the controls, draws its preview's ink.
    const QImage row = area->matchedFontView()->grab().toImage();
    const SPreviewRect preview = area->matchedFontView()->previewCell().previewRect();
    bool ink = false;
    for (int y = static_cast<int>(preview.y); y < static_cast<int>(preview.MaxY()) && !ink; ++y)
        for (int x = static_cast<int>(preview.x); x < static_cast<int>(preview.MaxX()) && !ink; ++x)
            ink = row.rect().contains(x, y) && qGray(row.pixel(x, y)) < 96;
    EXPECT_TRUE(ink);

    // Best first, each with its relevance; the matched font among them.
    ASSERT_GE(host.shown.size(), 3u);
    for (size_t i = 1; i < host.shown.size(); ++i)
        EXPECT_GE(host.shown[i - 1]->kinseekerRelevancy(), host.shown[i]->kinseekerRelevancy());
    EXPECT_GT(host.shown.front()->kinseekerRelevancy(), 0);
    EXPECT_TRUE(controller.performedSliderRequery());
    EXPECT_EQ(area->accuracySlider()->value(), 50);
    EXPECT_NE(area->headerLabel()->text().indexOf("DejaVu"), -1) << area->headerLabel()->text().toStdString();
    // Shown: one point above the top, the list below it.
    const QRect panel = area->panel()->geometry();
    EXPECT_EQ(panel.y(), -1);
    EXPECT_EQ(list->geometry().y(), panel.height());
    EXPECT_EQ(list->geometry().bottom(), area->rect().bottom());
    EXPECT_EQ(controller.currentUIHeight(), panel.height());
    EXPECT_EQ(area->matchedFontView()->fontProxy(), dejaVu);

    // A close while the view still moves is put off until it stops.
    controller.exitKinseeker();
    ASSERT_TRUE(UiQtTurn([&] { return !controller.isShowingKinseeker() && !controller.isAnimatingViews(); }, 5000));
    UiQtTurn([] { return false; }, 300);
    EXPECT_TRUE(window.grab().save(Picture("panel-hidden.png")));
    EXPECT_FALSE(controller.isShowingKinseeker());
    EXPECT_LE(area->panel()->geometry().bottom(), 0);
    EXPECT_EQ(list->geometry(), area->rect());
    // The row keeps the font it showed.
    EXPECT_EQ(area->matchedFontView()->fontProxy(), dejaVu);

    controller.prepareToBeDeallocated();
    area->setController(nullptr);
    list->list().setDataSource(nullptr);
    list->list().setDelegate(nullptr);
    list->list().setCell(nullptr);
}
}  // namespace

TEST_F(UiQtScreenshotTest, TheSimilarFontPanelOverTheResults)
{
    ListHost host;
    std::shared_ptr<FontProxy> dejaVu;
    std::vector<TUInt32> added;
    bool skipped = false;
    AddFaces(this, host, dejaVu, added, &skipped);
    if (skipped)
        GTEST_SKIP() << "the DejaVu, Liberation and Noto faces are not installed";
    ASSERT_TRUE(dejaVu);
    // The answer at the bridge's seam: the added faces with made-up scores,
    // made into items by the bridge as a search's are.
    std::multimap<double, TUInt32> answer;
    double score = 40;
    for (const TUInt32 id : added)
        answer.emplace(score += 5, id);
    host.fixedAnswer = &answer;
    ShowPanel(host, dejaVu);
}

// The search through the real agent's index, asked again and again on one
// query while the agent indexes: it answers once the faces' buckets are in
// place, the panel's own search at its accuracy among the answers.
TEST_F(UiQtScreenshotTest, TheSimilarFontPanelOverTheIndexedResults)
{
    ListHost host;
    std::shared_ptr<FontProxy> dejaVu;
    std::vector<TUInt32> added;
    bool skipped = false;
    // The agent's indexing reaches the bridge as the two notifications the
    // window's indexing flag follows: progress, then the stop.
    int progress = 0;
    bool stoppedAfterProgress = false;
    const int token = 0;
    GNotificationCenter::Default().AddObserver(&token, "Notification_KinseekerIndexingProgress", nullptr,
                                               [&](const GNotification&)
                                               {
                                                   ++progress;
                                                   stoppedAfterProgress = false;
                                               });
    GNotificationCenter::Default().AddObserver(&token, "Notification_KinseekerIndexingStopped", nullptr,
                                               [&](const GNotification&) { stoppedAfterProgress = progress > 0; });
    AddFaces(this, host, dejaVu, added, &skipped);
    if (skipped)
    {
        GNotificationCenter::Default().RemoveObserver(&token);
        GTEST_SKIP() << "the DejaVu, Liberation and Noto faces are not installed";
    }
    ASSERT_TRUE(dejaVu);
    // The agent indexes the added faces in the background: the search, at
    // the panel's accuracy, answers the other faces once it has.
    std::optional<IKinseekerHost::TFonts> indexed;
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            indexed =
                host.bridge->findKinseekerResultsForFont(dejaVu, host.library, 50, false, false, std::string(kSample));
            if (indexed && indexed->size() >= 3)
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 250);
            return false;
        },
        std::getenv("FM_SIMILAR_WAIT_MS") ? std::atoi(std::getenv("FM_SIMILAR_WAIT_MS")) : 180000))
        << (indexed ? std::to_string(indexed->size()) + " results" : std::string("the search failed"));

    EXPECT_TRUE(UiQtTurn([&] { return stoppedAfterProgress; }, 60000)) << progress << " progress notices";
    GNotificationCenter::Default().RemoveObserver(&token);

    ShowPanel(host, dejaVu);
}
