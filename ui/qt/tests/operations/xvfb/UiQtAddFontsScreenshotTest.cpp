// Adding fonts as a user meets it, drawn by X (Xvfb) against the real
// Typewarden: a progress dialog with a spinner that a task proxy feeds
// while the agent adds a folder of Noto fonts, and the warning before
// temporary fonts go into a cloud library. Pictures in
// build/ui/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>

#include <boost/make_shared.hpp>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

#include "CoreAgentController.h"
#include "CoreAgentUtils.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GFontManagerFacade.h"
#include "GProgressDialogTaskProxy.h"
#include "LibraryProxies.h"
#include "ProgressDialog.h"
#include "SpinnerView.h"
#include "UiQtScreenshotSupport.h"

namespace
{
namespace fs = std::filesystem;

// A dialog that follows an add: the task's title and the file being
// analysed, closed by the task's end; its first picture is taken once a file
// is named.
class AddFontsDialog : public ProgressDialogController
{
public:
    // The two bits name the two hooks overridden below.
    unsigned declaredHooks() const override { return kHook_TaskContinues | kHook_TaskFinished; }
    // Values may come without a title or a file. A missing title leaves the last one standing, and
    // a missing or non-text file name ends the update before the message and the picture.
    void taskContinuesWithCurrentValues(const GDictionaryPtr& values) override
    {
        if (!values)
            return;
        if (values->Contains(CoreAgentUtils::kProgressTitleKey))
            setTitle(values->GetString(CoreAgentUtils::kProgressTitleKey));
        const GDictValue* file =
            values->GetAtKeyPath(CoreAgentUtils::buildKeyPath(CoreAgentUtils::kProgressData, "OriginalFont"));
        if (file == nullptr || file->GetString() == nullptr)
            return;
        // Only the last part of the path is shown, so a file /tmp/Noto/NotoSans-Regular.ttf reads
        // NotoSans-Regular.ttf.
        setMessage(fs::path(*file->GetString()).filename().string());
        // Holds the result of the save, so a failed save is tried again at the next file and a
        // successful one is not repeated. The cast relies on the test having set a ProgressDialog
        // as the view.
        if (!pictured)
            pictured = static_cast<ProgressDialog*>(view().get())->grab().save(picture);
    }
    // A missing result becomes code 1, so it cannot pass for success. end() closes the dialog and
    // lets start() return in the test.
    void taskFinished(const GDictionaryPtr& result) override
    {
        finished = true;
        code = result ? result->GetUInt32(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey) : 1;
        end();
    }

    QString picture;
    bool pictured = false;
    bool finished = false;
    // Starts at 0, which is also the success code, so it means something only once finished is
    // true.
    TUInt32 code = 0;
};

// The dialog's owner: the end of the task closes it.
class CloseOnFinish : public IProgressCancel
{
public:
    void doCancel(ProgressDialogController& dialog) override { dialog.end(); }
    bool shouldCloseOnFinish(ProgressDialogController&) override { return true; }
};

// Copies at most count regular files, counted over both font folders together, into a fresh
// temporary folder. An empty string means that none were found, and the caller then skips.
std::string NotoFolder(size_t count)
{
    const fs::path folder = fs::path(FmTestMakeTempFolder("noto")) / "Noto";
    fs::create_directories(folder);
    size_t copied = 0;
    for (const char* source : {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto"})
    {
        if (!fs::is_directory(source))
            continue;
        for (const auto& entry : fs::directory_iterator(source))
            if (copied < count && entry.is_regular_file())
            {
                fs::copy_file(entry.path(), folder / entry.path().filename());
                ++copied;
            }
    }
    return copied == 0 ? std::string() : folder.string();
}
}  // namespace

TEST_F(UiQtScreenshotTest, AProgressDialogFollowsARealAddOfTheNotoFonts)
{
    const std::string folder = NotoFolder(40);
    if (folder.empty())
        GTEST_SKIP() << "no Noto fonts";
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    auto library = std::make_shared<WorkgroupProxy>();
    library->setName("Noto");
    CoreAgentController::TError error;
    ASSERT_TRUE(controller->addANewLibrary(library, 3, &error));

    // Controller and view must know each other before the start: the controller writes titles and
    // messages to the view, and the picture is grabbed from it. The picture's path is set early
    // too, as the first named file uses it.
    auto dialog = std::make_shared<AddFontsDialog>();
    auto window = std::make_shared<ProgressDialog>();
    window->setController(dialog);
    dialog->setView(window);
    const auto owner = std::make_shared<CloseOnFinish>();
    dialog->setDelegate(owner);
    dialog->picture = ScreenshotFile("add-fonts-progress-dialog.png");
    auto* spinner = new SpinnerView(window.get());
    spinner->move(window->width() - 28, 12);
    dialog->setWindowTitle("Adding fonts");
    dialog->setTitle("Preparing");

    // Made before the add, which takes it as the receiver of its task's progress and passes that
    // on to the dialog.
    const auto proxy = boost::make_shared<GProgressDialogTaskProxy>(dialog, controller);
    // The add starts once the dialog's loop runs.
    QTimer::singleShot(0, window.get(),
                       [&]
                       {
                           // Runs inside dialog->start(), so the locals captured by reference are
                           // still alive.
                           const TUInt32 code = controller->withFontManagerFacade(
                               [&](GFontManagerFacade& font)
                               {
                                   return font.AddFontFiles({GFileSystemSpec(folder)}, proxy, {},
                                                            library->workgroupID(), kAddFontLocation_Vault, false,
                                                            false);
                               });
                           EXPECT_EQ(0u, code);
                           // An add that was refused may never report an end, so the dialog is
                           // hidden here to keep start() from waiting for one.
                           if (code != 0)
                               dialog->hideWindow();
                       });
    // Blocks until the dialog is closed, so the checks below see the state after the task's end.
    dialog->start();
    EXPECT_TRUE(dialog->finished);
    EXPECT_EQ(0u, dialog->code);
    // Holds only if the agent named at least one file and its picture was saved.
    EXPECT_TRUE(dialog->pictured);
    EXPECT_TRUE(QFile::exists(dialog->picture));
    EXPECT_FALSE(window->isVisible());
    // The spinner still exists as a child of the window, so this checks that its timer stops when
    // the dialog is hidden and not merely when the spinner is deleted.
    EXPECT_FALSE(SpinnerView::isTimerRunning());
}

TEST_F(UiQtScreenshotTest, TheWarningBeforeTemporaryFontsGoIntoACloudLibrary)
{
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    QStringList buttons;
    const QString file = ScreenshotFile("cloud-temporary-fonts-warning.png");
    // Armed before the question is asked, because the call below returns only after the warning
    // has been answered.
    WhenShownSaveAndAct(
        file, [] { return QApplication::activeModalWidget(); },
        [&](QWidget& widget)
        {
            auto& box = static_cast<QMessageBox&>(widget);
            // Lists all the buttons of the box rather than looking up known names, so an extra one
            // would make the count below differ from 2.
            for (QAbstractButton* button : box.buttons())
                buttons << button->text();
            // Cancel, the second button.
            box.findChild<QAbstractButton*>("alertButton1")->click();
        });
    // Cancel has to come back as false, which tells the caller not to go on.
    EXPECT_FALSE(controller->askContinueForInPlaceAndTempFontUsageInTheCloud(10));
    EXPECT_EQ(2, buttons.size());
    EXPECT_TRUE(QFile::exists(file));
}
