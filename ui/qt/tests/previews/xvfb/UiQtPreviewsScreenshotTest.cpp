// Fifty faces previewed as a user meets them, drawn by X (Xvfb) against the
// real Typewarden: each face added to a library, activated for this process
// through the agent bridge and the SDK, laid out and painted in its own
// face; the picture goes to build/ui/screenshots/previews/. Closing the
// activation cache leaves no preview activation in the process.
#include <gtest/gtest.h>

#include <filesystem>

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "CoreAgentPreviewBridge.h"
#include "FmTestSandbox.h"
#include "GFontManagerFacade.h"
#include "GFontPreviewActivationManager.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GlyphRunPainter.h"
#include "LibraryProxies.h"
#include "NoSubTextStorage.h"
#include "OrchidraFacadeWrapper.h"
#include "PreviewActivationManager.h"
#include "PreviewTextLayout.h"
#include "UiQtAgentFaces.h"
#include "UiQtTurn.h"
#include "UiQtScreenshotSupport.h"

namespace
{
namespace fs = std::filesystem;
// Takes fifty font files through the whole preview path and checks the outcome in a picture and in
// the database. FontFolder gathers the files, the controller adds them to a new library, and the
// activation manager turns each proxy into a drawable font, at once or after a notification. Each
// SRow keeps what one face needs for PreviewRows to paint it. At the end the faces are deactivated
// and the manager closed before the database is asked again; the controller goes last.
const size_t kFaces = 50;
const int kRowHeight = 34;

// Whether this process holds preview activations in the font database.
bool HoldsPreviews()
{
    boost::shared_ptr<GSqliteDatabase> db;
    EXPECT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db));
    std::set<TUInt32> holders;
    // An unopened database and a failing query both answer false; only the first is also recorded
    // as a test failure.
    if (!db || GOrchidraSql::GetAllPreviewActivationProcessIDs(db, holders) != 0)
        return false;
    // Holders are listed by process ID, so activations of other processes don't count.
    return holders.count(static_cast<TUInt32>(::getpid())) != 0;
}

// Fifty font files: Noto, DejaVu, Liberation and URW faces.
std::string FontFolder()
{
    const fs::path folder = fs::path(FmTestMakeTempFolder("previews")) / "Faces";
    fs::create_directories(folder);
    size_t copied = 0;
    for (const char* source : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation",
                               "/usr/share/fonts/opentype/urw-base35", "/usr/share/fonts/truetype/noto"})
    {
        if (!fs::is_directory(source))
            continue;
        for (const auto& entry : fs::directory_iterator(source))
            if (copied < kFaces && entry.is_regular_file() &&
                (entry.path().extension() == ".ttf" || entry.path().extension() == ".otf"))
            {
                // All sources land in one folder, so file names must differ between them:
                // copy_file throws when the target exists.
                fs::copy_file(entry.path(), folder / entry.path().filename());
                ++copied;
            }
    }
    // All or nothing: 49 files give the empty string, which the test turns into a skip.
    return copied == kFaces ? folder.string() : std::string();
}

struct SRow
{
    std::shared_ptr<FontProxy> font;
    DrawableFont::TPtr drawable;
    std::shared_ptr<NoSubTextStorage> storage;
    std::unique_ptr<PreviewTextLayout> layout;
};

// Keeps only a reference to the rows, so the vector must outlive the widget.
class PreviewRows : public QWidget
{
public:
    explicit PreviewRows(std::vector<SRow>& rows) : mRows(rows)
    {
        // Fifty rows make 50 * 34 + 8 = 1708 pixels, with a margin of 4 above and below.
        resize(720, static_cast<int>(rows.size()) * kRowHeight + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        int top = 4;
        for (SRow& row : mRows)
        {
            if (row.layout)
                GlyphRunPainter::shared().drawGlyphs(painter, *row.layout, row.layout->glyphRangeForTextContainer(),
                                                     QPointF(8, top), Qt::black);
            // Advances for a row without a layout too, so row i starts at 4 + i * 34, where the
            // ink check looks for it.
            top += kRowHeight;
        }
    }

private:
    std::vector<SRow>& mRows;
};
}  // namespace

