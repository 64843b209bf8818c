/*
 * Builds the first-launch wizard: a dialog with a headline, a container for one page at a time and
 * three buttons, plus six page widgets, each paired by index with a page controller. Where a page
 * has a view interface, its controller reads and changes the widgets through it, while the page's
 * signals call the controller. The wizard controller drives the dialog itself through the nested
 * View. installMaker registers how a window is made, and makeController hands the window's
 * ownership to the new controller, to which the window keeps only a weak pointer for its buttons.
 */
#include "FirstLaunchWizardWindow.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBrowser>
#include <QTreeView>
#include <QVBoxLayout>

#include "GLocalizedStrings.h"
#include "LocalizeNibs.h"
#include "PluginInstaller.h"

namespace
{
// Lets the controllers work a QPushButton without knowing Qt. The button belongs to the dialog, so
// an adapter must not be used after the dialog is gone. isHidden gives back what setHidden last
// set, even while the whole window is off the screen.
class QtWizardButton : public IWizardButton
{
public:
    explicit QtWizardButton(QPushButton* button) : mButton(button) {}
    void setTitle(const std::string& title) override { mButton->setText(QString::fromStdString(title)); }
    void setHidden(bool hidden) override { mButton->setHidden(hidden); }
    void setEnabled(bool enabled) override { mButton->setEnabled(enabled); }
    std::string title() const override { return mButton->text().toStdString(); }
    bool isHidden() const override { return mButton->isHidden(); }
    bool isEnabled() const override { return mButton->isEnabled(); }

private:
    QPushButton* mButton;
};

// Makes a busy bar, which a range of 0 to 0 stands for in Qt. The explicit hide() matters: a child
// hidden this way stays hidden when its page is shown, until setProgressShown(true). The parent
// owns the bar.
QProgressBar* Spinner(QWidget* parent)
{
    auto* spinner = new QProgressBar(parent);
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(120);
    spinner->hide();
    return spinner;
}

// ---- Pages ----

class LoginPage : public QWidget, public IWizardLoginView
{
public:
    explicit LoginPage(QWidget* parent) : QWidget(parent)
    {
        setObjectName("WizardLoginView");
        mInstructions = new QTextBrowser(this);
        mInstructions->setObjectName("instructionsField");
        mInstructions->setOpenExternalLinks(true);
        mInstructions->setFrameShape(QFrame::NoFrame);
        mInstructions->setMaximumHeight(70);
        // The two markers stay in the text until addLinks reads it back and fills them, {0} with a
        // sentence and {1} with a link. A text put here instead needs the markers for the link to
        // appear.
        mInstructions->setPlainText("Sign in with your Corvanta account. {0} {1}");
        mUser = new QLineEdit(this);
        mUser->setObjectName("userNameField");
        mPassword = new QLineEdit(this);
        mPassword->setObjectName("passwordField");
        mPassword->setEchoMode(QLineEdit::Password);
        mForgot = new QLabel(this);
        mForgot->setObjectName("forgotPasswordLabel");
        mForgot->setOpenExternalLinks(true);
        mError = new QLabel(this);
        mError->setObjectName("errorLabel");
        mError->setWordWrap(true);
        mSpinner = Spinner(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(mInstructions);
        layout->addWidget(new QLabel("User name:", this));
        layout->addWidget(mUser);
        layout->addWidget(new QLabel("Password:", this));
        layout->addWidget(mPassword);
        layout->addWidget(mForgot);
        layout->addWidget(mSpinner);
        layout->addWidget(mError);
        layout->addStretch();
    }
    // Called once per page, as a second call would connect the signals again and report each edit
    // twice. The lambdas hold a plain pointer; the dialog keeps the controller alive through
    // mPages.
    void setController(WizardLoginViewController* controller)
    {
        for (QLineEdit* field : {mUser, mPassword})
            connect(field, &QLineEdit::textChanged, this, [controller]() { controller->controlTextDidChange(); });
        connect(mPassword, &QLineEdit::returnPressed, this,
                [controller]()
                {
                    if (controller->continueButton() != nullptr && controller->continueButton()->isEnabled() &&
                        controller->wizard() != nullptr)
                        controller->wizard()->continueButtonPressed();
                });
    }
    std::string userName() const override { return mUser->text().toStdString(); }
    std::string password() const override { return mPassword->text().toStdString(); }
    // setText emits textChanged when the text differs, so a name filled in by code reaches
    // controlTextDidChange just as typing does. The same holds for the password.
    void setUserName(const std::string& name) override { mUser->setText(QString::fromStdString(name)); }
    void setPassword(const std::string& password) override { mPassword->setText(QString::fromStdString(password)); }
    void setFieldsEnabled(bool enabled) override
    {
        mUser->setEnabled(enabled);
        mPassword->setEnabled(enabled);
    }
    void setProgressShown(bool shown) override { mSpinner->setVisible(shown); }
    // One label serves both notices, in black, and errors, in red. An empty text clears it.
    void setErrorText(const std::string& text, bool isError) override
    {
        mError->setStyleSheet(isError ? "color: red;" : "color: black;");
        mError->setText(QString::fromStdString(text));
    }
    void focusUserNameField() override { mUser->setFocus(); }
    void focusPasswordField() override { mPassword->setFocus(); }
    void addLinks() override
    {
        // Filled once: a later showing finds no placeholder.
        QString html = mInstructions->toPlainText().toHtmlEscaped();
        if (html.contains("{0}") || html.contains("{1}"))
        {
            html.replace(html.indexOf("{0}"), 3,
                         QString::fromStdString(GLocalizedStrings::Get("NeedACorvantaAccount")).toHtmlEscaped());
            // Looked up only now, because filling the first marker has moved the text after it.
            // The anchor is put in after the sentence was escaped, so it works as a link while an
            // ampersand in the sentence still shows as one.
            const int link = html.indexOf("{1}");
            if (link >= 0)
                html.replace(link, 3,
                             QString("<a href=\"%1\">%2</a>")
                                 .arg(QString::fromStdString(GLocalizedStrings::Get("CreateCorvantaAccountURL")),
                                      QString::fromStdString(GLocalizedStrings::Get("ClickHere")).toHtmlEscaped()));
            mInstructions->setHtml("<span style=\"font-size:13pt\">" + html + "</span>");
        }
        // Written at every call, outside the check for markers, since this label has no marker and
        // is simply replaced as a whole.
        mForgot->setText(QString("<a href=\"%1\">%2</a>")
                             .arg(QString::fromStdString(GLocalizedStrings::Get("ForgotCorvantaPasswordURL")),
                                  QString::fromStdString(GLocalizedStrings::Get("IForgotMyPassword")).toHtmlEscaped()));
    }

private:
    QTextBrowser* mInstructions;
    QLineEdit* mUser;
    QLineEdit* mPassword;
    QLabel* mForgot;
    QLabel* mError;
    QProgressBar* mSpinner;
};

// Shows the controller's list of font folders. The controller holds the list and the table is a
// copy, rebuilt in full by reloadTable; the buttons and the selection only report to the
// controller, which then switches them through the setters.
class AddFontsPage : public QWidget, public IWizardAddFontsView
{
public:
    explicit AddFontsPage(QWidget* parent) : QWidget(parent)
    {
        setObjectName("WizardAddFontsView");
        mModel = new QStandardItemModel(this);
        mTable = new QTableView(this);
        mTable->setObjectName("pathTableView");
        mTable->setModel(mModel);
        mTable->horizontalHeader()->hide();
        mTable->horizontalHeader()->setStretchLastSection(true);
        mTable->verticalHeader()->hide();
        mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        mTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
        mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        mAdd = new QPushButton("+", this);
        mAdd->setObjectName("addPathButton");
        mRemove = new QPushButton("-", this);
        mRemove->setObjectName("removePathButton");
        // Nothing is selected at first. From here on the state changes only through
        // setRemoveEnabled.
        mRemove->setEnabled(false);
        mStatus = new QLabel(this);
        mStatus->setObjectName("errorLabel");
        mStatus->hide();
        mBar = new QProgressBar(this);
        mBar->setObjectName("progressIndicator");
        mBar->hide();
        auto* buttons = new QHBoxLayout();
        buttons->addWidget(mAdd);
        buttons->addWidget(mRemove);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Choose folders of fonts to add to your library:", this));
        layout->addWidget(mTable, 1);
        layout->addLayout(buttons);
        layout->addWidget(mStatus);
        layout->addWidget(mBar);
    }
    void setController(WizardAddFontsViewController* controller)
    {
        mController = controller;
        connect(mRemove, &QPushButton::clicked, this, [controller]() { controller->removePath(); });
        connect(mAdd, &QPushButton::clicked, this, [this]() { chooseFolders(); });
        // The selection model comes with the table's model, so setModel has to come before this
        // connection. Setting another model later would bring a new selection model that nobody
        // listens to; reloadTable therefore clears the same model and fills it again.
        connect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [controller]() { controller->tableViewSelectionDidChange(); });
    }
    void chooseFolders()
    {
        // Several folders at once: only the non-native dialog selects them.
        auto* panel = new QFileDialog(window(), QString::fromStdString(GLocalizedStrings::Get("AddFonts")));
        // Set before the search for child views below, because the list and the tree exist only in
        // Qt's own dialog.
        panel->setOption(QFileDialog::DontUseNativeDialog);
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly);
        panel->setLabelText(QFileDialog::Accept, QString::fromStdString(GLocalizedStrings::Get("Add")));
        // The list and the tree are the dialog's two ways of showing a folder, and the user can
        // switch between them, so both must allow more than one selection.
        for (auto* view : panel->findChildren<QAbstractItemView*>())
        {
            if (qobject_cast<QListView*>(view) != nullptr || qobject_cast<QTreeView*>(view) != nullptr)
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
        // open() returns at once, so the dialog outlives this method and deletes itself when it is
        // closed.
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setWindowModality(Qt::WindowModal);
        WizardAddFontsViewController* controller = mController;
        // A cancelled dialog emits no filesSelected, so the controller hears only of accepted
        // choices.
        connect(panel, &QFileDialog::filesSelected, this,
                [controller](const QStringList& folders)
                {
                    std::vector<std::string> chosen;
                    for (const QString& folder : folders)
                        chosen.push_back(folder.toStdString());
                    controller->openPanelDidEnd(chosen);
                });
        panel->open();
    }
    // Rebuilds the rows in the order of the controller's paths, so a table row is also the index
    // of its path, which selectedRows relies on. Clearing the model drops the selection without a
    // selectionChanged signal. Before setController the table just stays empty.
    void reloadTable() override
    {
        mModel->clear();
        if (mController == nullptr)
            return;
        for (const SWizardPathRow& row : mController->paths())
        {
            auto* item = new QStandardItem(QString::fromStdString(row.path));
            // A row that cannot be selected is drawn in the disabled text colour, and it never
            // turns up in selectedRows.
            item->setSelectable(row.selectable);
            if (!row.selectable)
                item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            mModel->appendRow(item);
        }
    }
    // The rows come in the order the selection model gives them, which is not sorted; a caller
    // that removes by index must not count on ascending numbers.
    std::vector<size_t> selectedRows() const override
    {
        std::vector<size_t> rows;
        for (const QModelIndex& index : mTable->selectionModel()->selectedRows())
            rows.push_back(static_cast<size_t>(index.row()));
        return rows;
    }
    void clearSelection() override { mTable->clearSelection(); }
    void setAddEnabled(bool enabled) override { mAdd->setEnabled(enabled); }
    void setRemoveEnabled(bool enabled) override { mRemove->setEnabled(enabled); }
    void setTableEnabled(bool enabled) override { mTable->setEnabled(enabled); }
    // Hiding resets the bar as well as showing does, so the next run starts at 0 of 100 and not
    // with the range or value of the last one. The status label is shown and hidden along with the
    // bar.
    void showProgress(bool shown) override
    {
        mBar->setRange(0, 100);
        mBar->setValue(0);
        mBar->setVisible(shown);
        mStatus->setVisible(shown);
    }
    // The bar counts in whole numbers and fractions are cut off: a range of 0 to 12.9 with the
    // value 3.7 shows 3 of 12. A range of 0 to 0 turns the bar busy.
    void setProgressRange(double minimum, double maximum, double value) override
    {
        mBar->setRange(int(minimum), int(maximum));
        mBar->setValue(int(value));
    }
    void setStatusText(const std::string& text) override { mStatus->setText(QString::fromStdString(text)); }
    // Uses the same label as the progress text. It has to come after showProgress(false), which
    // would hide the message again; an empty text hides the label.
    void showNotAdded(const std::string& text) override
    {
        mStatus->setText(QString::fromStdString(text));
        mStatus->setVisible(!text.empty());
    }

private:
    // Not owned, and null until setController.
    WizardAddFontsViewController* mController = nullptr;
    QStandardItemModel* mModel;
    QTableView* mTable;
    QPushButton* mAdd;
    QPushButton* mRemove;
    QLabel* mStatus;
    QProgressBar* mBar;
};

// Offers one check box per host program, found by the host's identifier. The controller sets and
// reads the boxes by that identifier, and is told of a click without being told which box it was.
class PluginsPage : public QWidget, public IWizardPluginsView
{
public:
    explicit PluginsPage(QWidget* parent) : QWidget(parent)
    {
        setObjectName("WizardPluginsView");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Install the auto-activation plug-ins for:", this));
        // The identifier becomes both the box's object name and its key in mBoxes. A host without
        // an entry here has no box: setCheckbox ignores it and checkboxState reports it as off.
        const std::pair<const char*, const char*> hosts[] = {
            {WizardPluginsViewController::kLibreOfficeBundleID, "LibreOffice"},
            {WizardPluginsViewController::kGimpBundleID, "GIMP"}};
        for (const auto& [identifier, title] : hosts)
        {
            auto* box = new QCheckBox(title, this);
            box->setObjectName(identifier);
            mBoxes[identifier] = box;
            layout->addWidget(box);
        }
        mSpinner = Spinner(this);
        mLabel = new QLabel("Installing plug-ins…", this);
        mLabel->setObjectName("progressLabel");
        mLabel->hide();
        layout->addWidget(mSpinner);
        layout->addWidget(mLabel);
        layout->addStretch();
    }
    // clicked is not emitted by setChecked, so a setCheckbox call from the controller does not
    // come back to it as toggleCheckbox.
    void setController(WizardPluginsViewController* controller)
    {
        for (auto& [identifier, box] : mBoxes)
            connect(box, &QCheckBox::clicked, this, [controller]() { controller->toggleCheckbox(); });
    }
    // Throws std::out_of_range for an unknown identifier, unlike setCheckbox and checkboxState,
    // which accept one.
    QCheckBox* box(const std::string& identifier) const { return mBoxes.at(identifier); }
    void setCheckbox(const std::string& identifier, bool enabled, bool on) override
    {
        if (QCheckBox* box = mBoxes.count(identifier) ? mBoxes.at(identifier) : nullptr)
        {
            box->setEnabled(enabled);
            box->setChecked(on);
        }
    }
    // Gives 1 for checked, 0 for unchecked and -1 for partly checked. An unknown identifier also
    // gives 0, so the result alone does not tell it from an unchecked box.
    int checkboxState(const std::string& identifier) const override
    {
        const auto it = mBoxes.find(identifier);
        if (it == mBoxes.end())
            return 0;
        switch (it->second->checkState())
        {
            case Qt::Checked:
                return 1;
            case Qt::PartiallyChecked:
                return -1;
            default:
                return 0;
        }
    }
    void setProgressShown(bool shown) override
    {
        mSpinner->setVisible(shown);
        mLabel->setVisible(shown);
    }
    // Does not wait for the user: open() returns at once and the box deletes itself when closed.
    // The reasons come first, then a blank line and the hint; with no reasons the hint stands
    // alone.
    void showInstallFailures(const std::vector<std::string>& hosts, const std::string& reasons) override
    {
        auto* box = new QMessageBox(QMessageBox::Warning, window()->windowTitle(),
                                    QString::fromStdString(PluginInstaller::installFailedTitle(hosts)),
                                    QMessageBox::Ok, window());
        box->setObjectName("pluginInstallFailedAlert");
        const QString later = "You can install it later from the Plug-in Manager in the Help menu.";
        box->setInformativeText(reasons.empty() ? later : QString::fromStdString(reasons) + "\n\n" + later);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
    }

private:
    std::map<std::string, QCheckBox*> mBoxes;
    QProgressBar* mSpinner;
    QLabel* mLabel;
};

// Has no view interface and no setController: the check box reads its first state from, and
// reports changes to, static functions of WizardUpdateViewController.
class UpdatePage : public QWidget
{
public:
    explicit UpdatePage(QWidget* parent) : QWidget(parent)
    {
        setObjectName("WizardUpdateView");
        mShare = new QCheckBox("Share anonymous usage information to help improve Tressory Lumera", this);
        mShare->setObjectName("shareProfileCheckbox");
        // Set before the signal is connected, so the stored state is not reported back as a change
        // by the user.
        mShare->setChecked(WizardUpdateViewController::shareProfileInitialState());
        // Qt::Checked has the value 2, so the state is turned into 1 or 0 and not passed on as it
        // is.
        connect(mShare, &QCheckBox::stateChanged, this,
                [](int state) { WizardUpdateViewController::shareProfileChanged(state == Qt::Checked ? 1 : 0); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(mShare);
        layout->addStretch();
    }

private:
    QCheckBox* mShare;
};

// Holds two choices that start unchecked. A click on them signals nothing; the controller reads
// them through the two getters when it needs them.
class FinishedPage : public QWidget, public IWizardFinishedView
{
public:
    explicit FinishedPage(QWidget* parent) : QWidget(parent)
    {
        setObjectName("WizardFinishedView");
        mDeactivate = new QCheckBox("Deactivate the fonts of the System Fonts library", this);
        mDeactivate->setObjectName("deactivateSystemFontsCheckbox");
        mClean = new QCheckBox("Clean the font caches", this);
        mClean->setObjectName("cleanFontCachesCheckbox");
        mSpinner = Spinner(this);
        mLabel = new QLabel("Deactivating system fonts…", this);
        mLabel->setObjectName("progressLabel");
        mLabel->hide();
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Tressory Lumera is ready.", this));
        layout->addWidget(mDeactivate);
        layout->addWidget(mClean);
        layout->addWidget(mSpinner);
        layout->addWidget(mLabel);
        layout->addStretch();
    }
    bool deactivateSystemFontsChecked() const override { return mDeactivate->isChecked(); }
    bool cleanFontCachesChecked() const override { return mClean->isChecked(); }
    void setProgressShown(bool shown) override
    {
        mSpinner->setVisible(shown);
        mLabel->setVisible(shown);
    }

private:
    QCheckBox* mDeactivate;
    QCheckBox* mClean;
    QProgressBar* mSpinner;
    QLabel* mLabel;
};
}  // namespace

// The wizard controller's access to the dialog. Being a nested class, it reaches the dialog's
// private widgets. The button adapters copy the button pointers when the view is made, so a View
// can be made only after the dialog's constructor has created the buttons. It does not own the
// dialog; the derived view in makeController adds that.
class FirstLaunchWizardWindow::View : public IFirstLaunchWizardView
{
public:
    explicit View(FirstLaunchWizardWindow* window)
        : mWindow(window), mCancel(window->mCancel), mBack(window->mBack), mContinue(window->mContinue)
    {
    }
    void setHeadline(const std::string& headline) override
    {
        mWindow->mHeadline->setText(QString::fromStdString(headline));
    }
    void placePageView(WizardViewController& page) override
    {
        // The container holds only the page on show.
        for (QWidget* widget : mWindow->mPageWidgets)
        {
            // Done for every page, so it does not matter which one was on show; removing a widget
            // that is not in the layout changes nothing. The page stays a child of the container
            // and keeps its contents for when the user comes back.
            mWindow->mContainerLayout->removeWidget(widget);
            widget->hide();
        }
        // at() throws std::out_of_range for a page that the dialog's constructor did not enter in
        // the map.
        QWidget* widget = mWindow->mWidgetOfPage.at(&page);
        mWindow->mContainerLayout->addWidget(widget);
        widget->show();
    }
    void focusContinueButton() override { mWindow->mContinue->setFocus(); }
    void showCentered() override
    {
        mWindow->show();
        // Takes the primary screen if the window has none, and leaves the window where it is if
        // there is no screen at all. On a free area of 1920 by 1040 at the origin, a window of 620
        // by 460 goes to (959 - 309, 519 - 229) = (650, 290).
        if (const QScreen* screen = mWindow->screen() ? mWindow->screen() : QGuiApplication::primaryScreen())
            mWindow->move(screen->availableGeometry().center() - mWindow->rect().center());
        mWindow->raise();
        mWindow->activateWindow();
    }
    // Only hides the dialog; it is deleted when the view that owns it goes.
    void close() override { mWindow->hide(); }
    IWizardButton& cancelButton() override { return mCancel; }
    IWizardButton& backButton() override { return mBack; }
    IWizardButton& continueButton() override { return mContinue; }

private:
    FirstLaunchWizardWindow* mWindow;
    QtWizardButton mCancel, mBack, mContinue;
};

// The maker keeps a copy of the hooks and builds a new window at each call. The plain pointer
// needs no delete here, as the returned controller owns the window through its view.
void FirstLaunchWizardWindow::installMaker(SHooks hooks)
{
    FirstLaunchWizardWindowController::setWindowMaker(
        [hooks]()
        {
            auto* window = new FirstLaunchWizardWindow(hooks);
            return window->makeController();
        });
}

// The order of the steps matters: first the buttons and the container, then the page widgets, then
// their controllers, which take the widgets by reference, and last the loading. The wizard
// controller is not made here but in makeController.
FirstLaunchWizardWindow::FirstLaunchWizardWindow(SHooks hooks, QWidget* parent)
    : QDialog(parent), mHooks(std::move(hooks))
{
    setObjectName("FirstLaunchWizardWindow");
    setWindowTitle("Tressory Lumera");
    // Filled in before the page controllers are made below, since several of them are given this
    // bridge.
    if (!mHooks.bridge)
        mHooks.bridge = MainWindowBridgeGetter();
    mHeadline = new QLabel(this);
    mHeadline->setObjectName("headlineLabel");
    QFont headlineFont = mHeadline->font();
    headlineFont.setPointSizeF(headlineFont.pointSizeF() * 1.4);
    headlineFont.setBold(true);
    mHeadline->setFont(headlineFont);
    mControlView = new QFrame(this);
    // The style sheet selects the frame by this name, which keeps the border and background rule
    // off the pages inside it. A changed name would lose the style.
    mControlView->setObjectName("controlView");
    // White with a black border of 1.
    mControlView->setStyleSheet("#controlView { background: white; border: 1px solid black; }");
    mContainerLayout = new QVBoxLayout(mControlView);
    mCancel = new QPushButton(this);
    mCancel->setObjectName("cancelButton");
    mBack = new QPushButton(this);
    mBack->setObjectName("backButton");
    mContinue = new QPushButton(this);
    mContinue->setObjectName("continueButton");
    mContinue->setDefault(true);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(mCancel);
    buttons->addStretch();
    buttons->addWidget(mBack);
    buttons->addWidget(mContinue);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mHeadline);
    layout->addWidget(mControlView, 1);
    layout->addLayout(buttons);
    resize(620, 460);

