#pragma once

// ShellWindowWebViews: the web-page preview (mode 4) and the sample-template
// view (mode 5) in the running window's preview area. Each view with its
// controller is made the first time its mode comes; in a web mode the one of
// that mode takes the preview list's place (the list then shows thumbnails
// over the font list) and the other stays hidden; in the text modes both are
// hidden and the list is back. Where the web engine may not start
// (WebEngineSetup), neither view is made: a web mode shows the reason.
//
// The hosts serve the controllers from the window: the font list's and the
// preview list's selections (each posts as itself), the preview
// configuration's size and colours, the preview pane's selection, the
// library pane's set rules and the agent bridge's fonts and names. Faces
// reach the pages from the files of the window's preview activations.
// Printing uses the printer given (the application's shared one).
//
// Teardown: the preview configuration's teardown (in the window
// controller's, before the activation cache's) tears both controllers down;
// the views go with the window, before the application and its web engine
// profile. Main thread only.

#include <memory>

#include <QObject>
#include <QPointer>

#include "ColorUtils.h"
#include "GTypes.h"

class FontPreviewController;
class MainWindow;
class PasteboardController;
class PasteboardWebView;
class PreviewConfigController;
class PreviewConfigPanel;
class QPrinter;
class QWidget;
class WebPreviewController;
class WebPreviewView;

class ShellWindowWebViews : public QObject
{
public:
    // Made with the preview pane; lives as long as the window.
    ShellWindowWebViews(MainWindow& window, QPrinter& printer, FontPreviewController& pane,
                        PreviewConfigController& config, PreviewConfigPanel& panel);
    ~ShellWindowWebViews() override;

    // The preview configuration's calls.
    void showWithMode(TSInt32 mode);
    void setTemplateForegroundColor(const SColorComponents& color);
    void setTemplateBackgroundColor(const SColorComponents& color);
    bool templateCanPrint() const;
    void printWebPreview(TSInt32 mode);
    // Once; later calls do nothing.
    void prepareToBeDeallocated();

    // Null until first shown.
    WebPreviewView* webPreviewView() const;
    PasteboardWebView* templateView() const;
    std::shared_ptr<WebPreviewController> webPreviewController() const { return mWebController; }
    std::shared_ptr<PasteboardController> templateController() const { return mTemplateController; }

    struct SHosts;

private:
    QWidget* Container();
    void MakeWebPreview();
    void MakeTemplates();
    void MakeUnavailableNotice();

    QPointer<MainWindow> mWindow;
    QPrinter& mPrinter;
    std::unique_ptr<SHosts> mHosts;
    QPointer<QWidget> mContainer;
    QPointer<WebPreviewView> mWebView;
    QPointer<PasteboardWebView> mTemplateView;
    QPointer<QWidget> mUnavailableNotice;
    std::shared_ptr<WebPreviewController> mWebController;
    std::shared_ptr<PasteboardController> mTemplateController;
    TSInt32 mMode = -1;
    bool mTornDown = false;
};

// The assembly's one call: the web views of the window's preview area.
ShellWindowWebViews* MakeShellWindowWebViews(MainWindow& window, QPrinter& printer, FontPreviewController& pane,
                                             PreviewConfigController& config, PreviewConfigPanel& panel);
