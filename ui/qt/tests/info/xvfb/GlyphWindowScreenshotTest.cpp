// Glyph windows as a user meets them, drawn by X (Xvfb) against the real
// Typewarden: faces added to a library, activated for this process through
// the preview activation cache and the SDK. Pictures go to
// build/ui/screenshots/info/: DejaVu Sans whole and its Greek block, the
// Simplified Chinese face of the Noto CJK collection in automatic size, a
// recent row holding glyphs of three fonts, and the unavailable view of a
// face whose file left the vault.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "CoreAgentGlyphWindowHost.h"
#include "CoreAgentPreviewBridge.h"
#include "FmTestSandbox.h"
#include "GlyphMatrix.h"
#include "GlyphResources.h"
#include "GlyphWindow.h"
#include "LibraryProxies.h"
#include "PreviewActivationManager.h"
#include "UiQtAgentFaces.h"
#include "UiQtScreenshotSupport.h"

namespace
{
namespace fs = std::filesystem;

QString Picture(const char* name)
{
    QDir().mkpath(QString(FM_UI_SCREENSHOTS) + "/info");
    return QDir(QString(FM_UI_SCREENSHOTS) + "/info").filePath(name);
}

void Save(QWidget& widget, const char* name)
{
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(Picture(name))) << name;
}

// Whether the picture holds dark ink inside the rectangle.
bool HasInk(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 96)
                return true;
    return false;
}
}  // namespace

// The faces are read back from the library itself: the adding reports
// name only the faces of their own batch.
TEST_F(UiQtScreenshotTest, GlyphWindowsAsAUserMeetsThem)
{
    const std::vector<std::string> files = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                            "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                            "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
                                            "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
    for (const std::string& source : files)
        if (!fs::exists(source))
            GTEST_SKIP() << source << " is not installed";
    PreviewResources::SetFolder(FM_UI_RESOURCES);
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    std::map<std::string, std::shared_ptr<FontProxy>> byName = UiQtAddFaces(
        *controller, files, {"DejaVuSans", "NotoSansCJKsc-Regular", "LiberationSerif", "LiberationSans"}, "Glyphs");
    for (const char* name : {"DejaVuSans", "NotoSansCJKsc-Regular", "LiberationSerif", "LiberationSans"})
        ASSERT_TRUE(byName.count(name)) << name;

    const auto manager = PreviewActivationManager::create(CoreAgentPreviewBridge::create(controller));
    const auto cache = IGlyphFontCache::ForManager(manager);
    const auto host = std::make_shared<CoreAgentGlyphWindowHost>(controller, nullptr);
    auto open = [&](const std::shared_ptr<FontProxy>& font)
    {
        GlyphWindow* window = GlyphWindow::showGlyphWindowWithFonts({font}, cache, host);
        EXPECT_TRUE(UiQtTurn([&] { return window->controller().glyphMatrix().numberOfRows() > 0; }, 60000))
            << font->postScriptName();
        return window;
    };

    GlyphWindow* dejaVu = open(byName["DejaVuSans"]);
    Save(*dejaVu, "dejavu-entire-font.png");
    ASSERT_TRUE(dejaVu->controller().selectCodePageWithTitle("Greek and Coptic"));
    dejaVu->controller().resetMatrixSelectionForCodepoint(0x3A9, false);
    Save(*dejaVu, "dejavu-greek-and-coptic.png");
    {
        const QImage grid = dejaVu->glyphMatrix()->viewport()->grab().toImage();
        EXPECT_TRUE(HasInk(grid, grid.rect().adjusted(0, 0, 0, -grid.height() / 2)));
    }

    GlyphWindow* cjk = open(byName["NotoSansCJKsc-Regular"]);
    EXPECT_TRUE(cjk->controller().autoFontSizeMode());
    EXPECT_GT(cjk->controller().glyphsInFont().size(), size_t(60000));
    Save(*cjk, "noto-cjk-sc-automatic-size.png");

    // Recent glyphs of three fonts, newest at the left.
    GlyphWindow* serif = open(byName["LiberationSerif"]);
    auto push = [](GlyphWindow* window, TUInt32 codepoint)
    {
        ASSERT_TRUE(window->controller().resetMatrixSelectionForCodepoint(codepoint, false)) << codepoint;
        window->controller().handleKeyboardSelection(GlyphWindowController::kKey_Return);
    };
    push(dejaVu, 0x3A9);
    push(cjk, 0x4E2D);
    push(serif, 'g');
    ASSERT_EQ(GlyphWindowController::topRowGlyphs().size(), size_t(3));
    Save(*serif->topCharacterGlyphMatrix(), "recent-row-three-fonts.png");
    {
        const QImage row = serif->topCharacterGlyphMatrix()->viewport()->grab().toImage();
        const int cell = static_cast<int>(serif->controller().topCharacterGlyphMatrix().cellSize().width);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(HasInk(row, QRect(i * cell, 0, cell, row.height()))) << "recent cell " << i;
    }

    // A face whose file left the vault cannot be shown.
    const std::shared_ptr<FontProxy> gone = byName["LiberationSans"];
    ASSERT_FALSE(gone->location().empty());
    fs::remove(gone->location());
    GlyphWindow* unavailable = GlyphWindow::showGlyphWindowWithFonts({gone}, cache, host);
    UiQtTurn([&] { return unavailable->controller().controls().unavailableShown; }, 30000);
    Save(*unavailable, "font-file-removed-unavailable.png");
    EXPECT_TRUE(unavailable->controller().controls().unavailableShown);
    EXPECT_TRUE(unavailable->fontUnavailableMessage()->isVisible());

    GlyphWindowController::closeAllGlyphWindows();
    QCoreApplication::processEvents();
    GlyphWindowController::prepareToBeDeallocated();
    manager->prepareToBeDeallocated();
    controller->prepareToBeDeallocated();
}
