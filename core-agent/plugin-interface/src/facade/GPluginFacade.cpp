#include "GPluginFacade.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "GAgentIF.h"
#include "GCheck.h"
#include "GCondition.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GFontFaceTableDef.h"
#include "GFontQuery.h"
#include "GMutex.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GOrchidraNotificationHandler.h"
#include "GOtherFamilyNames.h"
#include "GPluginCommon.h"
#include "GPluginOrchidraNotificationHandler.h"
#include "GPluginText.h"
#include "GPluginResultset.h"
#include "GPluginTaskProxies.h"
#include "GScopedLock.h"
#include "GSmartListQuery.h"
#include "GSmartSetQuery.h"
#include "GContentVersionCache.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteSimpleOperator.h"
#include "GSqliteResultset.h"

using PluginInterface::LogId;

namespace
{
const GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// A queued preview activation is waited for this long.
const unsigned int kPreviewActivationWaitMS = 7000;

void PluginColSpecToSqliteColSpec(const std::vector<GPluginFontQuery::SDataColumnSpec>& pluginSpecs,
                                  std::vector<GSqliteQuery::SDataColumnSpec>& sqliteSpecs)
{
    sqliteSpecs.clear();
    for (const GPluginFontQuery::SDataColumnSpec& pluginSpec : pluginSpecs)
    {
        GSqliteQuery::SDataColumnSpec spec;
        spec.strColumnId.assign(pluginSpec.szColumnId, strnlen(pluginSpec.szColumnId, sizeof(pluginSpec.szColumnId)));
        switch (pluginSpec.eSort)
        {
            case GPluginFontQuery::eAscending:
                spec.eSort = GSqliteQuery::eAscending;
                break;
            case GPluginFontQuery::eDescending:
                spec.eSort = GSqliteQuery::eDescending;
                break;
            default:
                spec.eSort = GSqliteQuery::eNoSorting;
                break;
        }
        sqliteSpecs.push_back(spec);
    }
}

GSqliteQuery::SDataColumnSpec SqliteSpec(const std::string& columnID,
                                         GSqliteQuery::ESortOption sort = GSqliteQuery::eNoSorting)
{
    GSqliteQuery::SDataColumnSpec spec;
    spec.strColumnId = columnID;
    spec.eSort = sort;
    return spec;
}
}  // namespace

namespace PluginInterface
{
std::mutex& HandlerLock()
{
    static std::mutex lock;
    return lock;
}

boost::shared_ptr<GPluginOrchidraNotificationHandler> pHandler;
}  // namespace PluginInterface

class GPluginFacade::Impl
{
public:
    Impl() { (void)GOrchidraFacade::CreateInstance(facadePtr); }
    virtual ~Impl()
    {
        if (facadePtr)
            (void)GOrchidraFacade::DeleteInstance(facadePtr);
        facadePtr.reset();
    }

    boost::shared_ptr<GOrchidraFacade> facadePtr;
    // The link the delegate was registered through; guarded by
    // PluginInterface::HandlerLock.
    boost::weak_ptr<GAgentIF> registeredLink;
};

// The checks that open every operation using the SDK facade.
#define PLUGIN_CHECK_IMPL()                                        \
    CHK_NULL(kError, LogId(), impl, CoreErrorCodes::kNullPointer); \
    CHK_NULL(kError, LogId(), impl->facadePtr, CoreErrorCodes::kNullPointer)

#define PLUGIN_DATA_FACADE()                              \
    PLUGIN_CHECK_IMPL();                                  \
    boost::shared_ptr<GOrchidraDataFacade> dataFacadePtr; \
    CHK_ERR(kError, LogId(), impl->facadePtr->GetDataFacade(dataFacadePtr))

#define PLUGIN_FONT_MANAGER_FACADE()                         \
    PLUGIN_CHECK_IMPL();                                     \
    boost::shared_ptr<GFontManagerFacade> fontManagerFacade; \
    CHK_ERR(kError, LogId(), impl->facadePtr->GetFontManagerFacade(fontManagerFacade))

GPluginFacade::GPluginFacade() : impl(new Impl) {}

GPluginFacade::~GPluginFacade() = default;

GPluginFacade* GPluginFacade::GetSharedInstance()
{
    static GMutex sInstanceLock;
    static std::atomic<GPluginFacade*> sInstance{nullptr};
    GPluginFacade* instance = sInstance.load(std::memory_order_acquire);
    if (instance != nullptr)
        return instance;
    GScopedLock lock(sInstanceLock, true, new GBlockingLockStrategy());
    instance = sInstance.load(std::memory_order_relaxed);
    if (instance == nullptr)
    {
        instance = new GPluginFacade();
        sInstance.store(instance, std::memory_order_release);
    }
    return instance;
}

// ---- Life cycle and state ----

TUInt32 GPluginFacade::InitAppInstance(GOrchidraSdk::ESDKHostType eHostType, TUInt32 hostMajorVersion)
{
    // The configuration asks a running agent for its mode through the link
    // that the program installs; inside a host this library is the program.
    static std::once_flag linkInstalled;
    std::call_once(linkInstalled, [] { GOrchidraConfig::SetAgentLinkFactory(&GAgentIF::CreateConfigAgentLink); });
    if (impl && impl->facadePtr)
        CHK_ERR(kError, LogId(), impl->facadePtr->DropShutDownAgentIF());
    return GOrchidraSdk::Initialize(GOrchidraConfig::eVeridane, GOrchidraSdk::kDatabaseUpgrade_None, false, eHostType,
                                    hostMajorVersion);
}

namespace
{
// A host's pool threads come and go, one for each call of its clients (a UNO
// bridge's): a thread that ends without DestroyThreadInstance hands its
// connections, when at rest, to the next thread, which then need not open one
// and read the schema again. Made after the thread's connection key, so that
// it goes first, while the connections are still the thread's.
struct SThreadConnectionsHandBack
{
    ~SThreadConnectionsHandBack() { GSqliteDatabaseConnMgr::ReleaseCurrentThreadConnections(); }
};
}  // namespace

TUInt32 GPluginFacade::InitThreadInstance()
{
    (void)GSqliteDatabaseConnMgr::GetCurrentThreadKey();
    thread_local SThreadConnectionsHandBack handBack;
    (void)handBack;
    return GOrchidraFacade::InitThreadInstance();
}

TUInt32 GPluginFacade::DestroyThreadInstance()
{
    return GOrchidraFacade::DestroyThreadInstance();
}

TUInt32 GPluginFacade::GetFontVaultPath(std::string& vaultPath)
{
    vaultPath.clear();
    GFileSystemSpec fsVaultPath;
    CHK_ERR(kError, LogId(), GOrchidraFacade::GetFontVaultPath(fsVaultPath));
    vaultPath = fsVaultPath.GetFullPath();
    return 0;
}

TUInt32 GPluginFacade::LaunchCoreAgentProcess()
{
    return GOrchidraFacade::LaunchCoreAgentProcess(std::vector<std::string>());
}

TUInt32 GPluginFacade::GetIsCoreAgentProcessRunning(bool& isRunning)
{
    return GOrchidraFacade::GetIsCoreAgentProcessRunning(isRunning);
}

TUInt32 GPluginFacade::GetIsStandaloneMode(bool& isStandalone)
{
    GOrchidraConfig::EProductMode productMode = GOrchidraConfig::eUnknown;
    CHK_ERR(kError, LogId(), GOrchidraConfig::GetProductMode(productMode));
    CHK_COND(kError, LogId(),
             productMode != GOrchidraConfig::eStandalone && productMode != GOrchidraConfig::eClientServer,
             CoreErrorCodes::kError);
    isStandalone = productMode == GOrchidraConfig::eStandalone;
    return 0;
}

void GPluginFacade::GetDefaultLibraryName(char* buffer, unsigned long size)
{
    PluginInterface::CopyBoundedText(buffer, GFontManagerConstants::GetDefaultLibraryNameStr().c_str(), size);
}

GOrchidraSdk::ESDKHostType GPluginFacade::GetSDKHostType()
{
    return GOrchidraSdk::GetSDKHostType();
}

