/*
 * Runs the background thread that draws font name previews, and holds the helpers that draw text
 * and make PNG bytes. The thread loops until told to stop: under mPNGRequestLock it takes a batch
 * and the current size settings, then renders with the lock released, so callers can go on
 * queuing. When the queue is empty it sleeps and looks again.
 */
#include "GFontManagerFacade.h"

#include <set>

#include "CoreErrorCodes.h"
#include "GCanvas.h"
#include "GCheck.h"
#include "GFont.h"
#include "GOrchidraFacade.h"
#include "GScopedLock.h"
#include "GSystem.h"
#include "GThread.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
const size_t kMaxBatchFonts = 35;
const unsigned int kIdlePollMS = 100;
}  // namespace

bool GFontManagerFacade::PNGRenderRequest::operator<(const PNGRenderRequest& other) const
{
    // The priority queue hands out its greatest element first. At equal priority the name test is
    // turned round, so "Alpha" counts as greater than "Beta" and is drawn first.
    if (priority != other.priority)
        return priority < other.priority;
    // std::string compares as unsigned bytes, a prefix first.
    return displayName.compare(other.displayName) > 0;
}

TUInt32 GFontManagerFacade::SetupPNGRenderThread()
{
    mPNGSmartListID = 0;
    mPNGRequestCounter = 0;
    // The thread gets a bare pointer to this facade, so it has to end before the facade goes away.
    mPNGRenderThread.reset(new GThread(&GFontManagerFacade::RenderPreviewPNGThreadEntry, this));
    mPNGRenderThread->RunThread();
    return CoreErrorCodes::kSuccess;
}

size_t GFontManagerFacade::GetPendingPNGRequestCount()
{
    GScopedLock lock(mPNGRequestLock, true, nullptr);
    return mPNGRequestQueue.size();
}

unsigned int GFontManagerFacade::RenderPreviewPNGThreadEntry(GThread* pThread)
{
    CHK_NULL(kErr, kLogId, pThread, CoreErrorCodes::kNullPointer);
    GFontManagerFacade* pFontManager = static_cast<GFontManagerFacade*>(pThread->GetArgumentPtr());
    CHK_NULL(kErr, kLogId, pFontManager, CoreErrorCodes::kNullPointer);
    // Paired with DestroyThreadInstance after the loop, so the loop has to leave by break and not
    // by return.
    GOrchidraFacade::InitThreadInstance();
    TUInt32 result = CoreErrorCodes::kSuccess;
    while (pThread->ShouldContinueRunning())
    {
        std::vector<PNGRenderRequest> batch;
        TUInt32 fontSize = 0, width = 0, height = 0;
        bool alsoRender2x = false;
        {
            GScopedLock lock(pFontManager->mPNGRequestLock, true, nullptr);
            if (!lock.IsLocked())
            {
                CHK_LOCK_LOG(kErr, kLogId, lock);
                result = GScopedLock::kFailedToAcquireLock;
                break;
            }
            if (!pFontManager->mPNGRequestQueue.empty())
            {
                fontSize = pFontManager->mRenderPreviewPNGFontSize;
                width = pFontManager->mRenderPreviewPNGWidth;
                height = pFontManager->mRenderPreviewPNGHeight;
                alsoRender2x = pFontManager->mRenderPreviewPNGAlso2x;
                std::set<TUInt32> taken;
                // The limit counts distinct fonts; repeats are popped and dropped, and the copy
                // with the highest priority is kept because it comes out first. With 50 different
                // fonts queued and none added, one batch takes 35 and the next 15.
                while (!pFontManager->mPNGRequestQueue.empty() && taken.size() < kMaxBatchFonts)
                {
                    const PNGRenderRequest& top = pFontManager->mPNGRequestQueue.top();
                    // top refers to an element inside the queue, so the request is copied before
                    // pop destroys it.
                    if (taken.insert(top.fontID).second)
                        batch.push_back(top);
                    pFontManager->mPNGRequestQueue.pop();
                }
            }
        }
        if (batch.empty())
        {
            // Sleeps with the lock released, so a new request waits about 100 ms before it is
            // noticed.
            GSystem::OSSleep(kIdlePollMS);
            continue;
        }
        if (!pThread->ShouldContinueRunning())
            break;
        // One failed batch is logged and the next one goes on, so previews
        // do not stop for the life of the facade.
        result = pFontManager->RenderPNGRequests(batch, alsoRender2x, fontSize, width, height);
        CHK_ERR_LOG(kErr, kLogId, result);
    }
    GOrchidraFacade::DestroyThreadInstance();
    return result;
}

