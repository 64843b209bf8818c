// The answer watch with reads that the test holds, as a stopped agent holds
// them: the main thread waits half a second for one and goes on, says so
// once the answer's second has passed, makes no second read meanwhile, and
// says so again once the read ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>

#include "AgentAnswerWatch.h"
#include "CoreAgentController.h"
#include "FmHoldClock.h"
#include "GSerialWorkQueue.h"
#include "UiTestSupport.h"

namespace
{
class AgentAnswerWatchTest : public UiServicesTest
{
protected:
    void TearDown() override
    {
        if (!mHeld.try_wait())
            mHeld.count_down();
        mReads.Teardown();
        UiServicesTest::TearDown();
    }
    // The names a notice says, "" for none.
    static std::string NamesIn(const GNotification& notice)
    {
        const std::string* names = std::any_cast<std::string>(&notice.object);
        return names ? *names : std::string();
    }
    static long long MsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }

    // The reads that wait for it, as on a stopped agent, until the test lets them go.
    std::latch mHeld{1};
    GSerialWorkQueue mReads{"AnswerWatchTest"};
    AgentAnswerWatch mWatch{[this](AgentAnswerWatch::FRead read) { (void)mReads.Post(std::move(read)); }};
};
}  // namespace

TEST_F(AgentAnswerWatchTest, AReadLeftUnansweredIsSaidOnceAndNoOtherIsMadeUntilItEnds)
{
    const auto silent = Observe(CoreAgentController::kNotification_AgentNotAnswering);
    const auto again = Observe(CoreAgentController::kNotification_AgentAnswersAgain);
    std::atomic<int> made{0};

    // Answered in time: the caller has the answer, and nothing is said.
    EXPECT_TRUE(mWatch.Read([&] { ++made; }));
    EXPECT_EQ(1, made.load());

    // The window waits its own short while, and says nothing yet: an agent
    // at work may answer later.
    const auto start = std::chrono::steady_clock::now();
    FmHoldClock held;
    EXPECT_FALSE(mWatch.Read(
        [&]
        {
            mHeld.wait();
            ++made;
        }));
    EXPECT_GE(MsSince(start), static_cast<long long>(AgentAnswerWatch::kWindowWaitMs) - 50);
    EXPECT_LT(held.ElapsedMs(), static_cast<long long>(AgentAnswerWatch::kAnswerWaitMs)) << "the window was held";
    (void)mMainThread->RunPending();
    EXPECT_TRUE(silent->empty()) << "said before the answer's wait had passed";

    // While that read waits, the next reads are not made, and neither they
    // nor a first read asked for wait.
    held.Restart();
    EXPECT_FALSE(mWatch.Read([&] { made += 100; }));
    EXPECT_FALSE(mWatch.Ask([&] { made += 1000; }));
    EXPECT_LT(held.ElapsedMs(), 200) << "a call waited behind the held read";
    mMainThread->Advance(AgentAnswerWatch::kAnswerWaitMs);
    EXPECT_TRUE(TurnUntil([&] { return !silent->empty(); })) << "the held read was not said";
    (void)mMainThread->RunPending();
    EXPECT_EQ(1u, silent->size()) << "said again";
    EXPECT_TRUE(again->empty());

    // The asked read is made in line behind it, once it ends.
    mHeld.count_down();
    EXPECT_TRUE(TurnUntil([&] { return !again->empty(); })) << "its end was not said";
    EXPECT_EQ(1002, made.load());
    EXPECT_TRUE(mWatch.Read([&] { ++made; }));
    EXPECT_EQ(1003, made.load());
    (void)mMainThread->RunPending();
    EXPECT_EQ(1u, silent->size());
    EXPECT_EQ(1u, again->size());
}

TEST_F(AgentAnswerWatchTest, OffTheMainThreadAReadRunsAtOnceWhateverWaits)
{
    EXPECT_FALSE(mWatch.Read([&] { mHeld.wait(); }));
    bool ran = false;
    bool answered = false;
    std::thread other([&] { answered = mWatch.Read([&] { ran = true; }); });
    other.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(ran);
}