TUInt32 GPluginFacade::GetAreSchemaVersionsInSync(bool& inSync)
{
    PLUGIN_CHECK_IMPL();
    TUInt32 dbSchemaVersion = 0;
    TUInt32 agentDbSchemaVersion = 0;
    TUInt32 sdkSchemaVersion = 0;
    CHK_ERR(kError, LogId(), impl->facadePtr->GetDatabaseSchemaVersion(dbSchemaVersion));
    CHK_ERR(kError, LogId(), impl->facadePtr->GetAgentDatabaseSchemaVersion(agentDbSchemaVersion));
    GOrchidraFacade::GetSDKDatabaseSchemaVersion(sdkSchemaVersion);
    inSync = dbSchemaVersion == agentDbSchemaVersion && dbSchemaVersion == sdkSchemaVersion;
    return 0;
}

TUInt32 GPluginFacade::GetIsLoggedIn(bool& isLoggedIn)
{
    PLUGIN_CHECK_IMPL();
    boost::shared_ptr<GOrchidraServerFacade> serverFacadePtr;
    CHK_ERR(kError, LogId(), impl->facadePtr->GetServerFacade(serverFacadePtr));
    bool bIsLoggedIn = false;
    CHK_ERR(kError, LogId(), serverFacadePtr->GetIsLoggedIn(bIsLoggedIn));
    isLoggedIn = bIsLoggedIn;
    return 0;
}

TUInt32 GPluginFacade::GetIsReplicationRunning(bool* isReplicationRunning)
{
    PLUGIN_CHECK_IMPL();
    boost::shared_ptr<GOrchidraServerFacade> serverFacadePtr;
    CHK_ERR(kError, LogId(), impl->facadePtr->GetServerFacade(serverFacadePtr));
    CHK_ERR(kError, LogId(), serverFacadePtr->GetIsReplicationRunning(*isReplicationRunning));
    return 0;
}

TUInt32 GPluginFacade::GetCurrentReplicationMode(GOrchidraServerFacade::EReplicationMode& replicationMode)
{
    PLUGIN_CHECK_IMPL();
    boost::shared_ptr<GOrchidraServerFacade> serverFacadePtr;
    CHK_ERR(kError, LogId(), impl->facadePtr->GetServerFacade(serverFacadePtr));
    CHK_ERR(kError, LogId(), serverFacadePtr->GetCurrentReplicationMode(replicationMode));
    return 0;
}

TUInt32 GPluginFacade::CleanUpOnShutdown()
{
    PLUGIN_CHECK_IMPL();
    boost::shared_ptr<GFontManagerFacade> fontManagerFacade;
    CHK_ERR(kError, LogId(), impl->facadePtr->GetFontManagerFacade(fontManagerFacade));
    CHK_ERR(kError, LogId(), fontManagerFacade->FontPreviewProcessQuitting());
    fontManagerFacade.reset();
    std::unique_ptr<Impl> old(impl.release());
    old.reset();
    (void)GOrchidraSdk::ReleaseDatabase();
    return 0;
}

TUInt32 GPluginFacade::BeginLogging(const std::string& logFileName)
{
    const GFileSystemSpec cwd = GFileSystem::OSGetCWD();
    GFileSystemSpec spec = cwd;
    spec.AppendPathComponent("Font Plug-in Logs").AppendPathComponent(logFileName);
    std::string logFileSubpath;
    CHK_ERR(kError, LogId(), cwd.GetSubPathFromSpec(spec, logFileSubpath));
    CHK_ERR(kError, LogId(), GOrchidraSdk::InitializeDebugLog(GOrchidraConfig::eVeridane, logFileSubpath, 5000000));
    CHK_ERR(kError, LogId(), GOrchidraConfig::ReadConfigFile());
    GOrchidraConfig::ApplyConfiguredLoggingLevels();
    return 0;
}

void GPluginFacade::Log(const char* text)
{
    GLogger::GetSharedInstance().LogString("%s", text);
}

// ---- Notifications ----

TUInt32 GPluginFacade::RegisterForNotifications(
    const boost::shared_ptr<GPluginOrchidraNotificationHandler>& pluginNotificationHandlerPtr)
{
    CHK_TRUE(kError, LogId(), pluginNotificationHandlerPtr != __null, CoreErrorCodes::kInvalidParam);
    PLUGIN_CHECK_IMPL();
    boost::shared_ptr<GOrchidraNotificationHandler> delegate(
        new GNotificationHandlerDelegate(pluginNotificationHandlerPtr));
    boost::shared_ptr<GOrchidraNotificationHandler> replaced;
    {
        std::lock_guard<std::mutex> guard(PluginInterface::HandlerLock());
        replaced = notificationHandlerPtr;
        notificationHandlerPtr = delegate;
        impl->registeredLink.reset();
    }
    // Registering reaches the agent: the lock is not held meanwhile, so the
    // render thread's previews do not wait for it. The SDK facade answers a
    // delegate it never took (a failed registration) with kNotFound, and one
    // whose agent shut down it drops without asking that agent.
    if (replaced)
    {
        const TUInt32 withdrawn = impl->facadePtr->UnregisterForNotifications(replaced);
        GCHK_IF_LOG_(GLogger::kLoggingLevel_Debug, LogId(), withdrawn != 0, withdrawn,
                     "impl->facadePtr->UnregisterForNotifications(replaced)");
    }
    const TUInt32 err = impl->facadePtr->RegisterForNotifications(delegate);
    GCHK_IF_(kError, LogId(), err != 0, err, "impl->facadePtr->RegisterForNotifications(notificationHandlerPtr)");
    // The link the SDK facade registered through: the one it hands out now.
    boost::shared_ptr<GAgentIF> link;
    if (impl->facadePtr->GetAgentIF(link) == 0)
    {
        std::lock_guard<std::mutex> guard(PluginInterface::HandlerLock());
        if (notificationHandlerPtr == delegate)
            impl->registeredLink = link;
    }
    return 0;
}

bool GPluginFacade::IsDelegateRegisteredWithLiveAgent()
{
    if (!impl)
        return false;
    std::lock_guard<std::mutex> guard(PluginInterface::HandlerLock());
    const boost::shared_ptr<GAgentIF> link = impl->registeredLink.lock();
    return notificationHandlerPtr && link && !link->IsShutdown();
}

TUInt32 GPluginFacade::UnregisterForNotifications(
    const boost::shared_ptr<GPluginOrchidraNotificationHandler>& pluginNotificationHandlerPtr)
{
    CHK_TRUE(kError, LogId(), pluginNotificationHandlerPtr != __null, CoreErrorCodes::kInvalidParam);
    PLUGIN_CHECK_IMPL();
    boost::shared_ptr<GOrchidraNotificationHandler> registered;
    {
        std::lock_guard<std::mutex> guard(PluginInterface::HandlerLock());
        registered = notificationHandlerPtr;
    }
    // The SDK answers an empty or unknown delegate itself (kInvalidParam,
    // kNotFound); the delegate is dropped whatever the answer.
    const TUInt32 err = impl->facadePtr->UnregisterForNotifications(registered);
    GCHK_IF_LOG_(kError, LogId(), err != 0, err, "impl->facadePtr->UnregisterForNotifications(notificationHandlerPtr)");
    {
        std::lock_guard<std::mutex> guard(PluginInterface::HandlerLock());
        if (notificationHandlerPtr == registered)
        {
            notificationHandlerPtr.reset();
            impl->registeredLink.reset();
        }
    }
    return err;
}

// ---- Activation ----

TUInt32 GPluginFacade::EnableDesignActivation()
{
    PLUGIN_FONT_MANAGER_FACADE();
    CHK_ERR(kError, LogId(), fontManagerFacade->EnableDesignActivation());
    return 0;
}

TUInt32 GPluginFacade::DesignActivateFonts(const std::vector<TUInt32>& vFontFaceIds)
{
    PLUGIN_FONT_MANAGER_FACADE();
    TUInt32 err = fontManagerFacade->DesignActivateFonts(vFontFaceIds, std::vector<GTaskProxy::TProxyPtr>());
    if (err == GFontManagerFacade::kFontNotAvailableYet)
        err = 0;
    CHK_ERR(kError, LogId(), err);
    return 0;
}

