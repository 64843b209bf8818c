/*
 * Puts recording fakes in the place of the shared managers and the font registry for the length of
 * a test, then takes them out again. A test sets results and ids on the fakes, drives an
 * FcTestStartup, and reads the order of calls, the stop count and the activation rows. Broadcasts
 * need ListenForActivationChanges first; after that NextActivationChange takes them from the
 * client one at a time.
 */
#pragma once

// Fixtures of the start-up tests: the activation tests' database with a fake
// OS registry, a start-up object whose shutdown reason and agent folder the
// test sets, managers above the start-up layer that record their calls, and
// a client listening for activation-change broadcasts.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "../activation/ActivationTestSupport.h"
#include "FcTestClient.h"
#include "FcTestSupport.h"
#include "GActivationStartupShutdown.h"
#include "GAgentAppController.h"
#include "GAgentNotificationManager.h"
#include "GFontManagerConstants.h"
#include "GStartupManagers.h"
#include "GTaskManager.h"

// Every override appends one name to a single list, so a test can check the order of calls across
// different managers. The public fields are not guarded by a lock of their own: set the inputs
// before the calls start and read the results once they are over.
class FcFakeStartupManagers : public GStartupManagers
{
public:
    TUInt32 ExecuteRefreshFontsTaskNow() override { return Record("refresh", 0); }
    TUInt32 StopRefreshFontsTask() override { return Record("stop-refresh", 0); }
    // The call is recorded even when startTypekitResult makes it fail.
    TUInt32 StartTypekitFolderWatcher() override { return Record("start-typekit", startTypekitResult); }
    TUInt32 StopTypekitFolderWatcher() override { return Record("stop-typekit", 0); }
    TUInt32 DeleteAllTemporaryFonts(bool bBatching) override
    {
        return Record(bBatching ? "delete-temporary-batched" : "delete-temporary-at-once", 0);
    }
    TUInt32 MoveFontsIntoTheVault(const std::vector<TUInt32>& fontIDs) override
    {
        // Takes the lock itself instead of calling Record, because std::mutex is not recursive and
        // Record would lock it a second time.
        std::lock_guard<std::mutex> guard(mLock);
        // Ids pile up here over several calls, unlike checked and deletedFonts, which hold the
        // last call's only.
        moved.insert(moved.end(), fontIDs.begin(), fontIDs.end());
        mCalls.push_back("move-into-vault");
        return 0;
    }
    TUInt32 GetCorruptFontsFromIDs(const std::vector<TUInt32>& fontIDs, std::vector<TUInt32>& corrupt) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        checked = fontIDs;
        corrupt.clear();
        // Keeps the order of the request: with fontIDs {3, 5, 7} and corruptIDs {5, 7} the answer
        // is {5, 7}.
        for (TUInt32 id : fontIDs)
            if (corruptIDs.count(id) != 0)
                corrupt.push_back(id);
        mCalls.push_back("check-corruption");
        // The list is filled even when this code reports a failure, so a test can see whether the
        // caller heeds the code.
        return corruptionResult;
    }
    TUInt32 DeleteFontsFromWorkgroupsInLocalDB(const std::vector<TUInt32>& fontIDs,
                                               const std::vector<TUInt32>& workgroupIDs) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        deletedFonts = fontIDs;
        deletedFromWorkgroups = workgroupIDs;
        mCalls.push_back("delete-from-workgroups");
        return 0;
    }

    // Returns a copy made under the lock, so the caller can compare it while other threads go on
    // recording.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mCalls;
    }

    TUInt32 startTypekitResult = 0;
    TUInt32 corruptionResult = 0;
    std::set<TUInt32> corruptIDs;
    std::vector<TUInt32> checked;
    std::vector<TUInt32> moved;
    std::vector<TUInt32> deletedFonts;
    std::vector<TUInt32> deletedFromWorkgroups;

private:
    TUInt32 Record(const std::string& call, TUInt32 result)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mCalls.push_back(call);
        return result;
    }

    std::mutex mLock;
    std::vector<std::string> mCalls;
};

// The fake registry, counting the runs that end temporary activations.
class FcCountingFontRegistry : public FakeFontRegistry
{
public:
    // Does not pass the call on to FakeFontRegistry; it is only counted.
    TUInt32 Stop() override
    {
        ++stopCalls;
        return 0;
    }
    int stopCalls = 0;
};

// The start-up object with the environment the test gives it.
class FcTestStartup : public GActivationStartupShutdown
{
public:
    // Both overrides read their field at the moment of the call, so a test may change the reason
    // or the folder between two steps.
    TUInt32 GetShutdownReason() override { return shutdownReason; }
    TUInt32 GetAgentFolder(GFileSystemSpec& folder) override
    {
        folder = GFileSystemSpec(agentFolder);
        return 0;
    }

    TUInt32 shutdownReason = GAgentAppController::kShutdownReason_NotShuttingDown;
    std::string agentFolder;
};

