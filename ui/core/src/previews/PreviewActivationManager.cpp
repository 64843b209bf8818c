/*
 * Caches fonts activated for preview, so that repeated requests share one activation, and gives
 * activations back in batches once the cache grows. A request reaches the bridge only if the font
 * is neither cached nor pending; a pending one returns through the asyncPreviewActivationCompleted
 * methods, which announce it by notification. Records move between maps keyed by coreAgentID.
 * Releasing a font lowers its count, and the bridge deactivates it later, in the idle purge or
 * when it is forced out. The maps have no lock; records post their ends to the main thread before
 * calling in.
 */
#include "PreviewActivationManager.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "FontProxies.h"
#include "GMainThread.h"
#include "IPreviewActivationBridge.h"
#include "Operation.h"
#include "PreviewActivationInfo.h"
#include "PreviewUserDefaults.h"

// Posted for success and failure alike. The font proxy is in the user info each time; a built font
// adds the NSFontObj key, and a failed activation adds ErrorCode if its result carried one.
const char* const PreviewActivationManager::kPreviewActivationManager_AsyncActivateCompleted =
    "kPreviewActivationManager_AsyncActivateCompleted";
const char* const PreviewActivationManager::kPreviewActivationManager_AboutToDeactivateFont =
    "kPreviewActivationManager_AboutToDeactivateFont";
const char* const PreviewActivationManager::kPreviewActivationManagerPurgeNotification =
    "kPreviewActivationManagerPurgeNotification";
const char* const PreviewActivationManager::kPreviewActivationManager_UserInfo_FontProxyKey = "FontProxy";
const char* const PreviewActivationManager::kPreviewActivationManager_UserInfo_NSFontObjKey = "NSFontObj";
const char* const PreviewActivationManager::kPreviewActivationManager_UserInfo_AsyncErrorKey = "ErrorCode";
const char* const PreviewActivationManager::kNotification_FontsDeleted = "Notification_FontsDeleted";
const char* const PreviewActivationManager::kFontsDeletedNotificationKey = "kFontsDeletedNotification";

namespace
{

std::mutex gSettingsLock;
std::optional<PreviewActivationManager::SSettings> gSettings;

TUInt32 Accept(TSInt64 value, TSInt64 low, TUInt32 builtIn)
{
    // Values outside low to 2000 fall back to the built-in number. With low at 11, a value of 11
    // or 2000 is taken, while 0, 10 and 2001 are not.
    return value >= low && value <= 2000 ? static_cast<TUInt32>(value) : builtIn;
}

GDictionaryPtr FontInfo(const std::shared_ptr<FontProxy>& font)
{
    GDictionaryPtr info = GDictionary::Make();
    info->Set(PreviewActivationManager::kPreviewActivationManager_UserInfo_FontProxyKey, GDictValue::Object(font));
    return info;
}

// Records by generation number, least recently used first.
std::vector<std::shared_ptr<PreviewActivationInfo>> ByGeneration(
    std::vector<std::shared_ptr<PreviewActivationInfo>> records)
{
    // handOut gives a record a fresh number on each use, so the smallest number belongs to the
    // record untouched for longest.
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a->generationNumber() < b->generationNumber(); });
    return records;
}
}  // namespace

PreviewActivationManager::SSettings PreviewActivationManager::settingsFromValues(TSInt64 max, TSInt64 softTrigger,
                                                                                 TSInt64 minToRunPurge, TSInt64 purgeTo)
{
    SSettings settings;
    settings.cacheMax = Accept(max, 11, settings.cacheMax);
    settings.softTrigger = Accept(softTrigger, 6, settings.softTrigger);
    settings.minToRunPurge = Accept(minToRunPurge, 6, settings.minToRunPurge);
    settings.purgeTo = Accept(purgeTo, 6, settings.purgeTo);
    return settings;
}