TUInt32 GPluginFacade::DesignDeactivateFont(TUInt32 fontID)
{
    PLUGIN_FONT_MANAGER_FACADE();
    CHK_ERR(kError, LogId(), fontManagerFacade->DesignDeactivateFont(fontID, false));
    return 0;
}

TUInt32 GPluginFacade::ActivateFonts(const std::vector<TUInt32>& vFontFaceIds, const TTaskProxyPtr& taskProxyPtr,
                                     EActivationMode eMode, bool overrideSystemFonts, bool overrideConflict)
{
    PLUGIN_FONT_MANAGER_FACADE();
    if (taskProxyPtr)
    {
        GTaskProxy::TProxyPtr delegate(new GFontActivationTaskProxyDelegate(taskProxyPtr));
        CHK_ERR(kError, LogId(),
                fontManagerFacade->ActivateFonts(vFontFaceIds, delegate, eMode, overrideSystemFonts, overrideConflict));
        return 0;
    }
    std::shared_ptr<GCondition> condition(new GCondition());
    boost::shared_ptr<GFontActivationTaskProxyDelegate> pTaskProxyDelegate(new GFontActivationTaskProxyDelegate(
        boost::shared_ptr<GPluginFontActivationTaskProxy>(new GPluginFontActivationTaskProxy()), condition));
    const GTaskProxy::TProxyPtr delegate(pTaskProxyDelegate);
    CHK_ERR(kError, LogId(),
            fontManagerFacade->ActivateFonts(vFontFaceIds, delegate, eMode, overrideSystemFonts, overrideConflict));
    CHK_ERR(kError, LogId(), condition->Wait());
    CHK_ERR(kError, LogId(), pTaskProxyDelegate->GetFinishCode());
    CHK_ERR(kError, LogId(), pTaskProxyDelegate->GetLastErrorCode());
    return 0;
}

TUInt32 GPluginFacade::DeactivateFonts(const std::vector<TUInt32>& vFontFaceIds, const TTaskProxyPtr& taskProxyPtr)
{
    PLUGIN_FONT_MANAGER_FACADE();
    if (taskProxyPtr)
    {
        GTaskProxy::TProxyPtr delegate(new GFontActivationTaskProxyDelegate(taskProxyPtr));
        CHK_ERR(kError, LogId(), fontManagerFacade->DeactivateFonts(vFontFaceIds, delegate));
        return 0;
    }
    std::shared_ptr<GCondition> condition(new GCondition());
    boost::shared_ptr<GFontActivationTaskProxyDelegate> pTaskProxyDelegate(new GFontActivationTaskProxyDelegate(
        boost::shared_ptr<GPluginFontActivationTaskProxy>(new GPluginFontActivationTaskProxy()), condition));
    const GTaskProxy::TProxyPtr delegate(pTaskProxyDelegate);
    CHK_ERR(kError, LogId(), fontManagerFacade->DeactivateFonts(vFontFaceIds, delegate));
    CHK_ERR(kError, LogId(), condition->Wait());
    CHK_ERR(kError, LogId(), pTaskProxyDelegate->GetFinishCode());
    CHK_ERR(kError, LogId(), pTaskProxyDelegate->GetLastErrorCode());
    return 0;
}

TUInt32 GPluginFacade::PreviewActivateFont(TUInt32 fontFaceID, TUInt64& nActivationSubToken,
                                           const TTaskProxyPtr& taskProxyPtr)
{
    PLUGIN_FONT_MANAGER_FACADE();
    if (taskProxyPtr)
    {
        GTaskProxy::TProxyPtr delegate(new GFontActivationTaskProxyDelegate(taskProxyPtr));
        CHK_ERR(kError, LogId(),
                fontManagerFacade->PreviewActivateFont(fontFaceID, nActivationSubToken, delegate, false,
                                                       kAcquireAssetHint_Preview));
        return 0;
    }
    std::shared_ptr<GCondition> condition(new GCondition());
    boost::shared_ptr<GFontActivationTaskProxyDelegate> pTaskProxyDelegate(new GFontActivationTaskProxyDelegate(
        boost::shared_ptr<GPluginFontActivationTaskProxy>(new GPluginFontActivationTaskProxy()), condition));
    const GTaskProxy::TProxyPtr delegate(pTaskProxyDelegate);
    const TUInt32 previewActivateFontError = fontManagerFacade->PreviewActivateFont(
        fontFaceID, nActivationSubToken, delegate, false, kAcquireAssetHint_Preview);
    if (previewActivateFontError == 0)
        return 0;
    if (previewActivateFontError != GFontManagerFacade::kFontNotAvailableYet)
    {
        CHK_ERR(kError, LogId(), previewActivateFontError);
    }
    const TUInt32 waitErr = condition->TimedWait(kPreviewActivationWaitMS);
    if (waitErr == GTimedWaitable::kWaitTimedOutErr)
    {
        // The request stays queued and finishes on its own; its late report
        // reaches only the plain proxy.
        pTaskProxyDelegate->UnlinkCondition();
        GCHK_IF_(kError, LogId(), true, GTimedWaitable::kWaitTimedOutErr,
                 "condition.TimedWait(7000) && \"PreviewActivateFont did not complete within 7 seconds\"");
    }
    CHK_ERR(kError, LogId(), waitErr);
    CHK_ERR(kError, LogId(), pTaskProxyDelegate->GetLastErrorCode());
    return 0;
}

TUInt32 GPluginFacade::PreviewDeactivateFonts(const std::vector<TUInt32>& vFontFaceIds)
{
    PLUGIN_FONT_MANAGER_FACADE();
    CHK_ERR(kError, LogId(), fontManagerFacade->PreviewDeactivateFonts(vFontFaceIds, false, false));
    return 0;
}

// ---- Activation state ----

TUInt32 GPluginFacade::GetFontIsActivated(const std::vector<TUInt32>& fontIDs,
                                          std::map<TUInt32, bool>& fontIDToActivatedMap)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->GetFontIsActivated(fontIDs, fontIDToActivatedMap));
    return 0;
}

TUInt32 GPluginFacade::GetFontConflicts(const std::vector<TUInt32>& fontIDs,
                                        std::map<TUInt32, TUInt32>& fontIDToConflictIDMap)
{
    PLUGIN_FONT_MANAGER_FACADE();
    CHK_ERR(kError, LogId(), fontManagerFacade->GetFontConflicts(fontIDs, fontIDToConflictIDMap));
    return 0;
}

