// Suppressible dialogs over a scripted presenter: what the box's state
// stores, what a skipped dialog answers, the reset, and the mnemonics.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "DialogSuppressionUtils.h"
#include "GUserDefaults.h"

namespace
{
// Answers each alert with a button and a box state, and records it.
class TickingPresenter : public IAlertPresenter
{
public:
    // Zero-based index of the button the presenter "presses". In these tests a sheet turns it into
    // 1000 plus the index, so 1 comes back as 1001; a modal alert gives the constant for that
    // position.
    int answer = 0;
    // Written into the box of each alert that has one, so false is an active untick and not merely
    // "left alone".
    bool tick = false;
    std::vector<SAlert> shown;
    // The end-of-sheet callbacks held back while holdSheets is set, in the order the sheets were
    // begun. A test ends sheet i by calling entry i with a button index.
    std::vector<IAlertPresenter::FDone> pendingSheets;
    bool holdSheets = false;

    int RunModal(const SAlert& alert) override
    {
        Record(alert);
        return answer;
    }
    // Unless sheets are held, done runs before this returns. A test can therefore check the
    // callback's results on the line after runSuppressionAlert, with no event loop.
    void BeginSheet(const SAlert& alert, void*, FDone done) override
    {
        Record(alert);
        if (holdSheets)
            pendingSheets.push_back(done);
        else
            done(answer);
    }

private:
    // The recorded copy shares its box with the caller's alert, since suppressionButton is a
    // shared pointer. Writing through it is how the tick reaches the code under test, and it must
    // happen before the answer is given, because the box is read once the alert has ended.
    void Record(const SAlert& alert)
    {
        shown.push_back(alert);
        if (alert.suppressionButton)
            *alert.suppressionButton = tick;
    }
};

class DialogSuppressionTest : public ::testing::Test
{
protected:
    // Stored suppressions live in the standard defaults, not in the fixture, so a key left by one
    // test would make the next one skip its dialog. kOtherKey needs its own removal because it is
    // not one of the keys in dialogKeysToSuppress().
    void SetUp() override
    {
        mPresenter = std::make_shared<TickingPresenter>();
        GAlertPresenter::Install(mPresenter);
        for (const std::string& key : DialogSuppressionUtils::dialogKeysToSuppress())
            (void)GUserDefaults::Standard().Remove(key);
        (void)GUserDefaults::Standard().Remove(kOtherKey);
    }
    void TearDown() override
    {
        DialogSuppressionUtils::prepareToBeDeallocated();
        GAlertPresenter::Install(nullptr);
    }

    // No box is set here. When a recorded alert has one, the code under test has added it, which
    // is what the first test checks on shown[0].
    static SAlert Alert(std::vector<std::string> buttons)
    {
        SAlert alert;
        alert.messageText = "Delete the set?";
        alert.buttons = std::move(buttons);
        return alert;
    }

    const std::string kKey = "kDeleteSetFromLibrarySuppressionKey";
    // Has to stay out of dialogKeysToSuppress(): the reset test relies on this key surviving while
    // the listed ones go.
    const std::string kOtherKey = "kSomeOtherDialogSuppressionKey";
    std::shared_ptr<TickingPresenter> mPresenter;
};
}  // namespace

TEST_F(DialogSuppressionTest, ATickedBoxSuppressesWhicheverButtonWasChosen)
{
    DialogSuppressionUtils& utils = DialogSuppressionUtils::sharedInstance();
    // Index 1 is "Keep", the button that declines. Choosing it together with the tick shows that
    // the suppression depends on the box and not on the button.
    mPresenter->answer = 1;
    mPresenter->tick = true;
    std::vector<int> codes;
    utils.runSuppressionAlert(
        Alert({"Delete", "Keep"}), nullptr, kKey,
        [&](int code, const std::any& info)
        {
            codes.push_back(code);
            EXPECT_EQ(7, std::any_cast<int>(info));
        },
        7);
    ASSERT_EQ(1u, mPresenter->shown.size());
    EXPECT_TRUE(mPresenter->shown[0].suppressionButton);
    EXPECT_EQ(std::vector<int>{1001}, codes);
    EXPECT_TRUE(utils.shouldSuppressDialogForKey(kKey));
    // The sheet ended inside the call, so its runner must already be gone.
    EXPECT_EQ(0u, utils.GetAlertRunnerCount());

    // From now on the sheet is skipped and answers the first button at once.
    utils.runSuppressionAlert(Alert({"Delete", "Keep"}), nullptr, kKey,
                              [&](int code, const std::any&) { codes.push_back(code); }, {});
    // The presenter is still set to answer 1, which would give 1001. The 1000 added to codes can
    // therefore only be the skipped dialog's own answer, and the unchanged count confirms that
    // nothing was shown.
    EXPECT_EQ(1u, mPresenter->shown.size());
    EXPECT_EQ((std::vector<int>{1001, 1000}), codes);
    EXPECT_EQ(0u, utils.GetAlertRunnerCount());
}

