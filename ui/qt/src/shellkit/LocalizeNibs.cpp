/*
 * Replaces the texts of an object tree with their translations, using the present text as the key.
 * Walk chooses the rule by an object's kind and recurses, LocalizeWidgetKind handles the texts
 * particular to a widget, and both read and write through Localize. Menus of buttons and menu bars
 * lead back into Walk through localizeStringsInObject. LocalizedWindowController builds its window
 * on demand and runs the walk straight after. Visited objects aren't recorded, so an object
 * reached twice is looked up twice, the second time by its translated text.
 */
#include "LocalizeNibs.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

namespace
{
// The setter runs only when the text really changes, which spares widgets needless change signals.
// Both callables are used before the return, so the callers' lambdas may capture locals by
// reference.
template <typename FGet, typename FSet>
void Localize(FGet get, FSet set, const std::string& table)
{
    const QString text = get();
    if (text.isEmpty())
        return;
    const QString translated = LocalizeNibs::localizedStringForString(text, table);
    if (!translated.isNull() && translated != text)
        set(translated);
}

bool IsIconOnly(const QAbstractButton& button)
{
    // A tool button in icon-only style but without an icon shows its text, so it doesn't count as
    // icon-only. Other button classes never do.
    if (const auto* tool = qobject_cast<const QToolButton*>(&button))
        return tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull();
    return false;
}

void LocalizeItemView(QAbstractItemView& view, const std::string& table)
{
    QAbstractItemModel* model = view.model();
    if (model == nullptr)
        return;
    // A section without header data reads as an empty string and is skipped by Localize. The
    // result of setHeaderData is dropped, since a model may refuse the change.
    for (int section = 0; section < model->columnCount(); ++section)
        Localize([&] { return model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(); },
                 [&](const QString& text) { (void)model->setHeaderData(section, Qt::Horizontal, text); }, table);
}

void LocalizeWidgetKind(QWidget& widget, const std::string& table)
{
    if (auto* button = qobject_cast<QAbstractButton*>(&widget))
    {
        if (!IsIconOnly(*button))
            Localize([&] { return button->text(); }, [&](const QString& text) { button->setText(text); }, table);
        // Walk skips menus among a widget's children, so a button's menu has to be followed here.
        // A button without one passes null, which Walk ignores.
        if (auto* push = qobject_cast<QPushButton*>(button))
            LocalizeNibs::localizeStringsInObject(push->menu(), table);
        else if (auto* tool = qobject_cast<QToolButton*>(button))
            LocalizeNibs::localizeStringsInObject(tool->menu(), table);
    }
    else if (auto* line = qobject_cast<QLineEdit*>(&widget))
    {
        Localize([&] { return line->text(); }, [&](const QString& text) { line->setText(text); }, table);
        Localize([&] { return line->placeholderText(); }, [&](const QString& text) { line->setPlaceholderText(text); },
                 table);
    }
    else if (auto* label = qobject_cast<QLabel*>(&widget))
        Localize([&] { return label->text(); }, [&](const QString& text) { label->setText(text); }, table);
    else if (auto* group = qobject_cast<QGroupBox*>(&widget))
        Localize([&] { return group->title(); }, [&](const QString& text) { group->setTitle(text); }, table);
    else if (auto* tabs = qobject_cast<QTabBar*>(&widget))
    {
        // A QTabWidget needs no case of its own, because its tab bar is one of the child widgets
        // Walk visits.
        for (int i = 0; i < tabs->count(); ++i)
            Localize([&] { return tabs->tabText(i); }, [&](const QString& text) { tabs->setTabText(i, text); }, table);
    }
    else if (auto* edit = qobject_cast<QTextEdit*>(&widget))
        // Long texts are keys of the default table only.
        Localize([&] { return edit->toPlainText(); }, [&](const QString& text) { edit->setPlainText(text); },
                 GLocalizedStrings::kDefaultTable);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget))
        Localize([&] { return plain->toPlainText(); }, [&](const QString& text) { plain->setPlainText(text); },
                 GLocalizedStrings::kDefaultTable);
    else if (auto* combo = qobject_cast<QComboBox*>(&widget))
    {
        for (int i = 0; i < combo->count(); ++i)
            Localize([&] { return combo->itemText(i); }, [&](const QString& text) { combo->setItemText(i, text); },
                     table);
    }
    else if (auto* bar = qobject_cast<QMenuBar*>(&widget))
    {
        for (QAction* action : bar->actions())
            LocalizeNibs::localizeStringsInObject(action, table);
    }
}

