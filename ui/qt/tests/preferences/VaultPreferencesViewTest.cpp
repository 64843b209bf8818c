// The vault controls in Qt, offscreen, with the real panels and message
// boxes driven by real keys and clicks: the stored settings shown, a click
// storing the add mode, and each change asked in a sheet on the window, or
// application modal without one, before the agent stops and the program
// relaunches (also after a failed change); Cancel anywhere does nothing.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GLocalizedStrings.h"
#include "GQtAlertPresenter.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "IAppDelegate.h"
#include "PreferencesQtTests.h"
#include "QtVaultPanels.h"
#include "VaultPreferencesView.h"

namespace
{
// Plays the agent's side of the vault controls. Changes are written to one list in the order they
// arrive, so a test can assert that the shutdown came before the create or select. Reads are not
// listed, which lets a test require an empty list after the settings were merely shown.
class RecordingOperations : public IVaultOperations
{
public:
    std::vector<std::string> calls;
    // The result of create and select only; the shutdown succeeds regardless, so a test can reach
    // a refused change with the agent already stopped.
    bool succeed = true;
    std::optional<std::string> vault;
    std::optional<bool> inPlace;

    bool shutdownAgentChangingVault(bool changing, bool waiting) override
    {
        // The two digits are changing and waiting, in that order: a call with both true is
        // recorded as "shutdown 11".
        calls.push_back(std::string("shutdown ") + (changing ? "1" : "0") + (waiting ? "1" : "0"));
        return true;
    }
    bool createFontVault(const std::string& path) override
    {
        calls.push_back("create " + path);
        return succeed;
    }
    bool setFontVaultPath(const std::string& path) override
    {
        calls.push_back("select " + path);
        return succeed;
    }
    std::optional<std::string> fontVaultPath() override { return vault; }
    // No default folder is offered, so the folder a panel opens in has to come from the vault
    // path.
    std::optional<std::string> defaultVaultFolder() override { return std::nullopt; }
    std::optional<bool> addFontsLeftInPlace() override { return inPlace; }
    void setAddFontsLeftInPlace(bool value) override
    {
        calls.push_back(std::string("left in place ") + (value ? "1" : "0"));
        // Kept as well as recorded, so a later read gives the mode just stored.
        inPlace = value;
    }
};

// Records the three calls that end or restart something and ignores the rest. Since restart and
// terminate are only noted down, the test process goes on and can check their order.
class RecordingDelegate : public IAppDelegate
{
public:
    std::vector<std::string> calls;
    void newMainWindow() override {}
    void forgetConnectionThenNewMainWindow() override {}
    void finishedFirstLaunchWizard() override {}
    void reportInstalledPlugins() override {}
    void closePluginManager() override {}
    std::shared_ptr<PluginInstaller> pluginInstaller() const override { return nullptr; }
    void restartApplication() override { calls.push_back("restart"); }
    void tellAgentToDieDieDie() override { calls.push_back("stop agent"); }
    void terminate() override { calls.push_back("terminate"); }
    void logOutTressory() override {}
    void syncFonts() override {}
    void archiveToFolder() override {}
    void restoreArchive() override {}
};

// Answers each new modal window (sheet or application modal) in turn with
// the next step, as a user would.
class ModalDriver : public QObject
{
public:
    typedef std::function<void(QWidget& modal)> FStep;
    // Polling begins here, so a driver must exist before the action that opens the first window.
    // The timer also fires inside the event loop of a blocking modal call, which is how such a
    // window gets its answer.
    explicit ModalDriver(std::deque<FStep> steps) : mSteps(std::move(steps))
    {
        connect(&mPoll, &QTimer::timeout, this, [this] { poll(); });
        mPoll.start(20);
    }
    // True as soon as the last step has been taken from the queue, which is before that step has
    // run to its end.
    bool finished() const { return mSteps.empty(); }
    QStringList seen;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // A window is marked by a property on itself and not remembered by its address, since a
        // later window may be allocated where a closed one was. With no steps left, further
        // windows stay unanswered.
        if (mSteps.empty() || modal == nullptr || !modal->isVisible() || modal->property("answered").toBool())
            return;
        // Marked before the step runs: a step may turn the event loop, and the next tick would
        // otherwise answer the same window with the following step.
        modal->setProperty("answered", true);
        seen << modal->metaObject()->className() + QString(" ") + modal->objectName();
        // Copied and removed before the call for the same reason. A tick during the step must find
        // the queue already advanced, and the running function must not be destroyed by the pop.
        const FStep step = mSteps.front();
        mSteps.pop_front();
        step(*modal);
    }
    std::deque<FStep> mSteps;
    QTimer mPoll;
};

