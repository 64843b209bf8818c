/*
 * Tracks one font's preview activation from the running task to a drawable font, with its token
 * and use counts. A task's end enters at taskFinishedAsync, validateResult stores what it brought,
 * and the outcome goes to PreviewActivationManager on the main thread. An end that comes before a
 * manager is attached waits until setManager replays it. Separate locks guard the proxy, the font,
 * the counts and the async result; where two are held, mAsyncLock is taken before mFontLock. Ends
 * use shared_from_this, so a record must be owned by a TPtr.
 */
#include "PreviewActivationInfo.h"

#include "FontProxies.h"
#include "GMacOrchidraTaskProxy.h"
#include "GMainThread.h"
#include "IPreviewActivationBridge.h"
#include "PreviewActivationManager.h"

// An end's dictionary holds a status string under kStatusKey and a nested dictionary under
// kDataKey, in which validateResult looks for kTokenKey. The manager copies the value under
// kModuleErrorKey into its failure notice.
const char* const PreviewActivationInfo::kStatusKey = "errorCodeStrKey";
const char* const PreviewActivationInfo::kDataKey = "errorCodeDataDictKey";
const char* const PreviewActivationInfo::kModuleErrorKey = "errorCodeTModuleErrorCodeKey";
const char* const PreviewActivationInfo::kTokenKey = "activationToken";
const char* const PreviewActivationInfo::kStatusSuccess = "success.ok";
const char* const PreviewActivationInfo::kStatusStopped = "fault.taskStopped";

namespace
{
std::atomic<TUInt32> gGenerationCounter{0};
const TSInt32 kBuilt = 0;
const TSInt32 kNotBuilt = 2;
const TSInt32 kLocationType_Google = 10;

// The status text of an end, or null when it carries none.
const std::string* StatusOf(const GDictionaryPtr& result)
{
    const GDictValue* status = result ? result->Get(PreviewActivationInfo::kStatusKey) : nullptr;
    return status != nullptr ? status->GetString() : nullptr;
}

void OnMainThread(std::function<void()> call)
{
    // Without a shared main thread object the call is dropped, not run on the caller's thread.
    const std::shared_ptr<GMainThread> main = GMainThread::GetShared();
    if (main)
        main->Post(std::move(call));
}
}  // namespace

TUInt32 PreviewActivationInfo::getNextGenerationNumber()
{
    // The first number is 1. Larger numbers mean later use, and the cache purge goes by that
    // order.
    return ++gGenerationCounter;
}

PreviewActivationInfo::PreviewActivationInfo(const std::shared_ptr<FontProxy>& font,
                                             const std::weak_ptr<IPreviewActivationBridge>& bridge)
    : mGenerationNumber(getNextGenerationNumber()), mFontProxy(font), mBridge(bridge)
{
}

PreviewActivationInfo::TPtr PreviewActivationInfo::create(const std::shared_ptr<FontProxy>& font,
                                                          const std::weak_ptr<IPreviewActivationBridge>& bridge,
                                                          const std::shared_ptr<PreviewActivationManager>& manager)
{
    TPtr info(new PreviewActivationInfo(font, bridge));
    info->mManager.store(manager);
    return info;
}

PreviewActivationInfo::~PreviewActivationInfo()
{
    // Set before anything is torn down, so ends that check mExiting from here on are dropped.
    mExiting = true;
    mManager.store({});
    clearTaskProxy();
    std::lock_guard<std::mutex> guard(mAsyncLock);
    setFont({});
    mAsyncResultInfoDict.reset();
    mEarlyEnd.reset();
}

void PreviewActivationInfo::prepareToBeDeallocated()
{
    // Detaches the manager and the proxy's delegate but leaves the font and the counts as they
    // are.
    setManager({});
    mExiting = true;
}

void PreviewActivationInfo::setOrchidraTaskProxy(const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> old;
    {
        std::lock_guard<std::mutex> guard(mProxyLock);
        // Setting the same proxy again must stop here, or the delegate of the proxy still in use
        // would be cleared.
        if (mTaskProxy == proxy)
            return;
        old = mTaskProxy;
        mTaskProxy = proxy;
    }
    if (old)
        old->clearDelegate();
}

void PreviewActivationInfo::clearTaskProxy()
{
    boost::shared_ptr<GMacOrchidraTaskProxy> old;
    {
        std::lock_guard<std::mutex> guard(mProxyLock);
        old.swap(mTaskProxy);
    }
    if (old)
        old->clearDelegate();
}