TUInt32 GPluginFacade::GetFontType(TUInt32 fontID, EFontType& fontType)
{
    PLUGIN_DATA_FACADE();
    GFontQuery query;
    CHK_ERR(kError, LogId(), query.FontsByIds(std::vector<TUInt32>(1, fontID)));
    CHK_ERR(kError, LogId(), query.AddColumn(GOrchidraColumnID::GetFontTypeColumnName()));
    GSqliteResultset rs;
    CHK_ERR(kError, LogId(), dataFacadePtr->QueryForFontData(rs, query));
    CHK_COND(kError, LogId(), rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    std::string fontTypeString;
    CHK_ERR(kError, LogId(), rs.GetValue(0, 0u, fontTypeString));
    fontType = GFontManagerConstants::GetFontTypeForString(fontTypeString);
    CHK_COND(kError, LogId(), fontType == kFontType_Unknown || fontType == kFontType_Invalid, CoreErrorCodes::kError);
    return 0;
}

// ---- Lookup ----

TUInt32 GPluginFacade::GetFontsByPostscriptName(const std::string& name, const std::vector<TUInt32>& workgroupIDs,
                                                TUInt32* fontIDs, TUInt32 maxNumberOfFontIDs,
                                                TUInt32& actualNumberOfFontIDs)
{
    return GetFontsByName(kQueryTarget_PostscriptName, name, workgroupIDs, fontIDs, maxNumberOfFontIDs,
                          actualNumberOfFontIDs);
}

TUInt32 GPluginFacade::GetFontsByFamilyName(const std::string& name, const std::vector<TUInt32>& workgroupIDs,
                                            TUInt32* fontIDs, TUInt32 maxNumberOfFontIDs,
                                            TUInt32& actualNumberOfFontIDs)
{
    return GetFontsByName(kQueryTarget_FamilyName, name, workgroupIDs, fontIDs, maxNumberOfFontIDs,
                          actualNumberOfFontIDs);
}

namespace
{
// A name lookup's statement depends on its shape alone (what is matched, the
// libraries, the client mode), and making it costs more than running it: it
// is made once per shape and runs again with the name in its places, as
// given or as the LIKE pattern that matches it alone. A shape whose
// statement carries the name otherwise is made afresh each time.
struct SNameLookupStatement
{
    std::string sql;
    GSqliteBindValues values;
    std::vector<std::pair<size_t, bool>> nameSlots;  // index, and whether as a LIKE pattern
    // The same statement for many names at once, joined against the bound
    // rows (name, pattern) as the outer loop: each name's fonts come in the
    // order its own statement gives them. Its selection after the batch's
    // row index, with no closing semicolon, so that it can be an arm of a
    // compound. Empty when the text has no form the batch can be made of;
    // the names are then looked up one by one.
    std::string batchSql;
    GSqliteBindValues batchValues;  // with the rows' slot, first, left empty
};
typedef std::tuple<int, std::vector<TUInt32>, std::vector<TUInt32>, bool> TNameLookupShape;

// Lookups name a few shapes (two targets, the current libraries); a host
// switching libraries often starts again rather than growing without end.
const size_t kMaxNameLookupShapes = 64;
// A compound of one arm per list: SQLite refuses more than 500 arms
// (SQLITE_MAX_COMPOUND_SELECT) and more variables than its limit (32766
// since 3.32), and the whole call would fail. A host asks for a few lists;
// beyond these bounds the names are looked up one by one.
const size_t kMaxBatchedLookupScopes = 100;
const size_t kMaxBatchedLookupValues = 30000;
// Texts a condition would change if it changed any (case, wildcards, the
// escape, quotes).
const char* const kNameProbes[2] = {"Probe_A%^'\\x", "Probe_B%^'\\y"};

// Never destroyed, as the answers below: a host may still look names up
// while its process exits.
std::mutex& NameLookupLock()
{
    static auto* sLock = new std::mutex();
    return *sLock;
}

std::map<TNameLookupShape, std::optional<SNameLookupStatement>>& NameLookupStatements()
{
    static auto* sStatements = new std::map<TNameLookupShape, std::optional<SNameLookupStatement>>();
    return *sStatements;
}

// A document's open looks up the same few hundred names each time, and the
// database seldom changes in between: the answers are kept while the
// connection sees the same content. What else decides an answer is in its
// key: the name, its shape, and for every library the web-font switch. The
// name comes first: a document's names share one shape, whose lists would
// otherwise be compared at every step of every look-up.
typedef std::tuple<std::string, bool, TNameLookupShape> TNameAnswerKey;
// Documents name a few hundred fonts; a bound keeps odd hosts from growing
// the answers without end. Each connection keeps its own (a UNO bridge runs
// each call on a thread of its pool, each thread with its connection).
GContentVersionCache<TNameAnswerKey, std::vector<TUInt32>>& NameAnswers()
{
    static auto* sAnswers = new GContentVersionCache<TNameAnswerKey, std::vector<TUInt32>>(8192);
    return *sAnswers;
}

// The LIKE pattern matching the name alone, as the conditions write it.
std::string LikePatternOf(const std::string& name)
{
    static const std::string kEscapeClause = " ESCAPE('^') ";
    std::string operand = GSqliteSimpleOperator::EscapeOperand(GSqliteSimpleOperator::kOperator_Like, name, false);
    if (operand.size() >= kEscapeClause.size() &&
        operand.compare(operand.size() - kEscapeClause.size(), kEscapeClause.size(), kEscapeClause) == 0)
        operand.resize(operand.size() - kEscapeClause.size());
    return operand;
}

bool SameValue(const GSqliteBindValue& a, const GSqliteBindValue& b)
{
    return a.GetType() == b.GetType() && a.GetInteger() == b.GetInteger() && a.GetReal() == b.GetReal() &&
           a.GetText() == b.GetText();
}

TUInt32 MakeNameLookupSql(EQueryTarget target, const std::string& name, const std::vector<TUInt32>& workgroupIDs,
                          const std::vector<TUInt32>& filterIDs, std::string& sql, GSqliteBindValues& values)
{
    boost::shared_ptr<GSmartSetQuery> smartSet(new GSmartSetQuery(kFontMatchCriteria_All, true));
    for (TUInt32 workgroupID : workgroupIDs)
        smartSet->AddWorkgroupID(workgroupID);
    (void)smartSet->AddQueryTerm(target, kQueryOperator_Matches, name);
    (void)smartSet->AddQueryTerm(kQueryTarget_CompatibleWithCurrentPlatform, kQueryOperator_Matches,
                                 GSmartSetQuery::GetStrBoolean_True());
    GFontQuery fontQuery;
    CHK_ERR(kError, LogId(), fontQuery.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    CHK_ERR(kError, LogId(), fontQuery.AddSmartSet(smartSet));
    CHK_ERR(kError, LogId(), fontQuery.FilterByFontsInWorkgroups(filterIDs));
    CHK_ERR(kError, LogId(), fontQuery.GetSqlString(sql, values, true));
    return 0;
}

// The batch form of a kept statement: its selection led by the batch's row
// index, the batch joined first, and the name's places reading the row's
// cells. Left empty unless the text is the one-column selection the font
// query writes, with a plain "?" for each value and none in a literal.
void MakeBatchStatement(SNameLookupStatement& statement)
{
    static const std::string kSelect = "SELECT DISTINCT FontFace.id AS FontFace__id ";
    static const std::string kFrom = "FROM FontFace ";
    const std::string& sql = statement.sql;
    if (sql.compare(0, kSelect.size(), kSelect) != 0)
        return;
    const size_t from = sql.find_first_not_of(' ', kSelect.size());
    if (from == std::string::npos || sql.compare(from, kFrom.size(), kFrom) != 0)
        return;
    std::map<size_t, bool> slots(statement.nameSlots.begin(), statement.nameSlots.end());
    std::string batch = "FontFace.id AS FontFace__id FROM bound_rows( ? ) AS batch CROSS JOIN FontFace ";
    GSqliteBindValues values(1);
    size_t slot = 0;
    bool quoted = false;
    for (size_t at = from + kFrom.size(); at < sql.size(); ++at)
    {
        const char c = sql[at];
        if (c == '\'')
            quoted = !quoted;
        if (c != '?' || quoted)
        {
            if (c == '?' || c == ':' || c == '@' || c == '$')
                return;
            batch += c;
            continue;
        }
        if (slot >= statement.values.size() ||
            (at + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[at + 1]))))
            return;
        const auto name = slots.find(slot);
        if (name == slots.end())
        {
            batch += '?';
            values.push_back(statement.values[slot]);
        }
        else
            batch += name->second ? "batch.c1" : "batch.c0";
        ++slot;
    }
    if (quoted || slot != statement.values.size())
        return;
    batch.erase(batch.find_last_not_of(" ;") + 1);
    statement.batchSql = std::move(batch);
    statement.batchValues = std::move(values);
}

// The statements of the two probes, told apart: which values are the name.
std::optional<SNameLookupStatement> KeptNameLookupStatement(SNameLookupStatement (&made)[2])
{
    if (made[0].sql != made[1].sql || made[0].values.size() != made[1].values.size())
        return std::nullopt;
    for (size_t i = 0; i < made[0].values.size(); ++i)
    {
        const GSqliteBindValue& a = made[0].values[i];
        const GSqliteBindValue& b = made[1].values[i];
        if (SameValue(a, b))
            continue;
        if (a.GetType() != GSqliteBindValue::kType_Text || b.GetType() != GSqliteBindValue::kType_Text)
            return std::nullopt;
        if (a.GetText() == kNameProbes[0] && b.GetText() == kNameProbes[1])
            made[0].nameSlots.emplace_back(i, false);
        else if (a.GetText() == LikePatternOf(kNameProbes[0]) && b.GetText() == LikePatternOf(kNameProbes[1]))
            made[0].nameSlots.emplace_back(i, true);
        else
            return std::nullopt;
    }
    if (made[0].nameSlots.empty())
        return std::nullopt;
    MakeBatchStatement(made[0]);
    return std::move(made[0]);
}

// The kept statement of the shape, made on first use; none when the shape
// cannot keep one.
std::optional<SNameLookupStatement> NameLookupStatement(const TNameLookupShape& shape, EQueryTarget target,
                                                        const std::vector<TUInt32>& workgroupIDs,
                                                        const std::vector<TUInt32>& filterIDs)
{
    {
        std::lock_guard<std::mutex> lock(NameLookupLock());
        auto found = NameLookupStatements().find(shape);
        if (found != NameLookupStatements().end())
            return found->second;
    }
    SNameLookupStatement made[2];
    std::optional<SNameLookupStatement> kept;
    if (MakeNameLookupSql(target, kNameProbes[0], workgroupIDs, filterIDs, made[0].sql, made[0].values) == 0 &&
        MakeNameLookupSql(target, kNameProbes[1], workgroupIDs, filterIDs, made[1].sql, made[1].values) == 0)
        kept = KeptNameLookupStatement(made);
    std::lock_guard<std::mutex> lock(NameLookupLock());
    if (NameLookupStatements().size() >= kMaxNameLookupShapes)
        NameLookupStatements().clear();
    NameLookupStatements()[shape] = kept;
    return kept;
}
}  // namespace

