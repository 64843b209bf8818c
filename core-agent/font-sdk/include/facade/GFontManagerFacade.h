#pragma once

// GFontManagerFacade: the client's entry point for everything that changes
// which fonts are active. One per client facade, which it refers to weakly
// (GOrchidraSubFacade).
//
// Activation requests turn what the user chose (fonts, static sets, smart
// sets, libraries, the server's permanent sets) into face ids through the
// calling thread's own database connection, filter them by the user's
// activation permission where a workgroup-admin library asks for it, and
// hand one "activateFonts" task to the agent link; the outcome reaches the
// caller's task proxy later. Success means "handed over". Requests take no
// facade lock and may run on any thread. Failures log under
// "FontManagerFacade".

#include <atomic>
#include <deque>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "GAddFontLocation.h"
#include "GErrorCodeTable.h"
#include "GFontActivationTableDef.h"
#include "GFontManagerConstants.h"
#include "GKVControlMessages.h"
#include "GMutex.h"
#include "GOrchidraActivationTypes.h"
#include "GSemaphore.h"
#include "GOrchidraSdk.h"
#include "GOrchidraSubFacade.h"
#include "GTaskProxy.h"
#include "GTypes.h"
#include "GUuid.h"

class GCanvas;
class GCountdownFontNotifier;
class GFileSystemSpec;
class GFont;
class GFontPreviewActivationManager;
class GLimnographConnector;
class GOrchidraNotificationHandler;
class GThread;

class GFontManagerFacade : public GOrchidraSubFacade, public boost::enable_shared_from_this<GFontManagerFacade>
{
public:
    static constexpr TUInt32 kFontNotAvailableYet = FM_REGISTERED_ERROR_CODE(GFontManagerFacade, kFontNotAvailableYet);
    static constexpr TUInt32 kSomePreviewDeactivationErrors =
        FM_REGISTERED_ERROR_CODE(GFontManagerFacade, kSomePreviewDeactivationErrors);
    static constexpr TUInt32 kStartupSetsDisabled = FM_REGISTERED_ERROR_CODE(GFontManagerFacade, kStartupSetsDisabled);

    // The caller's observer of a task; required wherever a request takes one.
    typedef GTaskProxy::TProxyPtr TTaskProxyPtr;
    typedef std::vector<TUInt32> TIDVector;

    explicit GFontManagerFacade(const boost::shared_ptr<GOrchidraFacade>& facade);
    ~GFontManagerFacade() override;

    // ---- Activation and deactivation ----
    // bOverRideSystemFonts travels as "system-override", bOverRideConflict
    // as "override". bSomeFontsNotAllowed is true when the permission filter
    // ran and kept fewer ids than it was given; it is set before sending.
    TUInt32 ActivateFonts(const TIDVector& vFontIDs, const TTaskProxyPtr& ppIOCallback, EActivationMode eMode,
                          bool bOverRideSystemFonts, bool bOverRideConflict);
    TUInt32 ActivateFontsFromWorkgroup(const TIDVector& vFontFaceIDs, TUInt32 workgroupID,
                                       const TTaskProxyPtr& ppIOCallback, EActivationMode eMode,
                                       bool bOverRideSystemFonts, bool bOverRideConflict, bool& bSomeFontsNotAllowed);
    // The sets must all lie in one library (kError otherwise).
    TUInt32 ActivateStaticSets(const TIDVector& vStaticSetIDs, bool bRecursive, const TTaskProxyPtr& ppIOCallback,
                               EActivationMode eMode, bool bOverRideSystemFonts, bool bOverRideConflict,
                               bool& bSomeFontsNotAllowed);
    TUInt32 ActivateSmartSets(const TIDVector& vSmartSetIDs, const TTaskProxyPtr& ppIOCallback, EActivationMode eMode,
                              bool bOverRideSystemFonts, bool bOverRideConflict);
    TUInt32 ActivateWorkgroups(const TIDVector& vWorkgroupIDs, const TTaskProxyPtr& ppIOCallback,
                               EActivationMode eMode, bool bOverRideSystemFonts, bool bOverRideConflict,
                               bool& bSomeFontsNotAllowed);
    // The logged-in user's server-permanent sets, in mode server-permanent
    // with both overrides; kStartupSetsDisabled when the user turned them off.
    TUInt32 ActivateServerPermActiveSets(const TTaskProxyPtr& ppIOCallback);
    TUInt32 DeactivateFonts(const TIDVector& vFontIDs, const TTaskProxyPtr& ppIOCallback);
    TUInt32 DeactivateStaticSets(const TIDVector& vStaticSetIDs, bool bRecursive, const TTaskProxyPtr& ppIOCallback);
    TUInt32 DeactivateSmartSets(const TIDVector& vSmartSetIDs, const TTaskProxyPtr& ppIOCallback);
    TUInt32 DeactivateWorkgroups(const TIDVector& vWorkgroupIDs, const TTaskProxyPtr& ppIOCallback);