TUInt32 PreviewActivationInfo::stopAsyncActivation()
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    {
        std::lock_guard<std::mutex> guard(mProxyLock);
        proxy = mTaskProxy;
    }
    // Called on a copy, with mProxyLock already released. Without a proxy there is nothing to stop
    // and the answer is 0, which fontsDeletedHandler takes as no reason to keep the record.
    return proxy ? proxy->StopTask() : 0;
}

DrawableFont::TPtr PreviewActivationInfo::font() const
{
    std::lock_guard<std::mutex> guard(mFontLock);
    return mFont;
}

void PreviewActivationInfo::setFont(const DrawableFont::TPtr& font)
{
    // Declared before the guard and so destroyed after it: the previous font is released once
    // mFontLock is free again.
    DrawableFont::TPtr old;
    std::lock_guard<std::mutex> guard(mFontLock);
    old.swap(mFont);
    mFont = font;
}

GDictionaryPtr PreviewActivationInfo::asyncResultInfoDict() const
{
    std::lock_guard<std::mutex> guard(mAsyncLock);
    return mAsyncResultInfoDict;
}

TSInt32 PreviewActivationInfo::refCount() const
{
    std::lock_guard<std::mutex> guard(mRefLock);
    return mRefCount;
}

void PreviewActivationInfo::setManager(const std::shared_ptr<PreviewActivationManager>& manager)
{
    if (!manager)
    {
        mManager.store({});
        boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
        {
            std::lock_guard<std::mutex> guard(mProxyLock);
            proxy = mTaskProxy;
        }
        // No result may reach a record without a cache.
        if (proxy)
            proxy->clearDelegate();
        return;
    }
    GDictionaryPtr early;
    bool replay = false;
    {
        // Under asyncLock, so an end either sees the cache or is kept.
        std::lock_guard<std::mutex> guard(mAsyncLock);
        mManager.store(manager);
        // A flag beside the pointer, because an end may carry a null result and must still be
        // replayed.
        replay = mHasEarlyEnd;
        early.swap(mEarlyEnd);
        mHasEarlyEnd = false;
    }
    // Must run after the guard is gone: validateResult takes mAsyncLock itself, and a std::mutex
    // can't be locked twice by one thread.
    if (replay)
        reportEnd(early, manager);
}

TSInt32 PreviewActivationInfo::incrementRefCount()
{
    std::lock_guard<std::mutex> guard(mRefLock);
    // The new count is read under the same lock, so the caller that made the step from 0 to 1 can
    // tell; handOut relies on that.
    return ++mRefCount;
}

TSInt32 PreviewActivationInfo::decrementRefCount()
{
    std::lock_guard<std::mutex> guard(mRefLock);
    // An extra release stays at 0 and returns 0 instead of going negative.
    if (mRefCount > 0)
        --mRefCount;
    return mRefCount;
}

void PreviewActivationInfo::glyphWindowRetain()
{
    std::lock_guard<std::mutex> guard(mRefLock);
    ++mGlyphWindowRetainCount;
}

void PreviewActivationInfo::glyphWindowRelease()
{
    std::lock_guard<std::mutex> guard(mRefLock);
    if (mGlyphWindowRetainCount > 0)
        --mGlyphWindowRetainCount;
}

void PreviewActivationInfo::pasteboardRetain()
{
    std::lock_guard<std::mutex> guard(mRefLock);
    ++mPasteboardRetainCount;
}

void PreviewActivationInfo::pasteboardRelease()
{
    std::lock_guard<std::mutex> guard(mRefLock);
    if (mPasteboardRetainCount > 0)
        --mPasteboardRetainCount;
}

bool PreviewActivationInfo::isUsedInGlyphWindow() const
{
    std::lock_guard<std::mutex> guard(mRefLock);
    return mGlyphWindowRetainCount != 0;
}

bool PreviewActivationInfo::isUsedInPasteboard() const
{
    std::lock_guard<std::mutex> guard(mRefLock);
    return mPasteboardRetainCount != 0;
}

void PreviewActivationInfo::prepareToBeDeactivated()
{
    setFont({});
}

