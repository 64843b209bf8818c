// The library and set editing commands against the fake agent, as one
// table: what each sends (action and request keys, in order, duplicates
// kept), what it answers, and what it leaves out. Then the cloud warning of
// a copy and the corruption check's id list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <sstream>

#include "AttributeProxies.h"
#include "CorruptFontsCheckOperation.h"
#include "FontProxies.h"
#include "LibraryTestSupport.h"
#include "RemoveFontsFromSetsOperation.h"

namespace
{
typedef std::vector<std::shared_ptr<SetProxy>> TSets;
typedef std::vector<std::shared_ptr<FontProxy>> TFonts;

// SetUp registers a plain reply with code 0 for these names, and that reply is what ends an
// accepted task. A command whose action gets no answer would keep the operation queue from
// emptying, and Sent() would time out. createWorkgroup is not in the list because its reply must
// also carry an id.
const char* const kTaskActions[] = {"deleteFontsFromWorkgroup",
                                    "deleteWorkgroup",
                                    "deleteAllTemporaryFonts",
                                    "getCorruptFontsByIDs",
                                    "createTopLevelSet",
                                    "deleteSets",
                                    "deleteSmartSets",
                                    "copySetToSet",
                                    "copySetToWorkgroup",
                                    "moveSetToSet",
                                    "moveSetToWorkgroup",
                                    "addFontsToSets",
                                    "moveFonts",
                                    "removeFontsFromSets",
                                    "renameWorkgroup",
                                    "renameSet",
                                    "addFontsToWorkgroup"};

// The proxy exists in memory only. A command whose check reads the database sees the FontSet rows
// instead, so the id has to match a row written by the test. The default library is spelled 101
// because kLocal is a protected member of the fixture and out of reach for a free function.
std::shared_ptr<SetProxy> Set(TUInt32 id, TUInt32 workgroupID = 101)
{
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(id);
    set->setParentWorkgroupID(workgroupID);
    set->setName("Set " + std::to_string(id));
    return set;
}

// Returned through the base pointer so that static and smart sets can be mixed in one TSets. No
// library or name is set, so the commands under test have to sort it out by its kind.
std::shared_ptr<SetProxy> SmartSet(TUInt32 id)
{
    auto set = std::make_shared<SmartSetProxy>();
    set->setCoreAgentID(id);
    return set;
}

// Carries nothing but the id. The family, library and location of a face come from the rows SetUp
// writes, so Font(3) counts as temporary through its row and not through this proxy.
std::shared_ptr<FontProxy> Font(TUInt32 id)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    return font;
}

// The type is left unset, since addANewLibrary takes it as a separate argument. The tests pass id
// 0 for a library that has yet to be created.
std::shared_ptr<WorkgroupProxy> Library(TUInt32 id, const std::string& name)
{
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(id);
    library->setName(name);
    return library;
}

// A request as "action key=value ...", keys sorted; one item as itself,
// several as [a,b].
std::string Describe(const GKVMessage& message)
{
    std::ostringstream out;
    out << message.GetMessageAction();
    // A request may come without data; the text is then just the action, as in
    // "deleteAllTemporaryFonts".
    const GKVTree* data = message.GetMessageData();
    std::vector<std::string> keys;
    if (data != nullptr)
        data->GetKeys(keys);
    // Sorting makes the text independent of the order in which the keys are returned. Capitals
    // sort before small letters, so WorkgroupID stands before fontIDs in the expected strings. The
    // items inside a value are not sorted, which keeps the order and duplicates a command sent
    // visible.
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys)
    {
        const GValue* value = data->GetValuePtrForKey(key);
        out << " " << key << "=";
        std::string text;
        // A list of one id and a single value print alike: both give setIDs=10. An expectation
        // without brackets therefore does not tell which of the two was sent.
        if (value->GetCount() == 1 && value->GetValueAsUTF8String(text) == 0)
        {
            out << text;
            continue;
        }
        // Values with several items come here, and so do those with none. For an empty list the
        // loop adds nothing and the text is "[]", which tells it apart from a key that was not
        // sent at all.
        std::vector<unsigned int> ids;
        (void)value->GetULongVectorValue(ids);
        out << "[";
        for (size_t i = 0; i < ids.size(); ++i)
            out << (i ? "," : "") << ids[i];
        out << "]";
    }
    return out.str();
}