TUInt32 GPluginFacade::GetFontsByName(EQueryTarget target, const std::string& name,
                                      const std::vector<TUInt32>& workgroupIDs, TUInt32* fontIDs,
                                      TUInt32 maxNumberOfFontIDs, TUInt32& actualNumberOfFontIDs)
{
    actualNumberOfFontIDs = 0;
    std::vector<std::vector<std::vector<TUInt32>>> found;
    CHK_ERR(kError, LogId(),
            FindFontsByNames(target, std::vector<std::string>(1, name),
                             std::vector<std::vector<TUInt32>>(1, workgroupIDs), found));
    const std::vector<TUInt32>& tmpFontIDs = found.front().front();
    const TUInt32 count = static_cast<TUInt32>(tmpFontIDs.size());
    actualNumberOfFontIDs = count;
    for (TUInt32 i = 0; i < count && i < maxNumberOfFontIDs; ++i)
        fontIDs[i] = tmpFontIDs[i];
    CHK_COND(kError, LogId(), maxNumberOfFontIDs < count, CoreErrorCodes::kIndexOutOfRange);
    return 0;
}

TUInt32 GPluginFacade::GetFontsByNames(bool byFamily, const std::vector<std::string>& names,
                                       const std::vector<std::vector<TUInt32>>& lists,
                                       std::vector<std::vector<std::vector<TUInt32>>>& fontIDs)
{
    return FindFontsByNames(byFamily ? kQueryTarget_FamilyName : kQueryTarget_PostscriptName, names, lists, fontIDs);
}

TUInt32 GPluginFacade::FindFontsByNames(EQueryTarget target, const std::vector<std::string>& names,
                                        const std::vector<std::vector<TUInt32>>& lists,
                                        std::vector<std::vector<std::vector<TUInt32>>>& fontIDs)
{
    fontIDs.clear();
    PLUGIN_CHECK_IMPL();
    CHK_TRUE(kError, LogId(), !lists.empty(), CoreErrorCodes::kInvalidParam);
    std::vector<bool> listHasAll;
    for (const std::vector<TUInt32>& workgroupIDs : lists)
    {
        CHK_TRUE(kError, LogId(), workgroupIDs.size() > 0, CoreErrorCodes::kInvalidParam);
        listHasAll.push_back(std::find(workgroupIDs.begin(), workgroupIDs.end(), PluginInterface::kAllWorkgroupID) !=
                             workgroupIDs.end());
    }
    const bool hasAll = std::find(listHasAll.begin(), listHasAll.end(), true) != listHasAll.end();
    boost::shared_ptr<GOrchidraDataFacade> dataFacadePtr;
    CHK_ERR(kError, LogId(), impl->facadePtr->GetDataFacade(dataFacadePtr));

    bool client = false;
    CHK_ERR(kError, LogId(), GOrchidraConfig::GetIsClient(client));
    // Which libraries "all" names depends on the web-font switch too.
    bool webFonts = false;
    if (hasAll)
        CHK_ERR(kError, LogId(), dataFacadePtr->GetIsGoogleWebFontsEnabled(webFonts));
    // The data facade's own connection, as its font queries take it.
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(kError, LogId(), GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    CHK_NULL(kError, LogId(), db.get(), CoreErrorCodes::kNullPointer);
    GSqliteDatabase::SContentVersion version;
    CHK_ERR(kError, LogId(), db->GetContentVersion(version));

    // The libraries "all" stands for, read at the first name not answered.
    std::optional<std::vector<TUInt32>> allIDs;
    const auto readFilter = [&](size_t list, std::vector<TUInt32>& filterIDs) -> TUInt32
    {
        if (!listHasAll[list])
        {
            filterIDs = lists[list];
            return 0;
        }
        if (!allIDs)
        {
            allIDs.emplace();
            const TUInt32 err = GetAllActivationWorkgroupIDs(*allIDs);
            if (err != 0)
            {
                allIDs.reset();
                return err;
            }
        }
        filterIDs = *allIDs;
        return 0;
    };
    std::vector<TNameLookupShape> shapes;
    for (const std::vector<TUInt32>& workgroupIDs : lists)
        shapes.emplace_back(static_cast<int>(target), workgroupIDs, std::vector<TUInt32>(), client);
    std::vector<std::vector<std::optional<std::vector<TUInt32>>>> answers(lists.size());
    std::vector<std::string> unanswered;
    for (size_t list = 0; list < lists.size(); ++list)
        for (const std::string& name : names)
        {
            answers[list].push_back(NameAnswers().Find(version, TNameAnswerKey(name, webFonts, shapes[list])));
            if (!answers[list].back() && !name.empty() &&
                std::find(unanswered.begin(), unanswered.end(), name) == unanswered.end())
                unanswered.push_back(name);
        }
    std::vector<std::map<std::string, std::vector<TUInt32>>> batched(lists.size());
    if (unanswered.size() > 1)
    {
        std::vector<SLookupScope> scopes(lists.size());
        for (size_t list = 0; list < lists.size(); ++list)
        {
            scopes[list].workgroupIDs = lists[list];
            CHK_ERR(kError, LogId(), readFilter(list, scopes[list].filterIDs));
        }
        CHK_ERR(kError, LogId(), LookUpFontsByNames(db, target, unanswered, scopes, client, batched));
    }
    // Each list's names not answered yet, looked up once each (at their
    // first place) and kept only once the whole answer is known.
    fontIDs.assign(lists.size(), std::vector<std::vector<TUInt32>>(names.size()));
    std::vector<std::map<std::string, size_t>> looked(lists.size());
    for (size_t list = 0; list < lists.size(); ++list)
        for (size_t i = 0; i < names.size(); ++i)
        {
            const std::string& name = names[i];
            std::vector<TUInt32>& tmpFontIDs = fontIDs[list][i];
            if (answers[list][i])
                tmpFontIDs = std::move(*answers[list][i]);
            else if (!looked[list].emplace(name, i).second)
                continue;
            else if (const auto found = batched[list].find(name); found != batched[list].end())
                tmpFontIDs = found->second;
            else
            {
                std::vector<TUInt32> filterIDs;
                CHK_ERR(kError, LogId(), readFilter(list, filterIDs));
                // No library to activate from: no font. (An empty filter
                // would mean every library.)
                if (!filterIDs.empty())
                    CHK_ERR(kError, LogId(),
                            LookUpFontsByName(db, target, name, lists[list], filterIDs, client, tmpFontIDs));
            }
        }
    if (target == kQueryTarget_FamilyName)
        CHK_ERR(kError, LogId(), AddFacesOfOtherNames(db, looked, lists, fontIDs));
    for (size_t list = 0; list < lists.size(); ++list)
    {
        // Kept under the version read before: a change meanwhile shows in
        // the next look-up's version, which then starts afresh.
        for (const auto& [name, at] : looked[list])
            NameAnswers().Keep(version, TNameAnswerKey(name, webFonts, shapes[list]), fontIDs[list][at]);
        for (size_t i = 0; i < names.size(); ++i)
            if (const auto first = looked[list].find(names[i]); first != looked[list].end() && first->second != i)
                fontIDs[list][i] = fontIDs[list][first->second];
    }
    return 0;
}

TUInt32 GPluginFacade::AddFacesOfOtherNames(const boost::shared_ptr<GSqliteDatabase>& db,
                                            const std::vector<std::map<std::string, size_t>>& places,
                                            const std::vector<std::vector<TUInt32>>& lists,
                                            std::vector<std::vector<std::vector<TUInt32>>>& fontIDs)
{
    std::set<std::string> distinct;
    for (const std::map<std::string, size_t>& inList : places)
        for (const auto& [name, at] : inList)
            distinct.insert(name);
    const std::vector<std::string> names(distinct.begin(), distinct.end());
    std::map<std::string, std::vector<GOtherFamilyNames::SFace>> named;
    // Without the file faces are found by their families alone.
    if (GOtherFamilyNames::FacesNamed(db->GetDatabasePath(), names, named) != 0 || named.empty())
        return 0;
    std::vector<std::string> postScriptNames;
    std::map<std::string, size_t> postScriptAt;
    for (const auto& [name, faces] : named)
        for (const GOtherFamilyNames::SFace& face : faces)
            if (postScriptAt.emplace(face.postScriptName, postScriptNames.size()).second)
                postScriptNames.push_back(face.postScriptName);
    std::vector<std::vector<std::vector<TUInt32>>> byPostScriptName;
    CHK_ERR(kError, LogId(), FindFontsByNames(kQueryTarget_PostscriptName, postScriptNames, lists, byPostScriptName));

    // A face counts only while it is the font that gave the name.
    auto rows = std::make_shared<GSqliteRows>();
    for (const std::vector<std::vector<TUInt32>>& inList : byPostScriptName)
        for (const std::vector<TUInt32>& ids : inList)
            for (TUInt32 id : ids)
                rows->push_back({GSqliteBindValue(id)});
    std::map<TUInt32, TUInt32> seals;
    if (!rows->empty())
    {
        typedef GFontFaceTableDef FF;
        const std::string face = FF::GetTableName();
        GSqliteResultset rs;
        CHK_ERR(
            kError, LogId(),
            db->ExecQuery(&rs,
                          "SELECT DISTINCT " + face + ".id, " + face + "." + FF::GetGlyphSealChecksumColumnName() +
                              " FROM bound_rows( ?1 ) AS batch CROSS JOIN " + face + " ON " + face + ".id = batch.c0 ;",
                          {GSqliteBindValue::Rows(rows)}));
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            TUInt32 id = 0;
            TUInt32 seal = 0;
            CHK_ERR(kError, LogId(), rs.GetValue(row, 0u, id));
            CHK_ERR(kError, LogId(), rs.GetValue(row, 1u, seal));
            seals[id] = seal;
        }
    }
    for (size_t list = 0; list < lists.size(); ++list)
        for (const auto& [name, at] : places[list])
        {
            const auto faces = named.find(name);
            if (faces == named.end())
                continue;
            std::vector<TUInt32>& found = fontIDs[list][at];
            for (const GOtherFamilyNames::SFace& face : faces->second)
                for (TUInt32 id : byPostScriptName[list][postScriptAt[face.postScriptName]])
                {
                    const auto seal = seals.find(id);
                    if (seal != seals.end() && seal->second == face.glyphSeal &&
                        std::find(found.begin(), found.end(), id) == found.end())
                        found.push_back(id);
                }
        }
    return 0;
}