    // Whether this process's plug-in activations (mode pluginAuto) from now
    // on ask the agent to release them when the process ends, however it
    // ends: what the plug-in does itself at its host's normal quit. Off
    // until set; any thread.
    static void SetReleaseAtProcessEnd(bool release);

    // Every activation request ends here.
    virtual TUInt32 ActivateFontsHelper(const TIDVector& vFontIDs, const TTaskProxyPtr& ppIOCallback,
                                        EActivationMode eMode, bool bOverRideSystemFonts, bool bOverRideConflict);
    // Forward to the client facade; kNullPointer once it is gone.
    virtual TUInt32 RegisterForNotifications(const boost::shared_ptr<GOrchidraNotificationHandler>& notificationHandler);
    virtual TUInt32 UnregisterForNotifications(
        const boost::shared_ptr<GOrchidraNotificationHandler>& notificationHandler);
    // True inside any host but the generic one.
    virtual bool IncludeDisplayNameInConflicts() const;
    virtual GOrchidraSdk::ESDKHostType GetSDKHostType() const;

    // An all-zero identifier, the same object on every call.
    static const GUuid& GetSystemFontID();
    static void ClearQuittingGFontManagerFacade();
    static bool IsQuitting();

    // ---- Adding font files ----
    // Keeps the files and folders that exist; with none left it sends
    // nothing and returns GFileSystem::kFileNotFound, so a caller never waits
    // for a task that was not started.
    TUInt32 AddFontFiles(const std::vector<GFileSystemSpec>& files, const TTaskProxyPtr& taskProxy,
                         const TIDVector& targetSetIDs, TUInt32 workgroupID, EAddFontLocation location,
                         bool addCorruptOnly, bool autoCreateTopLevelSets);

    // ---- Library maintenance ----
    // Id lists go sorted without repeats; an empty list is left out. The
    // destination is the path text as the user gave it: an empty or relative
    // one is refused with kInvalidParam and nothing is sent, since a path
    // value made from it would name this process's working folder.
    TUInt32 ExportFonts(const TIDVector& fontIDs, const TIDVector& smartSetIDs, const TIDVector& setIDs,
                        const std::string& destinationFolder, TUInt32 workgroupID, const TTaskProxyPtr& taskProxy,
                        bool ignoreUnavailableFonts);
    TUInt32 RefreshActivatedFonts();
    TUInt32 GetFontNameFromPath(const std::string& path, std::string& name);
    TUInt32 DeleteAllTemporaryFonts(const TTaskProxyPtr& taskProxy);
    TUInt32 RepairMissingFonts(const TIDVector& fontIDs, const std::vector<std::string>& paths,
                               const TTaskProxyPtr& taskProxy);
    TUInt32 RepairAllMissingFontsInWorkgroup(const GFileSystemSpec& folder, TUInt32 workgroupID,
                                             const TTaskProxyPtr& taskProxy);
    TUInt32 GetCorruptFontsByIDs(const TIDVector& fontIDs, const TTaskProxyPtr& taskProxy);
    // An empty list sends nothing.
    TUInt32 BroadcastMissingFontIDs(const TIDVector& fontIDs);
    // Immediately (true) sends "recycleAssets" false: the agent recycles now.
    TUInt32 RecycleAssets(bool immediately);
    // Per requested id the id it conflicts with (0: none), filled only from
    // positions the reply has.
    TUInt32 GetFontConflicts(const TIDVector& fontIDs, std::map<TUInt32, TUInt32>& conflicts);

