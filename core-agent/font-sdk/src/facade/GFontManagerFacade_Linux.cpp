/*
 * Runs the platform side of font previews on Linux: it releases previewed fonts in the background,
 * draws sample text and prepares the user's private cache folders. Callers put tokens on a shared
 * queue and post a semaphore; one worker thread takes them off in batches and hands them to
 * HandlePreviewDeactivateFonts. The worker starts on first use and must have ended before its
 * shared state is deleted. Drawing goes from an activation token to a file path, then to a font
 * and a canvas. Folder checks run from the outer folder inwards.
 */
#include "GFontManagerFacade.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "CoreErrorCodes.h"
#include "GCanvas.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GFont.h"
#include "GFontPreviewActivationManager.h"
#include "GMutex.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GScopedLock.h"
#include "GStartRefusal.h"
#include "GSemaphore.h"
#include "GSystem.h"
#include "GTextPainter.h"
#include "GThread.h"
#include "GWaitable.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const char* const kLocationLogId = "OrchidraFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
// The longest the worker waits before it looks at its stop flag again.
// OSFontPreviewProcessQuitting posts nothing, so this limit is what lets an idle worker notice the
// request.
const unsigned int kDeactivationWaitMS = 100;

GMutex& InternalsCreationLock()
{
    // Never deleted, so the lock stays usable even while the process's static objects are being
    // destroyed.
    static GMutex* lock = new GMutex();
    return *lock;
}

// One folder of the cache: made 0700 when missing; an existing one must be
// a real folder of this user that nobody else may write, so no other user
// can plant files or links in it.
TUInt32 EnsurePrivateFolder(const std::string& path)
{
    struct stat info;
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR check below
    // instead of passing as its target.
    if (::lstat(path.c_str(), &info) != 0)
    {
        CHK_COND(kErr, kLocationLogId, errno != ENOENT, CoreErrorCodes::kError);
        // EEXIST is no failure: another process may have made the entry since the first lstat. The
        // second lstat then reads what is really there, and the checks below judge it like any
        // existing folder.
        CHK_COND(kErr, kLocationLogId, ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST,
                 GFileSystem::kDirectoryNotFound);
        CHK_COND(kErr, kLocationLogId, ::lstat(path.c_str(), &info) != 0, CoreErrorCodes::kError);
    }
    CHK_TRUE(kErr, kLocationLogId, S_ISDIR(info.st_mode), GFileSystem::kInvalidPath);
    CHK_TRUE(kErr, kLocationLogId, info.st_uid == ::geteuid(), GFileSystem::kInvalidPath);
    // 0022 holds the write bits of group and others. Mode 0755 passes, while 0775 is refused
    // because 0775 & 0022 leaves 0020.
    CHK_COND(kErr, kLocationLogId, (info.st_mode & 0022) != 0, GFileSystem::kInvalidPath);
    // Nor may an entry of its access list let another user write.
    CHK_COND(kErr, kLocationLogId, !GStartRefusal::OthersMayWrite(path).empty(), GFileSystem::kInvalidPath);
    return CoreErrorCodes::kSuccess;
}

// $XDG_CACHE_HOME (absolute values only, as the XDG rules ask), else
// ~/.cache.
std::string CacheHome()
{
    const char* xdgCache = ::getenv("XDG_CACHE_HOME");
    if (xdgCache != nullptr && xdgCache[0] == '/')
        return xdgCache;
    const char* home = ::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.cache";
}
}  // namespace

struct GFontManagerFacade::SPreviewDeactivationInternals
{
    // Guards queue, which callers fill and the worker empties.
    GMutex lock;
    GSemaphore wakeUp{0};
    std::deque<SFontToken> queue;
    boost::shared_ptr<GThread> thread;
};

bool GFontManagerFacade::OSShouldAttemptPreviewActivationOnCallingThread()
{
    // fontconfig's application fonts may be changed from any thread.
    return true;
}

bool GFontManagerFacade::OSHasRetinaMonitors()
{
    // No screen is asked directly; the desktops' scale settings tell.
    for (const char* name : {"GDK_SCALE", "QT_SCALE_FACTOR"})
    {
        // One variable above 1 is enough: "1.25" counts, "1" does not, and text that is no number
        // reads as 0.
        const char* value = ::getenv(name);
        if (value != nullptr && std::atof(value) > 1.0)
            return true;
    }
    return false;
}