const PreviewActivationManager::SSettings& PreviewActivationManager::settings()
{
    std::lock_guard<std::mutex> guard(gSettingsLock);
    // The user defaults are read once and then kept; a later change to them is seen only after
    // resetSettings.
    if (!gSettings)
        gSettings = settingsFromValues(IntegerUserDefault("PreviewActivationManager_Cache_Max"),
                                       IntegerUserDefault("PreviewActivationManager_Cache_SoftTrigger"),
                                       IntegerUserDefault("PreviewActivationManager_Cache_MinToRunPurge"),
                                       IntegerUserDefault("PreviewActivationManager_Cache_PurgeTo"));
    return *gSettings;
}

void PreviewActivationManager::setSettingsForTesting(const SSettings& settings)
{
    std::lock_guard<std::mutex> guard(gSettingsLock);
    gSettings = settings;
}

void PreviewActivationManager::resetSettings()
{
    std::lock_guard<std::mutex> guard(gSettingsLock);
    gSettings.reset();
}

std::shared_ptr<PreviewActivationManager> PreviewActivationManager::create(
    const std::shared_ptr<IPreviewActivationBridge>& bridge)
{
    (void)settings();
    std::shared_ptr<PreviewActivationManager> manager(new PreviewActivationManager(bridge));
    // Can't move into the constructor: weak_from_this is empty until a shared_ptr owns the
    // manager, and the handlers would then never reach it.
    manager->startObserving();
    return manager;
}

PreviewActivationManager::PreviewActivationManager(const std::shared_ptr<IPreviewActivationBridge>& bridge)
    : mBridge(bridge), mBridgeSender(bridge ? bridge->notificationSender() : nullptr)
{
}

PreviewActivationManager::~PreviewActivationManager()
{
    prepareToBeDeallocated();
}

void PreviewActivationManager::startObserving()
{
    const std::weak_ptr<PreviewActivationManager> weak = weak_from_this();
    // The sender given here is this manager, the same one queueCachePurgeIfThresholdMet puts in
    // its notice. The handlers hold a weak pointer, so being registered doesn't keep the manager
    // alive.
    GNotificationCenter::Default().AddObserver(this, kPreviewActivationManagerPurgeNotification, this,
                                               [weak](const GNotification& n)
                                               {
                                                   if (const auto self = weak.lock())
                                                       self->doIdlePurgeCache(n);
                                               });
    GNotificationCenter::Default().AddObserver(this, kNotification_FontsDeleted, mBridgeSender,
                                               [weak](const GNotification& n)
                                               {
                                                   if (const auto self = weak.lock())
                                                       self->fontsDeletedHandler(n);
                                               });
}

void PreviewActivationManager::prepareToBeDeallocated()
{
    // Runs once, although it may be called directly and again from the destructor.
    if (mClosedDown)
        return;
    mClosedDown = true;
    GNotificationCenter::Default().RemoveObserver(this);
    // Drops the purge recheck, which doIdlePurgeCache posts with this same pointer as its key.
    if (const auto main = GMainThread::GetShared())
        main->CancelDelayed(this);
    // Has to come before the maps are cleared, since it walks them to detach the records. A record
    // still held elsewhere then can't report to a closed manager.
    cleanUpPreviewActivationInfos();
    mActivatedFonts.clear();
    if (mBridge)
        mBridge->fontPreviewProcessQuitting();
    mBridge.reset();
    mMissingFontsOperation.reset();
    mFontsPendingActivation.clear();
    mFontsPendingDeactivation.clear();
    mFontsPendingDelete.clear();
}

void PreviewActivationManager::cleanUpPreviewActivationInfos()
{
    for (TInfoMap* map : {&mFontsPendingActivation, &mFontsPendingDeactivation, &mFontsPendingDelete, &mActivatedFonts})
        for (const auto& entry : *map)
            entry.second->prepareToBeDeallocated();
}

void PreviewActivationManager::handOut(PreviewActivationInfo& info)
{
    // The step from 0 to 1 means the record was counted as unreferenced until now, so it leaves
    // that tally.
    if (info.incrementRefCount() == 1)
        decrementZeroRefCount();
    info.setGenerationNumber(PreviewActivationInfo::getNextGenerationNumber());
}