    // ---- Preview activation (in this process only) ----
    struct PreviewActivationRequest
    {
        TTaskProxyPtr taskProxy;
        TUInt32 fontFaceID = 0;
        TUInt32 tryNumber = 0;
        EAcquireAssetHint hint = kAcquireAssetHint_Preview;
        bool designActivation = false;
        bool isPNGActivation = false;
        bool activateInProcess = false;
    };
    struct SFontToken
    {
        TUInt32 fontFaceID = 0;
        TActivationToken activationSubToken = 0;
        bool design = false;
    };

    // 0 with the token when the face was activated on the calling thread;
    // kFontNotAvailableYet when queued (the proxy hears the outcome).
    virtual TUInt32 PreviewActivateFont(TUInt32 fontFaceID, TActivationToken& activationToken,
                                        const TTaskProxyPtr& taskProxy, bool isPNGActivation, EAcquireAssetHint hint);
    virtual TUInt32 PreviewActivateFont(TUInt32 fontFaceID, TActivationToken& activationToken,
                                        const TTaskProxyPtr& taskProxy, bool designActivation, bool isPNGActivation,
                                        TUInt32 tryNumber, EAcquireAssetHint hint);
    static unsigned int PreviewActivationThreadEntry(GThread* pThread);
    virtual TUInt32 HandlePreviewActivationRequest(const PreviewActivationRequest& activationRequest,
                                                   TActivationToken& activationToken);
    // Removes the newest queued request of each id; cancelled[i] tells
    // whether one was found. A removed request's proxy is told it stopped.
    TUInt32 CancelPreviewActivateFonts(const TIDVector& fontFaceIDs, std::vector<bool>& cancelled);
    virtual TUInt32 ClearAllPendingPreviews();
    virtual TUInt32 DeactivateAllPreviews();
    virtual TUInt32 PreviewDeactivateFonts(const TIDVector& fontFaceIDs, bool waitUntilDone, bool isPNGActivation);
    virtual TUInt32 PreviewDeactivateFonts(const std::vector<SFontToken>& fontTokens, bool waitUntilDone,
                                           bool isPNGActivation);
    // kSomePreviewDeactivationErrors when any token failed (all are tried).
    TUInt32 HandlePreviewDeactivateFonts(const std::vector<SFontToken>& fontTokens, bool isPNGActivation);
    TUInt32 FontPreviewProcessQuitting();
    // Stops the preview activation and render threads and waits until they
    // have ended (never for the calling thread itself); they are not started
    // again. The facade's owner calls it before letting go.
    void StopWorkerThreads();
    virtual GFontPreviewActivationManager& GetFontPreviewActivationManager();
    // How many requests wait in the queue.
    size_t GetPendingPreviewCount();

    // ---- Design activation ----
    struct FontTokenRefCount
    {
        TActivationToken activationSubToken = 0;
        TUInt32 refCount = 0;
    };
    virtual TUInt32 EnableDesignActivation();
    // taskProxies is empty or one per id; single failures are only logged.
    TUInt32 DesignActivateFonts(const TIDVector& fontFaceIds, const std::vector<TTaskProxyPtr>& taskProxies);
    virtual TUInt32 DesignActivateFont(TUInt32 fontFaceID, TActivationToken& activationSubToken,
                                       boost::shared_ptr<GCountdownFontNotifier>& notifier,
                                       const TTaskProxyPtr& taskProxy, bool isPNGActivation);
    virtual TUInt32 DesignDeactivateFont(TUInt32 fontFaceID, bool isPNGActivation);
    virtual TUInt32 SetFontDesignActivated(TUInt32 fontFaceID, TActivationToken activationSubToken, bool activated);
    virtual TUInt32 GetIsFontDesignActivated(TUInt32 fontFaceID, TActivationToken& activationSubToken,
                                             TUInt32& refCount);
    virtual TUInt32 ProcessDesignActivationChange(TUInt32 fontID, EActivationMode eMode);
    virtual void HandleDesignActivationCompleted(TUInt32 fontID, TActivationToken activationSubToken,
                                                 TUInt32 activationErr);

