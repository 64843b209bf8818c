// Attribute commands and activation against the real Typewarden in the
// test's sandbox: the order of the lists, the agent's refusals, deleting
// around a locked attribute, a rename across a killed agent, and DejaVu
// faces activated and deactivated by the operation that follows the task.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "AddFontOperation.h"
#include "AttributeOperations.h"
#include "CoreAgentController.h"
#include "CoreAgentUtils.h"
#include "FcAgentProcess.h"
#include "FontActivationChangeOperation.h"
#include "FontProxies.h"
#include "GAddFontLocation.h"
#include "GAgentConstants.h"
#include "GFontManagerConstants.h"
#include "GMacOrchidraTaskProxy.h"
#include "FmTestSandbox.h"
#include "GOrchidraSdk.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GUserDefaults.h"
#include "IMainWindowContext.h"
#include "NullProxyCache.h"
#include "LibraryProxies.h"
#include "OperationQueue.h"
#include "UiTestSupport.h"

namespace
{
namespace fs = std::filesystem;
// The tests that need these fonts skip themselves when the folder, or the one file they use, is
// absent.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu";

// An item cache that names every font by its id, so the operation can name
// the font in process.
class NamingCache : public NullProxyCache
{
public:
    // Returns a new proxy on each call and never null, whatever the id. Id 12 gives "Face 12", and
    // the activation test looks for that prefix in the operation's messages.
    std::shared_ptr<FontProxy> getFontProxyForID(TUInt32 fontID) override
    {
        auto font = std::make_shared<FontProxy>();
        font->setCoreAgentID(fontID);
        font->setMenuAKADisplayName("Face " + std::to_string(fontID));
        return font;
    }
};

// A preview record as the preview panes make it.
class PreviewRecord : public IPreviewActivationInfo
{
public:
    // Declares the finished hook alone, which is the one callback this record implements.
    unsigned declaredHooks() const override { return kHook_TaskFinished; }
    void setOrchidraTaskProxy(const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy) override { mProxy = proxy; }
    const boost::shared_ptr<GMacOrchidraTaskProxy>& orchidraTaskProxy() const override { return mProxy; }
    void setActivationToken(TUInt64 token) override { mToken = token; }
    TUInt64 activationToken() const override { return mToken; }
    // A pending activation's end, on the main thread: its status and, on
    // success, its token, as the preview panes' records read them.
    void taskFinished(const GDictionaryPtr& result) override
    {
        // Set before the result is read, so a wait on this flag ends for a null or failed result
        // too; the status then stays empty and the token keeps its earlier value.
        finished = true;
        const GDictValue* status = result ? result->Get(CoreAgentUtils::kErrorCodeStrKey) : nullptr;
        // The member needs "this->" here because the local pointer of the same name hides it.
        if (status != nullptr && status->GetString() != nullptr)
            this->status = *status->GetString();
        // The token sits one level down, in the data dictionary of the result. Each step is
        // checked for null, so a result without data or without a token leaves mToken as it was.
        const GDictValue* data = result ? result->Get(CoreAgentUtils::kErrorCodeDataDictKey) : nullptr;
        const GDictionaryPtr dataDict = data != nullptr ? data->GetDictionary() : nullptr;
        const GDictValue* token =
            dataDict ? dataDict->Get(GFontManagerConstants::GetNotificationDataKey_ActivationToken()) : nullptr;
        if (token != nullptr)
            mToken = token->GetUInt64();
    }

    bool finished = false;
    std::string status;

private:
    boost::shared_ptr<GMacOrchidraTaskProxy> mProxy;
    // Zero stands for no token yet; the preview test relies on this when it expects a nonzero
    // value at the end.
    TUInt64 mToken = 0;
};

// The main window: its selected library, and its conflict window recorded.
class ConflictRecorder : public IMainWindowContext
{
public:
    void* GetWindow() override { return nullptr; }
    GDictionaryPtr uiStateDictionary() override { return GDictionary::Make(); }
    // Null until AddDejaVu selects the library it has just made.
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return selected; }
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32) override { return nullptr; }
    bool userGlobalPermissionForKey(const std::string&) override { return false; }
    void showCantActivateWindowWithConflicts(const std::vector<TUInt32>& notActivated,
                                             const std::vector<TUInt32>& activatedOverConflict) override
    {
        // Joins both lists into one entry per call, the fonts not activated first. A call with {5}
        // and {6} is recorded as {5, 6}, so the number of entries is the number of times the
        // window was asked for.
        std::vector<TUInt32> all = notActivated;
        all.insert(all.end(), activatedOverConflict.begin(), activatedOverConflict.end());
        shown.push_back(all);
    }
    std::vector<std::vector<TUInt32>> shown;
    std::shared_ptr<WorkgroupProxy> selected;
};