TSInt32 PreviewActivationInfo::constructNSFontWithSize(float size)
{
    const std::shared_ptr<IPreviewActivationBridge> bridge = mBridge.lock();
    // When web fonts are off or the bridge is gone, a Google font loses both token and font. The
    // manager's next request then sees token 0 and drops the record.
    if (mFontProxy && mFontProxy->locationType() == kLocationType_Google &&
        (!bridge || !bridge->googleWebFontsEnabled()))
    {
        mActivationToken = 0;
        setFont({});
        return kNotBuilt;
    }
    // Token 0 means there is no activation to build from. From here on, a failure returns
    // kNotBuilt and leaves the font built earlier in mFont.
    const TUInt64 token = mActivationToken.load();
    if (token == 0 || !bridge)
        return kNotBuilt;
    if (size == 0)
        size = kDefaultPointSize;
    std::string path;
    if (bridge->activatedFontFile(token, path) != 0)
        return kNotBuilt;
    DrawableFont::TPtr made;
    if (DrawableFont::CreateFromFile(path, mFontProxy ? mFontProxy->postScriptName() : "", size, made) != 0)
        return kNotBuilt;
    setFont(made);
    return kBuilt;
}

unsigned PreviewActivationInfo::declaredHooks() const
{
    return kHook_TaskFinishedAsync;
}

void PreviewActivationInfo::taskFinished(const GDictionaryPtr& result)
{
    taskFinishedAsync(result);
}

void PreviewActivationInfo::taskFinishedAsync(const GDictionaryPtr& result)
{
    std::shared_ptr<PreviewActivationManager> manager;
    {
        std::lock_guard<std::mutex> guard(mAsyncLock);
        if (mExiting)
            return;
        manager = mManager.load().lock();
        if (!manager)
        {
            // The bridge made the record pending before the cache attached:
            // keep the end for setManager.
            mEarlyEnd = result;
            mHasEarlyEnd = true;
            return;
        }
    }
    reportEnd(result, manager);
}

void PreviewActivationInfo::reportEnd(const GDictionaryPtr& result,
                                      const std::shared_ptr<PreviewActivationManager>& manager)
{
    // Comes first because it stores the token that the manager's completion needs to build the
    // font.
    validateResult(result);
    const std::string* status = StatusOf(result);
    if (result && manager && status != nullptr)
    {
        if (*status == kStatusSuccess)
        {
            // The posted call owns the record but only watches the manager: the record lives until
            // the call has run, and a manager that is gone by then is not called.
            const std::weak_ptr<PreviewActivationManager> weakManager = manager;
            const TPtr self = shared_from_this();
            OnMainThread(
                [weakManager, self]
                {
                    if (const auto m = weakManager.lock())
                        m->asyncPreviewActivationCompletedSuccessfully(self);
                });
        }
        else
            taskFinishedWithError(result);
    }
    clearTaskProxy();
}

void PreviewActivationInfo::taskFinishedWithError(const GDictionaryPtr& result)
{
    const std::shared_ptr<PreviewActivationManager> manager = mManager.load().lock();
    const std::string* status = StatusOf(result);
    // A stopped task ends silently, with no result stored and no call to the manager.
    if (!result || !manager || status == nullptr || *status == kStatusStopped)
        return;
    {
        // Stored before the post, because the main-thread handler reads it back through
        // asyncResultInfoDict.
        std::lock_guard<std::mutex> guard(mAsyncLock);
        mAsyncResultInfoDict = result;
    }
    const std::weak_ptr<PreviewActivationManager> weakManager = manager;
    const TPtr self = shared_from_this();
    OnMainThread(
        [weakManager, self]
        {
            if (const auto m = weakManager.lock())
                m->asyncPreviewActivationCompletedUnsuccessfully(self);
        });
}

void PreviewActivationInfo::validateResult(const GDictionaryPtr& result)
{
    std::lock_guard<std::mutex> guard(mAsyncLock);
    if (mExiting || !result || !mManager.load().lock())
        return;
    const std::string* status = StatusOf(result);
    if (status == nullptr || *status != kStatusSuccess)
        return;
    if (mFontProxy && !mFontProxy->cached())
        mFontProxy->cacheDataFromCoreAgent();
    const GDictValue* data = result->Get(kDataKey);
    const GDictionaryPtr dataDict = data != nullptr ? data->GetDictionary() : nullptr;
    const GDictValue* token = dataDict ? dataDict->Get(kTokenKey) : nullptr;
    if (token != nullptr && !mExiting)
        mActivationToken = token->GetUInt64();
    // The token has to be stored by now, or the build gives kNotBuilt. The build is skipped when
    // the coverage is already known; otherwise the font at kCoveragePointSize stays in mFont until
    // another build replaces it.
    if (mFontProxy && !mFontProxy->coveredCharacterSet() && constructNSFontWithSize(kCoveragePointSize) == kBuilt)
        mFontProxy->setCoveredCharacterSet(font()->GetCoveredCharacterSet());
}
