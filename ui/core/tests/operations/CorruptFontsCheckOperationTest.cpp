// The corruption check's operation driven through its hooks: what it
// collects from the result, what it announces, which errors it drops; and
// the queue's refusal of an operation whose finish came first.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "CoreAgentUtils.h"
#include "CorruptFontsCheckOperation.h"
#include "GCoreAgentError.h"
#include "OperationQueue.h"
#include "UiTestSupport.h"

namespace
{
const TUInt32 kFontMissing = 0x0300400C;
// The counterpart of the code above: the operation drops a missing font but must pass this one on.
const TUInt32 kNoFontsToScanForCorruption = 0x0600400A;

// A task's result or error item: the code, and in its data the font ids
// (absent when not given).
GDictionaryPtr Report(TUInt32 code, std::optional<GDictValue> fontIDs = std::nullopt)
{
    // The code is stored twice, in the data and at the top level of the report. This is the shape
    // that dictionaryWithGErrorInfo produces from an agent record.
    GDictionaryPtr data = GDictionary::Make();
    data->Set("TModuleErrorCode", GDictValue::UInt32(code));
    if (fontIDs)
        data->Set("fontIDs", *fontIDs);
    GDictionaryPtr report = GDictionary::Make();
    report->Set(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey, GDictValue::UInt32(code));
    report->Set(CoreAgentUtils::kErrorCodeDataDictKey, GDictValue::Dictionary(data));
    return report;
}

// Builds the array form of the ids. The other form an agent may send, a single number, is passed
// as a plain value by the test.
GDictValue IdArray(std::vector<TUInt32> ids)
{
    std::vector<GDictValue> values;
    for (TUInt32 id : ids)
        values.push_back(GDictValue::UInt32(id));
    return GDictValue::Array(values);
}

// Anything but an array, null included, reads as no ids. A lone number in an announcement would
// therefore read as empty, so the case with 12 passes only if the operation wraps it in an array.
std::vector<TUInt32> Ids(const GDictValue* value)
{
    std::vector<TUInt32> ids;
    if (value != nullptr && value->GetArray() != nullptr)
        for (const GDictValue& id : *value->GetArray())
            ids.push_back(id.GetUInt32());
    return ids;
}

class CorruptFontsCheckOperationTest : public UiServicesTest
{
protected:
    void TearDown() override
    {
        // The shared queue outlives a single test. It is released before the base class takes its
        // services down, so no operation is carried into the next test.
        OperationQueue::prepareToBeDeallocated();
        UiServicesTest::TearDown();
    }
};
}  // namespace

TEST_F(CorruptFontsCheckOperationTest, TheResultsFontIdsAndTheLibraryAreAnnounced)
{
    struct SCase
    {
        const char* name;
        std::optional<GDictValue> fontIDs;
        // Without a value the announcement must leave the library's key out; it must not send a
        // zero in its place.
        std::optional<TUInt32> workgroupID;
        std::vector<TUInt32> announced;
    };
    const SCase cases[] = {
        {"an array", IdArray({4, 9}), 3u, {4, 9}},
        {"a single number", GDictValue::UInt32(12), 3u, {12}},
        {"no fontIDs", std::nullopt, 3u, {}},
        {"without a library", IdArray({5}), std::nullopt, {5}},
    };
    for (const SCase& c : cases)
    {
        const auto done = Observe(CorruptFontsCheckOperation::kNotification_CorruptFontsCheckDone);
        auto check = std::make_shared<CorruptFontsCheckOperation>();
        // Set before the finish, because the announcement is made while taskFinished runs and
        // carries the id along.
        check->setWorkgroupIDToAddCorruptFontsTo(c.workgroupID);
        check->taskStarted();
        check->taskFinished(Report(0, c.fontIDs));
        // Exactly one announcement per finish, checked before front() is used on the list.
        ASSERT_EQ(1u, done->size()) << c.name;
        const GDictionaryPtr info = done->front().userInfo;
        EXPECT_EQ(c.announced, Ids(info->Get(CorruptFontsCheckOperation::kNotification_CorruptFonts))) << c.name;
        EXPECT_EQ(c.workgroupID.has_value(), info->Contains(CorruptFontsCheckOperation::kNotification_TheWorkgroupID))
            << c.name;
        if (c.workgroupID)
        {
            EXPECT_EQ(*c.workgroupID, info->GetUInt32(CorruptFontsCheckOperation::kNotification_TheWorkgroupID));
        }
        // Ends this case's recording, so the next case starts with a single observer of its own.
        GNotificationCenter::Default().RemoveObserver(this);
    }
}

TEST_F(CorruptFontsCheckOperationTest, MissingFontsAreDroppedAndOtherErrorsReported)
{
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    auto check = std::make_shared<CorruptFontsCheckOperation>();
    // The first error must leave the list empty. The second shows that the operation does report
    // errors, so the silence before it is due to the code.
    check->taskErrorHappened(Report(kFontMissing));
    EXPECT_TRUE(errors->empty());
    check->taskErrorHappened(Report(kNoFontsToScanForCorruption));
    ASSERT_EQ(1u, errors->size());
    // The notification carries a GCoreAgentError object, not the dictionary passed in, so the code
    // is read from the object's field.
    EXPECT_EQ(
        kNoFontsToScanForCorruption,
        errors->front().userInfo->Get(Operation::kNotification_ErrorDictKey)->GetObjectAs<GCoreAgentError>()->code);
}

TEST_F(CorruptFontsCheckOperationTest, ARestartedTaskStartsWithAnEmptyList)
{
    const auto done = Observe(CorruptFontsCheckOperation::kNotification_CorruptFontsCheckDone);
    auto check = std::make_shared<CorruptFontsCheckOperation>();
    // Fills the list with 1 and 2 first. If the restart did not clear it, the last announcement
    // would hold 1, 2 and 3 instead of just 3.
    check->taskFinished(Report(0, IdArray({1, 2})));
    check->taskStarted();
    EXPECT_TRUE(check->corruptFonts().empty());
    check->taskFinished(Report(0, IdArray({3})));
    ASSERT_EQ(2u, done->size());
    EXPECT_EQ((std::vector<TUInt32>{3}), Ids(done->back().userInfo->Get("Notification_CorruptFonts")));
}

TEST_F(CorruptFontsCheckOperationTest, AnOperationWhoseFinishCameFirstIsNeverListed)
{
    const auto added = Observe(OperationQueue::kNotification_OperationAddedToQueue);
    auto finished = std::make_shared<CorruptFontsCheckOperation>();
    // The finish comes before the queue knows the operation. Had the queue accepted it, no later
    // finish would come to take it out again.
    finished->taskFinished(Report(0));
    OperationQueue::sharedInstance()->addOperation(finished);
    EXPECT_TRUE(OperationQueue::sharedInstance()->operationArray().empty());
    EXPECT_TRUE(added->empty());

    // The usual order for comparison: the operation is listed while it runs and removed by its
    // finish, so the empty list above is not simply a queue that takes nothing.
    auto running = std::make_shared<CorruptFontsCheckOperation>();
    OperationQueue::sharedInstance()->addOperation(running);
    EXPECT_EQ(1u, OperationQueue::sharedInstance()->operationArray().size());
    running->taskFinished(Report(0));
    EXPECT_TRUE(OperationQueue::sharedInstance()->operationArray().empty());
}
