/*
 * Hosts a web page and the strip of controls above it, and carries messages between page and
 * controller. The controller drives the view by loading addresses, running scripts, adding fonts
 * and setting texts, and clicks in the strip go to it. The page calls back through
 * PasteboardScriptObject, reached over a web channel while setScriptObjectInstalled has it
 * registered. View and script object both hold the controller weakly, so their calls after it is
 * gone do nothing or give empty answers. Scripts and channel share the main world, which is what
 * lets them see one another.
 */
#include "PasteboardWebView.h"

#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPromise>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "FontFeed.h"
#include "GDurableFile.h"
#include "GFileSystemSpec.h"
#include "GLocalizedStrings.h"
#include "GSfntFaceBytes.h"
#include "PasteboardController.h"
#include "WebPagePrint.h"
#include "WebPageScripts.h"

namespace
{
const char* const kInjectedScript = "web/PasteboardLinuxInjection.js";

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// The view shows the page the strip names and no other: the picker and
// each template are loaded by the controller, which sets them up, so a
// step through the engine's own history (the mouse's back and forward
// buttons, Alt+Left, Alt+Right) would show an earlier template in its
// designed faces under the strip of the one shown, where picks do nothing.
// History steps are refused, and each load leaves no list to step through.
class TemplatePage : public QWebEnginePage
{
public:
    explicit TemplatePage(QObject* parent) : QWebEnginePage(parent)
    {
        connect(this, &QWebEnginePage::loadFinished, this, [this] { history()->clear(); });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeBackForward)
            return false;
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
    // A page's new windows would escape that rule: none open.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};
}  // namespace

void PasteboardScriptObject::templateClicked(const QString& identifier)
{
    if (const auto controller = mController.lock())
        controller->templateClicked(identifier.toStdString());
}

void PasteboardScriptObject::elementClicked(const QString& identifier)
{
    if (const auto controller = mController.lock())
        controller->elementClicked(identifier.toStdString());
}

void PasteboardScriptObject::elementDeselected()
{
    if (const auto controller = mController.lock())
        controller->elementDeselected();
}

QString PasteboardScriptObject::elementNameForIdentifier(const QString& identifier)
{
    const auto controller = mController.lock();
    if (!controller)
        return QString();
    const std::optional<std::string> name = controller->elementNameForIdentifier(identifier.toStdString());
    // The page gets an empty string both for an element without a name and when the controller is
    // gone.
    return name ? Text(*name) : QString();
}

QFuture<QString> PasteboardScriptObject::fontDescriptionForIdentifier(const QString& identifier)
{
    // The controller may answer after this method has returned, so the callback keeps the promise
    // alive. QPromise can only be moved, while a shared pointer to it lets the callback be copied.
    // An answer given at once works too: the future is then already finished when it is returned.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    const auto controller = mController.lock();
    if (!controller)
    {
        promise->addResult(QString());
        promise->finish();
        return future;
    }
    controller->fontDescriptionForIdentifier(identifier.toStdString(),
                                             [promise](std::string text)
                                             {
                                                 promise->addResult(Text(text));
                                                 promise->finish();
                                             });
    return future;
}

void PasteboardScriptObject::xlog(const QString&) {}

void PasteboardScriptObject::notifyDOMMutation() {}

PasteboardWebView::PasteboardWebView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mControls = new QWidget(this);
    auto* strip = new QHBoxLayout(mControls);
    strip->setContentsMargins(6, 4, 6, 4);
    auto* back = new QPushButton(Text(GLocalizedStrings::Get("PasteboardBack")), mControls);
    mTemplateField = new QLabel(mControls);
    mShowInfo = new QPushButton(Text(GLocalizedStrings::Get("PasteboardInfo")), mControls);
    mShowInfo->setCheckable(true);
    mActionsButton = new QToolButton(mControls);
    mActionsButton->setText(Text(GLocalizedStrings::Get("PasteboardActions")));
    mActionsMenu = new QMenu(mActionsButton);
    mPrintAction = mActionsMenu->addAction(Text(GLocalizedStrings::Get("PasteboardPrint")));
    mSaveAsSetAction = mActionsMenu->addAction(Text(GLocalizedStrings::Get("PasteboardSaveAsSet")));
    strip->addWidget(back);
    strip->addWidget(mTemplateField, 1);
    strip->addWidget(mShowInfo);
    strip->addWidget(mActionsButton);
    mControls->setVisible(false);
    layout->addWidget(mControls);
    mFontNote = new QLabel(this);
    mFontNote->setObjectName("fontNoteField");
    mFontNote->setWordWrap(true);
    mFontNote->setContentsMargins(6, 2, 6, 4);
    mFontNote->setVisible(false);
    layout->addWidget(mFontNote);