    auto* login = new LoginPage(mControlView);
    auto* vault = new QWidget(mControlView);
    vault->setObjectName("WizardVaultView");
    auto* vaultLayout = new QVBoxLayout(vault);
    // The controls of the vault page come from the hook, which gets the page as their parent.
    // Without the hook the page stays blank.
    if (mHooks.vaultControls)
        vaultLayout->addWidget(mHooks.vaultControls(vault));
    vaultLayout->addStretch();
    auto* fonts = new AddFontsPage(mControlView);
    auto* plugins = new PluginsPage(mControlView);
    auto* update = new UpdatePage(mControlView);
    auto* finished = new FinishedPage(mControlView);

    auto loginPage = std::make_shared<WizardLoginViewController>(*login, mHooks.bridge);
    auto vaultPage = std::make_shared<WizardVaultViewController>(mHooks.refreshVaultDefaults);
    auto fontsPage = std::make_shared<WizardAddFontsViewController>(*fonts, mHooks.bridge);
    auto pluginsPage = std::make_shared<WizardPluginsViewController>(*plugins);
    auto updatePage = std::make_shared<WizardUpdateViewController>();
    auto finishedPage = std::make_shared<WizardFinishedViewController>(
        *finished, WizardFinishedViewController::deactivationThrough(mHooks.bridge), mHooks.fontCacheCleaner);
    // Attached before loadView, so that a table reload made while loading already finds its
    // controller; without one, reloadTable leaves the table empty.
    login->setController(loginPage.get());
    fonts->setController(fontsPage.get());
    plugins->setController(pluginsPage.get());
    loginPage->loadView();
    vaultPage->loadView();
    fontsPage->loadView();
    pluginsPage->loadView();
    finishedPage->loadView();
    // The two lists must keep the same order, as only the index ties a controller to its widget:
    // index 2 is fontsPage here and fonts below. A page added to one list needs its partner at the
    // same place in the other. pageWidget takes the same index.
    mPages = {loginPage, vaultPage, fontsPage, pluginsPage, updatePage, finishedPage};
    mPageWidgets = {login, vault, fonts, plugins, update, finished};
    for (size_t i = 0; i < mPages.size(); ++i)
    {
        // Keyed by the controller's address, which is what placePageView gets as a reference.
        mWidgetOfPage[mPages[i].get()] = mPageWidgets[i];
        // Hidden explicitly, so that showing the dialog brings up no page until placePageView
        // picks one.
        mPageWidgets[i]->hide();
    }
    // By now the buttons and all pages are children of the dialog, so the call is given the
    // complete tree.
    LocalizeNibs::localizeStringsInObject(this);
    connect(mCancel, &QPushButton::clicked, this,
            [this]()
            {
                // There is no controller until makeController has run, and a click before that
                // does nothing. The locked pointer also keeps the controller alive to the end of
                // the call, even if the press makes its last other owner let go. The same holds
                // for the two buttons below.
                if (auto controller = mController.lock())
                    controller->cancelButtonPressed();
            });
    connect(mBack, &QPushButton::clicked, this,
            [this]()
            {
                if (auto controller = mController.lock())
                    controller->backButtonPressed();
            });
    connect(mContinue, &QPushButton::clicked, this,
            [this]()
            {
                if (auto controller = mController.lock())
                    controller->continueButtonPressed();
            });
}

FirstLaunchWizardWindow::~FirstLaunchWizardWindow() = default;

// Call it once per window: a second controller would get an owning view of its own, and the window
// would be deleted as soon as either controller went.
std::shared_ptr<FirstLaunchWizardWindowController> FirstLaunchWizardWindow::makeController()
{
    // The controller owns the window through its view; deleting the view deletes the dialog.
    struct SOwningView : public View
    {
        explicit SOwningView(FirstLaunchWizardWindow* window) : View(window), window(window) {}
        // deleteLater and not delete, because the view can go while a click on one of the dialog's
        // own buttons is still being handled. The dialog then has to exist until control is back
        // in the event loop.
        ~SOwningView() override { window->deleteLater(); }
        FirstLaunchWizardWindow* window;
    };
    auto controller = std::make_shared<FirstLaunchWizardWindowController>(std::make_shared<SOwningView>(this), mPages);
    // Kept weakly: the controller holds the view and the view owns the window, so a strong pointer
    // back would keep all three alive for good.
    mController = controller;
    return controller;
}

// Null before makeController and once the controller is gone.
QWidget* FirstLaunchWizardWindow::currentPageWidget() const
{
    const std::shared_ptr<FirstLaunchWizardWindowController> controller = mController.lock();
    return controller ? pageWidget(controller->currentPageIndex()) : nullptr;
}

QWidget* FirstLaunchWizardWindow::pageWidget(size_t index) const
{
    // An index past the last page gives null. So does a -1 turned into size_t, as it becomes the
    // largest value.
    return index < mPageWidgets.size() ? mPageWidgets[index] : nullptr;
}
