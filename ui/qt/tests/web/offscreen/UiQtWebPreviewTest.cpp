// The web-page preview on Qt WebEngine, offscreen (where Qt Test's key
// modifiers reach queryKeyboardModifiers), against a page server on
// 127.0.0.1 with every other host name unresolvable: the channel objects
// and the engine's world, navigation and the history through real clicks,
// load failures, fonts applied to the page's elements through FontFace,
// paint mode with and without Shift, and the selection strip.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>

#include "DrawableFont.h"
#include "FontFeed.h"
#include "GMainThread.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "GUserDefaults.h"
#include "ProxyCacheController.h"
#include "SfTestFonts.h"
#include "UiQtWebPreviewSupport.h"
#include "WebPreviewController.h"
#include "WebPreviewScriptBridge.h"
#include "WebPreviewSelectionInfoView.h"
#include "WebPreviewView.h"
#include "UiQtWebEngineEnvironment.h"

using namespace WebPreviewQt;

namespace
{
// The face as the feed gives it: its pieces in turn, each checked to
// start where the last ended, decoded and joined; empty when a piece is
// missing or out of place.
QByteArray FeedFace(FontFeed& feed, const QString& token, const QString& postScriptName)
{
    const QJsonObject first = feed.faceData(token, postScriptName, 0);
    const qint64 size = first.value("size").toInteger();
    const qint64 pieces = first.value("pieces").toInteger();
    QByteArray bytes;
    for (int i = 0; i < pieces; ++i)
    {
        const QJsonObject piece = i == 0 ? first : feed.faceData(token, postScriptName, i);
        if (piece.value("size").toInteger() != size || piece.value("offset").toInteger() != bytes.size())
            return QByteArray();
        bytes += QByteArray::fromBase64(piece.value("data").toString().toLatin1());
    }
    return bytes.size() == size ? bytes : QByteArray();
}

// A hash of bytes, as the engine tests compute it in the page.
quint32 HashOf(const QByteArray& bytes)
{
    quint32 hash = 0;
    for (const char byte : bytes)
        hash = hash * 31 + static_cast<unsigned char>(byte);
    return hash;
}

// "length:hash" of bytes, as the tests' page scripts leave their decoded
// bytes in window.__decoded.
std::string LengthAndHashOf(const QByteArray& bytes)
{
    return QString("%1:%2").arg(bytes.size()).arg(HashOf(bytes)).toStdString();
}

// What the page leaves in window.__decoded, once it is set ("" if never).
std::string DecodedByThePage(QWebEngineView& web)
{
    QString decoded;
    (void)UiQtTurn(
        [&]
        {
            decoded = RunScript(web, "window.__decoded").toString();
            return !decoded.isEmpty();
        });
    return decoded.toStdString();
}

// A port above 1024 where nothing listens.
int ClosedPort()
{
    FmTestHttpServer probe([](const FmTestHttpRequest&) { return FmTestHttpResponse(); });
    const std::string url = probe.Url("/");
    return std::stoi(url.substr(url.rfind(':') + 1));
}

class UiQtWebPreviewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        UiQtSetWebEngineTestEnvironment();
        static int argc = 1;
        static char name[] = "uiqt_web_offscreen_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
        {
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
            new QApplication(argc, argv);
        }
    }
    void SetUp() override
    {
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        ASSERT_TRUE(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
        mAlerts = std::make_shared<RecordingAlerts>();
        GAlertPresenter::Install(mAlerts);
        mClosedPort = ClosedPort();
        mServer = std::make_unique<PageServer>(mClosedPort);
        mBridge = std::make_shared<FaceBridge>();
        mBridge->files[7] = kDejaVuSerif;
        mBridge->files[8] = kLiberationMono;
        mActivations = PreviewActivationManager::create(mBridge);
        mView = std::make_unique<WebPreviewView>();
        mView->resize(900, 700);
        mController = WebPreviewController::create(mActivations, &mHost, mView.get());
        mView->setController(mController);
        mView->setFaceFileLookup([bridge = mBridge](TUInt64 token) { return bridge->FaceFile(token); });
        QObject::connect(mView.get(), &WebPreviewView::pageLoaded, [this](bool) { ++mLoads; });
        mView->show();
        (void)GUserDefaults::Standard().Remove(WebPreviewController::kRecentURLsKey);
        mController->addComboBoxURL(mServer->Url("/page.html"));
    }
    void TearDown() override
    {
        if (mController)
            mController->prepareToBeDeallocated();
        mView.reset();
        mController.reset();
        if (mActivations)
            mActivations->prepareToBeDeallocated();
        mServer.reset();
        GAlertPresenter::Install(nullptr);
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }

    // Enters the mode and waits for the first page with the engine up.
    void EnterAndWait()
    {
        mController->showWithMode(WebPreviewController::kPreviewMode_WebPage);
        ASSERT_TRUE(WaitForEngine(1));
    }
    // The page loaded, its engine ready, and two frames drawn since: input
    // sent before the renderer draws its first frames can be dropped.
    bool WaitForEngine(int loads)
    {
        QWebEngineView& web = *mView->webView();
        return UiQtTurn([&] { return mLoads >= loads; }) &&
               UiQtTurn([&] { return RunScript(web, "!!(window.__webPreviewEngine||{}).ready").toBool(); }) &&
               RunScript(web,
                         "window.__framed=false;requestAnimationFrame(function(){"
                         "requestAnimationFrame(function(){window.__framed=true;});});true")
                   .toBool() &&
               UiQtTurn([&] { return RunScript(web, "window.__framed===true").toBool(); });
    }
    QPoint CenterOf(const QString& id)
    {
        const QVariantList r =
            RunScript(*mView->webView(),
                      QString("(function(){var r=document.getElementById('%1')"
                              ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                          .arg(id))
                .toList();
        return r.size() == 2 ? QPoint(r[0].toInt(), r[1].toInt()) : QPoint();
    }
    void Click(const QString& id, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = mView->webView()->focusProxy();
        ASSERT_NE(nullptr, target);
        const QPoint at = CenterOf(id);
        QTest::mouseMove(target, at);
        QTest::mouseClick(target, Qt::LeftButton, modifiers, at);
    }
    // Lets the keyboard state go back to no modifiers.
    void ReleaseModifiers()
    {
        QTest::mouseMove(mView->webView()->focusProxy(), QPoint(5, 5));
        QApplication::processEvents();
    }
    void Pick(const std::shared_ptr<FontProxy>& font)
    {
        GNotification notification;
        notification.name = ProxyCacheController::kFontSelectedNotification;
        notification.sender = mHost.window();
        notification.userInfo = GDictionary::Make();
        notification.userInfo->Set(ProxyCacheController::kFontsArrayKey, GDictValue::Array({GDictValue::Object(font)}));
        GNotificationCenter::Default().Post(notification);
    }
    QString Style(const QString& id, const char* property)
    {
        return RunScript(*mView->webView(), QString("document.getElementById('%1').style.%2").arg(id, property))
            .toString();
    }
    // Waits until the page's selection is that element.
    bool SelectionIs(const QString& id)
    {
        return UiQtTurn(
            [&]
            {
                return RunScript(*mView->webView(), QString("(function(){var s=window.__webPreviewEngine.selection();"
                                                            "return s.length==1&&s[0].id=='%1';})()")
                                                        .arg(id))
                    .toBool();
            },
            5000);
    }

    std::shared_ptr<GQtMainThread> mMainThread;
    std::shared_ptr<RecordingAlerts> mAlerts;
    int mClosedPort = 0;
    std::unique_ptr<PageServer> mServer;
    std::shared_ptr<FaceBridge> mBridge;
    std::shared_ptr<PreviewActivationManager> mActivations;
    RecordingHost mHost;
    std::unique_ptr<WebPreviewView> mView;
    std::shared_ptr<WebPreviewController> mController;
    int mLoads = 0;
};
}  // namespace

