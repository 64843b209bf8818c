// The progress dialog's rules on the manual main thread with a view that
// records what it was told: the close after end (next turn below 1.5 s, at
// once after), a delegate that keeps the dialog, the Cancelling text, and
// the thread a task proxy's dialog goes on.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GProgressDialogTaskProxy.h"
#include "ProgressDialogController.h"
#include "UiTestSupport.h"

namespace
{
// RunModal returns at once instead of blocking, so a test can act while the dialog counts as
// shown. The setters keep only their latest value, so a check sees the state left by the last
// call, not the calls before it.
class RecordingView : public IProgressDialogView
{
public:
    void RunModal() override
    {
        visible = true;
        ++modalRuns;
    }
    void StopModalAndHide() override { visible = false; }
    bool IsVisible() const override { return visible; }
    void SetBarAnimating(bool on) override { animating = on; }
    void SetCancelEnabled(bool enabled) override { cancelEnabled = enabled; }
    void HideCancelButton() override { cancelHidden = true; }
    void SetWindowTitle(const std::string& text) override { windowTitle = text; }
    void SetTitle(const std::string& text) override { title = text; }
    void SetMessage(const std::string& text) override { message = text; }

    bool visible = false;
    // Counts entries into the modal run, which tells a second start on a shown dialog from a
    // dialog that was opened twice.
    int modalRuns = 0;
    bool animating = false;
    bool cancelEnabled = false;
    bool cancelHidden = false;
    std::string windowTitle, title, message;
};

// Counts a cancel but does not end the dialog, so a cancelled dialog stays up until the test
// itself calls end.
class Owner : public IProgressCancel
{
public:
    void doCancel(ProgressDialogController&) override { ++cancels; }
    bool shouldCloseOnFinish(ProgressDialogController&) override { return closes; }
    bool closes = true;
    int cancels = 0;
};

class ProgressDialogControllerTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mStrings->Set("Localizable", "Cancelling", "Cancelling…");
        mDialog = std::make_shared<ProgressDialogController>();
        mView = std::make_shared<RecordingView>();
        mDialog->setView(mView);
        mOwner = std::make_shared<Owner>();
        mDialog->setDelegate(mOwner);
    }

    std::shared_ptr<ProgressDialogController> mDialog;
    std::shared_ptr<RecordingView> mView;
    std::shared_ptr<Owner> mOwner;
};
}  // namespace

TEST_F(ProgressDialogControllerTest, EndClosesOnTheNextTurnWhenShownBrieflyAndAtOnceOtherwise)
{
    // The limit itself counts as long: after 1499 ms end leaves the close pending, after 1500 ms
    // it closes within the call.
    struct SCase
    {
        unsigned shownMs;
        bool closedAtOnce;
    };
    for (const SCase& c : {SCase{500, false}, SCase{1499, false}, SCase{1500, true}, SCase{3000, true}})
    {
        // One dialog serves all four rounds, so each start must also bring back the visibility and
        // the animation that the round before switched off.
        mDialog->start();
        ASSERT_TRUE(mView->visible);
        EXPECT_TRUE(mView->animating);
        EXPECT_TRUE(mView->cancelEnabled);
        mMainThread->Advance(c.shownMs);
        mDialog->end();
        EXPECT_EQ(!c.closedAtOnce, mView->visible) << c.shownMs;
        EXPECT_EQ(!c.closedAtOnce, mDialog->closePending()) << c.shownMs;
        // Runs the close that end queued in the two brief rounds. In the longer rounds the view is
        // already hidden, and the checks below hold for both.
        mMainThread->RunPending();
        EXPECT_FALSE(mView->visible) << c.shownMs;
        EXPECT_FALSE(mView->animating) << c.shownMs;
    }
}

TEST_F(ProgressDialogControllerTest, StartWhileShownWithdrawsThePendingClose)
{
    mDialog->start();
    mDialog->end();
    ASSERT_TRUE(mDialog->closePending());
    mDialog->start();
    // The second start finds the view visible and must not enter a nested modal run.
    EXPECT_EQ(1, mView->modalRuns);
    // This turn would hide the view if the first end's close were still queued.
    mMainThread->RunPending();
    EXPECT_TRUE(mView->visible);
    EXPECT_FALSE(mDialog->closePending());
}