// Makes a step for a file panel: type the text, then press the key that accepts or cancels. A null
// text leaves the proposed name as it is and sends the key alone; an empty but non-null one clears
// the field.
ModalDriver::FStep TypeIntoPanel(const QString& text, Qt::Key key = Qt::Key_Return)
{
    return [text, key](QWidget& modal)
    {
        auto* name = modal.findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name != nullptr);
        // As a user types: into the focused field, which the panel's late
        // selection of the proposed item leaves alone.
        modal.activateWindow();
        // Keyboard focus needs an active window, so the step waits for that before it asks for the
        // focus, and for the focus before it types.
        QVERIFY(QTest::qWaitForWindowActive(&modal));
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        if (!text.isNull())
        {
            // The panel proposes a name; selecting it makes the typed text replace it instead of
            // being added to it.
            name->selectAll();
            QTest::keyClicks(name, text);
        }
        QTest::keyClick(name, key);
    };
}

// Makes a step for a message box: click the button with exactly this title. If message is given,
// it must live until the step has run, since the text is written through the pointer.
ModalDriver::FStep ClickButton(const QString& title, QString* message = nullptr)
{
    return [title, message](QWidget& modal)
    {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        QVERIFY(box != nullptr);
        // Read before the click, which closes the box.
        if (message != nullptr)
            *message = box->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == title)
            {
                QTest::mouseClick(button, Qt::LeftButton);
                // Leaves at once, as the box and its buttons are not to be used after the click
                // that closes it.
                return;
            }
        QFAIL(qPrintable("no button " + title));
    };
}

// Turns recorded calls into the type of the test table's columns, so that both sides of a QCOMPARE
// match.
QStringList Listed(const std::vector<std::string>& calls)
{
    QStringList listed;
    for (const std::string& call : calls)
        listed << QString::fromStdString(call);
    return listed;
}

QString Text(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}
}  // namespace

class VaultPreferencesViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
        // Kept in a field besides being shared, because cleanupTestCase has to tear it down before
        // the shared pointer is cleared.
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        GAlertPresenter::Install(std::make_shared<GQtAlertPresenter>());
        // Made once here and not in init(), because the test table's rows are built from mRoot
        // before init() runs for them.
        mRoot = QString::fromStdString(FmTestMakeTempFolder("qt-vault"));
        // Vaults are folders here. The first is the current vault, the second the one the tests
        // select.
        std::filesystem::create_directories(mRoot.toStdString() + "/Fonts.lumeravault");
        std::filesystem::create_directories(mRoot.toStdString() + "/Other.lumeravault");
    }
    void cleanupTestCase()
    {
        GAlertPresenter::Install(nullptr);
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }
    void init()
    {
        // Runs before each row of a test table too, so no row sees the calls of the one before.
        mOperations = std::make_shared<RecordingOperations>();
        mOperations->vault = (mRoot + "/Fonts.lumeravault").toStdString();
        mDelegate = std::make_shared<RecordingDelegate>();
        GAppDelegate::Install(mDelegate);
    }
    void cleanup() { GAppDelegate::Install(nullptr); }

    void theControlsShowTheStoredSettingsAndAClickStoresTheMode()
    {
        // Nothing stored, stored false and stored true. Nothing stored must look like false: the
        // copy button is checked.
        for (const std::optional<bool> stored :
             {std::optional<bool>(), std::optional<bool>(false), std::optional(true)})
        {
            mOperations->inPlace = stored;
            // The operations object is shared by the three rounds, so the click recorded in the
            // previous round is cleared.
            mOperations->calls.clear();
            VaultPreferencesView view(mOperations, std::make_shared<QtVaultPanels>());
            view.controller().refreshDefaults();
            QCOMPARE(view.vaultPathField()->text(), mRoot + "/Fonts.lumeravault");
            QCOMPARE(view.leaveInPlaceButton()->isChecked(), stored.value_or(false));
            QCOMPARE(view.copyIntoVaultButton()->isChecked(), !stored.value_or(false));
            // Showing the setting stores nothing.
            QVERIFY(mOperations->calls.empty());
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QRadioButton* other = stored.value_or(false) ? view.copyIntoVaultButton() : view.leaveInPlaceButton();
            // Clicks near the left edge, on the button's indicator. A radio button reacts on its
            // indicator and label only, and the middle of a wide one may lie beyond both.
            QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, QPoint(6, other->height() / 2));
            // Exactly one call is expected, so the button that loses its check must not store
            // anything as well. From stored true the copy button is clicked and gives "left in
            // place 0"; from the other two states it is "left in place 1".
            QCOMPARE(mOperations->calls,
                     std::vector<std::string>{std::string("left in place ") + (stored.value_or(false) ? "0" : "1")});
        }
        // An unreadable vault path leaves the field as it was.
        mOperations->vault.reset();
        VaultPreferencesView view(mOperations, std::make_shared<QtVaultPanels>());
        view.vaultPathField()->setText("/typed");
        view.controller().refreshDefaults();
        QCOMPARE(view.vaultPathField()->text(), QString("/typed"));
    }

    // New… and Select… open their panels as sheets on the window, in the
    // vault's folder with its name proposed; the change follows Restart in
    // the sheet that asks. Stop asks the same way.
    void eachChangeIsAskedInASheetOnTheWindow_data()
    {
        // A panelKey of 0 means that no file panel is expected, and a null answer that no question
        // is. The last two columns hold the full lists of recorded calls, so empty ones assert
        // that nothing happened.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("panelKey");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QStringList>("delegate");
        const QString restart = "Restart";
        const QString created = "create " + mRoot + "/New Fonts.lumeravault";
        // The typed name has no suffix, while the recorded path ends in "New Fonts.lumeravault".
        // The agent is stopped before the vault is created, and the restart comes last.
        QTest::newRow("a new vault, its suffix added") << "newVaultButton"
                                                       << "New Fonts" << int(Qt::Key_Return) << restart
                                                       << QStringList{"shutdown 11", created} << QStringList{"restart"};
        // The name is typed and then Escape pressed, so a filled field must not count as a choice.
        // No question may follow.
        QTest::newRow("a new vault's panel cancelled")
            << "newVaultButton"
            << "New Fonts" << int(Qt::Key_Escape) << QString() << QStringList() << QStringList();
        QTest::newRow("a new vault, Cancel in the question")
            << "newVaultButton"
            << "New Fonts" << int(Qt::Key_Return) << "Cancel" << QStringList() << QStringList();
        QTest::newRow("another vault selected")
            << "selectVaultButton" << mRoot + "/Other.lumeravault" << int(Qt::Key_Return) << restart
            << QStringList{"shutdown 11", "select " + mRoot + "/Other.lumeravault"} << QStringList{"restart"};
        // This one goes through the delegate alone: no vault operation is recorded, and the
        // program terminates after the agent was told to stop.
        QTest::newRow("stopping the agent")
            << "stopAgentButton" << QString() << 0 << "Stop" << QStringList() << QStringList{"stop agent", "terminate"};
    }
    void eachChangeIsAskedInASheetOnTheWindow()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(int, panelKey);
        QFETCH(QString, answer);
        QFETCH(QStringList, operations);
        QFETCH(QStringList, delegate);
        QWidget window;
        // The window is the parent and deletes the view with itself.
        auto* view = new VaultPreferencesView(mOperations, std::make_shared<QtVaultPanels>(), &window);
        view->controller().refreshDefaults();
        window.resize(480, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        std::deque<ModalDriver::FStep> steps;
        if (panelKey != 0)
            steps.push_back(
                [&](QWidget& modal)
                {
                    auto* panel = qobject_cast<QFileDialog*>(&modal);
                    QVERIFY(panel != nullptr);
                    // Parent and modality together make the panel a sheet on this window; without
                    // them it would block the whole application.
                    QCOMPARE(panel->parentWidget(), &window);
                    QCOMPARE(panel->windowModality(), Qt::WindowModal);
                    QCOMPARE(panel->directory().absolutePath(), mRoot);
                    // Only the panel for a new vault has to propose the current vault's name.
                    if (button == "newVaultButton")
                        QCOMPARE(panel->findChild<QLineEdit*>("fileNameEdit")->text(), QString("Fonts.lumeravault"));
                    TypeIntoPanel(typed, Qt::Key(panelKey))(modal);
                });
        if (!answer.isNull())
            steps.push_back(
                [&](QWidget& modal)
                {
                    QCOMPARE(modal.parentWidget(), &window);
                    QCOMPARE(modal.windowModality(), Qt::WindowModal);
                    ClickButton(answer)(modal);
                });
        // The steps hold references to this function's variables, so the driver is a local
        // declared after them and is gone before they are.
        ModalDriver driver(steps);
        QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
        // Waiting turns the event loop, in which the driver answers the sheets. If a step stays
        // unused, the message lists the windows that did appear.
        QTRY_VERIFY2(driver.finished(), qPrintable("answered: " + driver.seen.join(", ")));
        // The stop's terminate follows 0.1 s later.
        QTRY_COMPARE(Listed(mDelegate->calls), delegate);
        // Outlasts that delay, so a call that arrives late and is not expected still shows up
        // below. In the cancelled rows the expected list is empty and the check above passes at
        // once, so this wait is what gives it meaning.
        QTest::qWait(150);
        QCOMPARE(Listed(mOperations->calls), operations);
        QCOMPARE(Listed(mDelegate->calls), delegate);
    }

    // The login view's use: no window, so the panel and both alerts run
    // application modal; a refused vault is reported, then the program
    // relaunches anyway, since the agent is stopped.
    void withoutAWindowAFailedSelectionIsReportedThenRelaunches()
    {
        mOperations->succeed = false;
        VaultPreferenceController controller(mOperations, std::make_shared<QtVaultPanels>(), nullptr);
        QString failure;
        Qt::WindowModality panelModality = Qt::NonModal;
        // Three windows in a fixed order: the panel, the question, and the report of the failure,
        // whose text is kept for the comparison below.
        ModalDriver driver({[&](QWidget& modal)
                            {
                                panelModality = modal.windowModality();
                                QCOMPARE(modal.objectName(), QString(QtVaultPanels::kSelectPanelName));
                                TypeIntoPanel(mRoot + "/Other.lumeravault")(modal);
                            },
                            ClickButton("Restart"), ClickButton("OK", &failure)});
        // Without a window the call returns only when all three have been answered, so finished()
        // is checked directly afterwards with no waiting.
        controller.handleSelectVault((mRoot + "/Fonts.lumeravault").toStdString(), nullptr);
        QVERIFY(driver.finished());
        QCOMPARE(panelModality, Qt::ApplicationModal);
        QCOMPARE(failure, Text("InvalidVaultSelectionMsg"));
        // The selection is tried once and after the shutdown; the refusal leads to no second
        // attempt.
        QCOMPARE(Listed(mOperations->calls), (QStringList{"shutdown 11", "select " + mRoot + "/Other.lumeravault"}));
        QCOMPARE(mDelegate->calls, std::vector<std::string>{"restart"});
    }

private:
    std::shared_ptr<GQtMainThread> mMainThread;
    std::shared_ptr<RecordingOperations> mOperations;
    std::shared_ptr<RecordingDelegate> mDelegate;
    QString mRoot;
};

// Needs the application object that main has already created. The result is the number of failed
// tests, which main combines with those of the other classes.
int RunVaultPreferencesViewTest(int argc, char** argv)
{
    VaultPreferencesViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "VaultPreferencesViewTest.moc"