    // ---- Preview PNGs ----
    struct PNGRenderRequest
    {
        TUInt32 fontID = 0;
        std::string fontFilename;
        TUInt32 priority = 0;
        std::string displayName;
        bool isWebFont = false;
        TActivationToken activationToken = 0;
        TUInt32 assetID = 0;
        EFontType fontType = kFontType_Unknown;
        std::string postscriptName;
        TUInt32 glyphsealChecksum = 0;

        // Lower priority first, then the later display name (byte order):
        // a max-heap's top is the highest priority, earliest name.
        bool operator<(const PNGRenderRequest& other) const;
    };
    typedef std::vector<TByte> TPNGBytes;
    // Per font id: (1x bytes, 2x bytes), (1x cache path, 2x cache path).
    typedef std::map<TUInt32, std::pair<std::pair<TPNGBytes, TPNGBytes>, std::pair<std::string, std::string>>>
        TPNGMap;
    typedef TUInt32 (*TPNGRenderedCallback)(TPNGMap& pngMap);

    virtual TUInt32 SetupPNGRenderThread();
    static unsigned int RenderPreviewPNGThreadEntry(GThread* pThread);
    TUInt32 RenderPreviewText(TUInt32 fontID, TActivationToken activationToken, TUInt32 fontSize, TUInt32 width,
                              TUInt32 height, bool shouldAntialias, const std::string& text,
                              boost::shared_ptr<GCanvas>& canvas);
    virtual TUInt32 RenderPreviewPNG(TUInt32 fontID, TActivationToken activationToken, bool alsoRender2x,
                                     TUInt32 fontSize, TUInt32 width, TUInt32 height, const std::string& text,
                                     TPNGBytes& pngBytes, TPNGBytes& png2xBytes);
    virtual TUInt32 RenderPreviewPNG(const std::string& fontFilename, bool alsoRender2x, TUInt32 fontSize,
                                     TUInt32 width, TUInt32 height, const std::string& text, TPNGBytes& pngBytes,
                                     TPNGBytes& png2xBytes);
    bool CanRenderInProcessWithoutActivation(const PNGRenderRequest& request) const;
    TUInt32 CreateFont(TUInt32 fontID, TActivationToken activationToken, TUInt32 fontSize, bool flag,
                       boost::shared_ptr<GFont>& font);
    virtual TUInt32 RenderPNGRequests(const std::vector<PNGRenderRequest>& batch, bool alsoRender2x,
                                      TUInt32 fontSize, TUInt32 width, TUInt32 height);
    TUInt32 RenderPreviewPNGOutsideOfProcess(const PNGRenderRequest& request, bool alsoRender2x, TPNGBytes& pngBytes,
                                             TPNGBytes& png2xBytes);
    virtual TUInt32 RenderFontNamePreviewPNGs(const std::set<TUInt32>& highPriorityFonts,
                                              const std::set<TUInt32>& allFonts, TUInt32 smartListID, bool render2x,
                                              TUInt32 fontSize, TUInt32 width, TUInt32 height,
                                              TPNGRenderedCallback callback);
    // The per-user cache of preview PNGs (0700), made when missing.
    virtual TUInt32 GetDesignPNGRootFolder(GFileSystemSpec& folderSpec);
    virtual TUInt32 GetDesignPNGFileSpec(const std::string& postscriptName, TUInt32 checksum, bool is2x,
                                         GFileSystemSpec& fileSpec);
    virtual TUInt32 GetDesignPNGURL(const std::string& postscriptName, TUInt32 checksum, bool is2x,
                                    std::string& url);
    // Requests waiting for the render thread.
    size_t GetPendingPNGRequestCount();

