#include "GFontManagerFacade.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCanvas.h"
#include "GCheck.h"
#include "GDownloadFontTaskProxy.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GHTTP.h"
#include "GKVControlMessages.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GPNGCodec.h"
#include "GScopedLock.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSystem.h"
#include "GThread.h"
#include "GWaitable.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
const TUInt32 kHTTPOK = 200;
const unsigned int kFetchWaitSliceMS = 100;
// The longest a batch waits for the agent to fetch one font's files.
const unsigned int kFetchWaitLimitMS = 60000;

typedef GFontManagerFacade::TPNGBytes TPNGBytes;

// A preview is a line of text on a plain ground, tens of kilobytes as a
// PNG even at the largest canvas; a larger download is not a preview.
const TUInt64 kMaxPreviewPNGBytes = 16ull * 1024 * 1024;

// Images from outside are used only when they are complete PNG files of a
// size a preview can have.
bool IsAcceptablePNG(const TPNGBytes& bytes)
{
    return GPNGCodec::Validate(bytes, GCanvas::kMaxSide, GCanvas::kMaxSide) == 0;
}

TUInt32 Download(const std::string& url, TPNGBytes& bytes)
{
    TByteVector body;
    TUInt32 status = 0;
    THTTPHeaders responseHeaders;
    const TUInt32 err = GHTTP::Get(url, body, status, responseHeaders, THTTPHeaders(), kMaxPreviewPNGBytes);
    // An answer too large for a preview is no preview, as a body that is no
    // PNG is not: the image is drawn here instead.
    if (err == GHTTP::kResponseTooLarge)
    {
        bytes.clear();
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(kErr, kLogId, err);
    GLogger::GetSharedInstance().LogInfo(kLogId, "Attempted to download %s, got status code %d", url.c_str(),
                                         static_cast<int>(status));
    bytes.assign(body.begin(), body.end());
    if (status != kHTTPOK || !IsAcceptablePNG(bytes))
        bytes.clear();
    return CoreErrorCodes::kSuccess;
}

TUInt32 Upload(const std::string& url, const TPNGBytes& bytes)
{
    TByteVector body(bytes.begin(), bytes.end()), response;
    TUInt32 status = 0;
    CHK_ERR(kErr, kLogId, GHTTP::Put(url, body, response, status));
    GLogger::GetSharedInstance().LogInfo(kLogId, "Attempted to upload %s, got status code %d", url.c_str(),
                                         static_cast<int>(status));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GFontManagerFacade::ReadCachedPNG(const GFileSystemSpec& file, TPNGBytes& bytes)
{
    CHK_ERR(kErr, kLogId, GFile::Read(file, bytes));
    // A damaged cache file is not served; it goes, so that the image
    // rendered again below takes its place.
    if (!IsAcceptablePNG(bytes))
    {
        bytes.clear();
        CHK_ERR(kErr, kLogId, GFileSystem::OSDeleteFile(file));
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::WriteCachedPNG(const GFileSystemSpec& file, const TPNGBytes& bytes)
{
    // Written to a fresh temporary (O_EXCL, O_NOFOLLOW) and renamed onto a
    // free name only: an existing file is never replaced.
    const TUInt32 err = GDurableFile::WriteFile(file, bytes, GDurableFile::kNoReplace);
    if (err == GFileSystem::kFileOrDirectoryAlreadyExists)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kErr, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

// What the phases of one batch share.
struct GFontManagerFacade::SPNGBatch
{
    const std::vector<PNGRenderRequest>& requests;
    bool alsoRender2x;
    TUInt32 fontSize;
    TUInt32 width;
    TUInt32 height;
    TUInt32 processID;
    bool isClient;
    boost::shared_ptr<GSqliteDatabase> db;
    std::string urlBase;
    TPNGMap pngMap;
    // The fonts drawn here, whose images go up to the PNG server.
    std::set<TUInt32> fontsToRender;
    std::map<TUInt32, PNGRenderRequest> waitingRequests;
    std::map<TUInt32, boost::shared_ptr<GDownloadFontTaskProxy>> downloadProxies;
};

TUInt32 GFontManagerFacade::RenderPNGRequests(const std::vector<PNGRenderRequest>& batch, bool alsoRender2x,
                                              TUInt32 fontSize, TUInt32 width, TUInt32 height)
{
    SPNGBatch run{batch, alsoRender2x, fontSize, width, height, static_cast<TUInt32>(GSystem::OSGetProcessIdentifier()),
                  false, {},           {},       {},    {},     {},
                  {}};
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetIsClient(run.isClient));
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(run.db, true, false));
    run.urlBase = GOrchidraConfig::GetPNGDownloadsURLBase();

    // Each phase logs its own failures.
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, FetchStoredPNGs(run));
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, RenderMissingPNGs(run));
    RecycleAssets(false);
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, CachePNGs(run));
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, UploadRenderedPNGs(run));

    TPNGRenderedCallback callback = nullptr;
    {
        GScopedLock lock(mPNGRequestLock, true, nullptr);
        callback = mPNGPreviewRenderedCallback;
    }
    if (callback != nullptr)
        callback(run.pngMap);
    return CoreErrorCodes::kSuccess;
}

