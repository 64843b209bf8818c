// The main window's floating previews: one manager over Qt windows whose
// content is the floating previews' own layouts, fed by the preview list's
// and the similar-font row's floating-preview drags (both end in the pane
// controller), with the window's activation and favourite commands behind
// the windows' badge and favourite button. The pane gives the manager the
// window and its settings when it wakes, and closes it at its teardown
// (the main window controller's place in the teardown table); what is
// made here goes with the window.

#include <QObject>

#include "FloatingPreviewContent.h"
#include "FloatingPreviewPainter.h"
#include "FloatingPreviews.h"
#include "FontPreviewController.h"
#include "MainWindow.h"
#include "MainWindowFontPaneOwner.h"
#include "QtFloatingPreviews.h"
#include "ShellWindowRightSide.h"

namespace
{
class FloatingPreviewsHost : public IFloatingPreviewsHost
{
public:
    explicit FloatingPreviewsHost(MainWindowFontPaneOwner& owner) : mOwner(owner) {}
    void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) override
    {
        mOwner.changeActivationOfFonts(fonts, mode);
    }
    void setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite) override
    {
        mOwner.setFontsFavorite(fonts, favorite);
    }

private:
    MainWindowFontPaneOwner& mOwner;
};

// The windows' cell tells the pane when the pointer enters or leaves a
// badge or a favourite button, as the list's cell does; the pane redraws
// that font's window.
class FloatingCellHost : public IFontPreviewCellHost
{
public:
    explicit FloatingCellHost(FontPreviewController& pane) : mPane(pane) {}
    bool isShowingKinseeker() override { return false; }
    void hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>& font) override
    {
        mPane.hoverStateUpdatedForFontProxy(font);
    }

private:
    FontPreviewController& mPane;
};

class FloatingPreviewsParts : public QObject
{
public:
    FloatingPreviewsParts(QObject* window, std::shared_ptr<FontPreviewController> pane, MainWindowFontPaneOwner& owner)
        : QObject(window), platform(FloatingPreviewPainter::hooksFor(content)), manager(platform, content), host(owner),
          cellHost(*pane), mPane(std::move(pane))
    {
        content.setManager(&manager);
        content.cell().setHost(&cellHost);
        platform.setManager(&manager);
        manager.setHost(&host);
        mPane->setFloatingPreviewsManager(&manager);
    }
    ~FloatingPreviewsParts() override
    {
        // The window went without the pane's teardown (a test, a failed start).
        if (mPane->floatingPreviewsManager() == &manager)
            mPane->setFloatingPreviewsManager(nullptr);
        manager.close();
        manager.setMasterController(nullptr, nullptr);
        content.setManager(nullptr);
        content.cell().setHost(nullptr);
    }

    FloatingPreviewContent content;
    QtFloatingPreviewPlatform platform;
    FloatingPreviewsManager manager;
    FloatingPreviewsHost host;
    FloatingCellHost cellHost;

private:
    std::shared_ptr<FontPreviewController> mPane;
};
}  // namespace

FloatingPreviewsManager* MakeShellWindowFloatingPreviews(MainWindow& window,
                                                         const std::shared_ptr<FontPreviewController>& pane,
                                                         MainWindowFontPaneOwner& fontPaneOwner)
{
    if (!pane)
        return nullptr;
    auto* parts = new FloatingPreviewsParts(&window, pane, fontPaneOwner);
    return &parts->manager;
}
