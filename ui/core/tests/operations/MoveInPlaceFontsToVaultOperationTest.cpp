// The move of in-place fonts into the vault goes on sharing its library only
// after a move that ended without error and was not stopped; a dialog bound
// to it stays open at the end.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "CoreAgentUtils.h"
#include "GMacOrchidraTaskProxy.h"
#include "MoveInPlaceFontsToVaultOperation.h"
#include "OperationQueue.h"
#include "UiTestSupport.h"

namespace
{
// Records each workgroup id passed on for sharing, in call order. The check inside the callback
// also fails the test when a share arrives without the finished flag.
class SharingHost : public IOperationHost
{
public:
    void flushFontCache(TUInt32) override {}
    std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32) override { return nullptr; }
    void shareTressoryWorkgroup(TUInt32 workgroupID, bool finishedMoving) override
    {
        shared.push_back(workgroupID);
        EXPECT_TRUE(finishedMoving);
    }
    std::vector<TUInt32> shared;
};

// Builds the dictionary a finished task hands to its operation. Code 0 stands for success here,
// which differs from the null pointer of the quit case, where there is no result at all.
GDictionaryPtr Result(TUInt32 code)
{
    GDictionaryPtr result = GDictionary::Make();
    result->Set(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey, GDictValue::UInt32(code));
    return result;
}

typedef UiServicesTest MoveInPlaceFontsToVaultOperationTest;
}  // namespace

TEST_F(MoveInPlaceFontsToVaultOperationTest, OnlyAnUnstoppedSuccessfulMoveGoesOnSharing)
{
    struct SCase
    {
        const char* name;
        bool stop;
        GDictionaryPtr result;
        size_t shares;
    };
    const SCase cases[] = {
        {"succeeded", false, Result(0), 1},
        {"failed", false, Result(0x09000000), 0},
        {"stopped by the user", true, Result(0), 0},
        {"stopped at quit", false, nullptr, 0},
    };
    for (const SCase& c : cases)
    {
        // A new host for each case keeps the share counts apart.
        const auto host = std::make_shared<SharingHost>();
        auto move = std::make_shared<MoveInPlaceFontsToVaultOperation>();
        move->setOrchidraTaskProxy(boost::make_shared<GMacOrchidraTaskProxy>(move, host));
        move->setWorkgroupID(12);
        auto dialog = std::make_shared<ProgressDialogController>();
        move->setProgressDialogController(dialog);
        // The delegate is held as a base type, so the cast shows that binding the dialog made this
        // very operation its delegate.
        EXPECT_EQ(move.get(), dynamic_cast<MoveInPlaceFontsToVaultOperation*>(dialog->delegate().get())) << c.name;
        // The stop must come before the finish. This row's result is code 0, just as in the
        // succeeding row, so the stop alone has to hold the sharing back.
        if (c.stop)
            move->stopOperation();
        move->taskFinished(c.result);
        EXPECT_EQ(c.shares, host->shared.size()) << c.name;
        if (c.shares > 0)
        {
            EXPECT_EQ(12u, host->shared.front());
        }
        EXPECT_FALSE(move->shouldCloseOnFinish(*dialog)) << c.name;
    }
    OperationQueue::prepareToBeDeallocated();
}