TUInt32 GPluginFacade::LookUpFontsByNames(const boost::shared_ptr<GSqliteDatabase>& db, EQueryTarget target,
                                          const std::vector<std::string>& names,
                                          const std::vector<SLookupScope>& scopes, bool client,
                                          std::vector<std::map<std::string, std::vector<TUInt32>>>& fontIDs)
{
    fontIDs.assign(scopes.size(), std::map<std::string, std::vector<TUInt32>>());
    if (scopes.size() > kMaxBatchedLookupScopes)
        return 0;
    auto rows = std::make_shared<GSqliteRows>();
    for (const std::string& name : names)
        rows->push_back({GSqliteBindValue(name), GSqliteBindValue(LikePatternOf(name))});
    // Each scope's statement as one arm of a compound, its rows tagged with
    // the scope: an arm is planned and run as it is alone, so each scope's
    // fonts come in the order its own statement gives them. A scope that
    // may take fonts from no library has no arm and finds none.
    // A scope equal to an earlier one is answered by that one's arm.
    std::vector<size_t> armOf(scopes.size());
    for (size_t at = 0; at < scopes.size(); ++at)
    {
        armOf[at] = at;
        for (size_t earlier = 0; earlier < at && armOf[at] == at; ++earlier)
            if (scopes[earlier].workgroupIDs == scopes[at].workgroupIDs &&
                scopes[earlier].filterIDs == scopes[at].filterIDs)
                armOf[at] = earlier;
    }
    std::string sql;
    GSqliteBindValues values;
    for (size_t at = 0; at < scopes.size(); ++at)
    {
        const SLookupScope& scope = scopes[at];
        if (scope.filterIDs.empty() || armOf[at] != at)
            continue;
        const std::optional<SNameLookupStatement> statement = NameLookupStatement(
            TNameLookupShape(static_cast<int>(target), scope.workgroupIDs, scope.filterIDs, client), target,
            scope.workgroupIDs, scope.filterIDs);
        if (!statement || statement->batchSql.empty())
            return 0;
        sql += std::string(sql.empty() ? "" : " UNION ALL ") + "SELECT DISTINCT " + std::to_string(at) +
               " AS batch_scope, batch.seq, " + statement->batchSql;
        GSqliteBindValues armValues = statement->batchValues;
        armValues.front() = GSqliteBindValue::Rows(rows);
        values.insert(values.end(), armValues.begin(), armValues.end());
        if (values.size() > kMaxBatchedLookupValues)
            return 0;
    }
    for (auto& found : fontIDs)
        for (const std::string& name : names)
            found[name];
    if (sql.empty())
        return 0;
    GSqliteResultset rs;
    CHK_ERR(kError, LogId(), db->ExecQuery(&rs, sql, values));
    std::vector<TUInt32> tags;
    std::vector<TUInt32> seqs;
    std::vector<TUInt32> ids;
    if (rs.GetRowCount() > 0)
    {
        CHK_ERR(kError, LogId(), rs.GetColumnAsTUInt32Vector(0, tags));
        CHK_ERR(kError, LogId(), rs.GetColumnAsTUInt32Vector(1, seqs));
        CHK_ERR(kError, LogId(), rs.GetColumnAsTUInt32Vector(2, ids));
    }
    CHK_TRUE(kError, LogId(), tags.size() == seqs.size() && seqs.size() == ids.size(), CoreErrorCodes::kError);
    for (size_t i = 0; i < seqs.size(); ++i)
    {
        CHK_TRUE(kError, LogId(), tags[i] < scopes.size() && seqs[i] < names.size(), CoreErrorCodes::kError);
        fontIDs[tags[i]][names[seqs[i]]].push_back(ids[i]);
    }
    for (size_t at = 0; at < scopes.size(); ++at)
        if (armOf[at] != at)
            fontIDs[at] = fontIDs[armOf[at]];
    return 0;
}