    mPrompt = new QLabel(Text(GLocalizedStrings::Get("PasteboardSelectATemplate")), this);
    mPrompt->setContentsMargins(6, 4, 6, 4);
    mPrompt->setVisible(false);
    layout->addWidget(mPrompt);

    mWebView = new QWebEngineView(this);
    mWebView->setPage(new TemplatePage(mWebView));
    // The page shows no context menu and takes no drops.
    mWebView->setContextMenuPolicy(Qt::NoContextMenu);
    mWebView->setAcceptDrops(false);
    mWebView->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    // Lets a page loaded from a local file use the file URLs that addFontFace passes to it.
    mWebView->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    layout->addWidget(mWebView, 1);

    // qwebchannel.js in the main world, where our pages call the object.
    mWebView->page()->scripts().insert(WebPageScripts::channelScript(QWebEngineScript::MainWorld));
    mChannel = new QWebChannel(this);
    mScriptObject = new PasteboardScriptObject(this);
    mWebView->page()->setWebChannel(mChannel, QWebEngineScript::MainWorld);

    connect(mWebView, &QWebEngineView::loadFinished, this,
            [this](bool ok)
            {
                // The controller acts on the finished load before pageLoaded goes out, so
                // listeners to that signal see the page as the controller left it.
                if (const auto controller = mController.lock())
                    controller->webViewDidFinishLoad();
                emit pageLoaded(ok);
            });
    mPrint = new WebPagePrint(mWebView);
    connect(mPrint, &WebPagePrint::finished, this, [this](bool ok) { emit printed(ok); });
    connect(back, &QPushButton::clicked, this,
            [this]
            {
                if (const auto controller = mController.lock())
                    controller->returnToPicker();
            });
    connect(mShowInfo, &QPushButton::toggled, this,
            [this](bool on)
            {
                if (const auto controller = mController.lock())
                    controller->toggleShowInfo(on);
            });
    // The button has no menu set on it, so each click runs openMenu, which asks the controller for
    // the entries' state afresh.
    connect(mActionsButton, &QToolButton::clicked, this, &PasteboardWebView::openMenu);
    connect(mPrintAction, &QAction::triggered, this,
            [this]
            {
                if (const auto controller = mController.lock())
                    controller->print();
            });
    connect(mSaveAsSetAction, &QAction::triggered, this,
            [this]
            {
                if (const auto controller = mController.lock())
                    controller->saveAsSet();
            });
}

PasteboardWebView::~PasteboardWebView()
{
    // Deregistered here, while channel and object are both alive; as children of this view they
    // are deleted only after this body has run.
    if (mScriptObjectInstalled)
        mChannel->deregisterObject(mScriptObject);
}

void PasteboardWebView::setController(const std::shared_ptr<PasteboardController>& controller)
{
    mController = controller;
    mScriptObject->setController(controller);
}

