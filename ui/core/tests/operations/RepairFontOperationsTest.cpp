// The repair operations' own rules, fed as the task proxy feeds them: which
// codes get a sheet and how often, what a repaired font's report does, and
// which endings count as a success.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "CoreAgentUtils.h"
#include "CoreErrorCodes.h"
#include "GErrorCodeTable.h"
#include "GMacOrchidraTaskProxy.h"
#include "IMainWindowContext.h"
#include "Operation.h"
#include "OperationQueue.h"
#include "OperationResults.h"
#include "RepairFontOperations.h"
#include "UiTestSupport.h"

namespace
{
const TUInt32 kFontDoesNotMatch = FM_REGISTERED_ERROR_CODE(GOrchidraFontManager, kFontDoesNotMatch);
const TUInt32 kConstraintViolation = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kConstraintViolation);

// Gives each font a name made from its id, such as "Face 4" for 4, so a message shows which font
// it was built for. It hands out no font proxies.
class RepairHost : public IOperationHost
{
public:
    void flushFontCache(TUInt32 fontID) override { flushed.push_back(fontID); }
    std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32) override { return nullptr; }
    std::string bestDisplayStringForFontID(TUInt32 fontID) override { return "Face " + std::to_string(fontID); }
    // Keeps order and repeats, so a font flushed twice or out of turn would show up in a
    // comparison.
    std::vector<TUInt32> flushed;
};

// The main window: its window handle and the sheet answers it was given.
class RepairWindow : public IMainWindowContext
{
public:
    // The object's own address serves as the window handle: it is not null and SheetTitles can
    // compare it with the window each sheet was shown on.
    void* GetWindow() override { return this; }
    GDictionaryPtr uiStateDictionary() override { return GDictionary::Make(); }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return nullptr; }
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32) override { return nullptr; }
    bool userGlobalPermissionForKey(const std::string&) override { return false; }
    void showCantActivateWindowWithConflicts(const std::vector<TUInt32>&, const std::vector<TUInt32>&) override {}
    void fontDoesNotMatchSheetDidEnd(TUInt32 fontID, int returnCode) override
    {
        sheetEnds.emplace_back(fontID, returnCode);
    }
    // The font id and the number of the pressed button, one pair for each answer handed over.
    std::vector<std::pair<TUInt32, int>> sheetEnds;
};

// An error item of the task: the code and the font it concerns.
GDictionaryPtr ErrorItem(TUInt32 code, TUInt32 fontID = 0)
{
    // The code stands twice in an item, here in the data dictionary and again in the item itself
    // below.
    GDictionaryPtr data = GDictionary::Make();
    data->Set("TModuleErrorCode", GDictValue::UInt32(code));
    // An id of 0 means the item names no font: the key is left out rather than stored as 0.
    if (fontID != 0)
        data->Set("fontFaceID", GDictValue::UInt32(fontID));
    GDictionaryPtr error = GDictionary::Make();
    error->Set(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey, GDictValue::UInt32(code));
    error->Set(CoreAgentUtils::kErrorCodeDataDictKey, GDictValue::Dictionary(data));
    return error;
}

// A progress report for one repaired font. The id lies in the nested data dictionary, under the
// same key as in an error item, while the message is a plain text that the operation is expected
// to replace with the font's name.
GDictionaryPtr Repaired(TUInt32 fontID)
{
    GDictionaryPtr data = GDictionary::Make();
    data->Set("fontFaceID", GDictValue::UInt32(fontID));
    GDictionaryPtr values = GDictionary::Make();
    values->Set(CoreAgentUtils::kProgressMessageKey, GDictValue::String("Matching"));
    values->Set(CoreAgentUtils::kProgressData, GDictValue::Dictionary(data));
    return values;
}

class RepairFontOperationsTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mWindow = std::make_shared<RepairWindow>();
        // The window is installed before a test makes its first operation, because the sheets are
        // expected on this window.
        GMainWindowContext::Install(mWindow);
        mHost = std::make_shared<RepairHost>();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the queue's state goes first, while the window and the base's
        // services are still there.
        OperationQueue::prepareToBeDeallocated();
        GMainWindowContext::Install(nullptr);
        UiServicesTest::TearDown();
    }
    template <typename T>
    std::shared_ptr<T> Make()
    {
        auto operation = std::make_shared<T>();
        // The proxy takes the finished operation in its constructor, so the two can only be joined
        // after the operation is owned by a shared pointer.
        operation->setOrchidraTaskProxy(boost::make_shared<GMacOrchidraTaskProxy>(operation, mHost));
        return operation;
    }
    // The titles of the sheets shown, in order.
    std::vector<std::string> SheetTitles()
    {
        // Covers every alert since the test began, not just the newest, so callers compare growing
        // totals. Each alert is also checked to be a sheet on the installed window.
        std::vector<std::string> titles;
        for (const auto& shown : mAlerts->Shown())
        {
            EXPECT_TRUE(shown.sheet);
            EXPECT_EQ(mWindow.get(), shown.window);
            titles.push_back(shown.alert.messageText);
        }
        return titles;
    }

    std::shared_ptr<RepairWindow> mWindow;
    std::shared_ptr<RepairHost> mHost;
};
}  // namespace

