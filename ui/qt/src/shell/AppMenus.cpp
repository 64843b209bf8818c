/*
 * Builds the application's menu bar and keeps the enabled state and text of its items in step with
 * the program. A command's name is stored twice, in its action's data and as a key of mCommands,
 * and validation uses both to recognise the actions made here. The constructor fills in missing
 * hooks, builds the menus with untranslated titles, translates them and then validates them once.
 * After that a menu is validated again as it is about to open, from a fresh state that by default
 * is gathered from the app delegate, the wizard and the main window.
 */
#include "AppMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QUrl>

#include <cstring>

#include "AppDelegate.h"
#include "AppLinks.h"
#include "FirstLaunchWizardWindowController.h"
#include "FontPreviewController.h"
#include "GLocalizedStrings.h"
#include "MainWindowController.h"
#include "PluginInstaller.h"
#include "PreviewConfigController.h"
#include "PreviewPrinter.h"

// aboutBoxText looks for this exact text, angle brackets included, so the credits must hold it
// unescaped.
const char* const AppMenus::kPatentPlaceholder = "<PATENT_INFO>";

namespace
{
// The floating previews' submenu, in order; a null title is a separator.
const std::pair<const char*, const char*> kFloatingPreviewItems[] = {
    {"ShowAll", "showHideAllFloatingPreviews:"},
    {"Merge", "mergeUnMergeFloatingPreviews:"},
    {"NextFloatingPreview", "nextMergedFloatingPreview:"},
    {"PreviousFloatingPreview", "previousMergedFloatingPreview:"},
    {nullptr, nullptr},
    {"CloseAllFloatingPreviews", "closeAllFloatingPreviews:"}};
const char* const kFloatingPreviewsParentMenu = "floatingPreviewsParentMenu:";

QString Localized(const std::string& key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}

// Null when there is no main window or when its preview controller is of another type. Both
// callers test for that.
std::shared_ptr<FontPreviewController> WindowPreviewPane()
{
    const auto window = MainWindowController::sharedInstanceNoCreate();
    return window ? std::dynamic_pointer_cast<FontPreviewController>(window->fontPreviewController()) : nullptr;
}

void OpenURL(const std::string& url)
{
    // Tolerant parsing escapes what an address cannot hold and keeps existing escapes.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode));
}
}  // namespace