TEST_F(UiQtWebPreviewTest, TheChannelShowsTheNineCallsAndTheFeedToTheEngineWorldOnly)
{
    EnterAndWait();
    QWebEngineView& web = *mView->webView();
    // The names an object shows, less qwebchannel.js's own helpers and the
    // overloads' signatures: its functions, then its signals.
    auto names = [&](const char* object, bool signalsOnly)
    {
        return RunScript(web, QString("(function(){var o=window.__webPreviewEngine.objects.%1;"
                                      "var own=['unwrapQObject','unwrapProperties','propertyUpdate','signalEmitted'];"
                                      "return Object.keys(o).filter(function(k){return k.indexOf('(')<0&&"
                                      "own.indexOf(k)<0&&(%2);}).sort().join(',');})()")
                                  .arg(object, signalsOnly ? "o[k]&&typeof o[k].connect==='function'"
                                                           : "typeof o[k]==='function'"))
            .toString()
            .toStdString();
    };
    EXPECT_EQ(
        "addSelectionRect,deleteLater,isPaintMode,navToInitialPage,notifyDOMMutation,notifyOverAnchor,"
        "notifySelectedFontSize,paintModeClick,selectionChanged,setHoverRect",
        names("WebPreviewController", false));
    // QObject's two signals come along; nothing of the controller does.
    EXPECT_EQ("destroyed,objectNameChanged", names("WebPreviewController", true));
    EXPECT_EQ("deleteLater,faceData", names("FontFeed", false));
    // The page's own world sees neither the channel nor the engine.
    EXPECT_TRUE(RunScript(web, "typeof qt==='undefined'&&typeof window.__webPreviewEngine==='undefined'",
                          QWebEngineScript::MainWorld)
                    .toBool());
    // A call of the page's script reaches the controller.
    RunScript(web, "window.__webPreviewEngine.objects.WebPreviewController.selectionChanged(2,'P','x','','')");
    EXPECT_TRUE(UiQtTurn([&] { return mView->selectionInfoView()->strings().size() == 3; }));
}