TUInt32 GPluginFacade::LookUpFontsByName(const boost::shared_ptr<GSqliteDatabase>& db, EQueryTarget target,
                                         const std::string& name, const std::vector<TUInt32>& workgroupIDs,
                                         const std::vector<TUInt32>& filterIDs, bool client,
                                         std::vector<TUInt32>& fontIDs)
{
    fontIDs.clear();
    const std::optional<SNameLookupStatement> statement =
        name.empty() ? std::nullopt
                     : NameLookupStatement(TNameLookupShape(static_cast<int>(target), workgroupIDs, filterIDs, client),
                                           target, workgroupIDs, filterIDs);
    std::string sql;
    GSqliteBindValues values;
    if (statement)
    {
        sql = statement->sql;
        values = statement->values;
        const std::string pattern = LikePatternOf(name);
        for (const auto& [index, asPattern] : statement->nameSlots)
            values[index] = GSqliteBindValue(asPattern ? pattern : name);
    }
    else
        CHK_ERR(kError, LogId(), MakeNameLookupSql(target, name, workgroupIDs, filterIDs, sql, values));
    GSqliteResultset rs;
    CHK_ERR(kError, LogId(), db->ExecQuery(&rs, sql, values));
    if (rs.GetRowCount() > 0)
        CHK_ERR(kError, LogId(), rs.GetColumnAsTUInt32Vector(0, fontIDs));
    return 0;
}

TUInt32 GPluginFacade::QueryForFontData(GPluginResultset& outResultset, GPluginFontQuery& query)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->QueryForFontData(outResultset.GetSqliteResultset(), query.GetFontQuery()));
    return 0;
}

// ---- Libraries, permissions, sets and export ----

TUInt32 GPluginFacade::GetAllWorkgroups(GPluginResultset& outResultset, const TColumnSpecs& columnSpecs)
{
    PLUGIN_DATA_FACADE();
    std::vector<GSqliteQuery::SDataColumnSpec> vSqliteColumnSpecs;
    PluginColSpecToSqliteColSpec(columnSpecs, vSqliteColumnSpecs);
    CHK_ERR(kError, LogId(),
            dataFacadePtr->GetAllWorkgroups(outResultset.GetSqliteResultset(), vSqliteColumnSpecs, false));
    return 0;
}

TUInt32 GPluginFacade::QueryForUserWorkgroupPermissions(GPluginResultset& outResultset, const TColumnSpecs& columnSpecs,
                                                        TUInt32 workgroupID)
{
    PLUGIN_DATA_FACADE();
    std::vector<GSqliteQuery::SDataColumnSpec> vSqliteColumnSpecs;
    PluginColSpecToSqliteColSpec(columnSpecs, vSqliteColumnSpecs);
    CHK_ERR(kError, LogId(),
            dataFacadePtr->QueryForUserWorkgroupPermissions(outResultset.GetSqliteResultset(), vSqliteColumnSpecs,
                                                            workgroupID));
    return 0;
}

TUInt32 GPluginFacade::QueryForUserGlobalPermissions(GPluginResultset& outResultset, const TColumnSpecs& columnSpecs)
{
    PLUGIN_DATA_FACADE();
    std::vector<GSqliteQuery::SDataColumnSpec> vSqliteColumnSpecs;
    PluginColSpecToSqliteColSpec(columnSpecs, vSqliteColumnSpecs);
    CHK_ERR(kError, LogId(),
            dataFacadePtr->QueryForUserGlobalPermissions(outResultset.GetSqliteResultset(), vSqliteColumnSpecs));
    return 0;
}

TUInt32 GPluginFacade::CanActivateFontsInWorkgroup(TUInt32 workgroupID, bool& canActivateFonts)
{
    canActivateFonts = false;
    PLUGIN_DATA_FACADE();
    const GSqliteQuery::SDataColumnSpec column = SqliteSpec(GOrchidraColumnID::GetCanActivateFontsColumnName());
    const std::vector<GSqliteQuery::SDataColumnSpec> columnSpecs(1, column);
    GSqliteResultset rs;
    CHK_ERR(kError, LogId(), dataFacadePtr->QueryForUserWorkgroupPermissions(rs, columnSpecs, workgroupID));
    if (rs.GetRowCount() != 1)
        return 0;
    CHK_ERR(kError, LogId(), rs.GetValue(0, column.strColumnId, canActivateFonts));
    return 0;
}

TUInt32 GPluginFacade::GetAllActivationWorkgroupIDs(std::vector<TUInt32>& workgroupIDs)
{
    PLUGIN_DATA_FACADE();
    workgroupIDs.clear();
    const std::vector<GSqliteQuery::SDataColumnSpec> columnSpecs(
        1, SqliteSpec(GOrchidraColumnID::GetWorkgroupIdColumnName()));
    GSqliteResultset resultset;
    const TUInt32 readErr = dataFacadePtr->GetAllWorkgroups(resultset, columnSpecs, false);
    if (readErr != 0)
        return readErr;
    for (unsigned int idx = 0; idx < resultset.GetRowCount(); ++idx)
    {
        unsigned int wgID = 0;
        CHK_ERR(kError, LogId(), resultset.GetValue(idx, GOrchidraColumnID::GetWorkgroupIdColumnName(), wgID));
        bool canActivateFonts = false;
        CHK_ERR(kError, LogId(), CanActivateFontsInWorkgroup(wgID, canActivateFonts));
        if (canActivateFonts)
            workgroupIDs.push_back(wgID);
    }
    return 0;
}

TUInt32 GPluginFacade::CreateTopLevelSet(TUInt32& setID, TUInt32 workgroupID, const std::string& name,
                                         ESetType eSetType, bool isServerPermActive, std::vector<TUInt32>& vFontIDs)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(),
            dataFacadePtr->CreateTopLevelSet(setID, workgroupID, name, eSetType, isServerPermActive, vFontIDs));
    return 0;
}

TUInt32 GPluginFacade::AddFontsToSets(const std::vector<TUInt32>& vFontIDs, const std::vector<TUInt32>& vSetIDs)
{
    PLUGIN_DATA_FACADE();
    std::shared_ptr<GCondition> condition(new GCondition());
    boost::shared_ptr<GFontActivationTaskProxyDelegate> pTaskProxyDelegate(new GFontActivationTaskProxyDelegate(
        boost::shared_ptr<GPluginFontActivationTaskProxy>(new GPluginFontActivationTaskProxy()), condition));
    const GTaskProxy::TProxyPtr taskProxyPtr(pTaskProxyDelegate);
    CHK_ERR(kError, LogId(), dataFacadePtr->AddFontsToSets(vFontIDs, vSetIDs, taskProxyPtr));
    CHK_ERR(kError, LogId(), condition->Wait());
    CHK_ERR(kError, LogId(), pTaskProxyDelegate->GetLastErrorCode());
    return 0;
}

TUInt32 GPluginFacade::CanExportFonts(const std::vector<TUInt32>& vFontIDs, bool& bCanExportFonts)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->CanExportFonts(vFontIDs, bCanExportFonts));
    return 0;
}

TUInt32 GPluginFacade::ExportFonts(const std::vector<TUInt32>& vFontIDs, const std::string& destinationFolder,
                                   TUInt32 workgroupID, bool ignoreUnavailableFonts)
{
    PLUGIN_FONT_MANAGER_FACADE();
    static const std::vector<TUInt32> kEmptyVector;
    std::shared_ptr<GCondition> condition(new GCondition());
    boost::shared_ptr<GFontActivationTaskProxyDelegate> pTaskProxyDelegate(new GFontActivationTaskProxyDelegate(
        boost::shared_ptr<GPluginFontActivationTaskProxy>(new GPluginFontActivationTaskProxy()), condition));
    const GTaskProxy::TProxyPtr taskProxyPtr(pTaskProxyDelegate);
    CHK_ERR(kError, LogId(),
            fontManagerFacade->ExportFonts(vFontIDs, kEmptyVector, kEmptyVector, destinationFolder, workgroupID,
                                           taskProxyPtr, ignoreUnavailableFonts));
    CHK_ERR(kError, LogId(), condition->Wait());
    CHK_ERR(kError, LogId(), pTaskProxyDelegate->GetLastErrorCode());
    return 0;
}

