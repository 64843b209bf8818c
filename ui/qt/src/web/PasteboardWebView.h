#pragma once

// PasteboardWebView: the sample-template view's toolkit half on Qt WebEngine:
// the web view, the strip of template controls (back, template name, info,
// actions menu), the note line under it and the prompt, driven by
// PasteboardController through IPasteboardWebView.
//
// The page reaches the controller through a QWebChannel in the page's main
// world: qwebchannel.js is a user script there, and the injected script
// sets window.PasteboardController once the channel is up. The object the
// page sees exposes only the calls of the bridge table; answers that need the
// page first (a font description) come back as futures.
//
// Fonts reach the page as FontFace objects made from the activated face's
// file, under the page family name. Printing (WebPagePrint) opens the print
// dialog on the application's shared printer. The view keeps no page
// history: the engine's back and forward steps (mouse buttons, keys) are
// refused, so it shows only the page the strip names. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include <QFuture>
#include <QObject>
#include <QString>
#include <QWidget>

#include "GAutoTempFolder.h"
#include "IPasteboardWebView.h"

class FontProxy;
class PasteboardController;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QToolButton;
class QWebChannel;
class QWebEngineView;
class WebPagePrint;

// The object the page calls as window.PasteboardController.
class PasteboardScriptObject : public QObject
{
    Q_OBJECT
public:
    explicit PasteboardScriptObject(QObject* parent = nullptr) : QObject(parent) {}
    void setController(const std::weak_ptr<PasteboardController>& controller) { mController = controller; }

    Q_INVOKABLE void templateClicked(const QString& identifier);
    Q_INVOKABLE void elementClicked(const QString& identifier);
    Q_INVOKABLE void elementDeselected();
    Q_INVOKABLE QString elementNameForIdentifier(const QString& identifier);
    Q_INVOKABLE QFuture<QString> fontDescriptionForIdentifier(const QString& identifier);
    Q_INVOKABLE void xlog(const QString& text);
    Q_INVOKABLE void notifyDOMMutation();

private:
    std::weak_ptr<PasteboardController> mController;
};

class PasteboardWebView : public QWidget, public IPasteboardWebView
{
    Q_OBJECT
public:
    // The file of a font's activated face, for its FontFace ("" for none).
    typedef std::function<std::string(const std::shared_ptr<FontProxy>&)> FFontFile;

    explicit PasteboardWebView(QWidget* parent = nullptr);
    ~PasteboardWebView() override;

    void setController(const std::shared_ptr<PasteboardController>& controller);
    void setFontFileLookup(FFontFile lookup) { mFontFile = std::move(lookup); }
    // The application's shared printer, set up by the controller's caller.
    void setPrinter(QPrinter* printer);

    QWebEngineView* webView() const { return mWebView; }
    QMenu* actionsMenu() const { return mActionsMenu; }
    QToolButton* actionsButton() const { return mActionsButton; }
    QWidget* controlsContainer() const { return mControls; }
    QLabel* selectATemplateField() const { return mPrompt; }
    QLabel* fontNoteField() const { return mFontNote; }
    QLabel* templateField() const { return mTemplateField; }
    QPushButton* showInfoButton() const { return mShowInfo; }
    // Pops the actions menu under its button, its two items enabled by state.
    void openMenu();

    // IPasteboardWebView
    void setContainerVisible(bool visible) override;
    void setScriptObjectInstalled(bool installed) override;
    void loadURL(const std::string& url) override;
    void runInjectedScript() override;
    void callPageFunction(const std::string& name, const std::vector<GDictValue>& arguments,
                          FAnswer answer = FAnswer()) override;
    void addFontFace(const std::shared_ptr<FontProxy>& font, const std::string& pageFamily) override;
    void notifyFontsChanged() override;
    void setNeedsDisplay() override;
    void setTemplateFieldText(const std::string& text) override;
    void setControlsContainerVisible(bool visible) override;
    void setSelectATemplateFieldVisible(bool visible) override;
    bool isShowInfoButtonOn() override;
    void setFontNoteText(const std::string& text) override;
    void printPage(const std::string& jobTitle) override;

    // Values between the page's JSON and the dictionaries.
    static QVariant variantFromValue(const GDictValue& value);
    static GDictValue valueFromVariant(const QVariant& value);

signals:
    // Every page load's end (for tests and screenshots).
    void pageLoaded(bool ok);
    void printed(bool ok);

private:
    std::weak_ptr<PasteboardController> mController;
    QWebEngineView* mWebView = nullptr;
    QWebChannel* mChannel = nullptr;
    PasteboardScriptObject* mScriptObject = nullptr;
    bool mScriptObjectInstalled = false;
    QWidget* mControls = nullptr;
    QLabel* mTemplateField = nullptr;
    QLabel* mPrompt = nullptr;
    QLabel* mFontNote = nullptr;
    QPushButton* mShowInfo = nullptr;
    QToolButton* mActionsButton = nullptr;
    QMenu* mActionsMenu = nullptr;
    QAction* mPrintAction = nullptr;
    QAction* mSaveAsSetAction = nullptr;
    WebPagePrint* mPrint = nullptr;
    FFontFile mFontFile;
    // Faces of collections written out alone, for the page's FontFace.
    GScopedAutoTempFolder mSplitFaces;
};
