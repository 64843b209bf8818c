#pragma once

// The web-page preview's Qt tests share these: a loopback page server with
// the fixture pages, a host that records the window's calls, an alert
// recorder, a preview bridge whose activations are ready at once (or pending
// for the ids listed) on Debian faces, and the script runs in the preview's
// world.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QWebEngineScript>
#include <QWebEngineView>

#include "FmTestHttpServer.h"
#include "FontProxies.h"
#include "IAlertPresenter.h"
#include "IPreviewActivationBridge.h"
#include "IWebPreviewHost.h"
#include "PreviewActivationInfo.h"
#include "PreviewActivationManager.h"
#include "UiQtWebEngine.h"

namespace WebPreviewQt
{
inline const char* const kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline const char* const kLiberationMono = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

// A page with a heading, a paragraph, a plain link and a secure link, and
// room to scroll.
inline std::string FixturePage(const std::string& secureURL)
{
    return "<!DOCTYPE html><html><head><title>Fixture</title><style>"
           "body{margin:0;font:16px serif}h1{margin:0;height:60px;font-size:40px}"
           "p{margin:0;padding:0;width:600px}#spacer{height:2000px}</style></head><body>"
           "<h1 id=\"head\" class=\"big title\">Heading</h1>"
           "<p id=\"para\" class=\"body\">Sphinx of black quartz, judge my vow.</p>"
           "<p><a id=\"link\" href=\"/next.html\">the next page</a></p>"
           "<p><a id=\"secure\" href=\"" +
           secureURL +
           "\">a secure page</a></p>"
           "<p id=\"far\" style=\"position:absolute;top:400px;left:20px;width:300px;height:40px\">Far</p>"
           "<div id=\"spacer\"></div></body></html>";
}

class PageServer
{
public:
    explicit PageServer(int securePort)
        : mSecure("https://127.0.0.1:" + std::to_string(securePort) + "/"),
          mServer([this](const FmTestHttpRequest& request) { return Answer(request); })
    {
    }
    std::string Url(const std::string& path) const { return mServer.Url(path); }

private:
    FmTestHttpResponse Answer(const FmTestHttpRequest& request)
    {
        FmTestHttpResponse response;
        response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        if (request.target == "/page.html")
            response.body = FixturePage(mSecure);
        else if (request.target == "/next.html")
            response.body = "<!DOCTYPE html><html><body><p id=\"next\">The next page</p></body></html>";
        else if (request.target == "/slow.html")
        {
            response.delayMs = 4000;
            response.body = "<!DOCTYPE html><html><body>slow</body></html>";
        }
        else
        {
            response.status = 404;
            response.body = "<!DOCTYPE html><html><body><p id=\"missing\">Not here</p></body></html>";
        }
        return response;
    }

    std::string mSecure;
    FmTestHttpServer mServer;
};

class RecordingHost : public IWebPreviewHost
{
public:
    int cancels = 0;
    std::vector<TSInt32> sizes;
    std::map<TUInt32, std::shared_ptr<FontProxy>> fonts;
    void cancelOperation() override { ++cancels; }
    void changeFontSizeIndicator(TSInt32 size) override { sizes.push_back(size); }
    std::shared_ptr<FontProxy> fontProxyFromFontID(TUInt32 id) override
    {
        const auto found = fonts.find(id);
        return found != fonts.end() ? found->second : nullptr;
    }
    std::optional<std::string> runOpenPanel() override { return std::nullopt; }
    void* window() override { return this; }
    const void* previewConfigSender() override { return nullptr; }
};

class RecordingAlerts : public IAlertPresenter
{
public:
    std::vector<std::string> shown;
    int RunModal(const SAlert& alert) override
    {
        shown.push_back(alert.messageText);
        return 0;
    }
    void BeginSheet(const SAlert& alert, void*, FDone done) override
    {
        shown.push_back(alert.messageText);
        if (done)
            done(0);
    }
};

// Ready at once, or pending for the ids listed; each id's face from files.
class FaceBridge : public IPreviewActivationBridge, public std::enable_shared_from_this<FaceBridge>
{
public:
    std::map<TUInt32, std::string> files;
    std::set<TUInt32> pending;

    TSInt32 previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                std::shared_ptr<PreviewActivationInfo>& info) override
    {
        info = PreviewActivationInfo::create(font, weak_from_this());
        if (pending.count(font->coreAgentID()) != 0)
            return PreviewActivationManager::kResult_BridgePending;
        info->setActivationToken(font->coreAgentID());
        return 0;
    }
    TUInt32 previewDeactivateFont(const std::shared_ptr<FontProxy>&, bool) override { return 0; }
    std::vector<bool> cancelPendingPreviewActivationForFonts(const std::vector<std::shared_ptr<FontProxy>>& f) override
    {
        return std::vector<bool>(f.size(), true);
    }
    void fontPreviewProcessQuitting() override {}
    bool googleWebFontsEnabled() override { return false; }
    TUInt32 activatedFontFile(TUInt64 token, std::string& path) override
    {
        const auto found = files.find(static_cast<TUInt32>(token));
        if (found == files.end())
            return 1;
        path = found->second;
        return 0;
    }
    // The file of a token, as the font feed asks for it.
    std::string FaceFile(TUInt64 token)
    {
        std::string path;
        return activatedFontFile(token, path) == 0 ? path : std::string();
    }
    const void* notificationSender() const override { return this; }
};

inline std::shared_ptr<FontProxy> MakeFont(TUInt32 id, const std::string& postScriptName, const std::string& fullName)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setCached(true);
    font->setPostScriptName(postScriptName);
    font->setFullName(fullName);
    font->setMenuAKADisplayName(fullName);
    font->setFamilyName(fullName);
    return font;
}

// The preview's engine and bridge live in the application world, so its
// scripts run there unless a test says otherwise.
inline QVariant RunScript(QWebEngineView& view, const QString& script,
                          quint32 world = QWebEngineScript::ApplicationWorld)
{
    return UiQtRunScript(view, script, world);
}
}  // namespace WebPreviewQt