TEST_F(DialogSuppressionTest, AnUntickedBoxNeitherSuppressesNorForgets)
{
    DialogSuppressionUtils& utils = DialogSuppressionUtils::sharedInstance();
    mPresenter->answer = 0;
    EXPECT_EQ(DialogSuppressionUtils::kAlertDefaultReturn,
              utils.runSuppressionAlertModal(Alert({"Continue", "Cancel"}), kKey));
    // Also needed for the next call: had the first answer been stored, the second alert would be
    // skipped and the presenter's 1 would not be seen.
    EXPECT_FALSE(utils.shouldSuppressDialogForKey(kKey));
    mPresenter->answer = 1;
    EXPECT_EQ(DialogSuppressionUtils::kAlertAlternateReturn,
              utils.runSuppressionAlertModal(Alert({"Continue", "Cancel"}), kKey));

    // By hand: an unticked box leaves an earlier suppression in place.
    utils.addSuppressionForKey(kOtherKey);
    SAlert alert = Alert({"OK"});
    alert.suppressionButton = std::make_shared<bool>(false);
    utils.setSuppressionForDialog(&alert, &kOtherKey);
    EXPECT_TRUE(utils.shouldSuppressDialogForKey(kOtherKey));
    // Without an alert the suppression is stored; without a key nothing is.
    utils.setSuppressionForDialog(nullptr, &kKey);
    EXPECT_TRUE(utils.shouldSuppressDialogForKey(kKey));
    // Passes if it simply returns; with no key there is nothing to look up afterwards.
    utils.setSuppressionForDialog(nullptr, nullptr);
    // A dialog without a key always shows, and gets no box.
    SAlert keyless = Alert({"OK"});
    EXPECT_TRUE(utils.showWarningDialog(&keyless, nullptr));
    EXPECT_FALSE(keyless.suppressionButton);
}

TEST_F(DialogSuppressionTest, ASuppressedModalAlertIsNeverShownAndAnswersOne)
{
    DialogSuppressionUtils& utils = DialogSuppressionUtils::sharedInstance();
    utils.addSuppressionForKey("kShareLibraryWithTempAndInPlaceFonts");
    // The presenter's index 1 could be mistaken for the expected return value of 1. The empty
    // shown list is what proves that the presenter was not asked.
    mPresenter->answer = 1;
    EXPECT_EQ(1, utils.runSuppressionAlertModal(Alert({"Continue", "Cancel"}), "kShareLibraryWithTempAndInPlaceFonts"));
    EXPECT_TRUE(mPresenter->shown.empty());
    EXPECT_TRUE(utils.shouldSuppressDialogForKey("kShareLibraryWithTempAndInPlaceFonts"));
    EXPECT_EQ(0u, utils.GetAlertRunnerCount());
}

TEST_F(DialogSuppressionTest, AnOpenSheetsRunnerLivesUntilItEnds)
{
    DialogSuppressionUtils& utils = DialogSuppressionUtils::sharedInstance();
    mPresenter->holdSheets = true;
    int code = 0;
    utils.runSuppressionAlert(Alert({"Delete", "Keep"}), nullptr, kKey, [&](int c, const std::any&) { code = c; }, {});
    // While done is still pending the runner must be kept alive, as it is what the callback will
    // reach when the sheet ends.
    EXPECT_EQ(1u, utils.GetAlertRunnerCount());
    EXPECT_EQ(0, code);
    ASSERT_EQ(1u, mPresenter->pendingSheets.size());
    // Ends the sheet with its first button: code goes from 0 to 1000 and the runner is released.
    // The box was unticked, so kKey stays unsuppressed and the next sheet is shown too, arriving
    // as pendingSheets[1].
    mPresenter->pendingSheets[0](0);
    EXPECT_EQ(1000, code);
    EXPECT_EQ(0u, utils.GetAlertRunnerCount());
    // No callback is no fault.
    utils.runSuppressionAlert(Alert({"Delete"}), nullptr, kKey, nullptr, {});
    mPresenter->pendingSheets[1](0);
}

