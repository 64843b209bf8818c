/*
 * Walks an object tree depth first and replaces each text it finds with what the translate
 * callback returns for it. LocalizeObjectTree dispatches on the kind of object; LocalizeWidget
 * handles one widget's own texts and tells whether to descend into its children. LocalizeAction
 * and LocalizeMenu call each other to follow submenus to any depth. Nothing is stored between
 * calls: the text shown at the moment is the lookup key, so the order of reading and setting
 * matters.
 */
#include "CPFLocalizeWidgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace CPF
{
namespace
{
// Sets the translation of a text back through set; an empty text gives
// nothing to look up.
template <class Set>
void Localize(const QString& text, const TTranslate& translate, Set set)
{
    if (!text.isEmpty())
        set(translate(text));
}

void LocalizeMenu(QMenu* menu, const TTranslate& translate);

void LocalizeAction(QAction* action, const TTranslate& translate)
{
    Localize(action->text(), translate, [&](const QString& t) { action->setText(t); });
    // The text is already translated here. Without a tip of its own an action reports one that Qt
    // derives from its text; when the two are equal, the empty string makes Localize skip it, so
    // translated text is not looked up again.
    Localize(action->toolTip() == action->text() ? QString() : action->toolTip(), translate,
             [&](const QString& t) { action->setToolTip(t); });
    if (QMenu* submenu = action->menu())
        LocalizeMenu(submenu, translate);
}

void LocalizeMenu(QMenu* menu, const TTranslate& translate)
{
    Localize(menu->title(), translate, [&](const QString& t) { menu->setTitle(t); });
    // An action whose menu is this very menu would lead through LocalizeAction straight back here
    // and recurse without end.
    for (QAction* action : menu->actions())
        if (action->menu() != menu)
            LocalizeAction(action, translate);
}

bool IsImageOnly(const QAbstractButton* button)
{
    // An icon-only style without an icon does not count, so such a button still has its text
    // translated.
    const QToolButton* tool = qobject_cast<const QToolButton*>(button);
    return tool != nullptr && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull();
}

// One widget's own texts; false when its children are its content, not
// widgets to walk.
bool LocalizeWidget(QWidget* widget, const TTranslate& translate)
{
    Localize(widget->toolTip(), translate, [&](const QString& t) { widget->setToolTip(t); });
    if (widget->isWindow())
        Localize(widget->windowTitle(), translate, [&](const QString& t) { widget->setWindowTitle(t); });

    if (QMenu* menu = qobject_cast<QMenu*>(widget))
    {
        LocalizeMenu(menu, translate);
        return false;
    }
    if (QMenuBar* bar = qobject_cast<QMenuBar*>(widget))
    {
        for (QAction* action : bar->actions())
            LocalizeAction(action, translate);
        return false;
    }
    // Returning false keeps the walk out of the table's inner widgets. A column without a header
    // item is passed over.
    if (QTableWidget* table = qobject_cast<QTableWidget*>(widget))
    {
        for (int column = 0; column < table->columnCount(); ++column)
            if (QTableWidgetItem* header = table->horizontalHeaderItem(column))
                Localize(header->text(), translate, [&](const QString& t) { header->setText(t); });
        return false;
    }
    if (QGroupBox* box = qobject_cast<QGroupBox*>(widget))
        Localize(box->title(), translate, [&](const QString& t) { box->setTitle(t); });
    else if (QComboBox* popUp = qobject_cast<QComboBox*>(widget))
    {
        // The entries of an editable combo box stay as they are. Either way false keeps the walk
        // from the line edit and list inside it.
        if (!popUp->isEditable())
            for (int item = 0; item < popUp->count(); ++item)
                Localize(popUp->itemText(item), translate, [&](const QString& t) { popUp->setItemText(item, t); });
        return false;
    }
    else if (QAbstractButton* button = qobject_cast<QAbstractButton*>(widget))
    {
        if (!IsImageOnly(button))
            Localize(button->text(), translate, [&](const QString& t) { button->setText(t); });
        if (QPushButton* push = qobject_cast<QPushButton*>(button); push != nullptr && push->menu() != nullptr)
            LocalizeMenu(push->menu(), translate);
    }
    else if (QLabel* label = qobject_cast<QLabel*>(widget))
        Localize(label->text(), translate, [&](const QString& t) { label->setText(t); });
    else if (QLineEdit* field = qobject_cast<QLineEdit*>(widget))
    {
        // Whatever the field holds now is taken for a form text, so a value that is data has to be
        // put in after localizing.
        Localize(field->text(), translate, [&](const QString& t) { field->setText(t); });
        Localize(field->placeholderText(), translate, [&](const QString& t) { field->setPlaceholderText(t); });
    }
    else if (QTabWidget* tabs = qobject_cast<QTabWidget*>(widget))
    {
        // Only the labels belong to the tab widget; the pages are reached as its descendants,
        // because true is returned.
        for (int tab = 0; tab < tabs->count(); ++tab)
        {
            Localize(tabs->tabText(tab), translate, [&](const QString& t) { tabs->setTabText(tab, t); });
            Localize(tabs->tabToolTip(tab), translate, [&](const QString& t) { tabs->setTabToolTip(tab, t); });
        }
    }
    return true;
}
}  // namespace

void LocalizeObjectTree(QObject* object, const TTranslate& translate)
{
    if (object == nullptr)
        return;
    if (QWidget* widget = qobject_cast<QWidget*>(object))
    {
        if (!LocalizeWidget(widget, translate))
            return;
    }
    else if (QAction* action = qobject_cast<QAction*>(object))
    {
        LocalizeAction(action, translate);
        return;
    }
    else
    {
        return;
    }
    // Child actions are not widgets and are skipped here: an action is translated through its
    // menu, or when it is the root.
    for (QObject* child : object->children())
        if (child->isWidgetType())
            LocalizeObjectTree(child, translate);
}
}  // namespace CPF