// The bar becomes this object's parent and so deletes it; it must not be null.
AppMenus::AppMenus(QMenuBar* bar, SHooks hooks) : QObject(bar), mBar(bar), mHooks(std::move(hooks))
{
    // These four defaults must be in place before revalidate runs at the end, because calling an
    // empty std::function throws. The other hooks may stay empty: addCommand then leaves the item
    // without a handler, and the about box has its own fallback.
    if (!mHooks.state)
        mHooks.state = &AppMenus::currentState;
    if (!mHooks.openURL)
        mHooks.openURL = &OpenURL;
    if (!mHooks.floatingPreviewItem)
        mHooks.floatingPreviewItem = &AppMenus::windowFloatingPreviewItem;
    if (!mHooks.floatingPreviewCommand)
        mHooks.floatingPreviewCommand = &AppMenus::runWindowFloatingPreviewCommand;
    // Looked up when a command runs, not when the menus are built, so the delegate may be set or
    // replaced later. With no delegate the archive, restore and log-out commands do nothing.
    const auto delegate = []() { return GAppDelegate::Get(); };

    QMenu* file = mBar->addMenu("File");
    file->setObjectName("fileMenu");
    addCommand(file, "Archive Vault…", AppMenuValidation::kArchiveToFolder,
               [delegate]()
               {
                   if (auto d = delegate())
                       d->archiveToFolder();
               });
    addCommand(file, "Restore Vault…", AppMenuValidation::kRestoreArchive,
               [delegate]()
               {
                   if (auto d = delegate())
                       d->restoreArchive();
               });
    file->addSeparator();
    addCommand(file, "Print…", AppMenuValidation::kPrint, mHooks.print, QKeySequence::Print);
    file->addSeparator();
    addCommand(file, "LogOut…", AppMenuValidation::kLogOutTressory,
               [delegate]()
               {
                   if (auto d = delegate())
                       d->logOutTressory();
               });
    addCommand(
        file, "Quit", "terminate:",
        [delegate]()
        {
            // Quit has to work without a delegate too, so it then ends the event loop directly.
            if (auto d = delegate())
                d->terminate();
            else
                QApplication::quit();
        },
        QKeySequence::Quit);

    QMenu* edit = mBar->addMenu("Edit");
    edit->setObjectName("editMenu");
    // Made without a handler; mDelete keeps the action so that setDeleteMenuItemTitle can rename
    // it.
    mDelete = addCommand(edit, "Delete", "delete:", nullptr, QKeySequence::Delete);
    edit->addSeparator();
    // The desktops here define no key for preferences: the usual Ctrl+Comma.
    const QKeySequence preferencesKey = QKeySequence(QKeySequence::Preferences).isEmpty()
                                            ? QKeySequence(Qt::CTRL | Qt::Key_Comma)
                                            : QKeySequence(QKeySequence::Preferences);
    addCommand(edit, "Preferences…", AppMenuValidation::kShowPreferences, mHooks.showPreferences, preferencesKey);

    QMenu* view = mBar->addMenu("View");
    view->setObjectName("viewMenu");
    mPreviewTypes = view->addMenu("Preview Type");
    mPreviewTypes->setObjectName("previewTypeMenu");
    // An action group is exclusive by default, so checking one preview type unchecks the one
    // before.
    auto* group = new QActionGroup(this);
    for (const PreviewConfigController::SModeItem& item : PreviewConfigController::modeItems())
    {
        // Translated here because the pass at the end of the constructor reaches the menus and
        // their direct items, not the entries of a submenu.
        QAction* action = mPreviewTypes->addAction(Localized(item.titleKey));
        action->setCheckable(true);
        // The data is a mode number, not a command name. A mode of 3 reads as "3" in ownsAction,
        // which is not registered in mCommands, so validateMenu leaves the entry alone;
        // selectPreviewMenuWithTag reads the number back.
        action->setData(item.mode);
        group->addAction(action);
    }

    QMenu* window = mBar->addMenu("Window");
    window->setObjectName("windowMenu");
    addCommand(window, "MainWindow", "showMainWindow:", mHooks.showMainWindow);
    window->addSeparator();
    QMenu* floating = window->addMenu("FloatingPreviews");
    floating->menuAction()->setData(QString(kFloatingPreviewsParentMenu));
    // A submenu's action does not come from addCommand, so its name is registered by hand for
    // actionFor to find it.
    mCommands[kFloatingPreviewsParentMenu] = floating->menuAction();
    for (const auto& [title, command] : kFloatingPreviewItems)
    {
        if (title == nullptr)
        {
            floating->addSeparator();
            continue;
        }
        const std::string name = command;
        addCommand(floating, title, name, [this, name]() { mHooks.floatingPreviewCommand(name); })
            ->setText(Localized(title));
    }

    QMenu* help = mBar->addMenu("Help");
    help->setObjectName("helpMenu");
    addCommand(
        help, "Tressory Lumera Help", "launchClientHelp:",
        [this]()
        {
            // The page opens first and does not depend on the main window; counting the use needs
            // both the window and its agent controller.
            mHooks.openURL(AppLinks::standaloneHelpURL());
            if (auto window = MainWindowController::sharedInstanceNoCreate())
                if (auto bridge = window->coreAgentController())
                    bridge->handOnCount(&CoreAgentController::incrementNumHelpUses);
        },
        QKeySequence::HelpContents);
    addCommand(help, "Support", "launchSupportWebsitePage:",
               [this]() { mHooks.openURL(AppLinks::localizedURL(AppLinks::kSupportURLKey)); });
    addCommand(help, "Forums",
               "launchWebForumsPage:", [this]() { mHooks.openURL(AppLinks::localizedURL(AppLinks::kForumsURLKey)); });
    addCommand(help, "Blog",
               "launchBlogPage:", [this]() { mHooks.openURL(AppLinks::localizedURL(AppLinks::kBlogURLKey)); });
    help->addSeparator();
    addCommand(help, "Update Now", AppMenuValidation::kCheckForUpdates,
               [this]() { mHooks.openURL(AppLinks::updateURL()); });
    addCommand(help, "Clean Font Caches…", AppMenuValidation::kFontCacheCleaner, mHooks.fontCacheCleaner);
    addCommand(help, "Plug-in Manager…", AppMenuValidation::kManagePlugins, mHooks.managePlugins);
    help->addSeparator();
    addCommand(
        help, "About Tressory Lumera", "showAboutBox:",
        mHooks.showAboutBox ? mHooks.showAboutBox
                            : []() { QMessageBox::about(nullptr, "Tressory Lumera", aboutBoxText(creditsText())); });

    // Texts as the translation has them; the commands keep their names.
    for (QAction* action : mBar->actions())
    {
        // Until this point the text is the translation key. The pass must therefore come after all
        // menus are built and run once, since a second run would look up text that is already
        // translated.
        action->setText(QString::fromStdString(GLocalizedStrings::Get(action->text().toStdString())));
        if (QMenu* menu = action->menu())
        {
            // Opening a menu validates its own items and not those of its submenus, so a submenu
            // gets its own connection below.
            connect(menu, &QMenu::aboutToShow, this, [this, menu]() { validateMenu(menu); });
            for (QAction* item : menu->actions())
            {
                if (!item->isSeparator())
                    item->setText(QString::fromStdString(GLocalizedStrings::Get(item->text().toStdString())));
                if (QMenu* sub = item->menu())
                    connect(sub, &QMenu::aboutToShow, this, [this, sub]() { validateMenu(sub); });
            }
        }
    }
    removeDebugMenu(*mBar);
    // A shortcut obeys its action's enabled state without any menu being opened, so the states
    // must be right before the first aboutToShow.
    revalidate();
}