TSInt32 PreviewActivationManager::activateForPreviewFromFontProxy(const std::shared_ptr<FontProxy>& font, float size,
                                                                  DrawableFont::TPtr* drawable)
{
    // Cleared first, so that a caller sees no stale font on any of the refusals below.
    if (drawable != nullptr)
        drawable->reset();
    if (mClosedDown)
        return kResult_Refused;
    if (font && font->isOtherPlatformFont())
        return kResult_WindowsFont;
    // Starts a new operation for missing fonts when nothing is pending; requests made while others
    // are pending share the current one.
    if (mFontsPendingActivation.empty())
        mMissingFontsOperation = std::make_shared<Operation>();
    if (!font || font->coreAgentID() == 0)
        return kResult_NoFont;
    const TUInt32 fontID = font->coreAgentID();
    const auto found = mActivatedFonts.find(fontID);
    if (found != mActivatedFonts.end())
    {
        const std::shared_ptr<PreviewActivationInfo> info = found->second;
        // A record that has lost its token can't build a font. Dropping it here lets the next
        // request for this font start a new activation.
        if (info->activationToken() == 0)
        {
            mActivatedFonts.erase(found);
            return kResult_NoToken;
        }
        // A caller that wants no drawable font still takes a reference and has to release it.
        if (drawable == nullptr)
        {
            handOut(*info);
            return kResult_Ready;
        }
        DrawableFont::TPtr current = info->font();
        TSInt32 built = 0;
        // A record keeps one font at one size. If 12 points are cached and 24 are asked for, the
        // font is rebuilt from the same activation, without a new one.
        if (!current || static_cast<double>(current->GetPointSize()) != static_cast<double>(size))
        {
            built = info->constructNSFontWithSize(size);
            current = info->font();
        }
        // No font means no reference is taken, so there is nothing for the caller to release.
        if (!current)
            return built != 0 ? kResult_NoDrawableFont : kResult_Ready;
        *drawable = current;
        handOut(*info);
        return kResult_Ready;
    }
    if (font->activationMode() == FontProxy::kActivationMode_missing)
        return kResult_Missing;
    // An activation is already on its way, so no second one is started. The answer carries no
    // reference; the caller hears of the end by notification.
    if (mFontsPendingActivation.count(fontID) != 0)
        return kResult_Pending;
    return doActivateForPreviewFromFontProxy(font, size, drawable);
}

TSInt32 PreviewActivationManager::doActivateForPreviewFromFontProxy(const std::shared_ptr<FontProxy>& font, float size,
                                                                    DrawableFont::TPtr* drawable)
{
    if (drawable != nullptr)
        drawable->reset();
    if (mClosedDown || !mBridge)
        return kResult_NoToken;
    std::shared_ptr<PreviewActivationInfo> info;
    const TSInt32 code = mBridge->previewActivateFont(font, info);
    // Attached at once, whatever the code, because the task may already have ended; setManager
    // then replays the end that the record kept.
    if (info)
        info->setManager(shared_from_this());
    if (code == kResult_BridgePending && info)
    {
        // Kept for the completion, which builds the font at this size when the original call is
        // long over.
        info->setRequestedPointSize(size);
        if (info->fontProxy() && info->fontProxy()->coreAgentID() != 0)
            mFontsPendingActivation[info->fontProxy()->coreAgentID()] = info;
        queueCachePurgeIfThresholdMet();
        return kResult_Pending;
    }
    if (code == kResult_Ready && info)
    {
        const TSInt32 built = info->constructNSFontWithSize(size);
        // Ready local fonts never see the pending path's end, which fills
        // the item's coverage, so the immediate path fills it too.
        if (built == 0 && info->fontProxy() && !info->fontProxy()->coveredCharacterSet())
            info->fontProxy()->setCoveredCharacterSet(info->font()->GetCoveredCharacterSet());
        if (built != 0)
        {
            // The SDK already counts this activation: give it back, or each
            // later request would add one more.
            mBridge->previewDeactivateFont(font, false);
            info->prepareToBeDeallocated();
            queueCachePurgeIfThresholdMet();
            return kResult_NoDrawableFont;
        }
        // Counted directly, not through handOut: a new record was never in the unreferenced tally,
        // and handOut would take another record's entry out of it.
        info->incrementRefCount();
        mActivatedFonts[info->fontProxy()->coreAgentID()] = info;
        if (drawable != nullptr)
            *drawable = info->font();
        queueCachePurgeIfThresholdMet();
        return kResult_Ready;
    }
    // A record that isn't cached is detached, so a late end of its task finds no manager.
    if (info)
        info->prepareToBeDeallocated();
    return code;
}

