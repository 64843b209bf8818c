// Exporting and preview activation against the fake agent: where the
// export writes, what its operation hands the main window, and the
// preview calls' answers without a font, without a factory and for a
// pending activation, and which pending activations a cancel reaches.
#include <gtest/gtest.h>

#include <thread>

#include "ExportFontOperation.h"
#include "GAgentConstants.h"
#include "FontProxies.h"
#include "GErrorInfo.h"
#include "GFontManagerFacade.h"
#include "GMacOrchidraTaskProxy.h"
#include "GOrchidraFacade.h"
#include "FmTestWait.h"
#include "LibraryTestSupport.h"

namespace
{
std::shared_ptr<FontProxy> Font(TUInt32 id)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    return font;
}

GErrorInfo ExportErrorItem(TUInt32 code, TUInt32 fontID)
{
    GErrorInfo error;
    error.SetErrorCode("fault.error");
    GKVTree data;
    data.SetValueForKey(GValue(code), "TModuleErrorCode");
    data.SetValueForKey(GValue(fontID), "fontID");
    error.SetErrorData(data);
    return error;
}

// A preview record as the preview panes make it.
class PreviewRecord : public IPreviewActivationInfo
{
public:
    unsigned declaredHooks() const override { return kHook_TaskFinished; }
    void setOrchidraTaskProxy(const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy) override { mProxy = proxy; }
    const boost::shared_ptr<GMacOrchidraTaskProxy>& orchidraTaskProxy() const override { return mProxy; }
    void setActivationToken(TUInt64 token) override { mToken = token; }
    TUInt64 activationToken() const override { return mToken; }

private:
    boost::shared_ptr<GMacOrchidraTaskProxy> mProxy;
    TUInt64 mToken = 0;
};

class ExportAndPreviewTest : public LibraryCommandTest
{
protected:
    void TearDown() override
    {
        CoreAgentController::setPreviewActivationInfoFactory(nullptr);
        LibraryCommandTest::TearDown();
    }

    // The local library's faces, the waiting ones with a file not ready yet
    // (a preview asks the agent for it), written with the panes' records.
    void WriteFacesForPreview(const std::vector<TUInt32>& faces, const std::vector<TUInt32>& waiting)
    {
        CoreAgentController::setPreviewActivationInfoFactory([](const std::shared_ptr<FontProxy>&)
                                                             { return std::make_shared<PreviewRecord>(); });
        std::string rows = BaseRows();
        for (TUInt32 face : faces)
            rows += FaceRow(face, kLocal);
        for (TUInt32 face : waiting)
        {
            const std::string id = std::to_string(face);
            rows += "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES (90" +
                    id + ", '/nonexistent/Face-" + id +
                    ".ttf', '/nonexistent', 1, 1, 0);"
                    "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" +
                    id + ", 90" + id + ");";
        }
        WriteRows(rows);
    }
    // Answers the held requests of the action and lets later ones through.
    void AnswerHeld(const std::string& action)
    {
        mAgent.SetHandler(action, {});
        GKVMessage request;
        while (mAgent.TakeHeld(action, request))
            (void)mAgent.SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_successOK));
    }
};
}  // namespace