TEST_F(UiQtWebPreviewTest, LinksFollowOnlyWithAltAndTheHistoryRecordsThem)
{
    EnterAndWait();
    EXPECT_EQ(1, mHost.cancels);
    // The page has no context menu and takes no drops.
    EXPECT_EQ(Qt::NoContextMenu, mView->webView()->contextMenuPolicy());
    EXPECT_FALSE(mView->webView()->acceptDrops());
    EXPECT_EQ(mServer->Url("/page.html"), mView->urlComboBox()->currentText().toStdString());
    Click("link");
    ASSERT_TRUE(SelectionIs("link"));
    QTest::qWait(500);
    EXPECT_EQ(mServer->Url("/page.html"), mView->currentURL());
    EXPECT_EQ(1u, mController->navigationHistory().size());

    const int loads = mLoads;
    Click("link", Qt::AltModifier);
    ASSERT_TRUE(UiQtTurn([&] { return mView->currentURL() == mServer->Url("/next.html"); }, 10000));
    ASSERT_TRUE(WaitForEngine(loads + 1));
    ReleaseModifiers();
    EXPECT_EQ((std::vector<std::string>{mServer->Url("/page.html"), mServer->Url("/next.html")}),
              mController->navigationHistory());
    EXPECT_TRUE(mView->navBackButton()->isEnabled());
    EXPECT_FALSE(mView->navForwardButton()->isEnabled());

    // Back, then a typed address: the forward entry goes.
    mView->navBackButton()->click();
    ASSERT_TRUE(UiQtTurn([&] { return mView->currentURL() == mServer->Url("/page.html"); }));
    EXPECT_TRUE(mView->navForwardButton()->isEnabled());
    mView->urlComboBox()->setEditText(QString::fromStdString(mServer->Url("/missing")));
    QTest::keyClick(mView->urlComboBox()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(UiQtTurn([&] { return mView->currentURL() == mServer->Url("/missing"); }));
    EXPECT_FALSE(mView->navForwardButton()->isEnabled());
    EXPECT_EQ(mServer->Url("/missing"), mController->getRecentURLs().front());
    // Tab leaves the box and loads nothing.
    mView->urlComboBox()->setEditText("127.0.0.1:1/never");
    QTest::keyClick(mView->urlComboBox()->lineEdit(), Qt::Key_Tab);
    QTest::qWait(300);
    EXPECT_EQ(mServer->Url("/missing"), mView->currentURL());
}

TEST_F(UiQtWebPreviewTest, FailuresShowTheirTextsAndRefusedOrStoppedOrStatusLoadsStaySilent)
{
    EnterAndWait();
    // A refused click on an https link.
    Click("secure");
    QTest::qWait(500);
    EXPECT_TRUE(mAlerts->shown.empty());

    // The server's 404 page shows without an alert.
    mController->newURLSelected(mServer->Url("/missing"));
    ASSERT_TRUE(
        UiQtTurn([&] { return RunScript(*mView->webView(), "!!document.getElementById('missing')").toBool(); }));
    EXPECT_EQ("Not here", RunScript(*mView->webView(), "document.getElementById('missing').textContent").toString());
    EXPECT_TRUE(mAlerts->shown.empty());

    // A stopped http load.
    mController->newURLSelected(mServer->Url("/slow.html"));
    QTest::qWait(300);
    mView->pageStopLoadButton()->click();
    QTest::qWait(500);
    EXPECT_TRUE(mAlerts->shown.empty());

    mController->newURLSelected("http://nowhere.example/");
    ASSERT_TRUE(UiQtTurn([&] { return mAlerts->shown.size() == 1; }));
    EXPECT_NE(std::string::npos, mAlerts->shown[0].find("cannot be found"));
    EXPECT_NE(std::string::npos, mAlerts->shown[0].find("http://nowhere.example/"));

    const std::string secure = "https://127.0.0.1:" + std::to_string(mClosedPort) + "/";
    mController->newURLSelected(secure);
    ASSERT_TRUE(UiQtTurn([&] { return mAlerts->shown.size() == 2; }));
    EXPECT_NE(std::string::npos, mAlerts->shown[1].find("secure page"));
    EXPECT_NE(std::string::npos, mAlerts->shown[1].find(secure));
    EXPECT_FALSE(mController->hasPageLoadingTaskProxy());
}

TEST_F(UiQtWebPreviewTest, ApplyFontStylesTheSelectionWithTheLibraryFace)
{
    EnterAndWait();
    mHost.fonts[8] = MakeFont(8, "LiberationMono", "Liberation Mono");
    QWebEngineView& web = *mView->webView();
    const double fallbackWidth =
        RunScript(
            web,
            "(function(){var r=document.createRange();r.selectNodeContents(document.getElementById('para'));return "
            "r.getBoundingClientRect().width;})()")
            .toDouble();
    // Nothing selected: nothing changes.
    Pick(MakeFont(8, "LiberationMono", "Liberation Mono"));
    QTest::qWait(300);
    EXPECT_EQ("", Style("para", "fontFamily"));

    Click("para");
    ASSERT_TRUE(SelectionIs("para"));
    ASSERT_TRUE(UiQtTurn([&] { return mView->selectionInfoView()->strings().size() >= 3; }));
    EXPECT_EQ((std::vector<std::string>{"P", "ID: para", "Class: body"}), mView->selectionInfoView()->strings());
    // The page's size reached the size control.
    EXPECT_EQ(std::vector<TSInt32>{16}, mHost.sizes);

    // A font at size 0 keeps the size.
    Pick(MakeFont(8, "LiberationMono", "Liberation Mono"));
    ASSERT_TRUE(UiQtTurn([&] { return Style("para", "fontFamily").contains("LiberationMonoCorvanta"); }));
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return RunScript(web,
                             "Array.from(document.fonts).some(function(f){return "
                             "f.family.replace(/\"/g,'')==='LiberationMonoCorvanta'&&f.status==='loaded';})")
                .toBool();
        }));
    EXPECT_TRUE(RunScript(web, "document.fonts.check('16px \"LiberationMonoCorvanta\"')").toBool());
    EXPECT_EQ("", Style("para", "fontSize"));
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return RunScript(web,
                             "(function(){var "
                             "r=document.createRange();r.selectNodeContents(document.getElementById('para'));return "
                             "r.getBoundingClientRect().width;})()")
                       .toDouble() != fallbackWidth;
        }));
    // The strip names the library font.
    ASSERT_TRUE(UiQtTurn([&] { return mView->selectionInfoView()->strings().size() == 4; }));
    EXPECT_EQ("Font: LiberationMono", mView->selectionInfoView()->strings()[3]);

    // A size alone keeps the font.
    GNotification size;
    size.name = "Notification_PreviewTextSizeChanged";
    size.userInfo = GDictionary::Make();
    size.userInfo->Set("currentPreviewSize", GDictValue::Double(30));
    GNotificationCenter::Default().Post(size);
    ASSERT_TRUE(UiQtTurn([&] { return Style("para", "fontSize") == "30px"; }));
    EXPECT_TRUE(Style("para", "fontFamily").contains("LiberationMonoCorvanta"));

    // Another font replaces the family and keeps the size.
    Pick(MakeFont(7, "DejaVuSerif", "DejaVu Serif"));
    ASSERT_TRUE(UiQtTurn([&] { return Style("para", "fontFamily").contains("DejaVuSerifCorvanta"); }));
    EXPECT_EQ("30px", Style("para", "fontSize"));
    EXPECT_EQ("7", RunScript(web, "document.getElementById('para').dataset.libraryFontId").toString());
}

