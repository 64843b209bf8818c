#pragma once

// Fixture of the data facade tests: the query tests' small library as this
// thread's database, a fake agent under this user's agent name, and a data
// facade of a new client facade. Requests the facade sends are read back
// from the agent's records.

#include <boost/make_shared.hpp>

#include "../query/QueryTestSupport.h"
#include "GFakeAgent.h"
#include "GIPCSettings.h"
#include "GKVMessage.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GOrchidraPreferences.h"
#include "GSqliteResultset.h"

class DataFacadeTest : public QueryLibraryTest
{
protected:
    void SetUp() override
    {
        QueryLibraryTest::SetUp();
        mSavedSettings = GIPCSettings::Get();
        SIPCSettings settings = mSavedSettings;
        settings.connectAttempts = 3;
        settings.connectRetryIntervalMs = 10;
        GIPCSettings::Set(settings);
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetGoogleWebFontsEnabled(false));
        ASSERT_EQ(0u, mAgent.Start());
        ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(mFacade));
        ASSERT_EQ(0u, mFacade->GetDataFacade(mData));
        ASSERT_TRUE(mData);
    }

    void TearDown() override
    {
        mData.reset();
        if (mFacade)
            GOrchidraFacade::DeleteInstance(mFacade);
        mFacade.reset();
        mAgent.Stop();
        GIPCSettings::Set(mSavedSettings);
        QueryLibraryTest::TearDown();
    }

    // The agent answers the action with success and the data.
    void Answer(const std::string& action, GKVTree data = GKVTree(), TUInt32 code = 0)
    {
        data.SetValueForKey(GValue(code), "TModuleErrorCode");
        mAgent.ReplyWithData(action, data);
    }

    // The last request of the action the agent received (waiting for a task
    // request to arrive); an empty message when none came.
    GKVMessage Received(const std::string& action)
    {
        EXPECT_TRUE(mAgent.WaitForAction(action, 1, 5000)) << action;
        const std::vector<GKVMessage> all = mAgent.GetReceivedWithAction(action);
        return all.empty() ? GKVMessage() : all.back();
    }

    size_t CountReceived(const std::string& action) { return mAgent.GetReceivedWithAction(action).size(); }

    static GTaskProxy::TProxyPtr Proxy() { return boost::make_shared<GTaskProxy>(); }

    static GSqliteQuery::SDataColumnSpec Spec(const std::string& columnId,
                                              GSqliteQuery::ESortOption sort = GSqliteQuery::eNoSorting)
    {
        GSqliteQuery::SDataColumnSpec spec;
        spec.strColumnId = columnId;
        spec.eSort = sort;
        return spec;
    }

    // One column of the result as texts, in row order.
    static std::vector<std::string> Column(const GSqliteResultset& rs, const std::string& columnId)
    {
        std::vector<std::string> values;
        if (rs.GetRowCount() > 0)
        {
            EXPECT_EQ(0u, rs.GetColumnAsTUTF8StringVector(columnId, values));
        }
        return values;
    }

    static std::vector<TUInt32> Ids(const GSqliteResultset& rs, const std::string& columnId)
    {
        std::vector<TUInt32> values;
        if (rs.GetRowCount() > 0)
        {
            EXPECT_EQ(0u, rs.GetColumnAsTUInt32Vector(columnId, values));
        }
        return values;
    }

    GFakeAgent mAgent;
    boost::shared_ptr<GOrchidraFacade> mFacade;
    boost::shared_ptr<GOrchidraDataFacade> mData;

private:
    SIPCSettings mSavedSettings;
};