TEST(ExportDestinationTest, ARepeatWritesIntoTheSameFolder)
{
    UiTableStrings* strings = nullptr;
    auto installed = std::make_shared<UiTableStrings>();
    strings = installed.get();
    GLocalizedStrings::Install(installed);
    strings->Set(GLocalizedStrings::kDefaultTable, "CollectedFonts", "Collected Fonts");
    const struct
    {
        const char* given;
        const char* used;
    } cases[] = {
        {"/tmp/out", "/tmp/out/Collected Fonts"},
        {"/tmp/out/", "/tmp/out/Collected Fonts"},
        {"/tmp/out/Collected Fonts", "/tmp/out/Collected Fonts"},
        {"/tmp/out/Collected Fonts/", "/tmp/out/Collected Fonts/"},
        // Byte-exact: another case is another folder.
        {"/tmp/out/collected fonts", "/tmp/out/collected fonts/Collected Fonts"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.used, CoreAgentController::exportDestinationFolder(c.given)) << c.given;
    GLocalizedStrings::Install(nullptr);
}

TEST_F(ExportAndPreviewTest, TheExportSendsItsListsAndTheOperationHandsOverItsRefusals)
{
    mAgent.Hold("exportFonts");
    const ExportFontOperation::TThings things = {std::static_pointer_cast<GItem>(Font(5)),
                                                 std::static_pointer_cast<GItem>(Font(3)), TUInt32(4)};
    mController->exportThings(things, "/tmp/export", 101, false);
    GKVMessage request;
    ASSERT_TRUE(mAgent.WaitForHeld("exportFonts", 1, 5000));
    ASSERT_TRUE(mAgent.TakeHeld("exportFonts", request));
    std::vector<unsigned int> fontIDs;
    ASSERT_TRUE(request.GetMessageData()->GetValuePtrForKey("fontIDs"));
    EXPECT_EQ(0u, request.GetMessageData()->GetValuePtrForKey("fontIDs")->GetULongVectorValue(fontIDs));
    EXPECT_EQ((std::vector<unsigned int>{3, 4, 5}), fontIDs);
    EXPECT_FALSE(request.GetMessageData()->GetValuePtrForKey("setIDs"));
    // The request goes from the agent writes' queue, which queues the
    // operation once the agent took the task.
    ASSERT_TRUE(TurnUntil([] { return !OperationQueue::sharedInstance()->operationArray().empty(); }));
    ASSERT_EQ(1u, OperationQueue::sharedInstance()->operationArray().size());
    const auto operation =
        std::dynamic_pointer_cast<ExportFontOperation>(OperationQueue::sharedInstance()->operationArray().front());
    ASSERT_TRUE(operation);
    EXPECT_EQ("/tmp/export/CollectedFonts", operation->destinationFolder());

    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    const auto unavailable = Observe(ExportFontOperation::kNotification_FontUnavailableToExport);
    const auto refused = Observe(ExportFontOperation::kNotification_NotGrantedPermissionToExportFonts);
    std::thread link(
        [&]
        {
            operation->orchidraTaskProxy()->HandleError(
                ExportErrorItem(ExportFontOperation::kFontUnavailableToExport, 3));
            operation->orchidraTaskProxy()->HandleError(
                ExportErrorItem(ExportFontOperation::kNotGrantedPermissionToExportFonts, 3));
        });
    link.join();
    ASSERT_TRUE(TurnUntil([&] { return !unavailable->empty() && !refused->empty(); }));
    const GDictionaryPtr info = unavailable->front().userInfo;
    EXPECT_EQ(101u, info->GetUInt32(ExportFontOperation::kWorkgroupIDExportingFromKey));
    EXPECT_EQ("/tmp/export/CollectedFonts", info->GetString(ExportFontOperation::kExportDestinationFolderKey));
    const auto* listed =
        info->Get(ExportFontOperation::kProxiesToExportKey)->GetObjectAs<ExportFontOperation::TThings>();
    ASSERT_TRUE(listed);
    EXPECT_EQ(3u, listed->size());
    const ExportFontOperation::TThing* last = std::any_cast<ExportFontOperation::TThing>(&refused->front().object);
    ASSERT_TRUE(last);
    EXPECT_EQ(TUInt32(4), std::get<TUInt32>(*last));
    EXPECT_TRUE(errors->empty());
    (void)mAgent.SendReply(GKVReplyMessage(request, 0));
}

TEST_F(ExportAndPreviewTest, PreviewAnswersWithoutAFontAndWithoutARecord)
{
    std::shared_ptr<IPreviewActivationInfo> info;
    EXPECT_EQ(CoreAgentController::kPreviewBadArgument, mController->previewActivateFont(nullptr, &info));
    EXPECT_EQ(CoreAgentController::kPreviewBadArgument, mController->previewActivateFont(Font(1), nullptr));
    EXPECT_EQ(CoreAgentController::kPreviewDeactivationFailed, mController->previewDeactivateFont(nullptr, true));
    // No preview panes to make records: nothing can be previewed.
    EXPECT_EQ(CoreAgentController::kPreviewActivationFailed, mController->previewActivateFont(Font(1), &info));
    EXPECT_FALSE(info);
    EXPECT_TRUE(mController->cancelPendingPreviewActivationForFonts({}).empty());
}

TEST_F(ExportAndPreviewTest, APendingActivationKeepsItsProxy)
{
    CoreAgentController::setPreviewActivationInfoFactory([](const std::shared_ptr<FontProxy>&)
                                                         { return std::make_shared<PreviewRecord>(); });
    // Faces 2 and 4 have no file ready yet: the facade queues them and asks
    // the agent for their assets, which the agent holds.
    WriteRows(BaseRows() + FaceRow(1, kLocal) + FaceRow(2, kLocal) + FaceRow(3, kLocal) + FaceRow(4, kLocal) +
              "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES "
              "(902, '/nonexistent/Face-2.ttf', '/nonexistent', 1, 1, 0), "
              "(904, '/nonexistent/Face-4.ttf', '/nonexistent', 1, 1, 0);"
              "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (2, 902), (4, 904);");
    mAgent.Hold("acquireFontFaceAssets");
    std::shared_ptr<IPreviewActivationInfo> first;
    ASSERT_EQ(CoreAgentController::kPreviewPending, mController->previewActivateFont(Font(4), &first));
    ASSERT_TRUE(mAgent.WaitForHeld("acquireFontFaceAssets", 1, 5000));
    std::shared_ptr<IPreviewActivationInfo> info;
    ASSERT_EQ(CoreAgentController::kPreviewPending, mController->previewActivateFont(Font(2), &info));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->orchidraTaskProxy());
    EXPECT_EQ(0u, info->activationToken());
    // One flag per font, in order; faces never queued are not cancelled.
    EXPECT_EQ((std::vector<bool>{false, false}),
              mController->cancelPendingPreviewActivationForFonts({Font(1), Font(3)}));
}