AppMenus::~AppMenus() = default;

// Registers the action under its command name, which must be unique: a second action with the same
// name would take over the map entry, and ownsAction would then reject the first. The menu owns
// the returned action.
QAction* AppMenus::addCommand(QMenu* menu, const char* title, const std::string& command, std::function<void()> run,
                              const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(title);
    action->setData(QString::fromStdString(command));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // An empty function is not connected, as calling it would throw. The wrapper drops the checked
    // flag that triggered passes, and having this object as context ends the connection when it is
    // destroyed.
    if (run)
        connect(action, &QAction::triggered, this, [run]() { run(); });
    mCommands[command] = action;
    return action;
}

QAction* AppMenus::actionFor(const std::string& command) const
{
    const auto it = mCommands.find(command);
    return it == mCommands.end() ? nullptr : it->second;
}

// Compares the pointer as well as the name, so an action added by other code does not count as
// owned even if its data holds the same command name.
bool AppMenus::ownsAction(const QAction* action) const
{
    const auto it = mCommands.find(action->data().toString().toStdString());
    return it != mCommands.end() && it->second == action;
}

// Matches the text as displayed, so after construction the caller must pass the translated title.
// Null when no menu has it.
QMenu* AppMenus::menuTitled(const QString& title) const
{
    for (QAction* action : mBar->actions())
    {
        if (action->menu() != nullptr && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

void AppMenus::validateMenu(QMenu* menu)
{
    // One snapshot serves the whole menu, so its items are judged against the same state.
    const SMenuState state = mHooks.state();
    for (QAction* action : menu->actions())
    {
        // The main window validates the commands it put into these menus.
        if (action->isSeparator() || (action->menu() == nullptr && !ownsAction(action)))
            continue;
        SMenuItemInfo item;
        // Data that is not a string gives an empty name, as with the Preview Type submenu, whose
        // action has no data.
        item.action = action->data().typeId() == QMetaType::QString ? action->data().toString().toStdString() : "";
        item.title = action->text().toStdString();
        item.hasSubmenu = action->menu() != nullptr;
        item.floatingPreviewItem = MenuValidation::isFloatingPreviewAction(item.action);
        std::string title;
        if (item.floatingPreviewItem)
        {
            // The main window answers for each floating-preview item.
            const MenuValidation::SAnswer answer = mHooks.floatingPreviewItem(item.action);
            if (!answer.titleKey.empty())
                action->setText(Localized(answer.titleKey));
            // The answer goes into a copy, so one floating-preview item's enabled flag does not
            // carry over to the items after it.
            SMenuState itemState = state;
            itemState.floatingPreviewsEnabled = answer.enabled;
            action->setEnabled(AppMenuValidation::validateMenuItem(item, itemState, &title));
            continue;
        }
        action->setEnabled(AppMenuValidation::validateMenuItem(item, state, &title));
        // The title handed back by the validator is applied to the log-out item alone; the others
        // keep their translated text.
        if (item.action == AppMenuValidation::kLogOutTressory)
            action->setText(QString::fromStdString(title));
    }
}

// Covers menus and their direct submenus, which is as deep as the constructor nests them.
void AppMenus::revalidate()
{
    for (QAction* action : mBar->actions())
    {
        if (QMenu* menu = action->menu())
        {
            validateMenu(menu);
            for (QAction* item : menu->actions())
                if (QMenu* sub = item->menu())
                    validateMenu(sub);
        }
    }
}

// The title is shown as given, so it must already be translated. Validation does not overwrite it.
void AppMenus::setDeleteMenuItemTitle(const QString& title)
{
    if (mDelete != nullptr)
        mDelete->setText(title);
}

// Tags and states run parallel to the submenu's actions: state i belongs to action i, so the
// result must have one entry per tag. setChecked does not emit triggered, so handlers of that
// signal do not run from here.
void AppMenus::selectPreviewMenuWithTag(int tag)
{
    std::vector<int> tags;
    for (QAction* action : mPreviewTypes->actions())
        tags.push_back(action->data().toInt());
    const std::vector<bool> states = AppMenuValidation::previewTypeStates(tags, tag);
    const QList<QAction*> actions = mPreviewTypes->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(states[static_cast<size_t>(i)]);
}

QString AppMenus::aboutBoxText(const QString& credits)
{
    // The credits are HTML and go in as they are, while the translated texts are escaped. They are
    // appended after arg has run, so a percent sign in them is not taken for a marker.
    QString text = QStringLiteral("<p>%1 %2</p>")
                       .arg(QString::fromStdString(GLocalizedStrings::Get("Version")).toHtmlEscaped(),
                            QString::fromLatin1(AppLinks::kApplicationShortVersion)) +
                   credits;
    // Replaces the first occurrence, brackets included: "<p><PATENT_INFO></p>" becomes the patent
    // text between the two paragraph tags. Credits without the placeholder stay unchanged.
    const qsizetype at = text.indexOf(kPatentPlaceholder);
    if (at >= 0)
        text.replace(at, qsizetype(strlen(kPatentPlaceholder)),
                     QString::fromStdString(GLocalizedStrings::Get("AboutBoxPatentInfo")).toHtmlEscaped());
    return text;
}

// An unreadable or absent file gives an empty string, and the about box then shows the version
// line alone.
QString AppMenus::creditsText()
{
    QFile file(QString::fromStdString(PluginInstaller::defaultLocations().resourcesFolder + "/Credits.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void AppMenus::removeDebugMenu(QMenuBar& bar)
{
    for (QAction* action : bar.actions())
    {
        if (action->menu() != nullptr && action->text() == "Debug")
        {
            bar.removeAction(action);
            return;
        }
    }
}

// Without a preview pane the answer is a default-constructed one.
MenuValidation::SAnswer AppMenus::windowFloatingPreviewItem(const std::string& action)
{
    const std::shared_ptr<FontPreviewController> pane = WindowPreviewPane();
    return pane ? pane->shouldEnableFloatingPreviewsMenuItem(action) : MenuValidation::SAnswer();
}

void AppMenus::runWindowFloatingPreviewCommand(const std::string& action)
{
    if (const std::shared_ptr<FontPreviewController> pane = WindowPreviewPane())
        (void)pane->performFloatingPreviewCommand(action);
}

// Fields whose source is absent keep their defaults, so this can run before the delegate or the
// main window exists.
SMenuState AppMenus::currentState()
{
    SMenuState state;
    state.wizardShowing = FirstLaunchWizardWindowController::showing();
    if (auto* delegate = dynamic_cast<AppDelegate*>(GAppDelegate::Get().get()))
        state.loggedIn = delegate->loggedIn();
    if (const auto window = MainWindowController::sharedInstanceNoCreate())
    {
        state.mainWindowLoaded = true;
        if (const auto printer = window->previewPrinter())
            state.previewPanePrintable = printer->shouldAllowPreviewPaneToBePrinted();
        // Depends on loggedIn having been filled in above: the account name is asked for only
        // during a login. The null argument means no error details are collected.
        if (const auto bridge = window->coreAgentController(); bridge && state.loggedIn)
            state.accountName = bridge->getLoggedInTressoryUserNameWithError(nullptr);
    }
    return state;
}