// The cache, then the PNG server; the agent is asked for the files of each
// font that neither has, to draw it.
TUInt32 GFontManagerFacade::FetchStoredPNGs(SPNGBatch& run)
{
    const bool alsoRender2x = run.alsoRender2x;
    for (const PNGRenderRequest& request : run.requests)
    {
        auto& entry = run.pngMap[request.fontID];
        TPNGBytes& png = entry.first.first;
        TPNGBytes& png2x = entry.first.second;
        if (GOrchidraConfig::GetPNGFileCachingEnabled())
        {
            GFileSystemSpec pngFile, png2xFile;
            CHK_ERR(kErr, kLogId, GetDesignPNGFileSpec(request.postscriptName, request.glyphsealChecksum, false, pngFile));
            if (alsoRender2x)
                CHK_ERR(kErr, kLogId,
                        GetDesignPNGFileSpec(request.postscriptName, request.glyphsealChecksum, true, png2xFile));
            if (GFileSystem::OSDoesFileExist(pngFile))
            {
                CHK_ERR(kErr, kLogId, ReadCachedPNG(pngFile, png));
                if (!png.empty())
                    entry.second.first = pngFile.GetFullPath();
            }
            if (alsoRender2x && GFileSystem::OSDoesFileExist(png2xFile))
            {
                CHK_ERR(kErr, kLogId, ReadCachedPNG(png2xFile, png2x));
                if (!png2x.empty())
                    entry.second.second = png2xFile.GetFullPath();
            }
        }
        if ((png.empty() || (alsoRender2x && png2x.empty())) && !run.urlBase.empty())
        {
            std::string url;
            if (png.empty())
            {
                CHK_ERR(kErr, kLogId, GetDesignPNGURL(request.postscriptName, request.glyphsealChecksum, false, url));
                CHK_ERR(kErr, kLogId, Download(url, png));
            }
            if (alsoRender2x && png2x.empty())
            {
                CHK_ERR(kErr, kLogId, GetDesignPNGURL(request.postscriptName, request.glyphsealChecksum, true, url));
                CHK_ERR(kErr, kLogId, Download(url, png2x));
            }
        }
        if (!png.empty() && (!alsoRender2x || !png2x.empty()))
            continue;

        run.fontsToRender.insert(request.fontID);
        TUInt32 refCount = 0;
        TActivationToken activationSubToken = 0;
        bool pending = true;
        CHK_ERR(kDebug, kLogId,
                GOrchidraSql::AddPreviewActivationReference(run.db, request.fontID, run.processID, refCount,
                                                            activationSubToken, pending));
        boost::shared_ptr<GDownloadFontTaskProxy> proxy = boost::make_shared<GDownloadFontTaskProxy>();
        GKVMessage_AcquireFontFaceFiles msg(request.fontID, kAcquireAssetHint_Preview);
        CHK_ERR(kErr, kLogId, SendAgentTaskMessage(msg, proxy));
        run.waitingRequests[request.fontID] = request;
        run.downloadProxies[request.fontID] = proxy;
    }
    return CoreErrorCodes::kSuccess;
}

// Draws what is still missing, in font id order.
TUInt32 GFontManagerFacade::RenderMissingPNGs(SPNGBatch& run)
{
    CHK_ERR(kErr, kLogId, GCanvas::OSPrepareCanvas());
    for (const auto& waiting : run.waitingRequests)
        CHK_ERR(GLogger::kLoggingLevel_None, kLogId, RenderMissingPNG(run, waiting.second));
    return CoreErrorCodes::kSuccess;
}

