/*
 * Builds the toolbar once in the constructor and fills in translated texts afterwards, in steps
 * that can be repeated. Widgets and actions first show their raw translation key and also keep it
 * in the "localizationKey" property, so a later pass never depends on the text now on screen.
 * localize() covers the toolbar's actions and the search menu, while adjust() covers the view
 * buttons and the search tool tip, so a language change needs both. An event filter on the search
 * field passes focus on to the callback the owner sets.
 */
#include "MainWindowToolbar.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QToolButton>
#include <QWidgetAction>

#include "GLocalizedStrings.h"
#include "MainWindowController.h"

namespace
{
// An empty translation gives back the key itself. localize() relies on this to recognise a tool
// tip that has no text.
QString Localized(const QString& key)
{
    const std::string text = GLocalizedStrings::Get(key.toStdString());
    return text.empty() ? key : QString::fromStdString(text);
}

// The search fields with the keys of their menu texts.
const struct
{
    // Kept untranslated as the action's data, so searchMenuAction() finds it in any language.
    const char* field;
    // The translation key, which can differ from the field's key: "Added By" is looked up as
    // "AddedBy".
    const char* title;
} kSearchFields[] = {
    {"All", "All"},         {"PostScript Name", "PostScriptName"}, {"Name", "Name"},        {"Family", "Family"},
    {"Foundry", "Foundry"}, {"Classification", "Classification"},  {"Added By", "AddedBy"}, {"Font Type", "FontType"},
    {"Keyword", "Keyword"},
};
}  // namespace

MainWindowToolbar::MainWindowToolbar(QWidget* parent) : QToolBar(parent)
{
    setObjectName("toolbar");
    setMovable(false);
    AddItem("tempActivateToolbarItem", "TempActivate");
    AddItem("permActivateToolbarItem", "PermActivate");
    AddItem("deactivateToolbarItem", "Deactivate");

    mViewControl = new QWidget(this);
    mViewControl->setObjectName("viewToolbarItem");
    auto* row = new QHBoxLayout(mViewControl);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    mViewGroup = new QButtonGroup(mViewControl);
    mViewGroup->setExclusive(true);
    for (const char* label : {"ViewBoth", "ViewPreviews", "ViewList"})
    {
        auto* button = new QToolButton(mViewControl);
        button->setCheckable(true);
        button->setText(label);
        button->setProperty("localizationKey", label);
        row->addWidget(button);
        // The id is the group's size before the button joins, so ViewBoth gets 0, ViewPreviews 1
        // and ViewList 2. Reordering the labels changes the ids.
        mViewGroup->addButton(button, mViewGroup->buttons().size());
    }
    // An exclusive group starts with nothing checked, so ViewBoth is chosen here.
    mViewGroup->button(0)->setChecked(true);
    addWidget(mViewControl);

    AddItem("addLibraryToolbarItem", "AddLibrary");
    AddItem("addSetToolbarItem", "AddSet");
    AddItem("addSmartSetToolbarItem", "AddSmartSet");
    AddItem("templateCompToolbarItem", "QuickComp");
    AddItem("kinseekerToolbarItem", "Kinseeker");

    mSearchField = new QLineEdit(this);
    mSearchField->setObjectName("theSearchField");
    mSearchField->setClearButtonEnabled(true);
    mSearchMenu = new QMenu(mSearchField);
    mSearchMenu->setObjectName("searchMenuTemplate");
    for (const auto& field : kSearchFields)
    {
        QAction* action = mSearchMenu->addAction(field.title);
        action->setCheckable(true);
        action->setData(QString::fromUtf8(field.field));
        action->setProperty("localizationKey", field.title);
        // Only the entry for all fields starts checked. The actions share no action group, so Qt
        // does not uncheck one when another is checked.
        action->setChecked(std::string(field.field) == MainWindowController::kQuickSearchAllKey);
    }
    QAction* menuButton = mSearchField->addAction(QIcon::fromTheme("edit-find", QIcon(":/icons/search.png")),
                                                 QLineEdit::LeadingPosition);
    menuButton->setObjectName("searchMenuButton");
    connect(menuButton, &QAction::triggered, this,
            [this] { mSearchMenu->popup(mSearchField->mapToGlobal(QPoint(0, mSearchField->height()))); });
    // The line edit receives its own focus events, and the toolbar sees them only through this
    // filter.
    mSearchField->installEventFilter(this);
    QAction* quickSearch = addWidget(mSearchField);
    quickSearch->setObjectName("quickSearchToolbarItem");
}

// The label serves as both the first visible text and the translation key.
QAction* MainWindowToolbar::AddItem(const char* objectName, const char* label)
{
    QAction* action = addAction(label);
    action->setObjectName(objectName);
    action->setProperty("localizationKey", label);
    return action;
}

// Compares with the untranslated field key, case included; an unknown key gives null, which
// callers must expect.
QAction* MainWindowToolbar::searchMenuAction(const std::string& fieldKey) const
{
    for (QAction* action : mSearchMenu->actions())
        if (action->data().toString().toStdString() == fieldKey)
            return action;
    return nullptr;
}

// Only observes: the event always goes on to the base class. Focus also returns when the window is
// activated again, so the callback can run without a click in the field.
bool MainWindowToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // Starting to type into a field that holds text is no new search.
    if (watched == mSearchField && event->type() == QEvent::FocusIn && mQuickSearchSelected)
        mQuickSearchSelected(mSearchField->text().isEmpty());
    return QToolBar::eventFilter(watched, event);
}

void MainWindowToolbar::localize()
{
    for (QAction* action : actions())
    {
        // The view control and the search field were added as widgets, and their actions carry no
        // key, so they are passed over here.
        const QVariant key = action->property("localizationKey");
        if (!key.isValid())
            continue;
        // The text must be set before the tool tip, which may copy it. For "AddSet" the tip is
        // looked up as "AddSetTooltip"; if that very string comes back, the label is used.
        action->setText(Localized(key.toString()));
        // An item whose tool tip has no text of its own shows its label.
        const QString tip = Localized(key.toString() + "Tooltip");
        action->setToolTip(tip == key.toString() + "Tooltip" ? action->text() : tip);
    }
    for (QAction* action : mSearchMenu->actions())
        action->setText(Localized(action->property("localizationKey").toString()));
}

// Takes two passes, because the common width is known only once every button has its translated
// text. With a widest hint of 80, three buttons become 80 by 25 each and the control 240 by 25,
// which fits exactly since the row has no margins or spacing.
void MainWindowToolbar::adjust()
{
    int widest = 0;
    for (QAbstractButton* button : mViewGroup->buttons())
    {
        button->setText(Localized(button->property("localizationKey").toString()));
        widest = std::max(widest, button->sizeHint().width());
    }
    for (QAbstractButton* button : mViewGroup->buttons())
        button->setFixedSize(widest, kViewControlHeight);
    mViewControl->setFixedSize(widest * static_cast<int>(mViewGroup->buttons().size()), kViewControlHeight);
    mSearchField->setToolTip(Localized("QuickSearchTooltipStandalone"));
}