TEST_F(DialogSuppressionTest, TheResetForgetsOnlyTheFifteenKeys)
{
    DialogSuppressionUtils& utils = DialogSuppressionUtils::sharedInstance();
    const std::vector<std::string>& keys = DialogSuppressionUtils::dialogKeysToSuppress();
    ASSERT_EQ(15u, keys.size());
    for (const std::string& key : keys)
        utils.addSuppressionForKey(key);
    // Every key is stored before the reset, so a false afterwards means that the reset removed it
    // and not that it was missing all along.
    utils.addSuppressionForKey(kOtherKey);
    utils.resetAllDialogSuppression();
    for (const std::string& key : keys)
    {
        EXPECT_FALSE(utils.shouldSuppressDialogForKey(key)) << key;
        // Stricter than the check before it: a stored false would also read as "not suppressed",
        // whereas the reset has to leave no value at all.
        EXPECT_FALSE(GUserDefaults::Standard().HasStoredValue(key)) << key;
    }
    EXPECT_TRUE(utils.shouldSuppressDialogForKey(kOtherKey));
}

TEST_F(DialogSuppressionTest, ButtonsTakeTheirFirstLettersUnlessTwoClash)
{
    struct SCase
    {
        const char* name;
        std::vector<std::string> buttons;
        std::vector<std::string> expected;
    };
    // A mark goes before the first letter of each title, except for "OK", "Cancel" and empty ones.
    // Those also do not compete: "Open" gets its O beside "OK". If two remaining titles share a
    // letter, whatever its case, no button gets a mark, so "Delete" and "Don't Delete" leave all
    // three titles plain. A doubled "&&" must come through both outcomes untouched.
    const std::vector<SCase> cases = {
        {"a clash clears every letter", {"Delete", "Don't Delete", "Cancel"}, {"Delete", "Don't Delete", "Cancel"}},
        {"distinct letters", {"Delete", "Keep", "Cancel"}, {"&Delete", "&Keep", "Cancel"}},
        {"the case does not tell letters apart", {"Remove", "replace"}, {"Remove", "replace"}},
        {"OK and Cancel keep theirs", {"OK", "Open", "Cancel"}, {"OK", "&Open", "Cancel"}},
        {"an empty title takes no letter", {"", "Save"}, {"", "&Save"}},
        {"a literal ampersand stays literal", {"Fonts && Sets", "Keep"}, {"&Fonts && Sets", "&Keep"}},
        {"a literal ampersand after a clash", {"A && B", "a"}, {"A && B", "a"}},
    };
    for (const SCase& c : cases)
    {
        SAlert alert = Alert(c.buttons);
        // Works on the alert in place, so the expected titles are compared with the alert's own
        // buttons.
        DialogSuppressionUtils::sharedInstance().setupKeyEquivalentsForDialog(alert);
        EXPECT_EQ(c.expected, alert.buttons) << c.name;
    }
}

TEST_F(DialogSuppressionTest, InstalledItAnswersTheFoundationsCallers)
{
    DialogSuppressionUtils::Install();
    // Holding this pointer keeps the object's address valid for the last comparison, after the
    // installation has been undone.
    const std::shared_ptr<IDialogSuppression> installed = GDialogSuppression::Get();
    ASSERT_EQ(&DialogSuppressionUtils::sharedInstance(), installed.get());
    // One tick serves both calls. The modal alert is shown, returns the third button's code and
    // stores kKey; the sheet with the same key is then skipped and answers its first button, so
    // shown stays at one.
    mPresenter->answer = 2;
    mPresenter->tick = true;
    EXPECT_EQ(IDialogSuppression::kModalOtherReturn, installed->RunSuppressionAlertModal(Alert({"A", "B", "C"}), kKey));
    int code = 0;
    installed->RunSuppressionAlert(Alert({"A", "B"}), nullptr, kKey, [&](int c) { code = c; });
    EXPECT_EQ(IDialogSuppression::kSheetFirstButtonReturn, code);
    EXPECT_EQ(1u, mPresenter->shown.size());
    // TearDown calls this again, so it has to bear being called twice in a row.
    DialogSuppressionUtils::prepareToBeDeallocated();
    EXPECT_NE(installed.get(), GDialogSuppression::Get().get());
}
