// Smart-set commands against the fake agent over the small library: what
// is sent for the localization of built-in names, for locked smart sets and
// after a refused rename, and the find-query operation of a storing task.
#include <gtest/gtest.h>

#include "FindQueryOperation.h"
#include "FontListConstants.h"
#include "FontListTestSupport.h"
#include "GOrchidraDataFacadeConstants.h"
#include "LibraryProxies.h"

namespace
{
const char* const kRename = "renameSmartSet";
const char* const kSetQuery = "setSmartSetQuery";

// Reply data with error code 0, the form of a success. It is returned by value, so a test can add
// further keys, as the one creating a smart set does with the new id.
GKVTree Success()
{
    GKVTree data;
    data.SetValueForKey(GValue(0u), "TModuleErrorCode");
    return data;
}

// Finds a smart set by id, so the tests do not depend on the order of the list. It gives null for
// an unknown id, and callers dereference the result directly, so they must ask for ids that are in
// the list.
std::shared_ptr<SmartSetProxy> Named(const std::vector<std::shared_ptr<SmartSetProxy>>& list, TUInt32 id)
{
    for (const auto& smartSet : list)
        if (smartSet->coreAgentID() == id)
            return smartSet;
    return nullptr;
}

// A smart set with one condition that needs no value: criterion 17 with operator 801, "is a
// favourite". An id of 0 serves for one that has not been stored yet. The lock is not touched
// here; the test that needs it sets it.
std::shared_ptr<SmartSetProxy> Unlocked(TUInt32 id)
{
    auto smartSet = std::make_shared<SmartSetProxy>();
    smartSet->setCoreAgentID(id);
    smartSet->setName("Mine");
    GDictionaryPtr favourite = GDictionary::Make();
    favourite->Set(FontList::kCriteriaKey, GDictValue::UInt32(17));
    favourite->Set(FontList::kOperatorKey, GDictValue::UInt32(801));
    smartSet->setSmartSetCriteriaArray({favourite});
    return smartSet;
}
}  // namespace

TEST_F(FontListTest, OnlyLockedBuiltInNamesWithATranslationAreRenamed)
{
    // Row 2 is locked and has a translation, row 3 is locked without one, and row 4 has a
    // translation but is not locked. Only row 2 meets both conditions. The fourth smart set in the
    // list, id 1, is already in the library.
    ASSERT_TRUE(
        ListTestSql("INSERT INTO FontSmartSet (id, name, query_terms, isLocked) VALUES"
                    " (2, 'Activated (LOCALIZE ME)', '<custom-find criteria=\"Any\"></custom-find>', 1),"
                    " (3, 'Mystery (LOCALIZE ME)', '<custom-find criteria=\"Any\"></custom-find>', 1),"
                    " (4, 'Favorite Fonts (LOCALIZE ME)', '<custom-find criteria=\"Any\"></custom-find>', 0);"));
    mStrings->Set("Localizable", "Activated (LOCALIZE ME)", "Activated");
    mStrings->Set("Localizable", "Favorite Fonts (LOCALIZE ME)", "Favourites");
    mAgent.ReplyWithData(kRename, Success());
    CoreAgentController::TError error;
    const auto list = mController->getListOfSmartSetsWithError(&error);
    ASSERT_TRUE(list);
    EXPECT_FALSE(error);
    ASSERT_EQ(4u, list->size());
    EXPECT_EQ("Betas", Named(*list, 1)->name());
    EXPECT_EQ("Activated", Named(*list, 2)->name());
    EXPECT_EQ("Mystery (LOCALIZE ME)", Named(*list, 3)->name());
    EXPECT_EQ("Favorite Fonts (LOCALIZE ME)", Named(*list, 4)->name());
    for (const auto& smartSet : *list)
        EXPECT_TRUE(smartSet->loadedFromDatabase());
    // One rename, of the translated locked one, sent off the main thread.
    EXPECT_TRUE(mAgent.WaitForAction(kRename, 1, 5000));
    // The wait ends once a rename has arrived; the count then shows there was exactly one.
    const auto renames = mAgent.GetReceivedWithAction(kRename);
    ASSERT_EQ(1u, renames.size());
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(FontListTest, ALockedSmartSetIsNeverStored)
{
    // Apart from the lock this is the same smart set as in the next test, where the same call does
    // send a rename. The lock alone makes the difference, and skipping the store counts as
    // success.
    const auto lockedSet = Unlocked(1);
    SmartSetProxy& locked = *lockedSet;
    locked.setIsLocked(true);
    CoreAgentController::TError error;
    EXPECT_TRUE(mController->updateSmartSet(locked, true, &error));
    EXPECT_FALSE(error);
    TUInt32 version = 0;
    // A full round trip to the agent gives a command sent by the update time to be recorded before
    // the lists are checked for being empty.
    EXPECT_EQ(0u, AskVersion(*mController, &version));
    EXPECT_TRUE(mAgent.GetReceivedWithAction(kRename).empty());
    EXPECT_TRUE(mAgent.GetReceivedWithAction(kSetQuery).empty());
}

TEST_F(FontListTest, ARefusedRenameStoresNoConditions)
{
    mAgent.ReplyWithCode(kRename, CoreErrorCodes::kError);
    const auto unlocked = Unlocked(1);
    SmartSetProxy& smartSet = *unlocked;
    CoreAgentController::TError error;
    EXPECT_FALSE(mController->updateSmartSet(smartSet, true, &error));
    EXPECT_TRUE(error);
    // The rename goes out first and its refusal ends the update: no query is sent, and no
    // operation is left in the queue that would wait for one.
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction(kRename).size());
    EXPECT_TRUE(mAgent.GetReceivedWithAction(kSetQuery).empty());
    EXPECT_TRUE(OperationQueue::sharedInstance()->operationArray().empty());
}

