#pragma once

// ReplacedEditors: a name edit carried over a reload of its view. A model
// reset closes every editor; the view opens a new one on the same item and
// gives it what was typed (EditedText). The delegate commits a Return one
// turn of the event loop after the key, maybe past reloads: the commit and
// close it queued for an editor a reload closed belong to the editor that
// holds the edit now (Current). A close queued by an editor whose edit a
// reload ended must not end an edit opened since (IsLeftOver). GUI thread.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

class QLineEdit;

class ReplacedEditors
{
public:
    // What was typed so far, with the cursor and the selection.
    struct EditedText
    {
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;

        static EditedText Of(const QLineEdit& editor);
        void GiveTo(QLineEdit& editor) const;
    };

    // A reload closed `closed` and opened `opened` for the same edit.
    void Replaced(QWidget* closed, QWidget* opened);
    // The editor holding now the edit that `editor` held before reloads
    // replaced it, or `editor` itself.
    QWidget* Current(QWidget* editor) const;
    // True for an editor that a reload closed (it is hidden) without one
    // opened in its place, while `open` holds another edit.
    bool IsLeftOver(QWidget* editor, const QWidget* open) const;
    // The edit ended.
    void Clear() { mReplaced.clear(); }

private:
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> mReplaced;
};