// Adds fixed rows, prepared agent replies and a log of requests to the base fixture. The tests
// compare that log as text, so changing a row or a reply here can change what several of them
// expect.
class LibraryCommandsTest : public LibraryCommandTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the controller and mWindow used below are created in it.
        LibraryCommandTest::SetUp();
        // Faces 1 and 2 are one family; face 3 was added temporarily. Set 10
        // holds faces 1 and 3, set 11 face 2.
        WriteRows(BaseRows() + FaceRow(1, kLocal, "1", kFamilyGroup) + FaceRow(2, kLocal, "1", kFamilyGroup) +
                  FaceRow(3, kLocal, "3") +
                  "INSERT INTO FontSet (id, workgroup_id, name, lineage, type) VALUES (10, 101, 'Set 10', '/', 0), "
                  "(11, 101, 'Set 11', '/', 0);"
                  "INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 10), (3, 10), (2, 11);");
        // The ids and types repeat the FontWorkgroup rows of BaseRows(), 101 with type 3 and 102
        // with type 10. The window's answer and the database must agree on which library is the
        // cloud one.
        mWindow->AddLibrary(kLocal, 3);
        mWindow->AddLibrary(kCloud, 10);
        for (const char* action : kTaskActions)
            mAgent.ReplyWithCode(action, 0);
        // A creation reply needs the new id beside the success code. 77 is no id used elsewhere in
        // these tests, so it cannot be mistaken for one the caller passed in.
        GKVTree created;
        created.SetValueForKey(GValue(0u), "TModuleErrorCode");
        created.SetValueForKey(GValue(77u), "WorkgroupID");
        mAgent.ReplyWithData("createWorkgroup", created);
        GKVTree createdSet;
        createdSet.SetValueForKey(GValue(0u), "TModuleErrorCode");
        createdSet.SetValueForKey(GValue(78u), "SetID");
        mAgent.ReplyWithData("createTopLevelSet", createdSet);
    }

    // The requests since the last call, described, handshakes and
    // subscriptions (a task's progress subscription ends with it) left out.
    std::vector<std::string> Sent()
    {
        // The agent's answers end the accepted tasks, so by then it has
        // every request.
        EXPECT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }));
        std::vector<std::string> sent;
        for (const GFakeAgent::SReceived& received : mAgent.GetReceived())
        {
            // These requests belong to the connection and to progress reporting, and their number
            // and timing do not depend on the command under test. Leaving them in would make the
            // exact comparisons unstable.
            const std::string action = received.message.GetMessageAction();
            if (action == "handshake" || action == "registerForNotifications" ||
                action == "unregisterForNotifications" || action == "getDatabaseSchemaVersion")
                continue;
            sent.push_back(Describe(received.message));
        }
        // Emptying the log makes the next call start from here. Tests use this by calling Sent()
        // once for its effect alone, to drop whatever came before the command they check.
        mAgent.ClearReceived();
        return sent;
    }
};
}  // namespace

