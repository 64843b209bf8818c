#include "GFontManagerFacade.h"

#include <atomic>

#include "CoreErrorCodes.h"
#include "GAgentIF.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GFontQuery.h"
#include "GFontWorkgroupTableDef.h"
#include "GKVMessage_ActivateFonts.h"
#include "GLimnographConnector.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"
#include "GThread.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;

typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

// Shared by every facade of the process.
std::atomic<bool> gQuitting(false);

std::atomic<bool>& ReleaseAtProcessEnd()
{
    static std::atomic<bool> sRelease(false);
    return sRelease;
}

TUInt32 GetDatabaseConnection(TDatabasePtr& db)
{
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return CoreErrorCodes::kSuccess;
}

// The face ids a font query finds, in result order.
TUInt32 RunFaceIdQuery(GFontQuery& query, std::vector<TUInt32>& vFontIDs)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabaseConnection(db));
    CHK_ERR(kErr, kLogId, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(query, rs));
    vFontIDs.clear();
    if (rs.GetRowCount() > 0)
        CHK_ERR(kErr, kLogId, rs.GetColumnAsTUInt32Vector(0u, vFontIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GetFontIdsFromStaticSets(const std::vector<TUInt32>& vStaticSetIDs, bool bRecursive,
                                 std::vector<TUInt32>& vFontIDs)
{
    CHK_TRUE(kErr, kLogId, !vStaticSetIDs.empty(), CoreErrorCodes::kInvalidParam);
    GFontQuery query;
    CHK_ERR(kErr, kLogId, query.FilterByFontsInSets(vStaticSetIDs, bRecursive));
    CHK_ERR(kErr, kLogId, RunFaceIdQuery(query, vFontIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GetFontIdsFromSmartSets(const std::vector<TUInt32>& vSmartSetIDs, std::vector<TUInt32>& vFontIDs)
{
    CHK_TRUE(kErr, kLogId, !vSmartSetIDs.empty(), CoreErrorCodes::kInvalidParam);
    GFontQuery query;
    // No library ids: each smart set keeps its own library scope.
    CHK_ERR(kErr, kLogId, query.FilterByFontsInSmartSets(vSmartSetIDs, std::vector<TUInt32>()));
    CHK_ERR(kErr, kLogId, RunFaceIdQuery(query, vFontIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GetFontIdsFromWorkgroups(const std::vector<TUInt32>& vWorkgroupIDs, std::vector<TUInt32>& vFontIDs)
{
    CHK_TRUE(kErr, kLogId, !vWorkgroupIDs.empty(), CoreErrorCodes::kInvalidParam);
    GFontQuery query;
    CHK_ERR(kErr, kLogId, query.FilterByFontsInWorkgroups(vWorkgroupIDs));
    CHK_ERR(kErr, kLogId, RunFaceIdQuery(query, vFontIDs));
    return CoreErrorCodes::kSuccess;
}

// The fonts the user may activate, each once; notAllowed when some were
// left out (a repeated id counts as left out).
TUInt32 FilterByPermission(TDatabasePtr& db, const std::vector<TUInt32>& vFontIDs,
                           std::vector<TUInt32>& vAllowedFonts, bool& bSomeFontsNotAllowed)
{
    vAllowedFonts.clear();
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontsCurrentUserCanActivate(db, vFontIDs, vAllowedFonts));
    bSomeFontsNotAllowed = vAllowedFonts.size() != vFontIDs.size();
    return CoreErrorCodes::kSuccess;
}

// Whether the library is an admin library, whose fonts the user may
// activate only where permitted.
TUInt32 IsAdminLibrary(TDatabasePtr& db, TUInt32 workgroupID, bool& bAdmin)
{
    EWorkgroupType workgroupType = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, workgroupType));
    bAdmin = workgroupType == kWorkgroupType_WorkgroupAdmin;
    return CoreErrorCodes::kSuccess;
}

// Activates the fonts; from an admin library (bFilter) only those the user
// may activate, bSomeFontsNotAllowed saying whether some were left out.
TUInt32 ActivatePermittedFonts(GFontManagerFacade& facade, TDatabasePtr& db, bool bFilter,
                               const std::vector<TUInt32>& vFontIDs,
                               const GFontManagerFacade::TTaskProxyPtr& ppIOCallback, EActivationMode eMode,
                               bool bOverRideSystemFonts, bool bOverRideConflict, bool& bSomeFontsNotAllowed)
{
    if (bFilter)
    {
        std::vector<TUInt32> vAllowedFonts;
        CHK_ERR(kErr, kLogId, FilterByPermission(db, vFontIDs, vAllowedFonts, bSomeFontsNotAllowed));
        CHK_ERR(kErr, kLogId,
                facade.ActivateFonts(vAllowedFonts, ppIOCallback, eMode, bOverRideSystemFonts, bOverRideConflict));
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(kErr, kLogId, facade.ActivateFonts(vFontIDs, ppIOCallback, eMode, bOverRideSystemFonts, bOverRideConflict));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

GFontManagerFacade::GFontManagerFacade(const boost::shared_ptr<GOrchidraFacade>& facade)
    : GOrchidraSubFacade(facade), mPreviewRequestSemaphore(0)
{
    mPNGRendererConnection.reset(new GLimnographConnector());
    CHK_ERR_LOG(kErr, kLogId, mPNGRendererConnection->InitConnectionForPNGRendering());
}

GFontManagerFacade::~GFontManagerFacade()
{
    // The render thread stops first: it may be talking to the renderer
    // helper, whose connection serves one thread at a time.
    if (mPNGRenderThread)
    {
        mPNGRenderThread->StopThread(true);
        mPNGRenderThread.reset();
    }
    if (mPNGRendererConnection)
        CHK_ERR_LOG(kErr, kLogId, mPNGRendererConnection->QuitRenderer(true));
    CHK_ERR_LOG(kErr, kLogId, OSDestroyPreviewDeactivationInternals());
    if (mPreviewActivationThread)
    {
        mPreviewActivationThread->StopThread(true);
        mPreviewActivationThread.reset();
    }
    // Requests still queued will never run: their proxies are told.
    for (const PreviewActivationRequest& request : mPreviewRequestQueue)
        ReportDroppedRequest(request);
}

const GUuid& GFontManagerFacade::GetSystemFontID()
{
    static const GUuid kSystemFontID(true);
    return kSystemFontID;
}

void GFontManagerFacade::ClearQuittingGFontManagerFacade()
{
    gQuitting = false;
}

void GFontManagerFacade::SetQuitting()
{
    gQuitting = true;
}

bool GFontManagerFacade::IsQuitting()
{
    return gQuitting.load();
}

GOrchidraSdk::ESDKHostType GFontManagerFacade::GetSDKHostType() const
{
    return GOrchidraSdk::GetSDKHostType();
}

bool GFontManagerFacade::IncludeDisplayNameInConflicts() const
{
    return GetSDKHostType() != GOrchidraSdk::kSDKHostType_Generic;
}

TUInt32 GFontManagerFacade::RegisterForNotifications(
    const boost::shared_ptr<GOrchidraNotificationHandler>& notificationHandler)
{
    boost::shared_ptr<GOrchidraFacade> facade = GetOrchidraFacade();
    CHK_NULL(kErr, kLogId, facade.get(), CoreErrorCodes::kNullPointer);
    CHK_ERR(kErr, kLogId, facade->RegisterForNotifications(notificationHandler));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::UnregisterForNotifications(
    const boost::shared_ptr<GOrchidraNotificationHandler>& notificationHandler)
{
    boost::shared_ptr<GOrchidraFacade> facade = GetOrchidraFacade();
    CHK_NULL(kErr, kLogId, facade.get(), CoreErrorCodes::kNullPointer);
    CHK_ERR(kErr, kLogId, facade->UnregisterForNotifications(notificationHandler));
    return CoreErrorCodes::kSuccess;
}

void GFontManagerFacade::SetReleaseAtProcessEnd(bool release)
{
    ReleaseAtProcessEnd().store(release);
}

TUInt32 GFontManagerFacade::ActivateFontsHelper(const TIDVector& vFontIDs, const TTaskProxyPtr& ppIOCallback,
                                                EActivationMode eMode, bool bOverRideSystemFonts,
                                                bool bOverRideConflict)
{
    GKVMessage_ActivateFonts message;
    boost::shared_ptr<GOrchidraFacade> facade = GetOrchidraFacade();
    const bool includeDisplayNames = IncludeDisplayNameInConflicts();
    CHK_NULL(kErr, kLogId, ppIOCallback.get(), CoreErrorCodes::kNullPointer);
    CHK_NULL(kErr, kLogId, facade.get(), CoreErrorCodes::kNullPointer);
    // A number outside the modes (from a plug-in's C call) is refused here,
    // before any task starts; the agent judges the modes themselves.
    CHK_TRUE(kErr, kLogId, eMode >= kActivationMode_invalid && eMode <= kActivationMode_designUserPermanent,
             CoreErrorCodes::kInvalidParam);

    // A mode without a word travels as an empty "mode".
    message.SetFontIDs(vFontIDs);
    message.SetSystemOverride(bOverRideSystemFonts);
    message.SetActivationMode(GFontManagerConstants::GetStringForActivationMode(eMode));
    message.SetOverrideDuplicates(bOverRideConflict);
    message.SetIncludeDisplayNameInConflicts(includeDisplayNames);
    if (eMode == kActivationMode_pluginAuto && ReleaseAtProcessEnd().load())
        message.SetReleaseAtClientEnd(true);

    boost::shared_ptr<GAgentIF> agentIF;
    CHK_ERR(kErr, kLogId, facade->GetAgentIF(agentIF, GOrchidraFacade::kPingTimeoutMS));
    return agentIF->SendTaskMessage(message, ppIOCallback);
}

TUInt32 GFontManagerFacade::ActivateFonts(const TIDVector& vFontIDs, const TTaskProxyPtr& ppIOCallback,
                                          EActivationMode eMode, bool bOverRideSystemFonts, bool bOverRideConflict)
{
    return ActivateFontsHelper(vFontIDs, ppIOCallback, eMode, bOverRideSystemFonts, bOverRideConflict);
}

TUInt32 GFontManagerFacade::DeactivateFonts(const TIDVector& vFontIDs, const TTaskProxyPtr& ppIOCallback)
{
    GKVMessage_ActivateFonts message;
    boost::shared_ptr<GOrchidraFacade> facade = GetOrchidraFacade();
    CHK_NULL(kErr, kLogId, ppIOCallback.get(), CoreErrorCodes::kNullPointer);
    CHK_NULL(kErr, kLogId, facade.get(), CoreErrorCodes::kNullPointer);

    message.SetMessageAction(GFontManagerConstants::GetMessageActionString_deactivateFonts());
    message.SetFontIDs(vFontIDs);

    boost::shared_ptr<GAgentIF> agentIF;
    CHK_ERR(kErr, kLogId, facade->GetAgentIF(agentIF, GOrchidraFacade::kPingTimeoutMS));
    return agentIF->SendTaskMessage(message, ppIOCallback);
}

TUInt32 GFontManagerFacade::ActivateFontsFromWorkgroup(const TIDVector& vFontFaceIDs, TUInt32 workgroupID,
                                                       const TTaskProxyPtr& ppIOCallback, EActivationMode eMode,
                                                       bool bOverRideSystemFonts, bool bOverRideConflict,
                                                       bool& bSomeFontsNotAllowed)
{
    bSomeFontsNotAllowed = false;
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabaseConnection(db));
    bool bAdmin = false;
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, IsAdminLibrary(db, workgroupID, bAdmin));
    return ActivatePermittedFonts(*this, db, bAdmin, vFontFaceIDs, ppIOCallback, eMode, bOverRideSystemFonts,
                                  bOverRideConflict, bSomeFontsNotAllowed);
}

TUInt32 GFontManagerFacade::ActivateStaticSets(const TIDVector& vStaticSetIDs, bool bRecursive,
                                               const TTaskProxyPtr& ppIOCallback, EActivationMode eMode,
                                               bool bOverRideSystemFonts, bool bOverRideConflict,
                                               bool& bSomeFontsNotAllowed)
{
    bSomeFontsNotAllowed = false;
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabaseConnection(db));
    TIDVector workgroupIDs;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDsForSets(db, vStaticSetIDs, workgroupIDs));
    CHK_COND(kErr, kLogId, workgroupIDs.size() != 1, CoreErrorCodes::kError);
    bool bAdmin = false;
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, IsAdminLibrary(db, workgroupIDs[0], bAdmin));
    TIDVector vFontIDs;
    CHK_ERR(kErr, kLogId, GetFontIdsFromStaticSets(vStaticSetIDs, bRecursive, vFontIDs));
    return ActivatePermittedFonts(*this, db, bAdmin, vFontIDs, ppIOCallback, eMode, bOverRideSystemFonts,
                                  bOverRideConflict, bSomeFontsNotAllowed);
}

TUInt32 GFontManagerFacade::ActivateSmartSets(const TIDVector& vSmartSetIDs, const TTaskProxyPtr& ppIOCallback,
                                              EActivationMode eMode, bool bOverRideSystemFonts,
                                              bool bOverRideConflict)
{
    // Only to make sure a connection is available; smart sets never filter.
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabaseConnection(db));
    TIDVector vFontIDs;
    CHK_ERR(kErr, kLogId, GetFontIdsFromSmartSets(vSmartSetIDs, vFontIDs));
    CHK_ERR(kErr, kLogId, ActivateFonts(vFontIDs, ppIOCallback, eMode, bOverRideSystemFonts, bOverRideConflict));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::ActivateWorkgroups(const TIDVector& vWorkgroupIDs, const TTaskProxyPtr& ppIOCallback,
                                               EActivationMode eMode, bool bOverRideSystemFonts,
                                               bool bOverRideConflict, bool& bSomeFontsNotAllowed)
{
    bSomeFontsNotAllowed = false;
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabaseConnection(db));
    std::set<unsigned int> workgroupTypes;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupsTypes(db, vWorkgroupIDs, workgroupTypes));
    TIDVector vFontIDs;
    CHK_ERR(kErr, kLogId, GetFontIdsFromWorkgroups(vWorkgroupIDs, vFontIDs));
    // One admin library filters the fonts of every library given.
    const bool bAnyAdmin = workgroupTypes.count(static_cast<unsigned int>(kWorkgroupType_WorkgroupAdmin)) != 0;
    return ActivatePermittedFonts(*this, db, bAnyAdmin, vFontIDs, ppIOCallback, eMode, bOverRideSystemFonts,
                                  bOverRideConflict, bSomeFontsNotAllowed);
}

TUInt32 GFontManagerFacade::ActivateServerPermActiveSets(const TTaskProxyPtr& ppIOCallback)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabaseConnection(db));
    TIDVector vFontIDs;
    const TUInt32 setsErr = GOrchidraSql::GetFontIdsFromServerPermActiveSets(db, vFontIDs);
    // No logged-in user is an expected state, not a fault.
    if (setsErr == CoreErrorCodes::kNotFound)
        CHK_ERR(kDebug, kLogId, setsErr);
    CHK_ERR(kErr, kLogId, setsErr);
    unsigned int userID = 0;
    CHK_ERR(kDebug, kLogId, GOrchidraSql::GetLoggedInUserID(db, userID));
    bool disableStartupSets = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetDisableStartupSetsSetting(db, userID, disableStartupSets));
    CHK_COND(kDebug, kLogId, disableStartupSets, kStartupSetsDisabled);
    CHK_ERR(kErr, kLogId, ActivateFontsHelper(vFontIDs, ppIOCallback, kActivationMode_serverPermanent, true, true));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::DeactivateStaticSets(const TIDVector& vStaticSetIDs, bool bRecursive,
                                                 const TTaskProxyPtr& ppIOCallback)
{
    TIDVector vFontIDs;
    CHK_ERR(kErr, kLogId, GetFontIdsFromStaticSets(vStaticSetIDs, bRecursive, vFontIDs));
    CHK_ERR(kErr, kLogId, DeactivateFonts(vFontIDs, ppIOCallback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::DeactivateSmartSets(const TIDVector& vSmartSetIDs, const TTaskProxyPtr& ppIOCallback)
{
    TIDVector vFontIDs;
    CHK_ERR(kErr, kLogId, GetFontIdsFromSmartSets(vSmartSetIDs, vFontIDs));
    CHK_ERR(kErr, kLogId, DeactivateFonts(vFontIDs, ppIOCallback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::DeactivateWorkgroups(const TIDVector& vWorkgroupIDs, const TTaskProxyPtr& ppIOCallback)
{
    TIDVector vFontIDs;
    CHK_ERR(kErr, kLogId, GetFontIdsFromWorkgroups(vWorkgroupIDs, vFontIDs));
    CHK_ERR(kErr, kLogId, DeactivateFonts(vFontIDs, ppIOCallback));
    return CoreErrorCodes::kSuccess;
}