TEST_F(UiQtWebPreviewTest, PaintModeAppliesOnClicksWithShiftOrTheSwitch)
{
    EnterAndWait();
    Click("head");
    ASSERT_TRUE(SelectionIs("head"));
    Pick(MakeFont(7, "DejaVuSerif", "DejaVu Serif"));
    ASSERT_TRUE(UiQtTurn([&] { return Style("head", "fontFamily").contains("DejaVuSerifCorvanta"); }));

    // A plain click selects and applies nothing.
    Click("para");
    ASSERT_TRUE(SelectionIs("para"));
    QTest::qWait(300);
    EXPECT_EQ("", Style("para", "fontFamily"));
    // With Shift held it applies the chosen font.
    Click("para", Qt::ShiftModifier);
    ASSERT_TRUE(UiQtTurn([&] { return Style("para", "fontFamily").contains("DejaVuSerifCorvanta"); }));
    ReleaseModifiers();
    // With the switch on a plain click applies it.
    mView->paintFontsModeButton()->setChecked(true);
    Click("link");
    ASSERT_TRUE(UiQtTurn([&] { return Style("link", "fontFamily").contains("DejaVuSerifCorvanta"); }));
    EXPECT_EQ(mServer->Url("/page.html"), mView->currentURL());
}

TEST_F(UiQtWebPreviewTest, AFontActivatedLaterIsAppliedAndPaintedWith)
{
    EnterAndWait();
    mBridge->pending = {7};
    Click("head");
    ASSERT_TRUE(SelectionIs("head"));
    const auto font = MakeFont(7, "DejaVuSerif", "DejaVu Serif");
    Pick(font);
    QTest::qWait(200);
    EXPECT_EQ("", Style("head", "fontFamily"));
    // The activation ends: the manager's notice, with the drawable font.
    mBridge->pending.clear();
    DrawableFont::TPtr drawable;
    ASSERT_EQ(0u, DrawableFont::CreateFromFileFace(kDejaVuSerif, 0, 16, drawable));
    GNotification done;
    done.name = PreviewActivationManager::kPreviewActivationManager_AsyncActivateCompleted;
    done.userInfo = GDictionary::Make();
    done.userInfo->Set(PreviewActivationManager::kPreviewActivationManager_UserInfo_FontProxyKey,
                       GDictValue::Object(font));
    done.userInfo->Set(PreviewActivationManager::kPreviewActivationManager_UserInfo_NSFontObjKey,
                       GDictValue::Object(drawable));
    // The face's record as the manager keeps it once the activation ended.
    DrawableFont::TPtr ready;
    ASSERT_EQ(0, mActivations->doActivateForPreviewFromFontProxy(font, 16, &ready));
    GNotificationCenter::Default().Post(done);
    ASSERT_TRUE(UiQtTurn([&] { return Style("head", "fontFamily").contains("DejaVuSerifCorvanta"); }));
    Click("para", Qt::ShiftModifier);
    ASSERT_TRUE(UiQtTurn([&] { return Style("para", "fontFamily").contains("DejaVuSerifCorvanta"); }, 5000));
    ReleaseModifiers();
}

