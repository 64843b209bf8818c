/*
 * Builds the preferences dialog and keeps the process's shared instance of it. The makers must be
 * registered before the window is constructed, since only the constructor reads them; a later
 * change affects the next window built. The constructor fills a stack and a toolbar in the same
 * order, and selectPane relies on that by using one index for both. The default activation choice
 * is read from the user defaults once and written back whenever the radio buttons change.
 */
#include "StandalonePreferencesWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QGroupBox>
#include <QIcon>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "FontManagerAlgorithms.h"
#include "GUserDefaults.h"
#include "GeneralPreferencesPane.h"
#include "VaultPreferencesView.h"

const char* const StandalonePreferencesWindow::kGeneralLabel = "General";
const char* const StandalonePreferencesWindow::kActivationLabel = "Activation";

namespace
{
// The static lives inside the function, so it is constructed on first use and a maker can be
// registered at any point of start-up. The reference returned lets the setter assign to it.
StandalonePreferencesWindow::FGeneralPaneMaker& PaneMaker()
{
    static StandalonePreferencesWindow::FGeneralPaneMaker maker;
    return maker;
}

StandalonePreferencesWindow::FVaultControlsMaker& VaultMaker()
{
    static StandalonePreferencesWindow::FVaultControlsMaker maker;
    return maker;
}

// Returns the pointer by reference, so that creation, deletion and the destructor all update the
// same slot.
StandalonePreferencesWindow*& Shared()
{
    static StandalonePreferencesWindow* shared = nullptr;
    return shared;
}
}  // namespace

void StandalonePreferencesWindow::setGeneralPaneMaker(FGeneralPaneMaker maker)
{
    PaneMaker() = std::move(maker);
}

void StandalonePreferencesWindow::setVaultControlsMaker(FVaultControlsMaker maker)
{
    VaultMaker() = std::move(maker);
}

StandalonePreferencesWindow* StandalonePreferencesWindow::sharedInstance()
{
    return Shared();
}

// Closing a dialog only hides it by default, so a later call normally shows the same window again
// with its pane and settings as they were.
StandalonePreferencesWindow* StandalonePreferencesWindow::showSharedWindow()
{
    if (Shared() == nullptr)
        Shared() = new StandalonePreferencesWindow();
    Shared()->show();
    Shared()->raise();
    Shared()->activateWindow();
    return Shared();
}

// Harmless when no window exists, as deleting null does nothing. A later showSharedWindow builds a
// new window.
void StandalonePreferencesWindow::prepareToBeDeallocated()
{
    delete Shared();
    Shared() = nullptr;
}

