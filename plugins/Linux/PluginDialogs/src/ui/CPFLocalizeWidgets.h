#pragma once

// Translates every user-visible text of a widget tree in place, as a form is
// loaded: window titles, texts of labels and buttons, placeholders, tool
// tips, group titles, tab and combo-box entries, menus and their items, and
// the column headers of tables. An empty text is left alone; a text without
// a translation is set back unchanged. Buttons that show only an image keep
// their text, and the cells of a table are data, never translated.

#include <QObject>
#include <QString>
#include <functional>

namespace CPF
{
typedef std::function<QString(const QString&)> TTranslate;

void LocalizeObjectTree(QObject* object, const TTranslate& translate);
}  // namespace CPF