TEST_F(RepairFontOperationsTest, EachCodeGetsItsTreatment)
{
    // One recording spans all the cases, which is why each case compares with the count it found
    // at its start.
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    struct SCase
    {
        const char* name;
        bool folder;
        TUInt32 code;
        const char* sheet;  // the sheet's title, or none
        bool reported;      // through the base's error notice
    };
    // The two operations differ on two of these codes. A font that does not match gets a sheet in
    // a single repair and nothing in a folder repair; a file that is no font is reported by a
    // single repair and passed over by a folder repair.
    const SCase cases[] = {
        {"single: not the font", false, kFontDoesNotMatch, "FontDoesNotMatchAlertTitle", false},
        {"single: already there", false, kConstraintViolation, "DuplicateFontAlertTitle", false},
        // The base's handling, which has nothing to tell of a code that is
        // not found.
        {"single: not found", false, CoreErrorCodes::kNotFound, nullptr, false},
        {"single: not a font", false, OperationResults::kNotAFontFile, nullptr, true},
        {"single: other", false, CoreErrorCodes::kItemAlreadyExists, nullptr, true},
        {"folder: not the font", true, kFontDoesNotMatch, nullptr, false},
        {"folder: already there", true, kConstraintViolation, "DuplicateFontAlertTitle", false},
        {"folder: not found", true, CoreErrorCodes::kNotFound, nullptr, false},
        {"folder: not a font", true, OperationResults::kNotAFontFile, nullptr, false},
        {"folder: other", true, CoreErrorCodes::kItemAlreadyExists, nullptr, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t sheetsBefore = mAlerts->Shown().size();
        const size_t errorsBefore = errors->size();
        // Each case gets a fresh operation, since a folder repair remembers that it has shown the
        // duplicate sheet.
        TOperationPtr operation;
        if (c.folder)
            operation = Make<RepairAllFontsOperation>();
        else
            operation = Make<RepairFontOperation>();
        operation->taskErrorHappened(ErrorItem(c.code, 21));
        const std::vector<std::string> titles = SheetTitles();
        // For "folder: already there" two sheets came from the single cases before, so three are
        // expected. Stopping here on a mismatch also keeps back() below from reading an empty
        // list.
        ASSERT_EQ(sheetsBefore + (c.sheet != nullptr ? 1 : 0), titles.size());
        if (c.sheet != nullptr)
        {
            EXPECT_EQ(c.sheet, titles.back());
        }
        EXPECT_EQ(errorsBefore + (c.reported ? 1 : 0), errors->size());
    }
}

TEST_F(RepairFontOperationsTest, TheMismatchSheetHandsItsFontAndAnswerToTheMainWindow)
{
    // The answer is queued before the error arrives; 0 is the first button, the one labelled
    // LocateFontLabel.
    mAlerts->Answer({0});
    const auto single = Make<RepairFontOperation>();
    single->taskErrorHappened(ErrorItem(kFontDoesNotMatch, 77));
    ASSERT_EQ(1u, mAlerts->Shown().size());
    const SAlert alert = mAlerts->Shown()[0].alert;
    EXPECT_EQ(SAlert::kStyle_Critical, alert.style);
    // The texts compare as lookup keys because this test puts no entries for them into the strings
    // table.
    EXPECT_EQ("FontDoesNotMatchAlertMessage", alert.informativeText);
    EXPECT_EQ((std::vector<std::string>{"LocateFontLabel", "Cancel"}), alert.buttons);
    // The answer reaches the window without a turn of the main thread being run.
    ASSERT_EQ(1u, mWindow->sheetEnds.size());
    EXPECT_EQ(77u, mWindow->sheetEnds[0].first);
    EXPECT_EQ(0, mWindow->sheetEnds[0].second);
}

// The single repair reports font 5 three times and the folder repair reports fonts 6, 7 and 8. The
// folder's limit therefore holds for the whole operation rather than for each font, and the single
// repair does not drop repeats even of the same font.
TEST_F(RepairFontOperationsTest, TheDuplicateSheetShowsOncePerFolderRepairAndEachTimeForASingleOne)
{
    const auto single = Make<RepairFontOperation>();
    const auto folder = Make<RepairAllFontsOperation>();
    for (int i = 0; i < 3; ++i)
    {
        single->taskErrorHappened(ErrorItem(kConstraintViolation, 5));
        folder->taskErrorHappened(ErrorItem(kConstraintViolation, 6 + i));
    }
    // Three for the single repair, one for the folder's.
    EXPECT_EQ(4u, SheetTitles().size());
    // The mark belongs to the operation object, so the new folder repair below starts without it.
    EXPECT_TRUE(folder->handledConstraintViolation());
    // A new folder repair shows it again.
    Make<RepairAllFontsOperation>()->taskErrorHappened(ErrorItem(kConstraintViolation, 9));
    EXPECT_EQ(5u, SheetTitles().size());
}

TEST_F(RepairFontOperationsTest, RepairedFontsAreNamedFlushedAndAnnouncedOnceWhenIdle)
{
    const auto repaired = Observe(RepairFontOperation::kNotification_MissingFontRepaired);
    const auto updated = Observe(Operation::kNotification_OperationValuesUpdated);
    const auto single = Make<RepairFontOperation>();
    const auto folder = Make<RepairAllFontsOperation>();
    single->taskContinuesWithCurrentValues(Repaired(4));
    folder->taskContinuesWithCurrentValues(Repaired(5));
    folder->taskContinuesWithCurrentValues(Repaired(6));
    // A report that names no font changes nothing of it.
    folder->taskContinuesWithCurrentValues(GDictionary::Make());
    // The flush happens within each report, in the order of the reports, and the empty report adds
    // none.
    EXPECT_EQ((std::vector<TUInt32>{4, 5, 6}), mHost->flushed);
    // The font's name has taken the place of the "Matching" text the report carried.
    EXPECT_EQ("Face 4", single->messageString());
    // Fonts 4, 5 and 6 and the empty report each give one update, so a report that names no font
    // is still passed on.
    EXPECT_EQ(4u, updated->size());
    // The announcement waits for a turn of the main thread, unlike the flushes and the updates.
    EXPECT_TRUE(repaired->empty());
    mMainThread->RunPending();
    // Three repairs from two operations end in one notice, so a listener cannot count repaired
    // fonts by counting notices.
    ASSERT_EQ(1u, repaired->size());
}

TEST_F(RepairFontOperationsTest, TheRepairsOwnCodesEndAsSuccessAndTheStartSaysPreparing)
{
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    const auto done = Observe(Operation::kNotification_OperationDone);
    // Set before any operation starts, so that the title looked up in taskStarted is the
    // translated text and not the key.
    mStrings->Set(CoreAgentUtils::kProgressStringsTable, "ProgressTitle_Preparing", "Preparing");
    struct SCase
    {
        TUInt32 code;
        bool success;
    };
    // Success here means that taskFinished posts no error notice for the code. The last code is
    // the counterexample that does post one, for both operations.
    const SCase cases[] = {{kFontDoesNotMatch, true},
                           {kConstraintViolation, true},
                           {CoreErrorCodes::kNotFound, true},
                           {OperationResults::kNotAFontFile, true},
                           {CoreErrorCodes::kItemAlreadyExists, false}};
    for (const SCase& c : cases)
        for (bool folder : {false, true})
        {
            TOperationPtr operation;
            if (folder)
                operation = Make<RepairAllFontsOperation>();
            else
                operation = Make<RepairFontOperation>();
            operation->taskStarted();
            EXPECT_EQ("Preparing", operation->titleString());
            const size_t before = errors->size();
            // The item carries the code alone: with no font id given, ErrorItem leaves the font
            // key out.
            operation->taskFinished(ErrorItem(c.code));
            EXPECT_EQ(before + (c.success ? 0 : 1), errors->size()) << c.code << (folder ? " folder" : " single");
        }
    // Five codes with two operations each make ten endings, so the failing code posts the done
    // notice as well.
    EXPECT_EQ(10u, done->size());
    // Codes that open a sheet in taskErrorHappened open none when they come as the final result.
    EXPECT_TRUE(mAlerts->Shown().empty());
}