void PreviewActivationManager::asyncPreviewActivationCompletedSuccessfully(
    const std::shared_ptr<PreviewActivationInfo>& info)
{
    const TUInt32 fontID = info->fontProxy() ? info->fontProxy()->coreAgentID() : 0;
    const auto deleted = mFontsPendingDelete.find(fontID);
    // The font was deleted while its task ran, so the end is swallowed and nothing is cached.
    // Comparing the record as well as the ID keeps a newer activation of the same font from being
    // taken for the deleted one.
    if (deleted != mFontsPendingDelete.end() && deleted->second == info)
    {
        mFontsPendingDelete.erase(deleted);
        return;
    }
    mFontsPendingActivation.erase(fontID);
    if (mClosedDown)
        return;
    mActivatedFonts[fontID] = info;
    // Nobody holds a reference yet, since the pending request gave none. The record counts as
    // unreferenced until a later request hands it out.
    incrementZeroRefCount();
    GNotification notice;
    notice.name = kPreviewActivationManager_AsyncActivateCompleted;
    notice.sender = this;
    notice.object = shared_from_this();
    notice.userInfo = FontInfo(info->fontProxy());
    if (info->constructNSFontWithSize(info->requestedPointSize()) == 0)
    {
        notice.userInfo->Set(kPreviewActivationManager_UserInfo_NSFontObjKey, GDictValue::Object(info->font()));
        // Posted, not sent from here, so observers run after this method has returned.
        if (const auto main = GMainThread::GetShared())
            main->Post([notice] { GNotificationCenter::Default().Post(notice); });
        return;
    }
    // Rows waiting for the font would show "generating" for good: tell
    // them it failed; the record stays cached.
    postWhenIdleUncoalesced(notice);
}

void PreviewActivationManager::asyncPreviewActivationCompletedUnsuccessfully(
    const std::shared_ptr<PreviewActivationInfo>& info)
{
    const TUInt32 fontID = info->fontProxy() ? info->fontProxy()->coreAgentID() : 0;
    const auto pending = mFontsPendingActivation.find(fontID);
    // Only this very record is removed; one that a newer request has put under the same ID stays.
    if (pending != mFontsPendingActivation.end() && pending->second == info)
        mFontsPendingActivation.erase(pending);
    else
    {
        const auto deleted = mFontsPendingDelete.find(fontID);
        if (deleted != mFontsPendingDelete.end() && deleted->second == info)
            mFontsPendingDelete.erase(deleted);
    }
    if (mClosedDown)
        return;
    GNotification notice;
    notice.name = kPreviewActivationManager_AsyncActivateCompleted;
    notice.sender = this;
    notice.object = shared_from_this();
    notice.userInfo = FontInfo(info->fontProxy());
    const GDictionaryPtr result = info->asyncResultInfoDict();
    const GDictValue* error = result ? result->Get(PreviewActivationInfo::kModuleErrorKey) : nullptr;
    if (error != nullptr)
        notice.userInfo->Set(kPreviewActivationManager_UserInfo_AsyncErrorKey, *error);
    postWhenIdleUncoalesced(notice);
    // Uses the operation that activateForPreviewFromFontProxy set up for the current group of
    // requests.
    if (info->fontProxy() && info->fontProxy()->activationMode() == FontProxy::kActivationMode_missing &&
        mMissingFontsOperation)
        mMissingFontsOperation->handleMissingFont(info->fontProxy());
}