// Runs the whole table on one controller and one database. The agent just answers with the
// prepared replies, so a deletion leaves the rows alone and later cases can still name set 10.
TEST_F(LibraryCommandsTest, EachCommandSendsItsActionWithItsIds)
{
    struct SCase
    {
        const char* name;
        // The error pointer is handed through so that a case can also ignore it and pass nullptr,
        // as one of the addANewLibrary cases does.
        std::function<bool(CoreAgentController&, CoreAgentController::TError*)> run;
        // True does not mean that something was sent: deleting no sets returns true with an empty
        // request list, while adding no fonts returns false.
        bool result;
        std::vector<std::string> sent;
        // Zero beside a request in sent means that the command talked to the agent without an
        // operation, as the renames and the library creation do.
        size_t queued;  // operations accepted
    };
    const std::vector<SCase> cases = {
        {"deleteFonts from a library (the facade sends each font once)",
         [](auto& c, auto* e) {
             // Font 3 is passed twice and out of order, and the request carries [1,3]. The copy of
             // sets further down differs: it keeps [11,11].
             return c.deleteFonts(TFonts{Font(3), Font(1), Font(3)}, kLocal, e);
         },
         true,
         {"deleteFontsFromWorkgroup WorkgroupID=101 fontIDs=[1,3]"},
         1},
        {"deleteFontsWithIDs sends an empty list",
         [](auto& c, auto* e) { return c.deleteFontsWithIDs({}, kLocal, e); },
         true,
         {"deleteFontsFromWorkgroup WorkgroupID=101 fontIDs=[]"},
         1},
        {"addANewLibrary of type 3",
         [](auto& c, auto* e) { return c.addANewLibrary(Library(0, "Mine"), 3, e); },
         true,
         {"createWorkgroup WorkgroupType=3 name=Mine"},
         0},
        {"addANewLibrary of a cloud type sends nothing",
         [](auto& c, auto* e) { return c.addANewLibrary(Library(0, "Cloud"), 10, e); },
         false,
         {},
         0},
        {"addANewLibrary without an error pointer sends nothing",
         [](auto& c, auto*) { return c.addANewLibrary(Library(0, "Mine"), 3, nullptr); },
         false,
         {},
         0},
        {"renameLibrary",
         [](auto& c, auto* e) { return c.renameLibrary(Library(kLocal, "Renamed"), e); },
         true,
         {"renameWorkgroup WorkgroupID=101 name=Renamed"},
         0},
        {"deleteLibrary",
         [](auto& c, auto* e) { return c.deleteLibrary(Library(kCloud, "Cloud"), e); },
         true,
         {"deleteWorkgroup WorkgroupID=102"},
         1},
        {"removeAllTemporaryFonts",
         [](auto& c, auto* e) { return c.removeAllTemporaryFonts(e); },
         true,
         {"deleteAllTemporaryFonts"},
         1},
        {"renameSet",
         [](auto& c, auto* e)
         {
             // The new name travels in the proxy: it replaces "Set 10" before the call, and the
             // command sends what the proxy holds at that moment.
             auto set = Set(10);
             set->setName("Renamed");
             return c.renameSet(set, e);
         },
         true,
         {"renameSet SetID=10 SetName=Renamed"},
         0},
        {"deleteSets: static first, then smart, deep delete NO",
         [](auto& c, auto* e) {
             // The smart set is put first on purpose, yet its request goes out last. The static
             // ids keep the order of the caller, [11,10], so they are not sorted the way font ids
             // are. Two requests make two operations.
             return c.deleteSets(TSets{SmartSet(20), Set(11), Set(10)}, e);
         },
         true,
         {"deleteSets isDeepDelete=false setIDs=[11,10]", "deleteSmartSets setIDs=20"},
         2},
        {"deleteSets of smart sets only",
         [](auto& c, auto* e) { return c.deleteSets(TSets{SmartSet(20)}, e); },
         true,
         {"deleteSmartSets setIDs=20"},
         1},
        {"deleteSets of nothing", [](auto& c, auto* e) { return c.deleteSets(TSets{}, e); }, true, {}, 0},
        {"deepDelete sends YES, smart sets left out",
         [](auto& c, auto* e) {
             // Here the smart set gets no request of its own, unlike in deleteSets, where it leads
             // to a deleteSmartSets.
             return c.deepDeleteFontsAndSetsInSets(TSets{Set(10), SmartSet(20)}, kLocal, e);
         },
         true,
         {"deleteSets isDeepDelete=true setIDs=10"},
         1},
        {"deepDelete of nothing is still sent",
         [](auto& c, auto* e) { return c.deepDeleteFontsAndSetsInSets(TSets{}, kLocal, e); },
         true,
         {"deleteSets isDeepDelete=true setIDs=[]"},
         1},
        {"copySets to a set",
         [](auto& c, auto* e) {
             // The same set twice shows that nothing removes duplicates on this path.
             return c.copySets(TSets{Set(11), Set(11)}, Set(10), e);
         },
         true,
         {"copySetToSet destID=10 srcID=[11,11]"},
         1},
        {"copySets to a local library does not warn",
         [](auto& c, auto* e) { return c.copySets(TSets{Set(10)}, kLocal, e); },
         true,
         {"copySetToWorkgroup destID=101 srcID=10"},
         1},
        {"moveSets to a set",
         [](auto& c, auto* e) { return c.moveSets(TSets{Set(11)}, Set(10), e); },
         true,
         {"moveSetToSet destID=10 srcID=11"},
         1},
        {"moveStaticSets to a cloud library does not warn",
         [](auto& c, auto* e) { return c.moveStaticSets(TSets{Set(10)}, kCloud, e); },
         true,
         {"moveSetToWorkgroup WorkgroupID=102 setIDs=10"},
         1},
        {"addFontIds to a set (the facade's check sorts them)",
         [](auto& c, auto* e) {
             // Given as 2, 1 and sent as [1,2], so callers cannot rely on their own order reaching
             // the agent.
             return c.addFontIds({2, 1}, Set(10), e);
         },
         true,
         {"addFontsToSets fontIDs=[1,2] setIDs=10"},
         1},
        {"addFontIds of nothing", [](auto& c, auto* e) { return c.addFontIds({}, Set(10), e); }, false, {}, 0},
        {"moveFontIds between sets",
         [](auto& c, auto* e) {
             // Set 11 is both a source and the destination. It stays in srcContainerIDs, so the
             // command does not filter the destination out.
             return c.moveFontIds({1}, TSets{Set(10), Set(11)}, Set(11), e);
         },
         true,
         {"moveFonts destContainerID=11 destContainerType=0 fontIDs=1 srcContainerIDs=[10,11] srcContainerType=0"},
         1},
        {"deleteFontsFromAllWorkgroups goes to library 0",
         [](auto& c, auto* e) { return c.deleteFontsFromAllWorkgroups(TFonts{Font(2)}, e); },
         true,
         {"deleteFontsFromWorkgroup WorkgroupID=0 fontIDs=2"},
         1},
        {"deleteFontsFromAllWorkgroups of nothing",
         [](auto& c, auto* e) { return c.deleteFontsFromAllWorkgroups(TFonts{}, e); },
         true,
         {},
         0},
        {"deleteFonts from sets, smart sets left out",
         [](auto& c, auto* e) {
             // With a static set left over, the request names set 10 alone. The case below has
             // smart sets only, so no request remains, and the command still returns true.
             return c.deleteFonts(TFonts{Font(1)}, TSets{Set(10), SmartSet(20)}, e);
         },
         true,
         {"removeFontsFromSets fontIDs=1 isDeepDelete=false setIDs=10"},
         1},
        {"deleteFonts from smart sets only sends nothing",
         [](auto& c, auto* e) { return c.deleteFonts(TFonts{Font(1)}, TSets{SmartSet(20)}, e); },
         true,
         {},
         0},
    };
    // Collects the notices from here on; the loop clears the collection before each command and
    // compares its size afterwards.
    const auto added = Observe(OperationQueue::kNotification_OperationAddedToQueue);
    (void)Sent();
    for (const SCase& c : cases)
    {
        added->clear();
        // A fresh error for each case, so that one left by an earlier command cannot show up under
        // the wrong name.
        CoreAgentController::TError error;
        EXPECT_EQ(c.result, c.run(*mController, &error)) << c.name;
        // Checked for the cases that return false as well: those commands decline without setting
        // an error.
        EXPECT_FALSE(error) << c.name << ": " << (error ? error->code : 0);
        // Read before Sent() turns the loop, so the notice has to be there by the time the command
        // returns.
        EXPECT_EQ(c.queued, added->size()) << c.name;
        EXPECT_EQ(c.sent, Sent()) << c.name;
    }
    // Covers the whole table at once, including the static move of set 10, with its temporary face
    // 3, into the cloud library.
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(LibraryCommandsTest, ARefusedStaticDeletionStopsTheSmartOne)
{
    // A task the agent refuses later is accepted here; the facade refuses
    // at once only when the agent cannot be reached. With it gone the
    // static deletion fails after the relaunch and the user's Quit; the
    // smart sets are not tried, so the rule runs once.
    mAgent.Stop();
    // The answer is the index of the button and must be waiting before the command runs, since the
    // alert comes up inside the call.
    mAlerts->Answer({1});
    CoreAgentController::TError error;
    EXPECT_FALSE(mController->deleteSets(TSets{Set(10), SmartSet(20)}, &error));
    ASSERT_TRUE(error);
    // The test asks for the kind of code and not for one value, as more than one code may mean
    // that the agent is not running.
    EXPECT_TRUE(CoreAgentController::isAgentNotRunningCode(error->code));
    // One launch and one alert for two kinds of sets show that the smart deletion was not
    // attempted; a second attempt would have gone through the same steps again.
    EXPECT_EQ(1, mShell->launches.load());
    EXPECT_EQ(1u, mAlerts->Shown().size());
    EXPECT_TRUE(OperationQueue::sharedInstance()->operationArray().empty());
}

TEST_F(LibraryCommandsTest, ARefusedLibraryCreationLeavesTheIdAndReportsTheCode)
{
    // Takes the place of the successful createWorkgroup reply from SetUp, for this test only. The
    // reply carries a code and no WorkgroupID.
    mAgent.SetHandler("createWorkgroup", [](GFakeAgent& agent, const GKVMessage& request)
                      { (void)agent.SendReply(GKVReplyMessage(request, 0x09000000u)); });
    // Kept in a variable because the id is read back after the call. It starts at 5 so that an id
    // reset to 0 would be noticed as well as one taken from a reply.
    const auto library = Library(5, "Taken");
    CoreAgentController::TError error;
    EXPECT_FALSE(mController->addANewLibrary(library, 3, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(0x09000000u, error->code);
    EXPECT_EQ(5u, library->workgroupID());
}

// A handed-on command has no caller left to read its refusal: every code
// that ends it is said, those the error table keeps quiet, holds back or does
// not know in an alert naming the command; a command declined without a code
// stays silent.
TEST_F(LibraryCommandsTest, EveryRefusalOfAHandedOnCommandIsSaid)
{
    // %1 in the first text is the name of the command. In the second, %1 is the symbolic name of
    // the code and %2 the code as eight hex digits, so 0x0100200B keeps its leading zero.
    mStrings->Set("Localizable", "AgentRefusedCommandFormat", "Refused %1.");
    mStrings->Set("Localizable", "AgentRefusedCommandInfo", "Answer %1 %2");
    mStrings->Set("Localizable", "SelectedFontsCannotBeRemoved", "Cannot remove them.");
    struct SCase
    {
        const char* name;
        TUInt32 code;
        const char* message;  // nullptr: no alert
        const char* informative;
    };
    const SCase cases[] = {
        {"a locked database, quiet in the table", 0x05001012, "Refused Rename Set.",
         "Answer GSqliteDatabase::kDatabaseLocked 0x05001012"},
        {"not found, quiet in the table", 0x07000000, "Refused Rename Set.",
         "Answer CoreErrorCodes::kNotFound 0x07000000"},
        {"held back", 0x02004018, "Refused Rename Set.", "Answer GFontServerProxy::kBadRequest 0x02004018"},
        {"unknown to the table", 0x0100200B, "Refused Rename Set.",
         "Answer GOrchidraFacade::kFontVaultOpen 0x0100200B"},
        {"shown by the table as it is", 0x0900400B, "Cannot remove them.", ""},
        {"declined without a code", 0, nullptr, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The alerts pile up over the cases, so each case compares with the count at its own
        // start.
        const size_t before = mAlerts->Shown().size();
        CoreAgentController& window = *mController;
        // The agent answers the rename with the code.
        mAgent.ReplyWithCode("renameSet", c.code);
        // The command runs later, when the caller has already gone on, and its error goes to
        // whoever runs it. With code 0 the && stops before renameSet, so it returns false with an
        // empty error. That is the declined case, and nothing is sent.
        window.handOnCommand(
            [&window, code = c.code](CoreAgentController::TError* error)
            { return code != 0 && window.renameSet(10, "Renamed", error); },
            true, "Rename Set");
        bool drained = false;
        // The callback lines up behind the command, so once drained is set the rename has been
        // answered.
        window.afterHandedOnCommands([&] { drained = true; });
        ASSERT_TRUE(TurnUntil([&] { return drained; }));
        if (c.message == nullptr)
        {
            // An absence can only be shown by waiting: the loop is turned for 200 ms, so that an
            // alert posted for a later turn would still be caught.
            EXPECT_FALSE(TurnUntil([&] { return mAlerts->Shown().size() > before; }, 200));
            continue;
        }
        // The alert may need further turns after the command has ended, hence a second wait. It is
        // an ASSERT because the lines below read the last alert.
        ASSERT_TRUE(TurnUntil([&] { return mAlerts->Shown().size() == before + 1; }));
        EXPECT_EQ(c.message, mAlerts->Shown().back().alert.messageText);
        EXPECT_EQ(c.informative, mAlerts->Shown().back().alert.informativeText);
    }
}

// Face 3 in set 10 has location "3", temporary, and is what triggers the question. Set 11 holds
// just face 2 with location "1" and serves as the counterexample.
TEST_F(LibraryCommandsTest, CopyingATemporaryFontIntoACloudLibraryAsksFirstMovingDoesNot)
{
    // Three different texts make it visible where each one lands: the first two are joined by an
    // empty line into the message, the third becomes the informative text.
    mStrings->Set("Localizable", "InPlaceFontsWillBeAddedToTheVault", "In-place fonts go into the vault.");
    mStrings->Set("Localizable", "TempFontsWillBeIgnoredVellumix", "Vellumix ignores temporary fonts.");
    mStrings->Set("Localizable", "RemoveAndReAddTempFontsVellumix", "Add them again for Vellumix.");
    (void)Sent();
    mAlerts->Answer({1});  // Cancel
    CoreAgentController::TError error;
    // Cancel counts as handled: the result is true and the error stays empty, so the caller has
    // nothing to report. That nothing was sent shows only in the empty request log.
    EXPECT_TRUE(mController->copySets(TSets{Set(10)}, kCloud, &error));
    EXPECT_FALSE(error);
    ASSERT_EQ(1u, mAlerts->Shown().size());
    const SAlert shown = mAlerts->Shown()[0].alert;
    EXPECT_FALSE(mAlerts->Shown()[0].sheet);
    EXPECT_EQ("In-place fonts go into the vault.\n\nVellumix ignores temporary fonts.", shown.messageText);
    EXPECT_EQ("Add them again for Vellumix.", shown.informativeText);
    // Fixes the order of the buttons, and with it the meaning of the answers: 0 is Continue, 1 is
    // Cancel.
    EXPECT_EQ((std::vector<std::string>{"Continue", "Cancel"}), shown.buttons);
    EXPECT_TRUE(Sent().empty());

    mAlerts->Answer({0});  // Continue
    EXPECT_TRUE(mController->copySets(TSets{Set(10)}, kCloud, &error));
    EXPECT_EQ((std::vector<std::string>{"copySetToWorkgroup destID=102 srcID=10"}), Sent());
    // Set 11 holds no temporary font; moves never ask.
    EXPECT_TRUE(mController->copySets(TSets{Set(11)}, kCloud, &error));
    EXPECT_TRUE(mController->moveStaticSets(TSets{Set(10)}, kCloud, &error));
    // Still the two alerts from the Cancel and Continue runs, so neither the copy of set 11 nor
    // the move of set 10 added one.
    EXPECT_EQ(2u, mAlerts->Shown().size());
    (void)Sent();

    // Catalogued fonts into the cloud library: a temporary one among them
    // asks the same; Cancel sends nothing and is no failure.
    mAlerts->Answer({1});
    EXPECT_TRUE(mController->addFontIds({1, 3}, kCloud, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(3u, mAlerts->Shown().size());
    EXPECT_EQ("In-place fonts go into the vault.\n\nVellumix ignores temporary fonts.",
              mAlerts->Shown()[2].alert.messageText);
    EXPECT_TRUE(Sent().empty());
    // Faces 1 and 2 both lie in the vault, so the same call that asked for 1 and 3 now goes
    // straight through.
    EXPECT_TRUE(mController->addFontIds({1, 2}, kCloud, &error));
    EXPECT_EQ(3u, mAlerts->Shown().size());
    EXPECT_EQ((std::vector<std::string>{"addFontsToWorkgroup WorkgroupID=102 fontIDs=[1,2]"}), Sent());
    EXPECT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }));
}

// The window's copies and adds into a cloud library are handed on at once,
// also while an earlier write waits for the agent: the fonts are checked in
// line behind it, the warning comes from a turn of the window's loop once
// that write has ended, and Continue sends the command, Cancel nothing.
TEST_F(LibraryCommandsTest, TheWindowsCopiesAndAddsIntoACloudLibraryAreCheckedAndAskedInLine)
{
    mStrings->Set("Localizable", "InPlaceFontsWillBeAddedToTheVault", "In-place fonts go into the vault.");
    // The sets from SetUp belong to the local library. Set 12 is needed as a destination inside
    // the cloud library.
    WriteRows("INSERT INTO FontSet (id, workgroup_id, name, lineage, type) VALUES (12, 102, 'Set 12', '/', 0);");
    CoreAgentController& window = *mController;
    const auto cloudSet = Set(12, kCloud);
    // The window's library commands, as its commands bridge hands them on.
    const auto copyInto = [&](TSets sets, TUInt32 workgroupID)
    {
        // The sets and the library are passed twice: as arguments for the check, and captured by
        // value for the sending, which happens after copyInto has returned. The command uses
        // sendCopyOfSets, and the test counts a single alert per run, so the question is not asked
        // again when sending.
        window.handOnCopyOfSetsInto(
            sets, workgroupID,
            [&window, sets, workgroupID](auto* e) { return window.sendCopyOfSets(sets, workgroupID, e); }, "Copy Sets");
    };
    const auto addInto = [&](std::vector<TUInt32> ids, TUInt32 workgroupID)
    {
        window.handOnAddOfFontIdsInto(
            ids, workgroupID,
            [&window, ids, workgroupID](auto* e) { return window.sendFontIdsToWorkgroup(ids, workgroupID, e); },
            "Add Fonts");
    };
    struct SCase
    {
        const char* name;
        std::function<void()> run;
        bool warns;
        // The request expected when no warning comes up or the answer is Continue; after Cancel
        // nothing is expected.
        const char* sent;
    };
    const SCase cases[] = {
        {"set 10 into the cloud library", [&] { copyInto(TSets{Set(10)}, kCloud); }, true,
         "copySetToWorkgroup destID=102 srcID=10"},
        {"set 10 into a set of the cloud library",
         [&]
         {
             // The destination is a set, but the check is given its library, kCloud. It is the
             // library that decides about the warning, while cloudSet decides where the copy goes.
             window.handOnCopyOfSetsInto(
                 TSets{Set(10)}, kCloud, [&](auto* e) { return window.sendCopyOfSets(TSets{Set(10)}, cloudSet, e); },
                 "Copy Sets");
         },
         true, "copySetToSet destID=12 srcID=10"},
        {"faces 1 and 3 into the cloud library",
         [&] {
             addInto({1, 3}, kCloud);
         },
         true, "addFontsToWorkgroup WorkgroupID=102 fontIDs=[1,3]"},
        {"faces 1 and 3 into a set of the cloud library",
         [&]
         {
             window.handOnAddOfFontIdsInto(
                 {1, 3}, kCloud,
                 [&](auto* e) {
                     return window.sendFontIdsToSet({1, 3}, cloudSet, e);
                 },
                 "Add Fonts");
         },
         true, "addFontsToSets fontIDs=[1,3] setIDs=12"},
        {"set 11, no temporary face, into the cloud library", [&] { copyInto(TSets{Set(11)}, kCloud); }, false,
         "copySetToWorkgroup destID=102 srcID=11"},
        {"faces 1 and 3 into the local library",
         [&] {
             addInto({1, 3}, kLocal);
         },
         false, "addFontsToWorkgroup WorkgroupID=101 fontIDs=[1,3]"},
    };
    (void)Sent();
    for (const SCase& c : cases)
        for (const int answer : {0, 1})
        {
            SCOPED_TRACE(std::string(c.name) + (answer == 0 ? ", Continue" : ", Cancel"));
            const size_t asked = mAlerts->Shown().size();
            // Set before the command is handed on, because the alert is answered while the loop
            // turns further down.
            mAlerts->Answer({answer});
            // A write before it that waits for an agent that does not answer.
            std::promise<void> answers;
            // Stands in for a slow write: it blocks until answers is fulfilled. It cannot run on
            // the test's thread, which does the fulfilling below. share() makes the future
            // copyable, and with it the lambda, where a plain future would make it movable only.
            window.handOnCommand(
                [waits = answers.get_future().share()](auto*)
                {
                    waits.wait();
                    return true;
                });
            c.run();
            // Nothing asked or sent while that write waits.
            EXPECT_FALSE(TurnUntil([&] { return mAlerts->Shown().size() > asked; }, 200));
            // The blocked write is not an entry in the operation queue, so the wait for an empty
            // queue inside Sent() still ends.
            EXPECT_TRUE(Sent().empty());
            // Releases the write; from here the check behind it can run and the warning can come
            // up.
            answers.set_value();
            if (c.warns)
            {
                ASSERT_TRUE(TurnUntil([&] { return mAlerts->Shown().size() == asked + 1; }));
                // rfind with position 0 finds the text only at the very start, so this tests the
                // beginning of the message and leaves the rest open.
                EXPECT_EQ(0u, mAlerts->Shown().back().alert.messageText.rfind("In-place fonts go into the vault.", 0));
            }
            // Whatever the answer handed on has run once this has.
            bool drained = false;
            mController->afterHandedOnCommands([&] { drained = true; });
            ASSERT_TRUE(TurnUntil([&] { return drained; }));
            // For set 10 into the cloud library, Continue expects the one copySetToWorkgroup
            // request and Cancel an empty list.
            std::vector<std::string> sent;
            if (!c.warns || answer == 0)
                sent.push_back(c.sent);
            EXPECT_EQ(sent, Sent());
            EXPECT_EQ(mAlerts->Shown().size(), asked + (c.warns ? 1 : 0));
            // Without a warning the answer is not used, so a second pass with Cancel would only
            // repeat the first.
            if (!c.warns)
                break;
        }
}

TEST_F(LibraryCommandsTest, TheCorruptionCheckSendsEachFontOnceAscending)
{
    // Face 1 is in a family with face 2; set 10 holds faces 1 and 3.
    auto family = std::make_shared<FamilyProxy>();
    // 901 is the family group that the rows give to faces 1 and 2; face 3 falls under the other
    // group by default.
    family->setCoreAgentID(kFamilyGroup);
    auto keyword = std::make_shared<KeywordProxy>();
    // Font 3 gives 3, the family 1 and 2, font 1 gives 1 again, set 10 gives 1 and 3, and the
    // keyword gives nothing. Without duplicates and in ascending order that leaves [1,2,3].
    const std::vector<std::shared_ptr<GItem>> items = {Font(3), family, Font(1), Set(10), keyword};
    (void)Sent();
    // Set up before the first check so that its notice is not missed; the count at the end covers
    // both checks.
    const auto done = Observe(CorruptFontsCheckOperation::kNotification_CorruptFontsCheckDone);
    CoreAgentController::TError error;
    ASSERT_TRUE(mController->corruptFontsCheck(items, kLocal, &error)) << (error ? error->code : 0);
    EXPECT_EQ((std::vector<std::string>{"getCorruptFontsByIDs fontIDs=[1,2,3]"}), Sent());
    // Without any font the request still goes out.
    ASSERT_TRUE(mController->corruptFontsCheck({keyword}, std::nullopt, &error));
    EXPECT_EQ((std::vector<std::string>{"getCorruptFontsByIDs fontIDs=[]"}), Sent());
    // The check without fonts reports its end too, which makes two notices. They may arrive in
    // later turns of the loop, hence the wait.
    EXPECT_TRUE(TurnUntil([&] { return done->size() == 2; }));
}