// Waits for the agent's answer about the font's files, draws the font when
// its file is there (else marks it missing), and drops its preview
// reference.
TUInt32 GFontManagerFacade::RenderMissingPNG(SPNGBatch& run, const PNGRenderRequest& request)
{
    const bool alsoRender2x = run.alsoRender2x;
    boost::shared_ptr<GSqliteDatabase>& db = run.db;
    boost::shared_ptr<GDownloadFontTaskProxy> downloadProxy = run.downloadProxies[request.fontID];
    CHK_NULL(kErr, kLogId, downloadProxy.get(), CoreErrorCodes::kNullPointer);
    // Waits end on the answer, the time limit, the process quitting or a
    // stop request to the render thread (the facade going away).
    GThread* self = GThread::GetCurrentThreadObject();
    for (unsigned int waited = 0;
         waited < kFetchWaitLimitMS && !IsQuitting() && (self == nullptr || self->ShouldContinueRunning());
         waited += kFetchWaitSliceMS)
        if (downloadProxy->GetCondition().TimedWait(kFetchWaitSliceMS) != GTimedWaitable::kWaitTimedOutErr)
            break;
    const TUInt32 mResult = downloadProxy->GetResult();
    CHK_ERR_LOG(kErr, kLogId, mResult);

    auto& entry = run.pngMap[request.fontID];
    if (GFileSystem::OSDoesFileExist(GFileSystemSpec(request.fontFilename)))
    {
        bool rendered = false;
        if (CanRenderInProcessWithoutActivation(request))
        {
            entry.first.first.clear();
            entry.first.second.clear();
            const TUInt32 err =
                RenderPreviewPNG(request.fontFilename, alsoRender2x, run.fontSize, run.width, run.height,
                                 request.displayName, entry.first.first, entry.first.second);
            CHK_ERR_LOG(kInfo, kLogId, err);
            rendered = err == 0;
        }
        if (!rendered)
        {
            entry.first.first.clear();
            entry.first.second.clear();
            CHK_ERR_LOG(kErr, kLogId,
                        RenderPreviewPNGOutsideOfProcess(request, alsoRender2x, entry.first.first, entry.first.second));
        }
    }
    else if (!run.isClient)
    {
        std::vector<TUInt32> vAllMissingFonts;
        GScopedSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db));
        CHK_ERR(kErr, kLogId, GOrchidraSql::SetAssetFileAsMissing(db, request.assetID, vAllMissingFonts));
        CHK_ERR(kErr, kLogId, transaction.Commit());
        CHK_ERR(kErr, "PreviewActivation", BroadcastMissingFontIDs(vAllMissingFonts));
    }
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db));
    TUInt32 refCount = 0;
    TActivationToken nToken = 0;
    CHK_ERR(kErr, kLogId,
            GOrchidraSql::GetPreviewActivationRefCount(db, request.fontID, run.processID, refCount, nToken));
    CHK_ERR(kErr, kLogId, GOrchidraSql::RemovePreviewActivationReference(db, request.fontID, run.processID, refCount));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Fills the cache; an existing file is never rewritten.
TUInt32 GFontManagerFacade::CachePNGs(SPNGBatch& run)
{
    if (!GOrchidraConfig::GetPNGFileCachingEnabled())
        return CoreErrorCodes::kSuccess;
    for (const PNGRenderRequest& request : run.requests)
    {
        auto& entry = run.pngMap[request.fontID];
        for (int is2x = 0; is2x < (run.alsoRender2x ? 2 : 1); ++is2x)
        {
            GFileSystemSpec file;
            CHK_ERR(kErr, kLogId,
                    GetDesignPNGFileSpec(request.postscriptName, request.glyphsealChecksum, is2x != 0, file));
            const TPNGBytes& bytes = is2x ? entry.first.second : entry.first.first;
            std::string& path = is2x ? entry.second.second : entry.second.first;
            if (!GFileSystem::OSDoesFileExist(file) && !bytes.empty())
            {
                CHK_ERR(kErr, kLogId, WriteCachedPNG(file, bytes));
                path = file.GetFullPath();
            }
            else if (GFileSystem::OSDoesFileExist(file))
            {
                path = file.GetFullPath();
            }
        }
    }
    return CoreErrorCodes::kSuccess;
}

// Uploads what was drawn here.
TUInt32 GFontManagerFacade::UploadRenderedPNGs(SPNGBatch& run)
{
    if (run.urlBase.empty())
        return CoreErrorCodes::kSuccess;
    for (const PNGRenderRequest& request : run.requests)
    {
        if (run.fontsToRender.count(request.fontID) == 0)
            continue;
        const auto& entry = run.pngMap[request.fontID];
        std::string url;
        if (!entry.first.first.empty())
        {
            CHK_ERR(kErr, kLogId, GetDesignPNGURL(request.postscriptName, request.glyphsealChecksum, false, url));
            CHK_ERR(kErr, kLogId, Upload(url, entry.first.first));
        }
        if (!entry.first.second.empty())
        {
            CHK_ERR(kErr, kLogId, GetDesignPNGURL(request.postscriptName, request.glyphsealChecksum, true, url));
            CHK_ERR(kErr, kLogId, Upload(url, entry.first.second));
        }
    }
    return CoreErrorCodes::kSuccess;
}
