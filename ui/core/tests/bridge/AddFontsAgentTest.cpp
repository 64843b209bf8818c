// The add-font commands and their operations against the fake agent, which
// holds each task and reports on it as the agent would.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AddFontOperation.h"
#include "AddFontsToSetsOperation.h"
#include "GOrchidraPreferences.h"
#include "LibraryTestSupport.h"
#include "Operation.h"

namespace
{
const char* const kAddFonts = "addFontsMessage";
// The four codes ending in 400D differ only in their top byte, so a comparison has to take the
// whole number: masking to the low half would make a damaged font and a text file the same.
const TUInt32 kNotAFontFile = 0x0100400D;
const TUInt32 kPrinterFileMissing = 0x0400400D;
const TUInt32 kCorrupt = 0x0500400D;
const TUInt32 kCorruptCantRepair = 0x0200400D;
const TUInt32 kFileNotFound = 0x01001005;

// The call's status is dropped and the value begins at 0, so a failed read can look like a count
// of 0. The test therefore compares the counter before and after a command, not with a fixed
// number.
TUInt32 StoredCounter(const char* key)
{
    unsigned int value = 0;
    (void)GOrchidraPreferences::GetSharedInstance().GetPrefsValueForKey<unsigned int>(key, value, 0u);
    return value;
}

// A null value or one that is no array gives an empty list, so a missing key shows up as a failed
// comparison and not as a crash.
std::vector<TUInt32> Ids(const GDictValue* value)
{
    std::vector<TUInt32> ids;
    if (value != nullptr && value->GetArray() != nullptr)
        for (const GDictValue& id : *value->GetArray())
            ids.push_back(id.GetUInt32());
    return ids;
}

// The tests share one order of steps: hold the action at the fake agent, give the command, take
// the request that arrives, post progress or errors under that request's message id, then finish
// it. Results come back as notifications, which are seen only while the main thread is turned, so
// each wait goes through TurnUntil. Observers are set up before the step that can raise their
// notice, since a notice posted earlier would be missed.
class AddFontsAgentTest : public LibraryCommandTest
{
protected:
    void SetUp() override
    {
        LibraryCommandTest::SetUp();
        // Words are set for three reasons only. The missing file's reason has none here, so the
        // first test expects its key, FileNoLongerThere, in place of a sentence.
        mStrings->Set("Localizable", "CorruptFont", "The font is damaged");
        mStrings->Set("Localizable", "MissingPrinterFile", "The printer file is missing");
        mStrings->Set("Localizable", "NotAFontFile", "Not a font file");
        mStrings->Set("Localizable", "PostscriptNameUnavailableStr", "(no PostScript name)");
    }
};
}  // namespace

// Four error items go in under one task, and the end notice has to carry all of them as records,
// in the order posted, beside the ids of the fonts that did come in.
TEST_F(AddFontsAgentTest, ProblemFontsAreGatheredWithoutAlertAndTheEndNamesTheAddedFonts)
{
    const std::string file = WriteFile("Vera.ttf");
    const auto done = Observe(AddFontOperation::kNotification_FontAddingDone);
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    // Holding comes before the command; otherwise the task could be answered before the test has
    // posted its errors.
    mAgent.Hold(kAddFonts);
    mController->addFontFiles({file}, 1, std::nullopt, 2, false, true);
    const GKVMessage request = TakeRequest(kAddFonts);
    mAgent.PostTaskProgress(request.GetMessageID(), "started", nullptr);
    // The first item has an empty face name and the third and fourth are given none; both forms
    // must end as the same "(no PostScript name)" text.
    const GErrorInfo items[] = {ErrorItem(kPrinterFileMissing, "/fonts/Serif.pfm", ""),
                                ErrorItem(kCorrupt, "/fonts/Broken.ttf", "Broken-Regular"),
                                ErrorItem(kNotAFontFile, "/fonts/readme.txt"), ErrorItem(kFileNotFound, "/gone")};
    for (const GErrorInfo& item : items)
        mAgent.PostTaskProgress(request.GetMessageID(), "error", &item);
    Finish(request, {5, 6});

    ASSERT_TRUE(TurnUntil([&] { return !done->empty(); }));
    const GDictionaryPtr info = done->front().userInfo;
    EXPECT_TRUE(info->GetBool(AddFontOperation::kNotification_FontAddErrorDidOccur));
    // Every file left out is a record, in words; only the damaged font whose
    // face was named can still be added where it lies.
    struct SRecord
    {
        const char* file;
        const char* face;
        const char* reason;
        bool canAddInPlace;
    };
    const SRecord expected[] = {{"/fonts/Serif.pfm", "(no PostScript name)", "The printer file is missing", false},
                                {"/fonts/Broken.ttf", "Broken-Regular", "The font is damaged", true},
                                {"/fonts/readme.txt", "(no PostScript name)", "Not a font file", false},
                                {"/gone", "(no PostScript name)", "FileNoLongerThere", false}};
    const std::vector<GDictValue>* records = info->Get(AddFontOperation::kNotification_CorruptFonts)->GetArray();
    // The sizes must agree before the loop, which uses the record's index to read the expected
    // table too.
    ASSERT_EQ(std::size(expected), records->size());
    for (size_t i = 0; i < records->size(); ++i)
    {
        const GDictionaryPtr record = (*records)[i].GetDictionary();
        SCOPED_TRACE(expected[i].file);
        EXPECT_EQ(expected[i].file, record->GetString("OriginalFont"));
        EXPECT_EQ(expected[i].face, record->GetString("postscript_name"));
        EXPECT_EQ(expected[i].reason, record->GetString("reason"));
        EXPECT_EQ(expected[i].canAddInPlace, record->GetBool(AddFontOperation::kCanAddInPlaceKey));
    }
    EXPECT_EQ((std::vector<TUInt32>{5, 6}), Ids(info->Get(AddFontOperation::kNotification_AddedFontIDs)));
    EXPECT_EQ(1u, info->GetUInt32(AddFontOperation::kNotification_TheWorkgroupID));
    EXPECT_EQ(2u, info->GetUInt32(AddFontOperation::kNotification_AddFontLocation));
    // The add was given no set, and the notice then leaves the key out altogether; a receiver has
    // to test for it and not look for a 0.
    EXPECT_FALSE(info->Contains(AddFontOperation::kNotification_TheSetID));
    // The four errors are told in the end notice only: no separate error notice and no alert may
    // come from this kind of task.
    EXPECT_TRUE(errors->empty());
    EXPECT_TRUE(mAlerts->Shown().empty());
    EXPECT_TRUE(OperationQueue::sharedInstance()->operationArray().empty());
}