TEST_F(UiQtScreenshotTest, FiftyFacesArePreviewedThroughTheBridgeAndLeaveNoActivation)
{
    const std::string folder = FontFolder();
    if (folder.empty())
        GTEST_SKIP() << "fewer than fifty font files";
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    auto library = std::make_shared<WorkgroupProxy>();
    library->setName("Previews");
    CoreAgentController::TError error;
    ASSERT_TRUE(controller->addANewLibrary(library, 3, &error));

    const std::optional<std::vector<TUInt32>> added =
        UiQtAddFilesAndWait(*controller, {folder}, library->workgroupID(), 2);
    ASSERT_TRUE(added);
    ASSERT_GE(added->size(), kFaces);

    const auto bridge = CoreAgentPreviewBridge::create(controller);
    const auto manager = PreviewActivationManager::create(bridge);
    size_t completed = 0;
    // The lambda counts into a local by reference, so the observer must be removed before this
    // function ends.
    GNotificationCenter::Default().AddObserver(
        this, PreviewActivationManager::kPreviewActivationManager_AsyncActivateCompleted, manager.get(),
        [&](const GNotification&) { ++completed; });
    // Sized once and not grown, so the address of each drawable handed to the manager stays valid.
    std::vector<SRow> rows(kFaces);
    size_t pending = 0;
    for (size_t i = 0; i < kFaces; ++i)
    {
        rows[i].font = std::make_shared<FontProxy>();
        rows[i].font->setCoreAgentID((*added)[i]);
        ASSERT_TRUE(controller->fillInProxy(*rows[i].font, &error));
        const TSInt32 code = manager->activateForPreviewFromFontProxy(rows[i].font, 22, &rows[i].drawable);
        // Code 0 means the font is ready now; 3 means it completes later and is counted as
        // pending.
        ASSERT_TRUE(code == 0 || code == 3) << rows[i].font->postScriptName() << ": " << code;
        pending += code == 3 ? 1 : 0;
    }
    // Completions may already have arrived during the loop, so the total is compared rather than
    // waiting for a next one.
    ASSERT_TRUE(UiQtTurn([&] { return completed >= pending; }, 60000));
    for (SRow& row : rows)
    {
        // Rows that were pending have no font yet; asking again after completion must answer 0 and
        // supply it.
        if (!row.drawable)
        {
            ASSERT_EQ(0, manager->activateForPreviewFromFontProxy(row.font, 22, &row.drawable));
        }
        ASSERT_TRUE(row.drawable);
        EXPECT_EQ(row.font->postScriptName(), row.drawable->GetPostScriptName());
        row.storage = std::make_shared<NoSubTextStorage>();
        row.storage->setDesiredFont(row.drawable);
        row.layout = std::make_unique<PreviewTextLayout>();
        row.layout->setContainerSize({700, PreviewTextLayout::kUnboundedHeight});
        row.layout->setTextStorage(row.storage);
        row.storage->appendAttributedString(PreviewAttributedString::FromUTF8(
            row.font->postScriptName() + "  Hamburgefonstiv 0123", {row.drawable, {}}));
    }
    EXPECT_EQ(kFaces, manager->activatedCount());
    GFontPreviewActivationManager& sdk = controller->facadeWrapper()->font->GetFontPreviewActivationManager();
    EXPECT_FALSE(sdk.GetApplicationFontFamilies().empty());
    EXPECT_TRUE(HoldsPreviews());

    QDir().mkpath(ScreenshotFile("previews"));
    const QString file = ScreenshotFile("previews/fifty-faces.png");
    PreviewRows view(rows);
    view.show();
    ASSERT_TRUE(UiQtTurn([&] { return view.isVisible(); }, 5000));
    const QImage picture = view.grab().toImage();
    EXPECT_TRUE(picture.save(file)) << file.toStdString();
    // Every row has ink.
    for (size_t i = 0; i < kFaces; ++i)
    {
        bool ink = false;
        const int top = 4 + static_cast<int>(i) * kRowHeight;
        for (int y = top; y < top + kRowHeight && !ink; ++y)
            for (int x = 8; x < 400 && !ink; ++x)
                ink = qGray(picture.pixel(x, y)) < 128;
        EXPECT_TRUE(ink) << "row " << i << " (" << rows[i].font->postScriptName() << ")";
    }

    // Deactivation needs the proxies, so it comes before the rows are cleared.
    for (SRow& row : rows)
        manager->deactivatePreviewFontFromFontProxy(row.font);
    // The view still refers to this vector; a repaint from here on finds no rows and paints plain
    // white.
    rows.clear();
    GNotificationCenter::Default().RemoveObserver(this);
    manager->prepareToBeDeallocated();
    EXPECT_FALSE(HoldsPreviews()) << "close-down released every preview activation of the process";
    controller->prepareToBeDeallocated();
}