TUInt32 GFontManagerFacade::OSEnsurePreviewDeactivationInternalsInitialized()
{
    // Two first callers may arrive together; the second waits here and then finds the internals
    // made, so only one worker is started.
    GScopedLock lock(InternalsCreationLock(), true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    if (mPreviewDeactivationInternals != nullptr)
        return CoreErrorCodes::kSuccess;
    mPreviewDeactivationInternals = new SPreviewDeactivationInternals();
    mPreviewDeactivationInternals->thread.reset(
        new GThread(&GFontManagerFacade::PreviewDeactivationThreadEntry, this));
    // Started last, because the new thread reads mPreviewDeactivationInternals as soon as it runs.
    mPreviewDeactivationInternals->thread->RunThread();
    return CoreErrorCodes::kSuccess;
}

// Only queues the tokens and returns; success here does not mean that the fonts are released.
// Errors of the release itself are logged by the worker and don't reach this caller.
TUInt32 GFontManagerFacade::OSPreviewDeactivateFonts(const std::vector<SFontToken>& fontTokens)
{
    CHK_ERR(kErr, kLogId, OSEnsurePreviewDeactivationInternalsInitialized());
    {
        GScopedLock lock(mPreviewDeactivationInternals->lock, true, nullptr);
        CHK_LOCK(kErr, kLogId, lock);
        mPreviewDeactivationInternals->queue.insert(mPreviewDeactivationInternals->queue.end(), fontTokens.begin(),
                                                    fontTokens.end());
    }
    // One post serves the whole vector, however many tokens it holds, since the worker posts again
    // for itself while tokens remain.
    mPreviewDeactivationInternals->wakeUp.Post();
    return CoreErrorCodes::kSuccess;
}

unsigned int GFontManagerFacade::PreviewDeactivationThreadEntry(GThread* pThread)
{
    GFontManagerFacade* pFontManager = static_cast<GFontManagerFacade*>(pThread->GetArgumentPtr());
    SPreviewDeactivationInternals* internals = pFontManager->mPreviewDeactivationInternals;
    GOrchidraFacade::InitThreadInstance();
    // At least 1: with a limit of 0 each batch would stay empty while the queue did not, and the
    // loop would post to itself without end.
    const size_t maxTokens = std::max<TUInt32>(1, GOrchidraConfig::GetMaxFontsToPreviewDeactivate());
    const TUInt32 sleepMS = GOrchidraConfig::GetSleepTimeAfterPreviewDeactivate();
    while (pThread->ShouldContinueRunning())
    {
        const TUInt32 waitErr = internals->wakeUp.TimedWait(kDeactivationWaitMS);
        if (waitErr != 0 && waitErr != GTimedWaitable::kWaitTimedOutErr)
            CHK_ERR_LOG(kErr, kLogId, waitErr);
        std::vector<SFontToken> batch;
        {
            GScopedLock lock(internals->lock, true, nullptr);
            while (!internals->queue.empty() && batch.size() < maxTokens)
            {
                // With a limit of 2 and five tokens queued by one post, the batches are 2, 2 and
                // 1. The worker posts after the first two and not after the last, which leaves the
                // queue empty.
                batch.push_back(internals->queue.front());
                internals->queue.pop_front();
            }
            // More than one batch waits: come back without a post.
            if (!internals->queue.empty())
                internals->wakeUp.Post();
        }
        // A timed-out wait, or a post whose tokens an earlier batch already took, ends here
        // without the pause below.
        if (batch.empty())
            continue;
        // Called after the queue's lock is let go, so callers can add tokens while fonts are being
        // released.
        CHK_ERR_LOG(kErr, kLogId, pFontManager->HandlePreviewDeactivateFonts(batch, false));
        GSystem::OSSleep(sleepMS);
    }
    GOrchidraFacade::DestroyThreadInstance();
    return 0;
}

TUInt32 GFontManagerFacade::OSDestroyPreviewDeactivationInternals()
{
    if (mPreviewDeactivationInternals == nullptr)
        return CoreErrorCodes::kSuccess;
    mPreviewDeactivationInternals->thread->StopThread(false);
    // Posted after the stop request, so a waiting worker wakes at once, sees the request and
    // leaves its loop.
    mPreviewDeactivationInternals->wakeUp.Post();
    // Must come before the queue is read and the internals are deleted: both happen without the
    // lock and rely on the worker having ended.
    mPreviewDeactivationInternals->thread->StopThread(true);
    // Tokens the thread did not reach are released now, so no activation
    // outlives its facade.
    std::vector<SFontToken> rest(mPreviewDeactivationInternals->queue.begin(),
                                 mPreviewDeactivationInternals->queue.end());
    if (!rest.empty())
        CHK_ERR_LOG(kErr, kLogId, HandlePreviewDeactivateFonts(rest, false));
    delete mPreviewDeactivationInternals;
    // Null again, so a later OSPreviewDeactivateFonts would build new internals rather than use
    // deleted ones.
    mPreviewDeactivationInternals = nullptr;
    return CoreErrorCodes::kSuccess;
}

// Only asks both threads to stop and waits for neither. Queued tokens and the internals stay for
// OSDestroyPreviewDeactivationInternals.
TUInt32 GFontManagerFacade::OSFontPreviewProcessQuitting()
{
    if (mPreviewDeactivationInternals != nullptr)
        mPreviewDeactivationInternals->thread->StopThread(false);
    GScopedLock dequeLock(mPreviewRequestLock, true, nullptr);
    if (mPreviewActivationThread)
        mPreviewActivationThread->StopThread(false);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::OSCreateFont(TUInt32 fontID, TActivationToken activationToken, TUInt32 fontSize,
                                         bool flag, boost::shared_ptr<GFont>& font)
{
    (void)fontID;
    (void)flag;
    // The token alone picks the file. A token that is not held gives kNotFound from the activation
    // manager, and no font is made.
    std::string path;
    CHK_ERR(kErr, kLogId, GetFontPreviewActivationManager().GetActivatedFontFile(activationToken, path));
    CHK_ERR(kErr, kLogId, GFont::CreateFromFile(path, 0, fontSize, font));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::OSRenderPreviewText(TUInt32 fontID, TActivationToken activationToken, TUInt32 fontSize,
                                                bool shouldAntialias, const std::string& text,
                                                boost::shared_ptr<GCanvas>& canvas)
{
    // The caller must bring a canvas; the text is drawn on it and the pointer is never replaced.
    CHK_NULL(kErr, kLogId, canvas.get(), CoreErrorCodes::kNullPointer);
    boost::shared_ptr<GFont> font;
    CHK_ERR(kErr, kLogId, CreateFont(fontID, activationToken, fontSize, false, font));
    CHK_ERR(kErr, kLogId, GTextPainter::DrawLine(*canvas, *font, text, shouldAntialias));
    return CoreErrorCodes::kSuccess;
}

// Reads the font straight from its file, so no activation is needed.
TUInt32 GFontManagerFacade::OSRenderPreviewText(const std::string& fontFilename, TUInt32 fontSize, TUInt32 width,
                                                TUInt32 height, bool shouldAntialias, const std::string& text,
                                                TPNGBytes& pngBytes)
{
    boost::shared_ptr<GFont> font;
    CHK_ERR(kErr, kLogId, GFont::CreateFromFile(fontFilename, 0, fontSize, font));
    GCanvas canvas(width, height);
    CHK_ERR(kErr, kLogId, canvas.Initialize());
    std::vector<TUInt32> missing;
    CHK_ERR(kErr, kLogId, GTextPainter::DrawLine(canvas, *font, text, shouldAntialias, &missing));
    // A character without a glyph is logged but is no error; the PNG is still made from what was
    // drawn.
    for (TUInt32 codePoint : missing)
        GLogger::GetSharedInstance().LogInfo(kLogId, "Failed to find glyph for character '0x%X' (file = '%s')",
                                             codePoint, fontFilename.c_str());
    CHK_ERR(kErr, kLogId, canvas.GetPNGBytes(pngBytes));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::GetDesignPNGRootFolder(GFileSystemSpec& folderSpec)
{
    // Per user: a machine-wide folder writable for all would let one user
    // plant images or links for another.
    const std::string cacheHome = CacheHome();
    // A relative HOME would give a path that depends on the working directory, so it is refused.
    CHK_COND(kErr, kLocationLogId, cacheHome.empty() || cacheHome[0] != '/', GFileSystem::kDirectoryNotFound);
    CHK_ERR(kErr, kLocationLogId, GFileSystem::EnsureDirectory(GFileSystemSpec(cacheHome)));
    const std::string corvanta = cacheHome + "/corvanta";
    CHK_ERR(kErr, kLocationLogId, EnsurePrivateFolder(corvanta));
    const std::string root = corvanta + "/panel-previews";
    // Checked after its parent: once the parent is known to be writable by this user only, nobody
    // else can swap this folder.
    CHK_ERR(kErr, kLocationLogId, EnsurePrivateFolder(root));
    folderSpec = GFileSystemSpec(root);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::OSEnsurePrivateCacheFolder(const GFileSystemSpec& folder)
{
    // mkdir makes one level only, so the parent must exist already; otherwise the answer is
    // kDirectoryNotFound.
    CHK_ERR(kErr, kLocationLogId, EnsurePrivateFolder(folder.GetFullPath()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::OSGetProtectedSystemFonts(std::set<std::string>& postscriptNames)
{
    CHK_ERR(kErr, kLogId, GOrchidraConfig::OSGetProtectedSystemFonts(postscriptNames));
    return CoreErrorCodes::kSuccess;
}
