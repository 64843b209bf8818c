// The activation commands against the fake agent, as one table of their
// edge cases: what each sends, answers and queues. Then the message about
// fonts left out, shown once and not at all once suppressed.
#include <gtest/gtest.h>

#include "DialogSuppressionUtils.h"
#include "FontActivationChangeOperation.h"
#include "FontProxies.h"
#include "GFontManagerConstants.h"
#include "LibraryTestSupport.h"

namespace
{
const char* const kTaskActions[] = {"activateFonts",        "deactivateFonts",   "activateStaticSets",
                                    "deactivateStaticSets", "activateSmartSets", "deactivateSmartSets",
                                    "setTopLevelSetType",   "setFavoriteFonts"};

std::shared_ptr<FontProxy> Font(TUInt32 id)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    return font;
}

std::shared_ptr<SetProxy> Set(TUInt32 id)
{
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(id);
    return set;
}

std::shared_ptr<SmartSetProxy> SmartSet(TUInt32 id)
{
    auto set = std::make_shared<SmartSetProxy>();
    set->setCoreAgentID(id);
    return set;
}

// The main window with one library selected, or none.
class SelectingWindow : public UiLibrariesWindow
{
public:
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return selected; }
    std::shared_ptr<WorkgroupProxy> selected;
};

class ActivationCommandsTest : public LibraryCommandTest
{
protected:
    void SetUp() override
    {
        LibraryCommandTest::SetUp();
        // Set 10 lies in library 101, set 12 in library 102.
        WriteRows(BaseRows() + FaceRow(1, kLocal) + FaceRow(2, kLocal) + FaceRow(3, kCloud) +
                  "INSERT INTO FontSet (id, workgroup_id, name, lineage, type) VALUES (10, 101, 'Set 10', '/', 0), "
                  "(12, 102, 'Set 12', '/', 0);"
                  "INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 10), (3, 12);");
        for (const char* action : kTaskActions)
            mAgent.ReplyWithCode(action, 0);
        mSelecting = std::make_shared<SelectingWindow>();
        GMainWindowContext::Install(mSelecting);
    }

    std::shared_ptr<SelectingWindow> mSelecting;

    // The actions sent since the last call, with their font ids where
    // they carry any; waits for the accepted tasks to end first.
    std::vector<std::string> Sent()
    {
        EXPECT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }));
        std::vector<std::string> sent;
        for (const GFakeAgent::SReceived& received : mAgent.GetReceived())
        {
            const std::string action = received.message.GetMessageAction();
            if (std::find(std::begin(kTaskActions), std::end(kTaskActions), action) == std::end(kTaskActions))
                continue;
            std::string text = action;
            const GKVTree* data = received.message.GetMessageData();
            const GValue* ids =
                data ? data->GetValuePtrForKey(GFontManagerConstants::GetMessageDataKeyString_ids()) : nullptr;
            std::vector<unsigned int> values;
            if (ids != nullptr && ids->GetULongVectorValue(values) == 0)
            {
                text += " [";
                for (size_t i = 0; i < values.size(); ++i)
                    text += (i ? "," : "") + std::to_string(values[i]);
                text += "]";
            }
            sent.push_back(text);
        }
        mAgent.ClearReceived();
        return sent;
    }
};
}  // namespace

