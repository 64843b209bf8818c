// The web-page preview applying a library face to a selected paragraph,
// offscreen: the face is the Japanese face of the 19 MB collection
// NotoSansCJK-Regular.ttc, each run under a new font id (so the page
// registers it anew). Measured from the font-list choice to the page's
// FontFace having loaded, against the anchor measured first in this
// program: the same bytes (the face written out alone) sent through
// FontFeed, in the pieces the engine asks for, to callbacks that do
// nothing. Goal: within 1.5x ("ratio"), under 1 s. For comparison, last:
// the same bytes as one answer of a channel object of this program, as the
// feed once gave them, and the apply's ratio to it ("apply_ratio").
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QDir>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "FmBenchTimed.h"
#include "FontFeed.h"
#include "GMainThread.h"
#include "GSfntFaceBytes.h"
#include "GQtMainThread.h"
#include "ProxyCacheController.h"
#include "UiQtWebPreviewSupport.h"
#include "WebPreviewController.h"
#include "WebPreviewView.h"

using namespace WebPreviewQt;

namespace
{
const char* const kCJKCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
double sAnchorSeconds = 0;
double sApplySeconds = 0;

// The face's bytes as one base64 answer, a QString, for the comparison.
class OneAnswerFeed : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QString faceData(const QString& postScriptName)
    {
        std::vector<TByte> bytes;
        if (GSfntFaceBytes::Read(kCJKCollection, postScriptName.toStdString(), FontFeed::kMaxFaceBytes, bytes) != 0)
            return QString();
        return QString::fromLatin1(
            QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
                .toBase64());
    }
};

struct SPage
{
    std::shared_ptr<FaceBridge> bridge = std::make_shared<FaceBridge>();
    std::shared_ptr<PreviewActivationManager> activations;
    RecordingHost host;
    std::unique_ptr<WebPreviewView> view;
    OneAnswerFeed oneAnswer;
    std::shared_ptr<WebPreviewController> controller;
    TUInt32 nextID = 100;
};

SPage& Page()
{
    static SPage* page = []
    {
        auto* made = new SPage;
        made->activations = PreviewActivationManager::create(made->bridge);
        made->view = std::make_unique<WebPreviewView>();
        made->view->resize(900, 700);
        made->controller = WebPreviewController::create(made->activations, &made->host, made->view.get());
        made->view->setController(made->controller);
        made->view->setFaceFileLookup([bridge = made->bridge](TUInt64 token) { return bridge->FaceFile(token); });
        made->view->show();
        made->view->webView()->page()->webChannel()->registerObject(QStringLiteral("OneAnswerFeed"), &made->oneAnswer);
        const std::string file = QDir::tempPath().toStdString() + "/web-preview-bench.html";
        std::ofstream(file) << FixturePage("https://127.0.0.1:1/");
        made->controller->setCurrentURL("file://" + file);
        made->controller->addComboBoxURL("file://" + file);
        made->controller->showWithMode(WebPreviewController::kPreviewMode_WebPage);
        UiQtTurn([&] { return RunScript(*made->view->webView(), "!!(window.__webPreviewEngine||{}).ready").toBool(); });
        RunScript(*made->view->webView(), "document.getElementById('para').click()");
        UiQtTurn(
            [&]
            { return RunScript(*made->view->webView(), "window.__webPreviewEngine.selection().length==1").toBool(); });
        return made;
    }();
    return *page;
}

// Turns the loop until the engine world's flag is set; its value.
QVariant WaitForFlag(QWebEngineView& view)
{
    QVariant value;
    UiQtTurn(
        [&]
        {
            value = RunScript(view, "window.__benchFlag");
            return value.isValid() && !value.isNull();
        },
        30000);
    RunScript(view, "window.__benchFlag=undefined");
    return value;
}

void BM_Anchor_SameBytesThroughFontFeed(benchmark::State& state)
{
    SPage& page = Page();
    page.bridge->files[1] = kCJKCollection;
    FmBenchTimedAgainstAnchor(state, true, sAnchorSeconds,
                              [&]
                              {
                                  // As the engine asks: the first piece, then all others at once.
                                  RunScript(*page.view->webView(),
                                            "(function(){var f=window.__webPreviewEngine.objects.FontFeed,"
                                            "n='NotoSansCJKjp-Regular',left=0,length=0;"
                                            "function take(p){length+=p.data.length;"
                                            "if(--left===0)window.__benchFlag=length;}"
                                            "f.faceData('1',n,0,function(p){left=p.pieces;"
                                            "for(var i=1;i<p.pieces;++i)f.faceData('1',n,i,take);take(p);});})()");
                                  return static_cast<size_t>(WaitForFlag(*page.view->webView()).toLongLong());
                              });
}

void BM_ApplyCJKFaceToTheSelection(benchmark::State& state)
{
    SPage& page = Page();
    FmBenchTimedAgainstAnchor(
        state, false, sAnchorSeconds,
        [&]
        {
            const TUInt32 id = page.nextID++;
            page.bridge->files[id] = kCJKCollection;
            GNotification notification;
            notification.name = ProxyCacheController::kFontSelectedNotification;
            notification.sender = page.host.window();
            notification.userInfo = GDictionary::Make();
            notification.userInfo->Set(
                ProxyCacheController::kFontsArrayKey,
                GDictValue::Array({GDictValue::Object(MakeFont(id, "NotoSansCJKjp-Regular", "Noto Sans CJK JP"))}));
            GNotificationCenter::Default().Post(notification);
            RunScript(*page.view->webView(), QString("window.__webPreviewEngine.faceLoaded(%1).then("
                                                     "function(ok){window.__benchFlag=ok?1:0;})")
                                                 .arg(id));
            return static_cast<size_t>(WaitForFlag(*page.view->webView()).toInt());
        });
    if (state.counters.count("ratio"))
        sApplySeconds = state.counters["ratio"] * sAnchorSeconds;
}

// Last, so that its large strings do not weigh on the others' collections.
void BM_OneAnswer_SameBytesInOneAnswer(benchmark::State& state)
{
    SPage& page = Page();
    double seconds = 0;
    FmBenchTimedAgainstAnchor(state, true, seconds,
                              [&]
                              {
                                  RunScript(*page.view->webView(),
                                            "window.__webPreviewEngine.objects.OneAnswerFeed.faceData("
                                            "'NotoSansCJKjp-Regular',function(d){window.__benchFlag=d.length;})");
                                  return static_cast<size_t>(WaitForFlag(*page.view->webView()).toLongLong());
                              });
    if (seconds > 0 && sApplySeconds > 0)
        state.counters["apply_ratio"] = sApplySeconds / seconds;
}

BENCHMARK(BM_Anchor_SameBytesThroughFontFeed)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ApplyCJKFaceToTheSelection)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_OneAnswer_SameBytesInOneAnswer)->Unit(benchmark::kMillisecond)->Iterations(8);
}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    auto mainThread = std::make_shared<GQtMainThread>();
    GMainThread::SetShared(mainThread);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SPage& page = Page();
    page.controller->prepareToBeDeallocated();
    page.activations->prepareToBeDeallocated();
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
    std::_Exit(0);
}

#include "WebPreviewFontBench.moc"