// QMenu and QAbstractItemView are widgets too, so they must be tested before QWidget. Otherwise a
// menu's title and actions would be missed, and a view's inner children would be walked in place
// of its headers.
void Walk(QObject* object, const std::string& table)
{
    if (object == nullptr)
        return;
    if (auto* action = qobject_cast<QAction*>(object))
    {
        Localize([&] { return action->text(); }, [&](const QString& text) { action->setText(text); }, table);
        // A submenu's title is the text of its action, so it is looked up again here after
        // translation and stays the same unless the translated text is itself a key.
        Walk(action->menu(), table);
    }
    else if (auto* menu = qobject_cast<QMenu*>(object))
    {
        Localize([&] { return menu->title(); }, [&](const QString& text) { menu->setTitle(text); }, table);
        for (QAction* item : menu->actions())
            Walk(item, table);
    }
    else if (auto* view = qobject_cast<QAbstractItemView*>(object))
        LocalizeItemView(*view, table);
    else if (auto* widget = qobject_cast<QWidget*>(object))
    {
        if (widget->isWindow())
            Localize([&] { return widget->windowTitle(); }, [&](const QString& text) { widget->setWindowTitle(text); },
                     table);
        Localize([&] { return widget->toolTip(); }, [&](const QString& text) { widget->setToolTip(text); }, table);
        LocalizeWidgetKind(*widget, table);
        // Children that aren't widgets, such as layouts, are passed over.
        for (QObject* child : widget->children())
            // Menus and their actions are reached through their owners.
            if (child->isWidgetType() && qobject_cast<QMenu*>(child) == nullptr)
                Walk(child, table);
    }
    // ILocalizationObjects has no QObject base, hence dynamic_cast. Standing after the chain, this
    // applies to actions, menus and views as well. The listed objects must not lead back to this
    // one, or the recursion wouldn't end.
    if (auto* extra = dynamic_cast<ILocalizationObjects*>(object))
        for (QObject* more : extra->additionalLocalizationObjects())
            Walk(more, GLocalizedStrings::kDefaultTable);
}
}  // namespace

QString LocalizeNibs::localizedStringForString(const QString& text, const std::string& table)
{
    if (text.isEmpty())
        return QString();
    return QString::fromStdString(GLocalizedStrings::Get(text.toStdString(), table));
}

void LocalizeNibs::localizeStringsInObject(QObject* object, const std::string& table)
{
    Walk(object, table);
}

// The window must not have been deleted elsewhere, for instance by Qt::WA_DeleteOnClose, since
// mWindow is a plain pointer that wouldn't notice. If the window was never built, deleting null
// does nothing.
LocalizedWindowController::~LocalizedWindowController()
{
    delete mWindow;
}

QWidget* LocalizedWindowController::window()
{
    if (mWindow == nullptr)
        loadWindow();
    return mWindow;
}

void LocalizedWindowController::loadWindow()
{
    // A repeated call neither builds a second window nor translates the first again.
    if (mWindow != nullptr)
        return;
    // Stored before the walk, so that an additionalLocalizationObjects which calls window() gets
    // this window and doesn't start another build. If buildWindow returns null, the next call to
    // window() tries again.
    mWindow = buildWindow();
    localizeWindow();
}

void LocalizedWindowController::localizeWindow()
{
    LocalizeNibs::localizeStringsInObject(mWindow);
    // The walk starts at the window and doesn't visit the controller, so the controller's own list
    // is fetched here.
    if (auto* extra = dynamic_cast<ILocalizationObjects*>(this))
        for (QObject* more : extra->additionalLocalizationObjects())
            LocalizeNibs::localizeStringsInObject(more);
}