// Runs each test against an agent process of its own, with a controller on top and the recorder as
// main window. Commands go through mController; work that outlives the call runs in the
// OperationQueue, so a test waits with TasksDone before it reads the outcome.
class RealAgentCommandsTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // A static local, so the SDK is initialized once per process and later tests reuse the
        // stored result. If that one call fails, each test of this fixture stops at the assertion
        // below.
        static const TUInt32 started =
            GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0);
        ASSERT_EQ(0u, started);
        mAgent = std::make_unique<FcAgentProcess>();
        ASSERT_TRUE(mAgent->StartService());
        // Stands in for launching the agent when the controller asks the shell for it. A request
        // while the agent still runs changes nothing; after an exit the old process object is
        // replaced by a newly started one.
        mShell->onLaunch = [this]
        {
            if (!mAgent->HasExited())
                return;
            mAgent = std::make_unique<FcAgentProcess>();
            EXPECT_TRUE(mAgent->StartService());
        };
        // Installed before the controller is created, so that the naming cache is already there
        // whenever the controller asks for one.
        CoreAgentController::setProxyCacheFactory([](const std::shared_ptr<CoreAgentController>&)
                                                  { return std::make_shared<NamingCache>(); });
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
        mWindow = std::make_shared<ConflictRecorder>();
        GMainWindowContext::Install(mWindow);
    }
    void TearDown() override
    {
        // Test bodies register observers under this fixture whose lambdas refer to locals of the
        // body. Those locals are gone by now, so the observers must go before anything below can
        // post a notification.
        GNotificationCenter::Default().RemoveObserver(this);
        GMainWindowContext::Install(nullptr);
        mController.reset();
        CoreAgentController::setProxyCacheFactory(nullptr);
        CoreAgentController::setPreviewActivationInfoFactory(nullptr);
        OperationQueue::prepareToBeDeallocated();
        // Cleared before the agent is stopped, so its end cannot lead to a relaunch, and because
        // the lambda holds a pointer to this fixture.
        mShell->onLaunch = nullptr;
        // An agent that has already exited, as after the kill in the rename test, is neither
        // signalled nor waited for.
        if (mAgent && !mAgent->HasExited())
        {
            mAgent->Signal(SIGTERM);
            (void)mAgent->WaitForExit();
        }
        mAgent.reset();
        UiServicesTest::TearDown();
    }

    bool TasksDone()
    {
        // True means only that the queue ran empty before the limit, not that the tasks succeeded;
        // callers check the outcome themselves.
        return TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }, 60000);
    }

    template <typename TProxy>
    std::shared_ptr<TProxy> Added(const std::string& name)
    {
        // A refused add is reported but does not stop the test: the proxy is returned either way.
        // The error may be null, hence the 0 printed in its place.
        auto attribute = std::make_shared<TProxy>();
        attribute->setName(name);
        CoreAgentController::TError error;
        EXPECT_TRUE(mController->addAttribute(attribute, &error)) << name << " " << (error ? error->code : 0);
        return attribute;
    }

    // The DejaVu faces added to a new library of their own, which the main
    // window then has selected; their ids.
    // The faces of the folder, copied into the vault or left in place.
    std::vector<TUInt32> AddDejaVu(const std::string& folder = kDejaVu, TSInt32 location = kAddFontLocation_Vault)
    {
        auto library = std::make_shared<WorkgroupProxy>();
        // The counter is shared by all tests of the process, so libraries are named "DejaVu 1",
        // "DejaVu 2" and so on. The conflict test calls this twice and needs two distinct names.
        library->setName("DejaVu " + std::to_string(++sLibraries));
        CoreAgentController::TError error;
        EXPECT_TRUE(mController->addANewLibrary(library, 3, &error));
        // Selected before the fonts are added, and left selected afterwards for the activations
        // that follow.
        mWindow->selected = library;
        // Observed before the add starts; an end announced early would otherwise be missed and the
        // wait below would run to its limit.
        const auto done = Observe(AddFontOperation::kNotification_FontAddingDone);
        mController->addFontFiles({folder}, library->workgroupID(), std::nullopt, location, false, false);
        EXPECT_TRUE(TurnUntil([&] { return !done->empty(); }, 100000));
        std::vector<TUInt32> ids;
        // If the end never came or carried no info, the list stays empty, which is why callers
        // assert on its size before using an id.
        if (!done->empty() && done->front().userInfo)
            for (const GDictValue& id :
                 *done->front().userInfo->Get(AddFontOperation::kNotification_AddedFontIDs)->GetArray())
                ids.push_back(id.GetUInt32());
        // Removes the observer of this one notification, so a second call starts with a single new
        // one while the test's other observers stay.
        GNotificationCenter::Default().RemoveObserver(this, AddFontOperation::kNotification_FontAddingDone, nullptr);
        return ids;
    }

    // How many DejaVu files fc-list lists outside the system's folders:
    // the faces the agent activated.
    static size_t ActiveDejaVuFiles() { return UiActiveFontFiles("DejaVu"); }

    // Keeps the order and any duplicates of the input, so a test can check the sorting of its own
    // names even if the agent lists others between them.
    static std::vector<std::string> Only(const std::vector<std::string>& names, const std::set<std::string>& wanted)
    {
        std::vector<std::string> kept;
        for (const std::string& name : names)
            if (wanted.count(name))
                kept.push_back(name);
        return kept;
    }

    static inline int sLibraries = 0;
    std::unique_ptr<FcAgentProcess> mAgent;
    std::shared_ptr<CoreAgentController> mController;
    std::shared_ptr<ConflictRecorder> mWindow;
};
}  // namespace