void PasteboardWebView::openMenu()
{
    const auto controller = mController.lock();
    const PasteboardController::SMenuState state =
        controller ? controller->menuState() : PasteboardController::SMenuState();
    mPrintAction->setEnabled(state.printEnabled);
    mSaveAsSetAction->setEnabled(state.saveAsSetEnabled);
    mActionsMenu->popup(mActionsButton->mapToGlobal(QPoint(0, mActionsButton->height())));
}

void PasteboardWebView::setContainerVisible(bool visible)
{
    setVisible(visible);
}

void PasteboardWebView::setScriptObjectInstalled(bool installed)
{
    // Repeated calls with the same value stop here, so registering and deregistering stay paired,
    // and the destructor can go by the flag.
    if (installed == mScriptObjectInstalled)
        return;
    mScriptObjectInstalled = installed;
    if (installed)
    {
        mChannel->registerObject(QStringLiteral("PasteboardController"), mScriptObject);
    }
    else
    {
        mChannel->deregisterObject(mScriptObject);
        // Deregistering acts on the channel's side only; a global the page already holds would
        // stay, so it is deleted there as well.
        mWebView->page()->runJavaScript(QStringLiteral("delete window.PasteboardController;"),
                                        QWebEngineScript::MainWorld);
    }
}

void PasteboardWebView::loadURL(const std::string& url)
{
    // Tolerant parsing mends an address with raw characters, and the adjustment below resolves dot
    // segments: /web/../pages/a b.html is loaded as /pages/a%20b.html.
    QUrl address(Text(url), QUrl::TolerantMode);
    // The page was made without a profile of its own, so this sets the default profile, shared
    // with any other page made that way. Without an HTTP cache, a load does not take its resources
    // from an earlier one.
    mWebView->page()->profile()->setHttpCacheType(QWebEngineProfile::NoCache);
    mWebView->load(address.adjusted(QUrl::NormalizePathSegments));
}

// A load throws away what scripts defined in the page before it, so the injected script has to run
// again after each one.
void PasteboardWebView::runInjectedScript()
{
    mWebView->page()->runJavaScript(WebPageScripts::readResource(WebPageScripts::resourcesFolder() + kInjectedScript),
                                    QWebEngineScript::MainWorld);
}

QVariant PasteboardWebView::variantFromValue(const GDictValue& value)
{
    switch (value.GetKind())
    {
        case GDictValue::kKind_Bool:
            return value.GetBool();
        case GDictValue::kKind_Double:
            return value.GetDouble();
        case GDictValue::kKind_String:
            return Text(*value.GetString());
        case GDictValue::kKind_Array:
        {
            QVariantList list;
            for (const GDictValue& item : *value.GetArray())
                list.push_back(variantFromValue(item));
            return list;
        }
        default:
            // Integer kinds end up here and go over as qlonglong; what is no number gives an
            // invalid QVariant. An integer 3 sent out this way and read back by valueFromVariant
            // returns as the double 3.0.
            return value.IsNumber() ? QVariant(static_cast<qlonglong>(value.GetInt64())) : QVariant();
    }
}

GDictValue PasteboardWebView::valueFromVariant(const QVariant& value)
{
    switch (value.typeId())
    {
        case QMetaType::Bool:
            return GDictValue::Bool(value.toBool());
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // The engine may hand back a script number as an integer or as a double. Both become
            // doubles here, so callers deal with one kind: 3 arrives as 3.0 and 3.5 as 3.5.
            return GDictValue::Double(value.toDouble());
        case QMetaType::QString:
            return GDictValue::String(value.toString().toStdString());
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
        {
            std::vector<GDictValue> items;
            for (const QVariant& item : value.toList())
                items.push_back(valueFromVariant(item));
            return GDictValue::Array(items);
        }
        default:
            // Null, undefined and script objects have no case above and come back as a
            // default-made value.
            return GDictValue();
    }
}