// The counter follows the request, not its success: location 1 raises it by one though the add is
// refused, while locations 0 and 2 leave it as it was.
TEST_F(AddFontsAgentTest, ARefusedTemporaryAddStillCountsAndQueuesNothing)
{
    struct SCase
    {
        TSInt32 location;
        TUInt32 counted;
    };
    // One observer spans the three rounds, so the check after the loop covers them all.
    const auto added = Observe(OperationQueue::kNotification_OperationAddedToQueue);
    for (const SCase& c : {SCase{1, 1}, SCase{0, 0}, SCase{2, 0}})
    {
        const TUInt32 before = StoredCounter("tempfonts_num_invoked");
        // No path exists: the facade refuses with kFileNotFound and sends
        // nothing. Off the main thread the add runs on the caller's thread,
        // the refusal's alert check waiting for the main thread.
        std::atomic<bool> returned{false};
        std::thread caller(
            [&]
            {
                mController->addFontFiles({"/no/such/font.ttf"}, 1, std::nullopt, c.location, false, false);
                returned = true;
                // Wakes the main thread's turn to see it.
                (void)GMainThread::GetShared()->Post([] {});
            });
        // The main thread has to turn before the join. The caller waits for it during the alert
        // check, so joining first would leave each thread waiting for the other.
        EXPECT_TRUE(TurnUntil([&] { return returned.load(); }));
        caller.join();
        EXPECT_EQ(before + c.counted, StoredCounter("tempfonts_num_invoked")) << c.location;
    }
    // Work still posted to the main thread runs now, so that a late operation or alert would be
    // there for the checks that follow.
    mMainThread->RunPending();
    EXPECT_TRUE(added->empty());
    EXPECT_TRUE(mAgent.GetReceivedWithAction(kAddFonts).empty());
    // The refusal is held back as unexpected: no alert.
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(AddFontsAgentTest, TheMainThreadCallHandsTheAddToItsOwnThread)
{
    const std::string file = WriteFile("Vera.ttf");
    mAgent.Hold(kAddFonts);
    // Set 7 need not exist: the fake agent only takes the request, and the id is expected back in
    // the end notice.
    mController->addFontFiles({file}, 1, 7u, 2, false, true);
    // The main thread is not turned: the request can only come from the
    // controller's add thread.
    const GKVMessage request = TakeRequest(kAddFonts);
    EXPECT_TRUE(ThreadNamed("AgentWrites"));
    // Observing this late still works, because the operation is queued on the main thread and that
    // has not been turned since the command.
    const auto added = Observe(OperationQueue::kNotification_OperationAddedToQueue);
    ASSERT_TRUE(TurnUntil([&] { return !added->empty(); }));
    const auto done = Observe(AddFontOperation::kNotification_FontAddingDone);
    Finish(request, {});
    ASSERT_TRUE(TurnUntil([&] { return !done->empty(); }));
    EXPECT_EQ(7u, done->front().userInfo->GetUInt32(AddFontOperation::kNotification_TheSetID));
    EXPECT_TRUE(OperationQueue::sharedInstance()->operationArray().empty());
}

// While adding files gathers its errors for the end, adding known fonts to a set raises a notice
// for the first error and stays silent on the later ones.
TEST_F(AddFontsAgentTest, OnlyTheFirstProblemFontOfASetTaskIsShown)
{
    WriteRows(BaseRows() + FaceRow(1, kLocal) + FaceRow(2, kLocal) + FaceRow(3, kLocal) +
              "INSERT INTO FontSet (id, workgroup_id, name, lineage, type) VALUES (10, 101, 'Set', '/', 0);");
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(10);
    set->setParentWorkgroupID(kLocal);
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    const auto done = Observe(Operation::kNotification_OperationDone);
    mAgent.Hold("addFontsToSets");
    CoreAgentController::TError error;
    ASSERT_TRUE(mController->addFontIds({1, 2, 3}, set, &error)) << (error ? error->code : 0);
    const GKVMessage request = TakeRequest("addFontsToSets");
    // The middle code differs and the last repeats the first. The count of one shows that neither
    // later error was told, and the code shows that the one told was the first.
    for (TUInt32 code : {kCorrupt, kCorruptCantRepair, kCorrupt})
    {
        const GErrorInfo item = ErrorItem(code);
        mAgent.PostTaskProgress(request.GetMessageID(), "error", &item);
    }
    Finish(request, {});
    ASSERT_TRUE(TurnUntil([&] { return !done->empty(); }));
    ASSERT_EQ(1u, errors->size());
    EXPECT_EQ(
        kCorrupt,
        errors->front().userInfo->Get(Operation::kNotification_ErrorDictKey)->GetObjectAs<GCoreAgentError>()->code);
}

TEST_F(AddFontsAgentTest, TheNewSetsIdFillsTheSetItemKeepsTheTitleAndTheCallbackRunsOnce)
{
    WriteRows(BaseRows());
    auto set = std::make_shared<SetProxy>();
    set->setName("Problem fonts");
    // Each call is recorded with its argument, so the test can check both how often the callback
    // ran and which object it was given.
    std::vector<std::shared_ptr<SetProxy>> calledWith;
    mAgent.Hold("createTopLevelSet");
    CoreAgentController::TError error;
    ASSERT_TRUE(mController->addAStaticTopLevelSet(
        set, kLocal, {}, [&](const std::shared_ptr<SetProxy>& created) { calledWith.push_back(created); }, &error));
    const GKVMessage request = TakeRequest("createTopLevelSet");
    ASSERT_EQ(1u, OperationQueue::sharedInstance()->operationArray().size());
    // The test keeps its own pointer, because it still asks the operation for its title and calls
    // it again after the queue has let it go.
    const TOperationPtr operation = OperationQueue::sharedInstance()->operationArray().front();
    const auto updates = Observe(Operation::kNotification_OperationValuesUpdated);

    // Two progress messages arrive: the first carries a real title, the second uses the title
    // "setID" to bring the value 42. The second must fill the set's id without replacing the
    // title, and the two together may raise one update only.
    GProgressInfo titled;
    titled.SetTitle("ProgressTitle_AddFontsToSets");
    GProgressInfo created;
    created.SetTitle("setID");
    created.SetValue(42);
    mAgent.PostTaskProgress(request.GetMessageID(), "progress", &titled);
    mAgent.PostTaskProgress(request.GetMessageID(), "progress", &created);
    const auto done = Observe(Operation::kNotification_OperationDone);
    Finish(request, {});
    ASSERT_TRUE(TurnUntil([&] { return !done->empty(); }));

    EXPECT_EQ(42u, set->coreAgentID());
    EXPECT_EQ(kLocal, set->parentWorkgroupID());
    EXPECT_TRUE(set->loadedFromDatabase());
    EXPECT_EQ("ProgressTitle_AddFontsToSets", operation->titleString().value_or(""));
    EXPECT_EQ(1u, updates->size());
    ASSERT_EQ(1u, calledWith.size());
    // This compares pointers: the callback gets the very object the caller passed in, now with its
    // id filled.
    EXPECT_EQ(set, calledWith.front());
    // A later stop at quit does not call again.
    operation->taskFinished(nullptr);
    EXPECT_EQ(1u, calledWith.size());
}

// The controller's release must itself turn the main thread while its add thread is handing over;
// if it only waited for that thread, the two would block each other.
TEST_F(AddFontsAgentTest, ReleasingTheControllerOnTheMainThreadServesAnAddStillHandingOver)
{
    const std::string file = WriteFile("Vera.ttf");
    const auto added = Observe(OperationQueue::kNotification_OperationAddedToQueue);
    mAgent.Hold(kAddFonts);
    mController->addFontFiles({file}, 1, std::nullopt, 2, false, true);
    const GKVMessage request = TakeRequest(kAddFonts);
    // The add now hands its operation to the main thread, which only the
    // release below turns.
    mController.reset();
    // Nothing has turned the main thread since the request but the release, so the notice seen
    // here came from within it.
    EXPECT_EQ(1u, added->size());
    Finish(request, {});
    // The queued operation outlives the controller: the agent's finish still reaches it and
    // empties the queue.
    EXPECT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }));
}