StandalonePreferencesWindow::StandalonePreferencesWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("StandalonePreferences");
    setWindowTitle("Preferences");
    mToolbar = new QToolBar(this);
    mToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mStack = new QStackedWidget(this);

    mGeneral = PaneMaker()
                   ? PaneMaker()(mStack)
                   : new GeneralPreferencesPane(IGeneralPaneLibraries::mainWindow(), AppDesktopEntries::read(), mStack);
    mActivation = new QWidget(mStack);
    mActivation->setObjectName("activationPreferencesView");
    mActivationLayout = new QVBoxLayout(mActivation);
    auto* defaults = new QGroupBox("Clicking a font's activation button activates it", mActivation);
    mPermanent = new QRadioButton("Permanently", defaults);
    mTemporary = new QRadioButton("Temporarily", defaults);
    auto* radios = new QVBoxLayout(defaults);
    radios->addWidget(mPermanent);
    radios->addWidget(mTemporary);
    auto* group = new QButtonGroup(this);
    group->addButton(mPermanent);
    group->addButton(mTemporary);
    // Only the exact permanent value selects the first button; an unset or unknown value shows as
    // temporary.
    const bool permanent = GUserDefaults::Standard().GetString(FontManagerAlgorithms::kDefaultFontActivationKey) ==
                           FontManagerAlgorithms::kPermanentActivation;
    (permanent ? mPermanent : mTemporary)->setChecked(true);
    // One connection covers both buttons: the group is exclusive, so choosing either one toggles
    // this one. It is made after the initial setChecked, so opening the window does not write the
    // setting.
    connect(mPermanent, &QRadioButton::toggled, this,
            [](bool on)
            {
                (void)GUserDefaults::Standard().SetString(
                    FontManagerAlgorithms::kDefaultFontActivationKey,
                    on ? FontManagerAlgorithms::kPermanentActivation : "temporaryActivation");
            });
    mActivationLayout->addWidget(defaults);
    mActivationLayout->addStretch();
    if (VaultMaker())
    {
        // The maker has to return a widget, because setVaultControls dereferences it.
        mVault = VaultMaker()(mActivation);
        setVaultControls(mVault);
    }

    // General becomes index 0 and activation index 1. The toolbar actions below are added in the
    // same order, which selectPane needs.
    mStack->addWidget(mGeneral);
    mStack->addWidget(mActivation);
    auto* panes = new QActionGroup(this);
    QAction* general = mToolbar->addAction(QIcon::fromTheme("tressory-lumera", QIcon::fromTheme("preferences-desktop")),
                                           kGeneralLabel);
    QAction* activation = mToolbar->addAction(QIcon::fromTheme("preferences-system"), kActivationLabel);
    for (QAction* action : {general, activation})
    {
        action->setCheckable(true);
        panes->addAction(action);
    }
    general->setChecked(true);
    // Uses triggered, not toggled: the setChecked call in selectPane emits only toggled, so
    // switching panes from code does not call back into it.
    connect(general, &QAction::triggered, this, [this]() { selectPane(0); });
    connect(activation, &QAction::triggered, this, [this]() { selectPane(1); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mToolbar);
    layout->addWidget(mStack, 1);
    // Comes after the toolbar and both panes are in place, so that one call covers their texts.
    LocalizeNibs::localizeStringsInObject(this);
    if (mVault != nullptr)
        mVault->controller().refreshDefaults();
    selectPane(0);
}

// The check matters because the constructor is public: destroying a separately made window leaves
// the shared one registered, while destroying the shared one by any route leaves no dangling
// pointer.
StandalonePreferencesWindow::~StandalonePreferencesWindow()
{
    if (Shared() == this)
        Shared() = nullptr;
}

void StandalonePreferencesWindow::selectPane(int index)
{
    mStack->setCurrentIndex(index);
    // An index outside the toolbar gives a null action, which is skipped.
    if (QAction* action = mToolbar->actions().value(index))
        action->setChecked(true);
    // The window takes the shown pane's size.
    QWidget* pane = mStack->currentWidget();
    const QSize paneSize = pane->sizeHint().expandedTo(pane->minimumSizeHint());
    // A stack's own size hint covers its largest page, so without a fixed height a short pane
    // would keep the room of the tall one.
    mStack->setFixedHeight(paneSize.height());
    // The layout takes the new height at once: the resize is otherwise held
    // to the last pane's minimum until a later turn lays the window out.
    layout()->activate();
    // The width is the wider of pane and toolbar, the height their sum. A 400 by 300 pane under a
    // 500 by 60 toolbar asks for 500 by 360.
    resize(std::max(paneSize.width(), mToolbar->sizeHint().width()), mToolbar->sizeHint().height() + paneSize.height());
}

int StandalonePreferencesWindow::selectedPane() const
{
    return mStack->currentIndex();
}

// Reparenting gives the activation pane ownership of the controls. Index 0 puts them above the
// default activation box, even though that box was added first. The pointer vaultControls returns
// is not changed here.
void StandalonePreferencesWindow::setVaultControls(QWidget* controls)
{
    controls->setParent(mActivation);
    mActivationLayout->insertWidget(0, controls);
}
