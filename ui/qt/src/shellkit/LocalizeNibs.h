#pragma once

// LocalizeNibs: translates a window's design texts once it is built. A
// window sets its texts in code as keys of a string table; the walk visits
// every object it reaches and puts each text's translation in its place
// (GLocalizedStrings: a key without translation keeps its text; an empty
// text is never looked up). For each object the first matching kind:
//
// - null and objects of kinds not named here: nothing;
// - an action: its text, then its menu;
// - a menu: its title, then its actions;
// - an item view (table, tree, list): the horizontal header's section texts
//   through the model's setHeaderData (a model of our own that translates
//   its headers itself refuses it), nothing else: neither tool tips nor
//   the view's own children;
// - any other widget: its window title when it is a window, its tool tip,
//   then by kind: a button's text unless the button shows only its icon,
//   and its menu; a line edit's text and placeholder; a label's text; a
//   group box's title; a tab bar's tab texts; a text edit's whole text
//   (always from the default table); a combo box's item texts; a menu
//   bar's actions; and then its children.
//
// After its rule, an object implementing ILocalizationObjects has its
// additional objects walked too, with the default table. GUI thread.

#include <string>
#include <vector>

#include <QString>

#include "GLocalizedStrings.h"

class QObject;
class QWidget;

// A window or controller that owns objects outside its widget tree names
// them for the walk.
class ILocalizationObjects
{
public:
    virtual ~ILocalizationObjects() = default;
    virtual std::vector<QObject*> additionalLocalizationObjects() = 0;
};

class LocalizeNibs
{
public:
    static void localizeStringsInObject(QObject* object, const std::string& table = GLocalizedStrings::kDefaultTable);
    // The translation; the text itself without one; a null QString for an
    // empty text.
    static QString localizedStringForString(const QString& text, const std::string& table);
};

// A window controller that translates its window once it is built.
class LocalizedWindowController
{
public:
    virtual ~LocalizedWindowController();

    // Builds the window on first use (buildWindow), then translates it.
    QWidget* window();
    void loadWindow();
    // The walk over the window and, when the controller implements
    // ILocalizationObjects, over its additional objects.
    void localizeWindow();

protected:
    // The window with its design texts; owned by the controller.
    virtual QWidget* buildWindow() = 0;

private:
    QWidget* mWindow = nullptr;
};