TEST_F(RealAgentCommandsTest, NamesComeSortedWithoutRegardToCase)
{
    // Added out of order and with one capital. A plain byte comparison would put "Banana" first,
    // since 'B' is 66 and 'a' is 97, so the expected order below fails if case counts.
    for (const char* name : {"cherry", "apple", "Banana"})
        (void)Added<KeywordProxy>(name);
    CoreAgentController::TError error;
    const CoreAgentController::TNameList names = mController->getKeywordNames(&error);
    ASSERT_TRUE(names) << (error ? error->code : 0);
    EXPECT_EQ((std::vector<std::string>{"apple", "Banana", "cherry"}), Only(*names, {"apple", "Banana", "cherry"}));
    const auto keywords = mController->getKeywords(&error);
    ASSERT_TRUE(keywords);
    std::vector<std::string> listed;
    for (const auto& keyword : *keywords)
        listed.push_back(keyword->name());
    // Compares the unfiltered lists: the names and the full keyword proxies must agree in order
    // and in number.
    EXPECT_EQ(*names, listed);
}

TEST_F(RealAgentCommandsTest, ADuplicateKeywordIsRefusedAndKeepsTheId)
{
    (void)Added<KeywordProxy>("apple");
    auto again = std::make_shared<KeywordProxy>();
    again->setName("apple");
    // A recognizable id set beforehand, so that a refused add which still wrote to the proxy would
    // show in the last check.
    again->setAttributeID(4242);
    CoreAgentController::TError error;
    EXPECT_FALSE(mController->addAttribute(again, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(0x09000000u, error->code);
    EXPECT_EQ(4242u, again->attributeID());
}

TEST_F(RealAgentCommandsTest, ALockedStyleIsLeftOutOfADeletion)
{
    const auto locked = Added<StyleProxy>("Kept style");
    const auto open = Added<StyleProxy>("Dropped style");
    // Locked after it was added, on the very proxy handed to the deletion.
    locked->setLocked(true);
    CoreAgentController::TError error;
    // The call succeeds although one of the two is locked: the locked style is left out and the
    // open one still goes. The names are read only after the queue is empty, when the deletion has
    // run.
    ASSERT_TRUE(mController->deleteAttribute({locked, open}, &error));
    ASSERT_TRUE(TasksDone());
    const CoreAgentController::TNameList names = mController->getStyleNames(&error);
    ASSERT_TRUE(names);
    EXPECT_EQ(std::vector<std::string>{"Kept style"}, Only(*names, {"Kept style", "Dropped style"}));
}

TEST_F(RealAgentCommandsTest, ARenameAcrossAKilledAgentRelaunchesItAndIsRepeated)
{
    const auto keyword = Added<KeywordProxy>("before");
    // SIGKILL gives the agent no chance to shut down in order. Waiting for the exit matters too:
    // the launch hook returns without doing anything while the agent does not yet count as exited.
    mAgent->Signal(SIGKILL);
    ASSERT_TRUE(mAgent->WaitForExit());
    keyword->setName("after");
    CoreAgentController::TError error;
    EXPECT_TRUE(mController->renameAttribute(keyword, &error)) << (error ? error->code : 0);
    // Exactly one launch, and no alert: the rename recovers without the user seeing anything.
    EXPECT_EQ(1, mShell->launches.load());
    EXPECT_TRUE(mAlerts->Shown().empty());
    const CoreAgentController::TNameList names = mController->getKeywordNames(&error);
    ASSERT_TRUE(names);
    // "after" alone shows that the existing keyword was renamed. Had the repeat added a second
    // one, "before" would still be listed; had the change been lost, "after" would be absent.
    EXPECT_EQ(std::vector<std::string>{"after"}, Only(*names, {"before", "after"}));
}

TEST_F(RealAgentCommandsTest, AnAssignmentAnnouncesItsEndAfterTheBaseFinished)
{
    if (!fs::is_directory(kDejaVu))
        GTEST_SKIP() << "no DejaVu fonts";
    const std::vector<TUInt32> ids = AddDejaVu();
    ASSERT_FALSE(ids.empty());
    std::vector<std::string> order;
    // Registered once AddDejaVu has returned, so ends announced during the adding are not in the
    // list. Both observers write to one vector, which is what makes their order comparable.
    GNotificationCenter::Default().AddObserver(this, Operation::kNotification_OperationDone, nullptr,
                                               [&](const GNotification&) { order.push_back("done"); });
    GNotificationCenter::Default().AddObserver(
        this, AddAttributeToFontOperation::kNotification_AddAttributeToFontsDone, nullptr,
        [&](const GNotification&)
        {
            // The queue is sampled inside the callback, because later it would be empty in either
            // case. "assigned, queued" would mean that the announcement came while an operation
            // was still in the queue.
            order.push_back(OperationQueue::sharedInstance()->operationArray().empty() ? "assigned, dequeued"
                                                                                       : "assigned, queued");
        });
    const auto keyword = Added<KeywordProxy>("assigned");
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(ids.front());
    CoreAgentController::TError error;
    ASSERT_TRUE(mController->assignAttribute(keyword, {font}, 0, &error)) << (error ? error->code : 0);
    // Waits for two entries, but the comparison below takes the whole vector, so a third one
    // arriving in time would fail it as well.
    ASSERT_TRUE(TurnUntil([&] { return order.size() >= 2; }, 30000));
    EXPECT_EQ((std::vector<std::string>{"done", "assigned, dequeued"}), order);
}

TEST_F(RealAgentCommandsTest, DejaVuFacesActivatedThenDeactivated)
{
    if (!fs::is_directory(kDejaVu))
        GTEST_SKIP() << "no DejaVu fonts";
    const std::vector<TUInt32> ids = AddDejaVu();
    // The test takes the first two ids by position, so fewer would make the iterator range below
    // invalid.
    ASSERT_GE(ids.size(), 2u);
    // Gives the two titles known texts to compare with.
    mStrings->Set("ProgressStrings", "ProgressTitle_Preparing", "Preparing");
    mStrings->Set("ProgressStrings", "ProgressTitle_DeactivatingFonts", "Deactivating");

    // What the operation showed, sampled at each of its updates.
    std::vector<std::string> titles;
    std::vector<std::string> messages;
    GNotificationCenter::Default().AddObserver(this, Operation::kNotification_OperationValuesUpdated, nullptr,
                                               [&](const GNotification& n)
                                               {
                                                   // The pointer form of any_cast yields null for an
                                                   // object of another type instead of throwing, and
                                                   // such a notification is skipped.
                                                   const TOperationPtr* operation =
                                                       std::any_cast<TOperationPtr>(&n.object);
                                                   if (!operation)
                                                       return;
                                                   // A missing title or message is recorded as an empty
                                                   // string, so each update adds one entry to both
                                                   // lists.
                                                   titles.push_back((*operation)->titleString().value_or(""));
                                                   messages.push_back((*operation)->messageString().value_or(""));
                                               });
    const auto activated = Observe("Notification_FontActivationChangedCompleted");
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    // A baseline, since DejaVu files may already be listed. Activation must raise it by exactly
    // two and deactivation must bring it back.
    const size_t listedBefore = ActiveDejaVuFiles();
    const std::vector<CoreAgentController::TFontOrID> fonts(ids.begin(), ids.begin() + 2);
    CoreAgentController::TError error;
    ASSERT_TRUE(mController->activateFonts(fonts, 4, true, true, &error)) << (error ? error->code : 0);
    ASSERT_TRUE(TasksDone());
    // Waited for separately: an empty queue does not by itself show that the completion has been
    // announced.
    ASSERT_TRUE(TurnUntil([&] { return !activated->empty(); }, 30000));
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ("Preparing", titles.front());
    // rfind with position 0 matches only at the start of the string, so this is a prefix test. The
    // prefix comes from NamingCache, which shows that the operation named its fonts through the
    // cache.
    EXPECT_NE(messages.end(), std::find_if(messages.begin(), messages.end(),
                                           [&](const std::string& m) { return m.rfind("Face ", 0) == 0; }));
    const std::vector<GDictValue>* changes =
        activated->front().userInfo->Get("kFontNotificationFontInfoArrayKey")->GetArray();
    ASSERT_TRUE(changes);
    EXPECT_FALSE(changes->empty());
    EXPECT_TRUE(errors->empty());
    EXPECT_EQ(listedBefore + 2, ActiveDejaVuFiles());

    // The observer stays registered, so the old titles are dropped here; what the search below
    // finds then comes from the deactivation.
    titles.clear();
    std::vector<std::shared_ptr<FontProxy>> proxies;
    for (size_t i = 0; i < 2; ++i)
    {
        proxies.push_back(std::make_shared<FontProxy>());
        proxies.back()->setCoreAgentID(ids[i]);
    }
    ASSERT_TRUE(mController->deactivateFonts(proxies, &error));
    ASSERT_TRUE(TasksDone());
    EXPECT_NE(titles.end(), std::find(titles.begin(), titles.end(), "Deactivating"));
    EXPECT_EQ(listedBefore, ActiveDejaVuFiles());
    CoreAgentController::TError readError;
    // Both ids must come back, in the order asked, so the agent's own record is checked as well as
    // the files listed by fc-list.
    EXPECT_EQ((std::vector<TUInt32>{ids[0], ids[1]}),
              mController->getFontIDsNotActivated({ids[0], ids[1]}, &readError));
}

TEST_F(RealAgentCommandsTest, AnInactiveFaceIsPreviewedByItsTokenUntilReleased)
{
    if (!fs::is_directory(kDejaVu))
        GTEST_SKIP() << "no DejaVu fonts";
    const std::vector<TUInt32> ids = AddDejaVu();
    ASSERT_FALSE(ids.empty());
    // From here on each record the controller gets from the factory is a PreviewRecord, which the
    // cast further down depends on. TearDown takes the factory away again.
    CoreAgentController::setPreviewActivationInfoFactory([](const std::shared_ptr<FontProxy>&)
                                                         { return std::make_shared<PreviewRecord>(); });
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(ids.front());
    // The agent's work on the added faces may hold the database for a
    // second or more; a preview activation then goes pending rather than
    // wait for it, and its end comes through the record's task hook.
    std::shared_ptr<IPreviewActivationInfo> info;
    const TUInt32 code = mController->previewActivateFont(font, &info);
    ASSERT_TRUE(code == CoreAgentController::kPreviewActivated || code == CoreAgentController::kPreviewPending)
        << code;
    ASSERT_TRUE(info);
    if (code == CoreAgentController::kPreviewActivated)
    {
        // Complete: the record needs no callbacks.
        EXPECT_FALSE(info->orchidraTaskProxy());
    }
    else
    {
        // A pending activation has to carry its task proxy, where a completed one has none.
        EXPECT_TRUE(info->orchidraTaskProxy());
        // The static cast is valid because the factory above makes this type and no other.
        const auto record = std::static_pointer_cast<PreviewRecord>(info);
        ASSERT_TRUE(TurnUntil([&] { return record->finished; }, 60000)) << "the pending activation never ended";
        EXPECT_EQ(GAgentConstants::kStrFault_successOK, record->status);
    }
    // Holds on both paths: a completed activation has its token when the call returns, a pending
    // one receives it in taskFinished, which has run by now.
    EXPECT_NE(0u, info->activationToken());
    // The release goes by the font, not by the token; both this and the quitting call must report
    // 0.
    EXPECT_EQ(0u, mController->previewDeactivateFont(font, true));
    EXPECT_EQ(0u, mController->fontPreviewProcessQuitting());
}

TEST_F(RealAgentCommandsTest, ARenamedCopyOfAnActiveFaceIsOneConflictWhenAsked)
{
    const fs::path sans = fs::path(kDejaVu) / "DejaVuSans.ttf";
    if (!fs::exists(sans))
        GTEST_SKIP() << "no DejaVu Sans";
    // A folder of its own with a single file, so that adding it yields exactly one id.
    const fs::path original = fs::path(FmTestMakeTempFolder("original")) / "Original";
    fs::create_directories(original);
    fs::copy_file(sans, original / "DejaVuSans.ttf");
    const std::vector<TUInt32> active = AddDejaVu(original.string());
    ASSERT_EQ(1u, active.size());
    CoreAgentController::TError error;
    // The original must be active before the copy is tried, otherwise there would be nothing to
    // conflict with.
    ASSERT_TRUE(mController->activateFonts({active.front()}, 4, true, true, &error));
    ASSERT_TRUE(TasksDone());

    const fs::path renamed = fs::path(FmTestMakeTempFolder("renamed")) / "Renamed";
    fs::create_directories(renamed);
    fs::copy_file(sans, renamed / "RenamedSans.ttf");
    // Left in place: in the vault the copy would be the same face (the vault
    // keeps one file per foundry, name, version and glyph checksum).
    const std::vector<TUInt32> copies = AddDejaVu(renamed.string(), kAddFontLocation_InPlace);
    ASSERT_EQ(1u, copies.size());
    // Distinct ids show that the copy was taken in as a second face and not matched to the first;
    // the conflict below depends on it.
    ASSERT_NE(active.front(), copies.front());

    const std::shared_ptr<ConflictRecorder> window = mWindow;
    // Both settings run on the same pair of faces. Each turn ends by deactivating the copy, so the
    // second starts from the same state as the first.
    for (const bool notify : {false, true})
    {
        SCOPED_TRACE(notify ? "told of conflicts" : "not told");
        ASSERT_EQ(0u, GUserDefaults::Standard().SetBool(FontActivationChangeOperation::kNotifyFontConflictKey, notify));
        // Drops what earlier activations or the previous turn recorded, so the counts below
        // concern this activation alone.
        window->shown.clear();
        ASSERT_TRUE(mController->activateFonts({copies.front()}, 4, false, false, &error));
        ASSERT_TRUE(TasksDone());
        // The window is queued behind the finish, which has run.
        while (mMainThread->RunPending() > 0)
        {
        }
        if (notify)
        {
            // One window for one activation, naming only the copy; the face that was already
            // active is not listed.
            ASSERT_EQ(1u, window->shown.size());
            EXPECT_EQ(std::vector<TUInt32>{copies.front()}, window->shown.front());
        }
        else
            EXPECT_TRUE(window->shown.empty());
        // The lambda is called on the spot to build a proxy that carries just the copy's id, since
        // this call is given proxies where activateFonts was given ids.
        ASSERT_TRUE(mController->deactivateFonts({[&]
                                                  {
                                                      auto font = std::make_shared<FontProxy>();
                                                      font->setCoreAgentID(copies.front());
                                                      return font;
                                                  }()},
                                                 &error));
        ASSERT_TRUE(TasksDone());
    }
    (void)GUserDefaults::Standard().Remove(FontActivationChangeOperation::kNotifyFontConflictKey);
}
