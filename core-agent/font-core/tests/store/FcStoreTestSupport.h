#pragma once

// Helpers of the managers' tests: a fresh font database as the thread's
// connection (the SQL tests' fixture), a client that listens for the
// data-change notification, and a font server whose answers a test sets.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "FcTestClient.h"
#include "GAgentNotificationManager.h"
#include "GKVTree.h"
#include "GLocalOnlyFontServerProxy.h"
#include "GOrchidraFacadeConstants.h"
#include "OrchidraSqlTestSupport.h"

// A client registered for "notification.data-changed" while it lives.
class FcDataChangeListener
{
public:
    FcDataChangeListener()
    {
        EXPECT_EQ(0u, GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(
                          mClient.GetName(), GOrchidraFacadeConstants::GetDataChangeNotificationName()));
    }
    ~FcDataChangeListener()
    {
        (void)GAgentNotificationManager::GetSharedInstance().UnregisterClientForNotification(
            mClient.GetName(), GOrchidraFacadeConstants::GetDataChangeNotificationName());
    }

    // The change records of the next notification; false when none comes.
    bool WaitForChanges(std::vector<GKVTree>& changes, int timeoutMs = 10000)
    {
        changes.clear();
        GKVMessage note;
        if (!mClient.WaitForAction(GOrchidraFacadeConstants::GetDataChangeNotificationName(), note, timeoutMs))
            return false;
        mLastMessageID = note.GetMessageID();
        const GKVTree* data = note.GetMessageData();
        const GValue* list = data ? data->GetValuePtrForKey(GOrchidraFacadeConstants::GetDataChangeArrayKey())
                                  : nullptr;
        if (list == nullptr)
            return true;
        for (unsigned int i = 0; i < list->GetCount(); ++i)
        {
            GValue::TreePtr record;
            if (list->GetKVTreeValuePtr(record, i) == 0 && record)
                changes.push_back(*record);
        }
        return true;
    }
    // Whether no notification arrives within the time.
    bool NothingArrives(int timeoutMs = 300)
    {
        std::vector<GKVTree> changes;
        return !WaitForChanges(changes, timeoutMs);
    }
    const std::string& LastMessageID() const { return mLastMessageID; }
    FcTestClient& Client() { return mClient; }

private:
    FcTestClient mClient;
    std::string mLastMessageID;
};

// Text and number of a change record's key; "" and -1 when absent.
inline std::string RecordText(const GKVTree& record, const std::string& key)
{
    const GValue* value = record.GetValuePtrForKey(key);
    std::string text;
    if (value == nullptr || value->GetUTF8StringValue(text, 0) != 0)
        return "";
    return text;
}
inline long long RecordNumber(const GKVTree& record, const std::string& key)
{
    const GValue* value = record.GetValuePtrForKey(key);
    std::string text;
    if (value == nullptr || value->GetValueAsUTF8String(text) != 0)
        return -1;
    return std::stoll(text);
}

// A font server that answers GetLibraryPermissions for server libraries as
// the test sets them, and records each server change it is asked for by
// its name (the local-only answers otherwise).
class FcFakeFontServer : public GLocalOnlyFontServerProxy
{
public:
    TUInt32 GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions) override
    {
        calls.push_back("GetLibraryPermissions");
        const auto it = libraryPermissions.find(workgroupID);
        if (it == libraryPermissions.end())
            return GLocalOnlyFontServerProxy::GetLibraryPermissions(workgroupID, permissions);
        permissions = it->second;
        return 0;
    }

    std::map<TUInt32, SWorkgroupPermissions> libraryPermissions;
    std::vector<std::string> calls;
};

// Installs a font server for one test; the local-only one comes back after.
template <typename TServer>
class FcInstalledFontServer
{
public:
    FcInstalledFontServer() : mServer(boost::make_shared<TServer>()) { GFontServerProxy::SetSharedInstance(mServer); }
    ~FcInstalledFontServer() { GFontServerProxy::SetSharedInstance(boost::shared_ptr<GFontServerProxy>()); }
    TServer& operator*() { return *mServer; }
    TServer* operator->() { return mServer.get(); }

private:
    boost::shared_ptr<TServer> mServer;
};