void PasteboardWebView::callPageFunction(const std::string& name, const std::vector<GDictValue>& arguments,
                                         FAnswer answer)
{
    const QString script = WebPageScripts::functionCallScript(name, arguments);
    if (!answer)
    {
        mWebView->page()->runJavaScript(script, QWebEngineScript::MainWorld);
        return;
    }
    // The result arrives after this method has returned, so answer is copied into the callback. If
    // the page is deleted first, the engine still calls back, with an invalid QVariant that
    // reaches answer as a default-made value; whatever answer captures has to last until then.
    mWebView->page()->runJavaScript(script, QWebEngineScript::MainWorld,
                                    [answer](const QVariant& result) { answer(valueFromVariant(result)); });
}

// Makes the font available to the page under the name pageFamily: its file is found, the face is
// cut out of a collection if need be, and the page builds a FontFace from it. A failure before the
// script runs returns without touching the page. Faces belong to the current document, so they
// have to be added again after a load.
void PasteboardWebView::addFontFace(const std::shared_ptr<FontProxy>& font, const std::string& pageFamily)
{
    std::string file = mFontFile ? mFontFile(font) : std::string();
    if (file.empty() || !font)
        return;
    // FontFace takes a collection's first face: a face of one reaches the
    // page written out alone, in the view's private folder.
    if (GSfntFaceBytes::IsCollection(file))
    {
        std::vector<TByte> bytes;
        GFileSystemSpec folder;
        if (GSfntFaceBytes::Read(file, font->postScriptName(), FontFeed::kMaxFaceBytes, bytes) != 0 ||
            mSplitFaces.GetFolderPath(folder) != 0)
            return;
        // The file is named by the font's id, so id 42 gives 42.otf: faces of one collection stay
        // apart, and adding a font again uses the same name.
        folder.AppendPathComponent(std::to_string(font->coreAgentID()) + ".otf");
        if (GDurableFile::WriteFile(folder, bytes) != 0)
            return;
        file = folder.GetFullPath();
    }
    // Full encoding turns spaces and double quotes into %20 and %22, so a path cannot end the
    // quoted url string early.
    const QString url = QUrl::fromLocalFile(Text(file)).toString(QUrl::FullyEncoded);
    QJsonArray values{Text(pageFamily), QStringLiteral("url(\"") + url + QStringLiteral("\")")};
    // The values go in as one JSON array, so quotes or backslashes in the family name cannot break
    // the script. It must stay a single arg() call: a second one would take the %20 of an encoded
    // path for a place marker.
    const QString script =
        QStringLiteral("(function(a){var f=new FontFace(a[0],a[1]);document.fonts.add(f);f.load();})(%1)")
            .arg(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
    mWebView->page()->runJavaScript(script, QWebEngineScript::MainWorld);
}

void PasteboardWebView::notifyFontsChanged()
{
    // The page learns of faces through FontFace; fontconfig's application
    // fonts need no further notice.
}

void PasteboardWebView::setNeedsDisplay()
{
    mWebView->update();
}

void PasteboardWebView::setTemplateFieldText(const std::string& text)
{
    mTemplateField->setText(Text(text));
}

void PasteboardWebView::setControlsContainerVisible(bool visible)
{
    mControls->setVisible(visible);
}

void PasteboardWebView::setSelectATemplateFieldVisible(bool visible)
{
    mPrompt->setVisible(visible);
}

bool PasteboardWebView::isShowInfoButtonOn()
{
    return mShowInfo->isChecked();
}

void PasteboardWebView::setFontNoteText(const std::string& text)
{
    mFontNote->setText(Text(text));
    // An empty note hides the label, which then takes no room in the layout.
    mFontNote->setVisible(!text.empty());
}

void PasteboardWebView::setPrinter(QPrinter* printer)
{
    mPrint->setPrinter(printer);
}

void PasteboardWebView::printPage(const std::string& jobTitle)
{
    // The outcome comes back through the printed signal, passed on from WebPagePrint's finished.
    mPrint->run(Text(jobTitle));
}