TUInt32 GFontManagerFacade::RenderPreviewText(TUInt32 fontID, TActivationToken activationToken, TUInt32 fontSize,
                                              TUInt32 width, TUInt32 height, bool shouldAntialias,
                                              const std::string& text, boost::shared_ptr<GCanvas>& canvas)
{
    // canvas stays empty unless both setting up and drawing succeed, so a caller does not get a
    // half-drawn one.
    canvas.reset();
    boost::shared_ptr<GCanvas> newCanvas(new GCanvas(width, height));
    CHK_ERR(kErr, kLogId, newCanvas->Initialize());
    CHK_ERR(kErr, kLogId, OSRenderPreviewText(fontID, activationToken, fontSize, shouldAntialias, text, newCanvas));
    canvas = newCanvas;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::RenderPreviewPNG(TUInt32 fontID, TActivationToken activationToken, bool alsoRender2x,
                                             TUInt32 fontSize, TUInt32 width, TUInt32 height, const std::string& text,
                                             TPNGBytes& pngBytes, TPNGBytes& png2xBytes)
{
    pngBytes.clear();
    png2xBytes.clear();
    boost::shared_ptr<GCanvas> canvas;
    CHK_ERR(kErr, kLogId, RenderPreviewText(fontID, activationToken, fontSize, width, height, true, text, canvas));
    CHK_ERR(kErr, kLogId, canvas->GetPNGBytes(pngBytes));
    if (!alsoRender2x)
        return CoreErrorCodes::kSuccess;
    // Font size, width and height double together to keep the proportions: size 12 on 200 by 40
    // becomes 24 on 400 by 80. Antialiasing is asked for at 1x only. If this step fails, pngBytes
    // already holds the 1x picture.
    boost::shared_ptr<GCanvas> canvas2x;
    CHK_ERR(kErr, kLogId,
            RenderPreviewText(fontID, activationToken, fontSize * 2, width * 2, height * 2, false, text, canvas2x));
    CHK_ERR(kErr, kLogId, canvas2x->GetPNGBytes(png2xBytes));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::RenderPreviewPNG(const std::string& fontFilename, bool alsoRender2x, TUInt32 fontSize,
                                             TUInt32 width, TUInt32 height, const std::string& text,
                                             TPNGBytes& pngBytes, TPNGBytes& png2xBytes)
{
    // Draws straight from the font file, with no font ID or activation token. Failures are logged
    // as information, not as errors.
    CHK_ERR(kInfo, kLogId, OSRenderPreviewText(fontFilename, fontSize, width, height, true, text, pngBytes));
    if (alsoRender2x)
        CHK_ERR(kInfo, kLogId,
                OSRenderPreviewText(fontFilename, fontSize * 2, width * 2, height * 2, false, text, png2xBytes));
    return CoreErrorCodes::kSuccess;
}

bool GFontManagerFacade::CanRenderInProcessWithoutActivation(const PNGRenderRequest& request) const
{
    return request.fontType == kFontType_TrueType || request.fontType == kFontType_OpenTypeTrueType;
}

TUInt32 GFontManagerFacade::CreateFont(TUInt32 fontID, TActivationToken activationToken, TUInt32 fontSize, bool flag,
                                       boost::shared_ptr<GFont>& font)
{
    // Font ID 0 stands for the system font, so the activation token is not used for it.
    if (fontID == 0)
    {
        CHK_ERR(kErr, kLogId, GFont::CreateSystemFont(fontSize, flag, font));
        return CoreErrorCodes::kSuccess;
    }
    return OSCreateFont(fontID, activationToken, fontSize, flag, font);
}