void PreviewActivationManager::postWhenIdleUncoalesced(const GNotification& notification)
{
    static std::atomic<TUInt64> sequence{0};
    const auto main = GMainThread::GetShared();
    if (!main)
        return;
    // Each failure is its own post: a unique idle name keeps them apart.
    main->PostWhenIdle(notification.name + "#" + std::to_string(++sequence),
                       [notification] { GNotificationCenter::Default().Post(notification); });
}

TUInt32 PreviewActivationManager::deactivatePreviewFontFromFontProxy(const std::shared_ptr<FontProxy>& font)
{
    if (!font)
        return 0;
    const TUInt32 fontID = font->coreAgentID();
    const auto found = mActivatedFonts.find(fontID);
    if (found != mActivatedFonts.end())
    {
        // At 0 the font stays activated and cached for the next request; it is only tallied as
        // unreferenced, and a purge is considered. Calls must pair with requests that took a
        // reference.
        if (found->second->decrementRefCount() == 0 && !mClosedDown)
        {
            incrementZeroRefCount();
            queueCachePurgeIfThresholdMet();
        }
        return 0;
    }
    const auto deactivating = mFontsPendingDeactivation.find(fontID);
    // Reached when an observer of the AboutToDeactivateFont notice releases its font: by then the
    // record has left mActivatedFonts, and only its own count has to drop.
    if (deactivating != mFontsPendingDeactivation.end())
        deactivating->second->decrementRefCount();
    return 0;
}

TUInt32 PreviewActivationManager::forceDeactivatePreviewFontFromFontProxy(const std::shared_ptr<FontProxy>& font)
{
    if (!font || !mBridge)
        return 8;
    const TUInt32 fontID = font->coreAgentID();
    const auto found = mActivatedFonts.find(fontID);
    // A font that isn't cached has no record to clean up, so the request goes straight to the
    // bridge.
    if (found == mActivatedFonts.end())
        return mBridge->previewDeactivateFont(font, false);
    // This copy keeps the record alive once the maps let go of it, and with it the proxy that
    // callers pass in from the record.
    const std::shared_ptr<PreviewActivationInfo> info = found->second;
    mActivatedFonts.erase(found);
    // Moved before the notice goes out, so that releases made by observers find the record here
    // and a new request doesn't get the font being removed.
    mFontsPendingDeactivation[fontID] = info;
    if (info->refCount() > 0)
    {
        GNotification notice;
        notice.name = kPreviewActivationManager_AboutToDeactivateFont;
        notice.sender = this;
        notice.object = shared_from_this();
        notice.userInfo = FontInfo(info->fontProxy());
        GNotificationCenter::Default().Post(notice);
    }
    decrementZeroRefCount();
    // Lets go of the record's own font before the bridge ends the activation it was built from.
    info->prepareToBeDeactivated();
    // An observer of the notice may have closed the manager, which resets mBridge. So it is read
    // again here, and the copy holds the bridge through the call.
    const std::shared_ptr<IPreviewActivationBridge> bridge = mBridge;
    const TUInt32 code = bridge ? bridge->previewDeactivateFont(font, false) : 8;
    mFontsPendingDeactivation.erase(fontID);
    return code;
}

TUInt32 PreviewActivationManager::incrementZeroRefCount()
{
    return ++mNumberOfZeroRefEntries;
}

TUInt32 PreviewActivationManager::decrementZeroRefCount()
{
    if (mNumberOfZeroRefEntries > 0)
        --mNumberOfZeroRefEntries;
    return mNumberOfZeroRefEntries;
}