TEST_F(FontListTest, AFailedStoringTaskStillCompletesTheFindQuery)
{
    const auto completed = Observe(FindQueryOperation::kNotification_FindQueryCompleted);
    const auto done = Observe(Operation::kNotification_OperationDone);
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    // Both observers append to this one vector, because two separate recordings could not show
    // which notification came first.
    std::vector<std::string> order;
    GNotificationCenter::Default().AddObserver(this, FindQueryOperation::kNotification_FindQueryCompleted, nullptr,
                                               [&](const GNotification&) { order.push_back("completed"); });
    GNotificationCenter::Default().AddObserver(this, Operation::kNotification_OperationDone, nullptr,
                                               [&](const GNotification&) { order.push_back("done"); });
    // Holding has to be set before the update, or the agent could answer before the queued
    // operation is looked at.
    mAgent.Hold(kSetQuery);
    const auto unlocked = Unlocked(1);
    SmartSetProxy& smartSet = *unlocked;
    CoreAgentController::TError error;
    ASSERT_TRUE(mController->updateSmartSet(smartSet, false, &error));
    EXPECT_FALSE(error);
    ASSERT_TRUE(mAgent.WaitForHeld(kSetQuery, 1, 5000));
    GKVMessage request;
    ASSERT_TRUE(mAgent.TakeHeld(kSetQuery, request));
    // While the request is unanswered, its operation stays in the queue.
    EXPECT_EQ(1u, OperationQueue::sharedInstance()->operationArray().size());
    (void)mAgent.SendReply(GKVReplyMessage(request, 0x09000000u));
    // "done" is the last notification expected, so once it is there "completed" must have been
    // seen too. The reply carried a failure code, yet neither an error notification nor an alert
    // may follow.
    EXPECT_TRUE(TurnUntil([&] { return !done->empty(); }));
    ASSERT_EQ(1u, completed->size());
    EXPECT_EQ((std::vector<std::string>{"completed", "done"}), order);
    EXPECT_TRUE(errors->empty());
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(FontListTest, ANewSmartSetTakesItsIdAndLibrary)
{
    GKVTree created = Success();
    // The agent gives the new id in its reply. The proxy starts with id 0 and must end with 42,
    // while its library is the 2 passed to the call.
    created.SetValueForKey(GValue(42u), GOrchidraDataFacadeConstants::GetOptionsKeyString_setID());
    mAgent.ReplyWithData("createSmartSet", created);
    const auto fresh = Unlocked(0);
    SmartSetProxy& smartSet = *fresh;
    CoreAgentController::TError error;
    EXPECT_TRUE(mController->addANewSmartSet(smartSet, 2, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(42u, smartSet.coreAgentID());
    EXPECT_EQ(2u, smartSet.parentWorkgroupID());
    EXPECT_TRUE(smartSet.loadedFromDatabase());

    // Its stored conditions load back into a proxy.
    SmartSetProxy stored;
    // Only the id is set: the conditions have to come from the library's smart set 1. The name is
    // checked after the separate call that fills in the proxy.
    stored.setCoreAgentID(1);
    EXPECT_TRUE(mController->loadSmartSetDetails(stored, &error));
    ASSERT_EQ(1u, stored.smartSetCriteriaArray().size());
    EXPECT_EQ(2u, stored.smartSetCriteriaArray()[0]->GetUInt32(FontList::kCriteriaKey));
    EXPECT_FALSE(stored.matchesAllConditions());
    EXPECT_TRUE(mController->fillInSmartSetProxy(stored, &error));
    EXPECT_EQ("Betas", stored.name());
}