TEST_F(UiQtWebPreviewTest, TheFontFeedServesOnlyActivatedFacesAsBase64)
{
    FontFeed& feed = *mView->fontFeed();
    QFile face(kDejaVuSerif);
    ASSERT_TRUE(face.open(QIODevice::ReadOnly));
    const QByteArray bytes = face.readAll();
    ASSERT_LT(bytes.size(), FontFeed::kPieceBytes);
    EXPECT_EQ(bytes, FeedFace(feed, "7", "DejaVuSerif"));
    const QJsonObject whole = feed.faceData("7", "DejaVuSerif", 0);
    EXPECT_EQ(1, whole.value("pieces").toInteger());
    EXPECT_EQ(QString::fromLatin1(bytes.toBase64()), whole.value("data").toString());
    for (const char* token : {"", "0", "abc", "-7", "99", "7x"})
        EXPECT_TRUE(feed.faceData(token, "DejaVuSerif", 0).isEmpty()) << token;
    mBridge->files[9] = "/nonexistent/face.ttf";
    EXPECT_TRUE(feed.faceData("9", "DejaVuSerif", 0).isEmpty());

    // A face of a collection comes alone: FontFace takes a collection's
    // first face, here DejaVu Sans.
    const std::string collection = QDir::tempPath().toStdString() + "/pair.ttc";
    SfWriteFile(collection,
                SfMakeCollection({SfReadFile(SfDejaVuFolder() + "/DejaVuSans.ttf"), SfReadFile(kDejaVuSerif)}));
    mBridge->files[11] = collection;
    const int serif = QFontDatabase::addApplicationFontFromData(FeedFace(feed, "11", "DejaVuSerif"));
    EXPECT_EQ(QStringList{"DejaVu Serif"}, QFontDatabase::applicationFontFamilies(serif));
    EXPECT_TRUE(feed.faceData("11", "DejaVuSans-Oblique", 0).isEmpty());
}