class FcStartupDatabaseTest : public ActivationDatabaseTest
{
protected:
    void SetUp() override
    {
        ActivationDatabaseTest::SetUp();
        // The counting registry goes into the base's m_registry before UseFakeRegistry runs. The
        // second pointer keeps the derived type, through which stopCalls can be read.
        m_countingRegistry = std::make_shared<FcCountingFontRegistry>();
        m_registry = m_countingRegistry;
        UseFakeRegistry();
        m_managers = std::make_shared<FcFakeStartupManagers>();
        // The start-up code finds its managers through this shared pointer; m_managers lets the
        // test look at the same object.
        GStartupManagers::SetShared(m_managers);
    }

    // Undoes SetUp in reverse, with the base class last, so that no client registration, fake
    // manager or setting reaches the next test.
    void TearDown() override
    {
        for (const std::string& name : m_listened)
            (void)GAgentNotificationManager::GetSharedInstance().UnregisterClientForNotification(m_client.GetName(),
                                                                                                name);
        GStartupManagers::SetShared(nullptr);
        GOrchidraConfig::SetConfigFileSetting("font.deactivate-at-shutdown", "");
        ActivationDatabaseTest::TearDown();
    }

    // An activation row of any user.
    void SetUserActivation(TUInt32 face, TUInt32 user, int mode, unsigned long long token = 0)
    {
        // The mode is stored as text, which is why it is quoted here and parsed again in UserMode.
        // A row already there for the same key is replaced.
        Exec("INSERT OR REPLACE INTO FontActivation (face_id, user_id, status, activationID) VALUES (" +
             std::to_string(face) + ", " + std::to_string(user) + ", '" + std::to_string(mode) + "', " +
             std::to_string(token) + ");");
    }
    int UserMode(TUInt32 face, TUInt32 user)
    {
        const std::string text = Text("SELECT status FROM FontActivation WHERE face_id = " + std::to_string(face) +
                                      " AND user_id = " + std::to_string(user));
        // A missing row reads as 0, so the result cannot tell it from a stored mode of 0.
        return text == "{none}" ? 0 : std::stoi(text);
    }

    // A server, user and login session (the client modes' logged-in user).
    void LogIn(int userId)
    {
        // Server and users are inserted with OR IGNORE, so calling again does no harm to them.
        // Users 1 and 2 are both made, whichever logs in, so that a test has a second user to
        // compare with. The session is a plain insert: each call adds one.
        Exec("INSERT OR IGNORE INTO Server (id, address, port, server_uuid, type, cached) VALUES "
             "(1, 'host1', 8080, 'SRV-1', 1, 0);");
        for (int id : {1, 2})
            Exec("INSERT OR IGNORE INTO User (id, server_id, userId, password, auto_login, primary_user, "
                 "isServerAdmin, serverAssignedUuid) VALUES (" +
                 std::to_string(id) + ", 1, 'user" + std::to_string(id) + "', 'hash', 0, 0, 0, 'USER-" +
                 std::to_string(id) + "');");
        Exec("INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, last_offline) VALUES (" +
             std::to_string(userId) + ", 1, 'SESSION', 1, '');");
    }

    void ListenForActivationChanges()
    {
        GAgentNotificationManager::GetSharedInstance().InstallAsTaskNotificationPoster(GTaskManager::GetSharedInstance());
        const std::string name = GFontManagerConstants::GetNotificationName_FontActivationChange();
        // A failed ASSERT leaves this function at once, so a name is listed for TearDown only
        // after it was registered.
        ASSERT_EQ(0u, GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(m_client.GetName(),
                                                                                                   name));
        m_listened.push_back(name);
    }

    // The (face, mode) records of the next activation-change broadcast;
    // empty when none arrives.
    std::vector<std::pair<unsigned int, int>> NextActivationChange(int timeoutMs = 3000)
    {
        std::vector<std::pair<unsigned int, int>> records;
        GKVMessage note;
        // Waits up to timeoutMs, so a test that expects no broadcast spends the whole time here
        // unless it passes a shorter one.
        if (!m_client.WaitForAction(GFontManagerConstants::GetNotificationName_FontActivationChange(), note, timeoutMs))
            return records;
        const GKVTree* data = note.GetMessageData();
        const GValue* list = data != nullptr ? data->GetValuePtrForKey("changed-fonts") : nullptr;
        // A broadcast without data or without the "changed-fonts" list gives no records, just like
        // a timeout. An entry with id 7 and activationMode 2 becomes the pair (7, 2).
        for (unsigned int i = 0; list != nullptr && i < list->GetCount(); ++i)
        {
            GValue::TreePtr tree;
            unsigned int id = 0;
            int mode = 0;
            EXPECT_EQ(0u, list->GetKVTreeValuePtr(tree, i));
            if (!tree)
                continue;
            EXPECT_EQ(0u, tree->GetValuePtrForKey("id")->GetULongValue(id, 0));
            EXPECT_EQ(0u, tree->GetValuePtrForKey("activationMode")->GetLongValue(mode, 0));
            records.emplace_back(id, mode);
        }
        return records;
    }

    std::shared_ptr<FcCountingFontRegistry> m_countingRegistry;
    std::shared_ptr<FcFakeStartupManagers> m_managers;
    // Declared before m_client, so it is built first and destroyed last, and its settings hold for
    // the client's whole life.
    FcFastIPCSettings m_fastIPC;
    FcTestClient m_client;
    std::vector<std::string> m_listened;
};
