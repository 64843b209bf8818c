/*
 * Moves a line edit's text, cursor and selection into its successor, and follows recorded pairs of
 * closed and opened editors to the one that holds the edit now. The pairs are guarded pointers, so
 * a destroyed widget reads as null and no longer matches.
 */
#include "ReplacedEditors.h"

#include <QLineEdit>
#include <algorithm>

ReplacedEditors::EditedText ReplacedEditors::EditedText::Of(const QLineEdit& editor)
{
    EditedText edited;
    edited.text = editor.text();
    edited.cursor = editor.cursorPosition();
    if (editor.hasSelectedText())
    {
        edited.selectionStart = editor.selectionStart();
        edited.selectionLength = editor.selectionLength();
    }
    return edited;
}

void ReplacedEditors::EditedText::GiveTo(QLineEdit& editor) const
{
    editor.setText(text);
    // A selection ends at the cursor: set from its other end towards it.
    if (selectionStart >= 0)
    {
        const int end = selectionStart + selectionLength;
        // With 2 to 5 selected and the cursor at 2, the anchor is 5 and the length -3, which
        // leaves the cursor at 2.
        const int anchor = cursor == selectionStart ? end : selectionStart;
        editor.setSelection(anchor, cursor - anchor);
    }
    else
        editor.setCursorPosition(cursor);
}

void ReplacedEditors::Replaced(QWidget* closed, QWidget* opened)
{
    std::erase_if(mReplaced, [](const auto& pair) { return !pair.first; });
    mReplaced.emplace_back(closed, opened);
}

QWidget* ReplacedEditors::Current(QWidget* editor) const
{
    // Pairs chain: after A to B and B to C, A leads to C.
    for (const auto& [closed, opened] : mReplaced)
        if (closed && closed == editor && opened)
            return Current(opened);
    return editor;
}

bool ReplacedEditors::IsLeftOver(QWidget* editor, const QWidget* open) const
{
    return editor && Current(editor) == editor && editor->isHidden() && open && open != editor;
}
