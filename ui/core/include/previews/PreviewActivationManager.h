#pragma once

// PreviewActivationManager: the window's cache of fonts activated for
// drawing only. It asks the bridge to preview-activate a font, keeps one
// record per activated font and hands out drawable fonts at the size asked;
// every hand-out is one reference the caller gives back. Fonts nobody
// references stay activated (scrolling back does not activate again) until
// the cache passes its limits; then an idle purge deactivates the least
// recently used ones, unreferenced first.
//
// A font the agent must fetch first is pending: the request answers 3 and
// "kPreviewActivationManager_AsyncActivateCompleted" follows, with
// "NSFontObj" on success and without it on failure. Before deactivating a
// referenced font the cache posts "kPreviewActivationManager_AboutToDeactivateFont"
// synchronously, so that users drop the font and give their references back.
//
// Result codes of a request: 0 ready, 1 no font or identifier, 2 cached
// without token (dropped), 3 pending, 4 no drawable font at that size,
// 5 missing font, 7 closed down or refused, 9 Windows font; other bridge
// codes pass through.
//
// Main thread only; the records hand their ends over to it. After
// prepareToBeDeallocated every request answers 7 and nothing else acts.

#include <map>
#include <memory>
#include <vector>

#include "DrawableFont.h"
#include "GNotificationCenter.h"
#include "GTypes.h"

class FontProxy;
class IPreviewActivationBridge;
class Operation;
class PreviewActivationInfo;

class PreviewActivationManager : public std::enable_shared_from_this<PreviewActivationManager>
{
public:
    enum EResult : TSInt32
    {
        kResult_Ready = 0,
        kResult_NoFont = 1,
        kResult_NoToken = 2,
        kResult_Pending = 3,
        kResult_NoDrawableFont = 4,
        kResult_Missing = 5,
        kResult_BridgePending = 6,
        kResult_Refused = 7,
        kResult_WindowsFont = 9
    };

    static const char* const kPreviewActivationManager_AsyncActivateCompleted;
    static const char* const kPreviewActivationManager_AboutToDeactivateFont;
    static const char* const kPreviewActivationManagerPurgeNotification;
    static const char* const kPreviewActivationManager_UserInfo_FontProxyKey;   // "FontProxy"
    static const char* const kPreviewActivationManager_UserInfo_NSFontObjKey;   // "NSFontObj"
    static const char* const kPreviewActivationManager_UserInfo_AsyncErrorKey;  // "ErrorCode"
    static const char* const kNotification_FontsDeleted;                        // "Notification_FontsDeleted"
    static const char* const kFontsDeletedNotificationKey;                      // "kFontsDeletedNotification"

    // The four limits, read once from the user defaults.
    struct SSettings
    {
        TUInt32 cacheMax = 275;
        TUInt32 softTrigger = 200;
        TUInt32 minToRunPurge = 50;
        TUInt32 purgeTo = 265;
    };
    // A value of 0 or outside its range keeps the built-in one.
    static SSettings settingsFromValues(TSInt64 max, TSInt64 softTrigger, TSInt64 minToRunPurge, TSInt64 purgeTo);
    static const SSettings& settings();
    // Tests replace the limits; the next settings() reads the defaults again
    // after resetSettings.
    static void setSettingsForTesting(const SSettings& settings);
    static void resetSettings();
    static constexpr TUInt32 kPurgeBatch = 3;
    static constexpr unsigned kPurgeRecheckMs = 150;
    static TUInt64 numberOfGlyphsToScanFromFont() { return 25; }

    static std::shared_ptr<PreviewActivationManager> create(const std::shared_ptr<IPreviewActivationBridge>& bridge);
    ~PreviewActivationManager();

    void prepareToBeDeallocated();
    void cleanUpPreviewActivationInfos();

    TSInt32 activateForPreviewFromFontProxy(const std::shared_ptr<FontProxy>& font, float size,
                                            DrawableFont::TPtr* drawable);
    TSInt32 doActivateForPreviewFromFontProxy(const std::shared_ptr<FontProxy>& font, float size,
                                              DrawableFont::TPtr* drawable);
    void asyncPreviewActivationCompletedSuccessfully(const std::shared_ptr<PreviewActivationInfo>& info);
    void asyncPreviewActivationCompletedUnsuccessfully(const std::shared_ptr<PreviewActivationInfo>& info);
    TUInt32 deactivatePreviewFontFromFontProxy(const std::shared_ptr<FontProxy>& font);
    TUInt32 forceDeactivatePreviewFontFromFontProxy(const std::shared_ptr<FontProxy>& font);

    TUInt32 numberOfZeroRefEntries() const { return mNumberOfZeroRefEntries; }
    TUInt32 incrementZeroRefCount();
    TUInt32 decrementZeroRefCount();
    void queueCachePurgeIfThresholdMet();
    void doIdlePurgeCache(const GNotification& notification);
    void fontsDeletedHandler(const GNotification& notification);
    void cancelPendingPreviewActivationForFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts);

    void retainGlyphWindowFont(const std::shared_ptr<FontProxy>& font);
    void releaseGlyphWindowFont(const std::shared_ptr<FontProxy>& font);
    void retainPasteboardFont(const std::shared_ptr<FontProxy>& font);
    void releasePasteboardFont(const std::shared_ptr<FontProxy>& font);

    // For the tests and the benchmark: the maps' sizes and records.
    size_t activatedCount() const { return mActivatedFonts.size(); }
    size_t pendingCount() const { return mFontsPendingActivation.size(); }
    size_t pendingDeleteCount() const { return mFontsPendingDelete.size(); }
    std::shared_ptr<PreviewActivationInfo> activatedInfo(TUInt32 fontID) const;
    std::shared_ptr<PreviewActivationInfo> pendingInfo(TUInt32 fontID) const;
    bool isClosedDown() const { return mClosedDown; }
    std::shared_ptr<IPreviewActivationBridge> bridge() const { return mBridge; }

private:
    typedef std::map<TUInt32, std::shared_ptr<PreviewActivationInfo>> TInfoMap;

    explicit PreviewActivationManager(const std::shared_ptr<IPreviewActivationBridge>& bridge);
    void startObserving();
    // Gives out one more reference of the record, renewing its generation.
    void handOut(PreviewActivationInfo& info);
    void postWhenIdleUncoalesced(const GNotification& notification);
    void changeHold(const std::shared_ptr<FontProxy>& font, bool glyphWindow, bool retain);

    std::shared_ptr<IPreviewActivationBridge> mBridge;
    const void* mBridgeSender = nullptr;
    TInfoMap mActivatedFonts;
    TInfoMap mFontsPendingActivation;
    TInfoMap mFontsPendingDeactivation;
    TInfoMap mFontsPendingDelete;
    TUInt32 mNumberOfZeroRefEntries = 0;
    bool mInCachePurge = false;
    bool mClosedDown = false;
    std::shared_ptr<Operation> mMissingFontsOperation;
};