TEST_F(ExportAndPreviewTest, OnlyAQueuedActivationIsCancelled)
{
    WriteFacesForPreview({2, 3, 4}, {2, 4});
    // The preview thread takes face 4 and asks the agent for its assets; it
    // waits there for the subscription to the task's progress, which the
    // agent holds: face 2, asked next, stays in the queue.
    const std::string subscribe = GAgentConstants::kStrMsgAction_registerForNotifications;
    mAgent.Hold(subscribe);
    std::shared_ptr<IPreviewActivationInfo> taken;
    ASSERT_EQ(CoreAgentController::kPreviewPending, mController->previewActivateFont(Font(4), &taken));
    ASSERT_TRUE(mAgent.WaitForHeld(subscribe, 1, 5000));
    std::shared_ptr<IPreviewActivationInfo> queued;
    ASSERT_EQ(CoreAgentController::kPreviewPending, mController->previewActivateFont(Font(2), &queued));
    // The face being handled, the queued one, one never asked for.
    EXPECT_EQ((std::vector<bool>{false, true, false}),
              mController->cancelPendingPreviewActivationForFonts({Font(4), Font(2), Font(3)}));
    AnswerHeld(subscribe);
}

// The preview thread still waiting for the agent when the controller lets
// go of its facade: the agent answers only then, and the thread's work has
// ended by the time the controller is gone, never left to end the facade on
// itself (which waits for itself for good).
TEST_F(ExportAndPreviewTest, AnActivationAskingTheAgentEndsWithItsController)
{
    WriteFacesForPreview({4}, {4});
    const std::string subscribe = GAgentConstants::kStrMsgAction_registerForNotifications;
    mAgent.Hold(subscribe);
    std::shared_ptr<IPreviewActivationInfo> taken;
    ASSERT_EQ(CoreAgentController::kPreviewPending, mController->previewActivateFont(Font(4), &taken));
    ASSERT_TRUE(mAgent.WaitForHeld(subscribe, 1, 5000));
    ASSERT_TRUE(ThreadNamed("preview activat"));
    // The controller's last hold on the font facade goes just before the
    // facade itself is let go; from then on only the facade holds it.
    boost::weak_ptr<GFontManagerFacade> font;
    ASSERT_EQ(0u, mController->withFacade(
                      [&](GOrchidraFacade& facade)
                      {
                          boost::shared_ptr<GFontManagerFacade> held;
                          const TUInt32 err = facade.GetFontManagerFacade(held);
                          font = held;
                          return err;
                      }));
    std::thread agent(
        [&]
        {
            (void)EventuallyTrue([&] { return font.use_count() <= 1; }, 10000);
            AnswerHeld(subscribe);
        });
    taken.reset();
    mController.reset();
    agent.join();
    // The facade's end waits for the thread's work, and the thread, which
    // runs detached, then leaves; one left to end the facade on itself would
    // wait for itself and stay.
    EXPECT_TRUE(EventuallyTrue([] { return !ThreadNamed("preview activat"); }, 5000));
}