// ---- Panel smart lists ----

TUInt32 GPluginFacade::CreateSmartList(const std::string& name, const std::set<TUInt32>& workgroupIDs,
                                       const std::set<TUInt32>& setIDs, const std::set<TUInt32>& smartSetIDs,
                                       TUInt32& smartListID)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->CreateSmartList(name, workgroupIDs, setIDs, smartSetIDs, smartListID));
    return 0;
}

TUInt32 GPluginFacade::RenameSmartList(TUInt32 smartListID, const std::string& newName)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->RenameSmartList(smartListID, newName));
    return 0;
}

TUInt32 GPluginFacade::SetSmartListQuery(TUInt32 smartListID, const std::set<TUInt32>& workgroupIDs,
                                         const std::set<TUInt32>& setIDs, const std::set<TUInt32>& smartSetIDs)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->SetSmartListQuery(smartListID, workgroupIDs, setIDs, smartSetIDs));
    return 0;
}

TUInt32 GPluginFacade::DeleteSmartList(TUInt32 smartListID)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->DeleteSmartList(smartListID));
    return 0;
}

TUInt32 GPluginFacade::GetAllSmartLists(GPluginResultset& smartLists)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->GetAllSmartLists(smartLists.GetSqliteResultset()));
    return 0;
}

TUInt32 GPluginFacade::GetSmartList(TUInt32 smartListID, std::string& name, std::set<TUInt32>& workgroupIDs,
                                    std::set<TUInt32>& setIDs, std::set<TUInt32>& smartSetIDs)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->GetSmartList(smartListID, name, workgroupIDs, setIDs, smartSetIDs));
    return 0;
}

TUInt32 GPluginFacade::GetPanelSmartListTree(TUInt32 smartListID, std::string& treeXML)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->GetPanelSmartListTree(smartListID, treeXML));
    return 0;
}

TUInt32 GPluginFacade::QueryForSmartListFonts(const std::set<TUInt32>& workgroupIDs, const std::set<TUInt32>& setIDs,
                                              const std::set<TUInt32>& smartSetIDs, GPluginResultset& resultSet)
{
    GSmartListQuery query;
    query.SetQueryWorkgroups(workgroupIDs);
    query.SetQuerySets(setIDs);
    query.SetQuerySmartSets(smartSetIDs);
    const std::vector<GSqliteQuery::SDataColumnSpec> columnSpecs{
        SqliteSpec(GOrchidraColumnID::GetFontFaceIdColumnName()),
        SqliteSpec(GOrchidraColumnID::GetActivationStateColumnName()),
        SqliteSpec(GOrchidraColumnID::GetDisplayNameColumnName()),
        SqliteSpec(GOrchidraColumnID::GetPostscriptNameColumnName()),
        SqliteSpec(GOrchidraColumnID::GetFontLocationColumnName()),
        SqliteSpec(GOrchidraColumnID::GetIsFontLocalColumnName())};
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->QueryForSmartListFonts(query, columnSpecs, resultSet.GetSqliteResultset()));
    return 0;
}

TUInt32 GPluginFacade::QueryForSmartListFonts(TUInt32 smartListID, const TColumnSpecs& columnSpecs,
                                              GPluginResultset& results)
{
    PLUGIN_DATA_FACADE();
    std::vector<GSqliteQuery::SDataColumnSpec> sqliteColumnSpecs;
    PluginColSpecToSqliteColSpec(columnSpecs, sqliteColumnSpecs);
    CHK_ERR(
        kError, LogId(),
        dataFacadePtr->QueryForSmartListFonts((TUInt32)smartListID, sqliteColumnSpecs, results.GetSqliteResultset()));
    return 0;
}

// ---- Previews, web fonts and panel tracking ----

TUInt32 GPluginFacade::GetGoogleFonts(GPluginResultset& outResultset)
{
    PLUGIN_DATA_FACADE();
    GFontQuery fontQuery;
    CHK_ERR(kError, LogId(), fontQuery.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    CHK_ERR(kError, LogId(),
            fontQuery.AddColumn(GOrchidraColumnID::GetDisplayNameColumnName(), GSqliteQuery::eAscending));
    CHK_ERR(kError, LogId(), fontQuery.AddColumn(GOrchidraColumnID::GetPostscriptNameColumnName()));
    CHK_ERR(kError, LogId(), fontQuery.AddColumn(GOrchidraColumnID::GetActivationStateColumnName()));
    CHK_ERR(kError, LogId(), fontQuery.AddColumn(GOrchidraColumnID::GetFontLocationColumnName()));
    CHK_ERR(kError, LogId(), fontQuery.AddColumn(GOrchidraColumnID::GetIsFontLocalColumnName()));
    boost::shared_ptr<GSmartSetQuery> smartSet(new GSmartSetQuery());
    (void)smartSet->AddQueryTerm(kQueryTarget_FontLocation, kQueryOperator_Matches,
                                 GSmartSetQuery::GetStrFont_Google());
    (void)fontQuery.AddSmartSet(smartSet);
    CHK_ERR(kError, LogId(), dataFacadePtr->QueryForFontData(outResultset.GetSqliteResultset(), fontQuery));
    return 0;
}

TUInt32 GPluginFacade::GetIsGoogleWebFontsEnabled(bool& isEnabled)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->GetIsGoogleWebFontsEnabled(isEnabled));
    return 0;
}

TUInt32 GPluginFacade::SetGoogleWebFontsEnabled(bool enable)
{
    PLUGIN_DATA_FACADE();
    CHK_ERR(kError, LogId(), dataFacadePtr->SetGoogleWebFontsEnabled(enable));
    return 0;
}

TUInt32 GPluginFacade::GetRenderedPNGsDirectory(std::string& path)
{
    PLUGIN_FONT_MANAGER_FACADE();
    GFileSystemSpec fileSpec;
    CHK_ERR(kError, LogId(), fontManagerFacade->GetDesignPNGRootFolder(fileSpec));
    path = fileSpec.GetFullPath();
    return 0;
}

TUInt32 GPluginFacade::RenderFontNamePreviewPNGs(const std::set<TUInt32>& highPriorityFonts,
                                                 const std::set<TUInt32>& allFonts, TUInt32 smartListID,
                                                 TUInt32 fontSize, TUInt32 width, TUInt32 height, bool render2x)
{
    PLUGIN_FONT_MANAGER_FACADE();
    CHK_ERR(kError, LogId(),
            fontManagerFacade->RenderFontNamePreviewPNGs(highPriorityFonts, allFonts, smartListID, render2x, fontSize,
                                                         width, height, PNGPreviewRenderedCallback));
    return 0;
}

TUInt32 GPluginFacade::PNGPreviewRenderedCallback(GFontManagerFacade::TPNGMap& pngMap)
{
    GPluginFacade& pluginFacade = *GetSharedInstance();
    // Copied under the lock and called outside it: an unregistration meanwhile
    // cannot destroy the delegate during the call.
    boost::shared_ptr<GOrchidraNotificationHandler> delegate;
    {
        std::lock_guard<std::mutex> guard(PluginInterface::HandlerLock());
        delegate = pluginFacade.notificationHandlerPtr;
    }
    GCHK_IF_(kError, LogId(), !delegate, CoreErrorCodes::kNullPointer, "(pluginFacade.notificationHandlerPtr) == NULL");
    static_cast<GNotificationHandlerDelegate*>(delegate.get())->HandlePreviewPNGsRendered(pngMap);
    return 0;
}

TUInt32 GPluginFacade::TrackFontPanelClick(TUInt32 fontID, const std::string& version)
{
    PLUGIN_DATA_FACADE();
    CHK_NULL(kError, LogId(), dataFacadePtr, CoreErrorCodes::kNullPointer);
    CHK_ERR(kError, LogId(), dataFacadePtr->TrackFontPanelClick(fontID, version, GOrchidraSdk::GetSDKHostType()));
    return 0;
}