    // ---- Platform members ----
    virtual bool OSShouldAttemptPreviewActivationOnCallingThread();
    virtual TUInt32 OSEnsurePreviewDeactivationInternalsInitialized();
    virtual TUInt32 OSDestroyPreviewDeactivationInternals();
    virtual TUInt32 OSFontPreviewProcessQuitting();
    virtual bool OSHasRetinaMonitors();
    TUInt32 OSPreviewDeactivateFonts(const std::vector<SFontToken>& fontTokens);
    // Adds the PostScript names of the system fonts the desktop relies on
    // (the library's resource "ProtectedSystemFonts.plist") to the set;
    // kNullPointer when the resource is missing, kIndexOutOfRange when it
    // names none.
    static TUInt32 OSGetProtectedSystemFonts(std::set<std::string>& postscriptNames);
    TUInt32 OSCreateFont(TUInt32 fontID, TActivationToken activationToken, TUInt32 fontSize, bool flag,
                         boost::shared_ptr<GFont>& font);
    TUInt32 OSRenderPreviewText(TUInt32 fontID, TActivationToken activationToken, TUInt32 fontSize,
                                bool shouldAntialias, const std::string& text, boost::shared_ptr<GCanvas>& canvas);
    TUInt32 OSRenderPreviewText(const std::string& fontFilename, TUInt32 fontSize, TUInt32 width, TUInt32 height,
                                bool shouldAntialias, const std::string& text, TPNGBytes& pngBytes);

protected:
    // The process-wide quitting flag: set when a preview process quits.
    static void SetQuitting();

private:
    struct SPreviewDeactivationInternals;
    struct SPNGBatch;

    // The phases of RenderPNGRequests, in their order.
    TUInt32 FetchStoredPNGs(SPNGBatch& run);
    TUInt32 RenderMissingPNGs(SPNGBatch& run);
    TUInt32 RenderMissingPNG(SPNGBatch& run, const PNGRenderRequest& request);
    TUInt32 CachePNGs(SPNGBatch& run);
    TUInt32 UploadRenderedPNGs(SPNGBatch& run);

    GFontManagerFacade(const GFontManagerFacade&) = delete;
    GFontManagerFacade& operator=(const GFontManagerFacade&) = delete;

    // Tells a request's proxy that it was dropped before it ran.
    static void ReportDroppedRequest(const PreviewActivationRequest& request);
    static unsigned int PreviewDeactivationThreadEntry(GThread* pThread);
    // A subfolder of the preview cache, made 0700 when missing.
    TUInt32 OSEnsurePrivateCacheFolder(const GFileSystemSpec& folder);
    TUInt32 ReadCachedPNG(const GFileSystemSpec& file, TPNGBytes& bytes);
    TUInt32 WriteCachedPNG(const GFileSystemSpec& file, const TPNGBytes& bytes);

    GRecursiveMutex mPreviewRequestLock;
    GSemaphore mPreviewRequestSemaphore;
    std::deque<PreviewActivationRequest> mPreviewRequestQueue;
    boost::shared_ptr<GThread> mPreviewActivationThread;
    SPreviewDeactivationInternals* mPreviewDeactivationInternals = nullptr;
    std::atomic<bool> mDesignActivationEnabled{false};
    GRecursiveMutex mDesignLock;
    std::map<TUInt32, FontTokenRefCount> mDesignActivatedFonts;
    boost::shared_ptr<GThread> mPNGRenderThread;
    GRecursiveMutex mPNGRequestLock;
    std::priority_queue<PNGRenderRequest> mPNGRequestQueue;
    TUInt32 mPNGSmartListID = 0;
    TUInt32 mRenderPreviewPNGFontSize = 0;
    TUInt32 mRenderPreviewPNGWidth = 0;
    TUInt32 mRenderPreviewPNGHeight = 0;
    bool mRenderPreviewPNGAlso2x = false;
    TUInt32 mPNGRequestCounter = 0;
    TPNGRenderedCallback mPNGPreviewRenderedCallback = nullptr;
    boost::shared_ptr<GLimnographConnector> mPNGRendererConnection;
};