// The window's commands are handed on and never waited for: one taken in
// time says nothing; one held past the wait is said once, when the wait has
// passed on the loop's clock, and the agent answers again only once it and
// the command queued behind it have both ended.
TEST_F(AgentAnswerWatchTest, ACommandIsNeverWaitedForAndOneLeftUnansweredIsSaidUntilAllHaveEnded)
{
    const auto silent = Observe(CoreAgentController::kNotification_AgentNotAnswering);
    const auto again = Observe(CoreAgentController::kNotification_AgentAnswersAgain);
    std::atomic<int> done{0};

    mWatch.HandOn([&] { ++done; });
    EXPECT_TRUE(TurnUntil([&] { return done.load() == 1; }));
    mMainThread->Advance(AgentAnswerWatch::kAnswerWaitMs);
    (void)mMainThread->RunPending();
    EXPECT_TRUE(silent->empty()) << "a command that ended in time was said";

    const FmHoldClock held;
    mWatch.HandOn(
        [&]
        {
            mHeld.wait();
            ++done;
        });
    mWatch.HandOn([&] { ++done; });
    EXPECT_LT(held.ElapsedMs(), 200) << "a hand-on waited";
    mMainThread->Advance(AgentAnswerWatch::kAnswerWaitMs - 1);
    (void)mMainThread->RunPending();
    EXPECT_TRUE(silent->empty()) << "said before the wait had passed";
    mMainThread->Advance(1);
    EXPECT_TRUE(TurnUntil([&] { return !silent->empty(); })) << "the held command was not said";
    EXPECT_EQ(1, done.load());
    EXPECT_TRUE(again->empty());
    // While the agent does not answer, a read would queue behind the held
    // command: it is not made, and waits for nothing.
    const FmHoldClock read;
    EXPECT_FALSE(mWatch.Read([&] { done += 100; }));
    EXPECT_LT(read.ElapsedMs(), 500) << "a read waited behind the held command";

    mHeld.count_down();
    EXPECT_TRUE(TurnUntil([&] { return !again->empty(); })) << "its end was not said";
    EXPECT_EQ(3, done.load());
    EXPECT_TRUE(mWatch.Read([&] { ++done; })) << "no read made once the agent answers again";
    EXPECT_EQ(4, done.load());
    mMainThread->Advance(AgentAnswerWatch::kAnswerWaitMs);
    (void)mMainThread->RunPending();
    EXPECT_EQ(1u, silent->size());
    EXPECT_EQ(1u, again->size());
}

// The commands handed on by name are said while they wait, in the order
// they were handed on: the notice is posted again as the list changes, an
// unnamed command adds nothing to it, and the end of the last one is the
// agent answering again.
TEST_F(AgentAnswerWatchTest, TheNamedCommandsThatWaitAreSaidAsTheirListChanges)
{
    const auto silent = Observe(CoreAgentController::kNotification_AgentNotAnswering);
    const auto again = Observe(CoreAgentController::kNotification_AgentAnswersAgain);
    const auto said = [&] { return silent->empty() ? std::string("-") : NamesIn(silent->back()); };
    std::latch second{1};

    mWatch.HandOn([&] { mHeld.wait(); }, "New Set");
    mWatch.HandOn([] {});
    mWatch.HandOn([&] { second.wait(); }, "Delete Fonts");
    mMainThread->Advance(AgentAnswerWatch::kAnswerWaitMs);
    EXPECT_TRUE(TurnUntil([&] { return !silent->empty(); }));
    EXPECT_EQ("New Set, Delete Fonts", said());
    EXPECT_EQ(1u, silent->size());

    mHeld.count_down();
    EXPECT_TRUE(TurnUntil([&] { return said() == "Delete Fonts"; })) << said();
    EXPECT_TRUE(again->empty());
    // Handed on while the agent does not answer: said at once.
    mWatch.HandOn([] {}, "Move Sets");
    (void)mMainThread->RunPending();
    EXPECT_EQ("Delete Fonts, Move Sets", said());

    second.count_down();
    EXPECT_TRUE(TurnUntil([&] { return !again->empty(); })) << said();
    EXPECT_EQ(1u, again->size());
}

// A call the hand-on drops unrun (a queue torn down, a post refused) ends as
// one that ran, though it answers nothing: the read after a dropped one is
// made, and a dropped command is not waited for, so that the agent answers
// again once the held one ends.
TEST_F(AgentAnswerWatchTest, ACallDroppedUnrunEndsAsOneThatRan)
{
    const auto silent = Observe(CoreAgentController::kNotification_AgentNotAnswering);
    const auto again = Observe(CoreAgentController::kNotification_AgentAnswersAgain);
    bool dropping = true;
    AgentAnswerWatch watch(
        [&](AgentAnswerWatch::FRead call)
        {
            if (!dropping)
                (void)mReads.Post(std::move(call));
        });
    int made = 0;
    EXPECT_FALSE(watch.Read([&] { ++made; })) << "a dropped read counted as answered";
    dropping = false;
    EXPECT_TRUE(watch.Read([&] { ++made; })) << "no read made after a dropped one";
    EXPECT_EQ(1, made);

    watch.HandOn([&] { mHeld.wait(); }, "New Set");
    dropping = true;
    watch.HandOn([] {}, "Delete Fonts");
    dropping = false;
    mMainThread->Advance(AgentAnswerWatch::kAnswerWaitMs);
    EXPECT_TRUE(TurnUntil([&] { return !silent->empty(); }));
    EXPECT_EQ("New Set", NamesIn(silent->back()));
    mHeld.count_down();
    EXPECT_TRUE(TurnUntil([&] { return !again->empty(); })) << "the dropped command was waited for";
}
