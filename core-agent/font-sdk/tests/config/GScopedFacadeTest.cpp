/*
 * Checks that GScopedFacade keeps a facade registered while the scope lasts and unregisters it
 * when a second one is created or the scope ends. The test facade records its live objects, the
 * next create result and the delete results in function-local statics. These are shared by the
 * tests, so each test clears the lists before it starts.
 */
#include "GScopedFacade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CoreErrorCodes.h"

namespace
{
// Stands in for the facade's registry of live facades.
class GTestFacade
{
public:
    // Raw pointers: being listed does not keep a facade alive, so registration and lifetime can be
    // checked apart.
    static std::vector<GTestFacade*>& Live()
    {
        static std::vector<GTestFacade*> sLive;
        return sLive;
    }
    static TUInt32& NextCreateResult()
    {
        static TUInt32 sResult = 0;
        return sResult;
    }
    static std::vector<TUInt32>& DeleteResults()
    {
        static std::vector<TUInt32> sResults;
        return sResults;
    }

    static TUInt32 CreateInstance(boost::shared_ptr<GTestFacade>& facade)
    {
        // A forced failure returns before the caller's pointer is touched.
        if (NextCreateResult() != 0)
            return NextCreateResult();
        facade.reset(new GTestFacade());
        Live().push_back(facade.get());
        return 0;
    }
    // Gives kInvalidParam for an empty pointer, kNotFound for an unlisted facade and 0 after
    // removing one. The caller's pointer is not reset.
    static TUInt32 DeleteInstance(boost::shared_ptr<GTestFacade>& facade)
    {
        TUInt32 result = CoreErrorCodes::kInvalidParam;
        if (facade)
        {
            auto it = std::find(Live().begin(), Live().end(), facade.get());
            result = it == Live().end() ? CoreErrorCodes::kNotFound : 0;
            if (it != Live().end())
                Live().erase(it);
        }
        DeleteResults().push_back(result);
        return result;
    }
};

bool IsLive(const boost::shared_ptr<GTestFacade>& facade)
{
    return std::find(GTestFacade::Live().begin(), GTestFacade::Live().end(), facade.get()) !=
           GTestFacade::Live().end();
}
}  // namespace

TEST(GScopedOrchidraFacadeTest, RegistersForTheScopeAndReplacesOnSecondCreate)
{
    GTestFacade::Live().clear();
    GTestFacade::DeleteResults().clear();
    GTestFacade::NextCreateResult() = 0;
    boost::shared_ptr<GTestFacade> first;
    boost::shared_ptr<GTestFacade> second;
    {
        GScopedFacade<GTestFacade> scope;
        ASSERT_EQ(0u, scope.CreateInstance(first));
        ASSERT_TRUE(first);
        EXPECT_TRUE(IsLive(first));
        ASSERT_EQ(0u, scope.CreateInstance(second));
        EXPECT_NE(first.get(), second.get());
        EXPECT_FALSE(IsLive(first));
        EXPECT_TRUE(IsLive(second));
    }
    EXPECT_FALSE(IsLive(second));
    EXPECT_TRUE(second);  // still alive through the caller's pointer
    // The first 0 comes from the replacement, the second from the end of the scope.
    EXPECT_EQ((std::vector<TUInt32>{0, 0}), GTestFacade::DeleteResults());
}

TEST(GScopedOrchidraFacadeTest, FailedCreateLeavesTheCallersPointer)
{
    GTestFacade::Live().clear();
    GTestFacade::DeleteResults().clear();
    boost::shared_ptr<GTestFacade> facade;
    {
        GScopedFacade<GTestFacade> unused;
    }
    // A scope without a facade reports the empty pointer once.
    EXPECT_EQ((std::vector<TUInt32>{CoreErrorCodes::kInvalidParam}), GTestFacade::DeleteResults());

    GTestFacade::DeleteResults().clear();
    {
        GScopedFacade<GTestFacade> scope;
        ASSERT_EQ(0u, scope.CreateInstance(facade));
        boost::shared_ptr<GTestFacade> kept = facade;
        GTestFacade::NextCreateResult() = 0x0100101D;
        EXPECT_EQ(0x0100101Du, scope.CreateInstance(facade));
        EXPECT_EQ(kept.get(), facade.get());
        // Must go back to 0, as the setting is static and would make later creates fail too.
        GTestFacade::NextCreateResult() = 0;
    }
    // The earlier facade was unregistered at the failed create; the scope's
    // end finds it gone.
    EXPECT_EQ((std::vector<TUInt32>{0, CoreErrorCodes::kNotFound}), GTestFacade::DeleteResults());
}