TEST_F(ActivationCommandsTest, EdgeCasesOfTheCommands)
{
    struct SCase
    {
        const char* name;
        std::function<bool(CoreAgentController&, CoreAgentController::TError*)> run;
        bool result;
        TUInt32 code;  // of the out error; 0 for none
        std::vector<std::string> sent;
    };
    typedef CoreAgentController::TFontOrID TFontOrID;
    const std::vector<SCase> cases = {
        {"activating no fonts sends nothing",
         [](auto& c, auto* e) { return c.activateFonts({}, 4, true, true, e); },
         true,
         0,
         {}},
        {"deactivating no fonts sends nothing", [](auto& c, auto* e) { return c.deactivateFonts({}, e); }, true, 0, {}},
        {"items and ids mixed go in one task from the selected library",
         [this](auto& c, auto* e)
         {
             mSelecting->selected = std::make_shared<WorkgroupProxy>();
             mSelecting->selected->setWorkgroupID(kLocal);
             return c.activateFonts(std::vector<TFontOrID>{Font(1), TUInt32(2), Font(3)}, 4, true, true, e);
         },
         true,
         0,
         {"activateFonts [1,2,3]"}},
        // Without a selection the library is 0, which the facade finds no
        // type for: nothing is sent or queued.
        {"with no library selected the facade refuses library 0",
         [this](auto& c, auto* e)
         {
             mSelecting->selected = nullptr;
             return c.activateFonts(std::vector<TFontOrID>{Font(1)}, 4, true, true, e);
         },
         false,
         0,
         {}},
        {"sets of two libraries are refused with the generic error",
         [](auto& c, auto* e) {
             return c.activateStaticSets({Set(10), Set(12)}, 4, true, true, true, e);
         },
         false,
         0x01000000,
         {}},
        {"setting no favourites sends nothing", [](auto& c, auto* e) { return c.setFonts({}, true, e); }, true, 0, {}},
        {"sharing no sets still sends the request",
         [](auto& c, auto* e) { return c.shareSets({}, e); },
         true,
         0,
         {"setTopLevelSetType"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CoreAgentController::TError error;
        EXPECT_EQ(c.result, c.run(*mController, &error));
        EXPECT_EQ(c.code, error ? error->code : 0u) << std::hex << (error ? error->code : 0u);
        EXPECT_EQ(c.sent, Sent());
    }
}

// The window's set command runs static sets, then smart sets, as one
// command, for activations and deactivations alike. Static sets of two
// libraries are refused: the command ends there, and the smart sets are
// not sent. That refusal is one the error table does not show: the command
// names it in one alert, where two commands once could show two.
TEST_F(ActivationCommandsTest, TheSetsCommandStopsAtTheStaticSetsRefusal)
{
    // Smart set 40 finds face 2.
    WriteRows("INSERT INTO FontSmartSet (id, name, query_terms, isLocked, is_uploaded, date_updated, user_id, "
              "serverAssignedUuid) VALUES (40, 'Smart 40', '<custom-find criteria=\"Any\"><query-term "
              "target=\"postscript-name\" operator=\"Matches\" value=\"Face-2\" /></custom-find>', 0, 1, "
              "'2020-01-01 00:00:00', 0, '');");
    const auto run = [&](const std::vector<std::shared_ptr<SetProxy>>& sets, TSInt32 mode)
    {
        mController->handOnActivationOfSets(sets, {SmartSet(40)}, mode, true, true);
        bool ran = false;
        mController->afterHandedOnCommands([&] { ran = true; });
        EXPECT_TRUE(TurnUntil([&] { return ran; }));
    };
    run({Set(10)}, 3);
    EXPECT_EQ((std::vector<std::string>{"activateFonts [1]", "activateFonts [2]"}), Sent());
    run({Set(10)}, 0);
    EXPECT_EQ((std::vector<std::string>{"deactivateFonts [1]", "deactivateFonts [2]"}), Sent());
    EXPECT_TRUE(mAlerts->Shown().empty());

    mStrings->Set("Localizable", "AgentRefusedCommandFormat", "Refused %1.");
    mStrings->Set("Localizable", "CommandActivateSets", "Activate Sets");
    run({Set(10), Set(12)}, 3);
    EXPECT_TRUE(Sent().empty()) << "the smart sets went after the static sets' refusal";
    ASSERT_TRUE(TurnUntil([&] { return !mAlerts->Shown().empty(); }));
    EXPECT_FALSE(TurnUntil([&] { return mAlerts->Shown().size() > 1; }, 200));
    EXPECT_EQ("Refused Activate Sets.", mAlerts->Shown()[0].alert.messageText);
}

TEST_F(ActivationCommandsTest, AnUnknownSetsStateIsZeroWithoutAnError)
{
    CoreAgentController::TError error;
    EXPECT_EQ(0u, mController->getActivationStateOfSetWithID(4711, &error));
    EXPECT_FALSE(error);
}

TEST_F(ActivationCommandsTest, TheLeftOutFontsMessageIsSuppressible)
{
    DialogSuppressionUtils::Install();
    DialogSuppressionUtils::sharedInstance().removeSuppressionForKey(
        CoreAgentController::kSomeFontsCouldntActivateSuppressionKey);
    mController->showSomeFontsCantBeActivatedMessage();
    ASSERT_EQ(1u, mAlerts->Shown().size());
    EXPECT_EQ(SAlert::kStyle_Informational, mAlerts->Shown()[0].alert.style);
    DialogSuppressionUtils::sharedInstance().addSuppressionForKey(
        CoreAgentController::kSomeFontsCouldntActivateSuppressionKey);
    mController->showSomeFontsCantBeActivatedMessage();
    EXPECT_EQ(1u, mAlerts->Shown().size());
    DialogSuppressionUtils::sharedInstance().removeSuppressionForKey(
        CoreAgentController::kSomeFontsCouldntActivateSuppressionKey);
    DialogSuppressionUtils::prepareToBeDeallocated();
}