void PreviewActivationManager::queueCachePurgeIfThresholdMet()
{
    // Releases made during a purge don't queue another; doIdlePurgeCache decides at its end
    // whether more work is left.
    if (mClosedDown || mInCachePurge)
        return;
    const SSettings& limits = settings();
    const size_t n = mActivatedFonts.size();
    // With cacheMax 100, softTrigger 50 and minToRunPurge 20, say, 100 fonts queue a purge
    // whatever their use. 60 fonts queue one with 21 unreferenced, but not with 20.
    if (n >= limits.cacheMax || (n > limits.softTrigger && mNumberOfZeroRefEntries > limits.minToRunPurge))
    {
        GNotification notice;
        notice.name = kPreviewActivationManagerPurgeNotification;
        notice.sender = this;
        GNotificationCenter::Default().PostWhenIdle(notice);
    }
}

void PreviewActivationManager::doIdlePurgeCache(const GNotification&)
{
    if (mClosedDown)
        return;
    // Clears the flag on every way out of the block, so an early exit can't leave purging switched
    // off.
    struct SPurgeFlag
    {
        bool& flag;
        explicit SPurgeFlag(bool& f) : flag(f) { flag = true; }
        ~SPurgeFlag() { flag = false; }
    };
    const SSettings& limits = settings();
    size_t notDeactivated = 0;
    {
        const SPurgeFlag purging(mInCachePurge);
        // Taken before stage 1, so the hard limit is judged by the size the run began with.
        const size_t startSize = mActivatedFonts.size();
        // Stage 1: the least recently used unreferenced fonts, a few a run.
        std::vector<std::shared_ptr<PreviewActivationInfo>> unreferenced;
        // Collected into a vector first, because deactivating erases from the map and would upset
        // a loop over it.
        for (const auto& entry : mActivatedFonts)
            if (entry.second->refCount() == 0)
                unreferenced.push_back(entry.second);
        if (unreferenced.size() > limits.softTrigger)
        {
            unreferenced = ByGeneration(std::move(unreferenced));
            const size_t batch = std::min<size_t>(kPurgeBatch, unreferenced.size());
            for (size_t i = 0; i < batch; ++i)
                forceDeactivatePreviewFontFromFontProxy(unreferenced[i]->fontProxy());
            // What stage 1 left for later runs; it stays 0 when the stage didn't run.
            notDeactivated = unreferenced.size() - batch;
        }
        // Stage 2: past the hard limit, referenced fonts too, except held ones.
        const size_t size = mActivatedFonts.size();
        if (startSize > limits.cacheMax && size > limits.purgeTo)
        {
            // Removes a share of the excess, but at least one batch. With a kPurgeBatch of 5 and
            // purgeTo of 60, say, a size of 120 gives 60 / 5 = 12, while 70 gives 2, raised to 5.
            const size_t k = std::max<size_t>((size - limits.purgeTo) / kPurgeBatch, kPurgeBatch);
            std::vector<std::shared_ptr<PreviewActivationInfo>> all;
            for (const auto& entry : mActivatedFonts)
                all.push_back(entry.second);
            size_t done = 0;
            for (const auto& info : ByGeneration(std::move(all)))
            {
                if (done >= k)
                    break;
                // Fonts held by the glyph window or the pasteboard are passed over without
                // counting towards k, so the next oldest take their place.
                if (info->isUsedInGlyphWindow() || info->isUsedInPasteboard())
                    continue;
                forceDeactivatePreviewFontFromFontProxy(info->fontProxy());
                ++done;
            }
        }
    }
    // Observers run during the deactivations above and may have closed the manager.
    if (mClosedDown)
        return;
    if (mActivatedFonts.size() > limits.cacheMax || notDeactivated > limits.softTrigger)
    {
        const std::weak_ptr<PreviewActivationManager> weak = weak_from_this();
        // The delayed call checks the thresholds again instead of purging, since fonts may have
        // been used or released in the meantime. Its key is this manager, so closing down can
        // cancel it.
        if (const auto main = GMainThread::GetShared())
            main->PostDelayed(kPurgeRecheckMs, this,
                              [weak]
                              {
                                  if (const auto self = weak.lock())
                                      self->queueCachePurgeIfThresholdMet();
                              });
    }
}