TEST_F(ProgressDialogControllerTest, ADelegateAnsweringNoKeepsTheDialogAndClearsCancelled)
{
    mOwner->closes = false;
    mDialog->start();
    // Past the 1.5 s limit end would close at once, so only the delegate's answer can keep the
    // view visible here.
    mMainThread->Advance(3000);
    mDialog->end();
    mMainThread->RunPending();
    EXPECT_TRUE(mView->visible);
    EXPECT_FALSE(mDialog->cancelled());

    // A cancelled dialog closes whatever the delegate says, and end clears
    // the flag.
    mDialog->cancel();
    EXPECT_TRUE(mDialog->cancelled());
    EXPECT_EQ(1, mOwner->cancels);
    mDialog->end();
    // No turn is run before this check: the close happens inside end, although the owner still
    // answers no.
    EXPECT_FALSE(mView->visible);
    EXPECT_FALSE(mDialog->cancelled());
}

TEST_F(ProgressDialogControllerTest, AfterCancelALaterMessageLeavesCancelling)
{
    mDialog->start();
    mDialog->setMessage("Adding Vera.ttf");
    // The owner leaves the dialog open, so messages from work that is still winding down can
    // arrive after the cancel.
    mDialog->cancel();
    EXPECT_EQ("Cancelling…", mView->message);
    EXPECT_FALSE(mView->cancelEnabled);
    mDialog->setMessage("Adding VeraBd.ttf");
    EXPECT_EQ("Cancelling…", mView->message);
    // The next end lets messages through again.
    mDialog->end();
    mDialog->setMessage("Adding VeraIt.ttf");
    EXPECT_EQ("Adding VeraIt.ttf", mView->message);
}

TEST_F(ProgressDialogControllerTest, CancelWithoutDelegateEndsTheDialog)
{
    // With no delegate nobody is left to answer the cancel, so cancel has to end the dialog itself
    // or it would stay up.
    mDialog->setDelegate({});
    mDialog->start();
    mDialog->cancel();
    // No time has passed since start and no turn was run, so the delay for a briefly shown dialog
    // does not hold back this close.
    EXPECT_FALSE(mView->visible);
    EXPECT_FALSE(mDialog->cancelled());
}

// The agent's link lets go of a task's proxy on its own thread, often after
// the dialog's other holders: the dialog, and with it its window, still go on
// the main thread.
TEST_F(ProgressDialogControllerTest, ADialogHeldLastByATaskProxyGoesOnTheMainThread)
{
    // Notes the thread its destructor runs on. A default thread id stands for no thread, so the
    // variable also tells whether the view is still alive. It is a reference into the test, which
    // must outlive the view.
    class ThreadRecordingView : public RecordingView
    {
    public:
        explicit ThreadRecordingView(std::thread::id& destroyedOn) : mDestroyedOn(destroyedOn) {}
        ~ThreadRecordingView() override { mDestroyedOn = std::this_thread::get_id(); }

    private:
        std::thread::id& mDestroyedOn;
    };
    std::thread::id destroyedOn;
    auto dialog = std::make_shared<ProgressDialogController>();
    // No copy of the view is kept here, so it can go together with the dialog.
    dialog->setView(std::make_shared<ThreadRecordingView>(destroyedOn));
    auto proxy = boost::make_shared<GProgressDialogTaskProxy>(dialog, std::weak_ptr<IOperationHost>());
    dialog.reset();
    // Moving the proxy into the lambda leaves the test without a reference, so the reset on the
    // link thread drops the last one.
    std::thread link([proxy = std::move(proxy)]() mutable { proxy.reset(); });
    // The join comes before the first read of destroyedOn, so a write on the link thread would be
    // complete and visible by then.
    link.join();
    EXPECT_EQ(std::thread::id(), destroyedOn) << "not on the link's thread";
    // The test's own thread plays the main thread, and the dialog goes only once that thread gets
    // its turns.
    EXPECT_TRUE(TurnUntil([&] { return destroyedOn != std::thread::id(); }));
    EXPECT_EQ(std::this_thread::get_id(), destroyedOn);
}