TEST_F(UiQtWebPreviewTest, TheFontFeedGivesALargeFaceInPiecesFromOneRead)
{
    // Not a font, so the feed gives it as it stands: two whole pieces, whose
    // base64 each ends in one pad, and a last of four bytes.
    QByteArray bytes(2 * FontFeed::kPieceBytes + 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    const QString file = QDir::tempPath() + "/large-face.otf";
    const auto writeFile = [&]
    {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(writeFile());
    mBridge->files[12] = file.toStdString();
    FontFeed& feed = *mView->fontFeed();
    EXPECT_EQ(bytes, FeedFace(feed, "12", "Large"));

    const QJsonObject first = feed.faceData("12", "Large", 0);
    EXPECT_EQ(bytes.size(), first.value("size").toInteger());
    EXPECT_EQ(3, first.value("pieces").toInteger());
    for (const int piece : {-1, 3})
        EXPECT_TRUE(feed.faceData("12", "Large", piece).isEmpty()) << piece;
    // The later pieces come from the first piece's read. Another face asked
    // for between them takes its place: the next piece is read anew, and
    // here the file is gone.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(bytes.mid(FontFeed::kPieceBytes, FontFeed::kPieceBytes).toBase64(),
              feed.faceData("12", "Large", 1).value("data").toString().toLatin1());
    EXPECT_EQ(1, feed.faceData("7", "DejaVuSerif", 0).value("pieces").toInteger());
    EXPECT_TRUE(feed.faceData("12", "Large", 2).isEmpty());
    // A first piece reads anew; once the last piece is given nothing is held.
    ASSERT_TRUE(writeFile());
    ASSERT_FALSE(feed.faceData("12", "Large", 0).isEmpty());
    EXPECT_EQ(bytes.right(4).toBase64(), feed.faceData("12", "Large", 2).value("data").toString().toLatin1());
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(feed.faceData("12", "Large", 1).isEmpty());

    // The engine asks for all pieces and joins them byte for byte.
    ASSERT_TRUE(writeFile());
    EnterAndWait();
    QWebEngineView& web = *mView->webView();
    RunScript(web,
              "window.__decoded=undefined;window.__webPreviewEngine.fetchFace('12','Large',function(d){"
              "var b=new Uint8Array(d),h=0;for(var i=0;i<b.length;++i)h=(Math.imul(h,31)+b[i])>>>0;"
              "window.__decoded=b.length+':'+h;})");
    EXPECT_EQ(LengthAndHashOf(bytes), DecodedByThePage(web));
    // A face that cannot be read gives nothing.
    RunScript(web,
              "window.__decoded=undefined;window.__webPreviewEngine.fetchFace('99','Large',function(d){"
              "window.__decoded=d===null?'none':'some';})");
    ASSERT_TRUE(UiQtTurn([&] { return RunScript(web, "window.__decoded").toString() == "none"; }));
}

TEST_F(UiQtWebPreviewTest, TheEngineDecodesTheFeedsBase64ByteForByte)
{
    EnterAndWait();
    QWebEngineView& web = *mView->webView();
    // Every byte value, and each ending of the text: no, one and two pads.
    EXPECT_EQ("", RunScript(web,
                            "(function(){var e=window.__webPreviewEngine,all='',bad=[];"
                            "for(var i=0;i<256;++i)all+=String.fromCharCode(i);"
                            "[0,1,2,3,4,5,6,7,254,255,256].forEach(function(n){"
                            "[all.slice(256-n),all.slice(0,n)].forEach(function(s){"
                            "var b=new Uint8Array(e.bytesOfBase64(btoa(s))),ok=b.length==s.length;"
                            "for(var i=0;ok&&i<s.length;++i)ok=b[i]==s.charCodeAt(i);"
                            "if(!ok)bad.push(n);});});return bad.join(',');})()")
                      .toString()
                      .toStdString());
    // Text that is not ASCII gives nothing rather than other bytes.
    EXPECT_TRUE(RunScript(web, "window.__webPreviewEngine.bytesOfBase64('QUJD\\u00e9QUJD')===null").toBool());
    // A face through the channel arrives whole: its length and a hash of
    // its bytes as the engine decodes them, against the file's.
    QFile face(kDejaVuSerif);
    ASSERT_TRUE(face.open(QIODevice::ReadOnly));
    const QByteArray bytes = face.readAll();
    RunScript(web,
              "window.__decoded=undefined;window.__webPreviewEngine.objects.FontFeed.faceData('7','DejaVuSerif',0,"
              "function(p){var b=new Uint8Array(window.__webPreviewEngine.bytesOfBase64(p.data)),h=0;"
              "for(var i=0;i<b.length;++i)h=(Math.imul(h,31)+b[i])>>>0;window.__decoded=b.length+':'+h;})");
    EXPECT_EQ(LengthAndHashOf(bytes), DecodedByThePage(web));
}

TEST_F(UiQtWebPreviewTest, TheStripSeparatesItsNonEmptyItems)
{
    WebPreviewSelectionInfoView strip;
    strip.resize(600, 24);
    strip.setStrings({"P", "", "", ""});
    (void)strip.grab();
    EXPECT_EQ(std::vector<int>{0}, strip.textPositions());
    EXPECT_TRUE(strip.separatorPositions().empty());

    strip.setStrings({"Several elements", "ID: a", "", "Font: DejaVuSerif"});
    (void)strip.grab();
    ASSERT_EQ(3u, strip.textPositions().size());
    ASSERT_EQ(2u, strip.separatorPositions().size());
    EXPECT_EQ(0, strip.textPositions()[0]);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(strip.separatorPositions()[i] + WebPreviewSelectionInfoView::kGap, strip.textPositions()[i + 1]);
        EXPECT_GT(strip.separatorPositions()[i], strip.textPositions()[i]);
    }
}