void PreviewActivationManager::fontsDeletedHandler(const GNotification& notification)
{
    const GDictValue* ids = notification.userInfo ? notification.userInfo->Get(kFontsDeletedNotificationKey) : nullptr;
    if (ids == nullptr || ids->GetArray() == nullptr)
        return;
    for (const GDictValue& id : *ids->GetArray())
    {
        const TUInt32 fontID = id.GetUInt32();
        const auto activated = mActivatedFonts.find(fontID);
        if (activated != mActivatedFonts.end())
        {
            // The iterator is dead after this call, which erases the entry; the lines below look
            // the ID up again.
            forceDeactivatePreviewFontFromFontProxy(activated->second->fontProxy());
            if (mActivatedFonts.erase(fontID) != 0)
                decrementZeroRefCount();
        }
        const auto pending = mFontsPendingActivation.find(fontID);
        if (pending != mFontsPendingActivation.end())
        {
            // On a nonzero answer the record waits in mFontsPendingDelete, where its end is
            // recognised and not cached. On 0 the record is simply dropped.
            if (pending->second->stopAsyncActivation() != 0)
                mFontsPendingDelete[fontID] = pending->second;
            mFontsPendingActivation.erase(fontID);
        }
    }
}

void PreviewActivationManager::cancelPendingPreviewActivationForFonts(
    const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    if (!mBridge)
        return;
    const std::vector<bool> cancelled = mBridge->cancelPendingPreviewActivationForFonts(fonts);
    // The answers match the fonts by position, and the loop stops at the shorter list. Only fonts
    // the bridge reports as cancelled are dropped; the others stay pending.
    for (size_t i = 0; i < fonts.size() && i < cancelled.size(); ++i)
    {
        if (!cancelled[i] || !fonts[i])
            continue;
        const auto pending = mFontsPendingActivation.find(fonts[i]->coreAgentID());
        if (pending == mFontsPendingActivation.end())
            continue;
        // Dropped untold: its proxy must not call it any more.
        pending->second->clearTaskProxy();
        mFontsPendingActivation.erase(pending);
    }
}

void PreviewActivationManager::changeHold(const std::shared_ptr<FontProxy>& font, bool glyphWindow, bool retain)
{
    if (!font)
        return;
    const auto found = mActivatedFonts.find(font->coreAgentID());
    // Only activated fonts can be held; for others the call does nothing.
    if (found == mActivatedFonts.end())
        return;
    PreviewActivationInfo& info = *found->second;
    if (retain)
    {
        // The reference and the hold change together: the reference keeps the font out of stage 1
        // of the purge, the hold keeps it out of stage 2.
        info.incrementRefCount();
        glyphWindow ? info.glyphWindowRetain() : info.pasteboardRetain();
    }
    else
    {
        info.decrementRefCount();
        glyphWindow ? info.glyphWindowRelease() : info.pasteboardRelease();
    }
}

void PreviewActivationManager::retainGlyphWindowFont(const std::shared_ptr<FontProxy>& font)
{
    changeHold(font, true, true);
}

void PreviewActivationManager::releaseGlyphWindowFont(const std::shared_ptr<FontProxy>& font)
{
    changeHold(font, true, false);
}

void PreviewActivationManager::retainPasteboardFont(const std::shared_ptr<FontProxy>& font)
{
    changeHold(font, false, true);
}

void PreviewActivationManager::releasePasteboardFont(const std::shared_ptr<FontProxy>& font)
{
    changeHold(font, false, false);
}

std::shared_ptr<PreviewActivationInfo> PreviewActivationManager::activatedInfo(TUInt32 fontID) const
{
    const auto found = mActivatedFonts.find(fontID);
    // Only looks the record up: null when the font isn't cached, and no reference is counted.
    return found != mActivatedFonts.end() ? found->second : nullptr;
}

std::shared_ptr<PreviewActivationInfo> PreviewActivationManager::pendingInfo(TUInt32 fontID) const
{
    const auto found = mFontsPendingActivation.find(fontID);
    return found != mFontsPendingActivation.end() ? found->second : nullptr;
}
