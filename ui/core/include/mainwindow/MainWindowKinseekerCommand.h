#pragma once

// MainWindowKinseekerCommand: the main window's similar-font commands.
//
// kinseeker(): the font comes from the preview list's selection when that
// list had the focus last (else the font the view matched last, while it
// shows), then from the font list's selection, then from the preview
// list's, then from the matched font. A menu or toolbar command that names
// the font the view already matches closes the view instead. A font from
// the preview list opens the view only for a menu or toolbar command;
// otherwise (the font list following its selection while the view shows)
// the view searches again for the font it matched last. With sets of the
// library pane selected while it had the focus, their library is selected
// itself before the search. While the agent indexes, a command from
// anything but the font list, with the view closed, first shows the
// indexing notice as a sheet (its do-not-show-again box under
// kIndexingSuppressionKey) and goes on. closeKinseeker()
// closes the view. Without a similar-font view nothing happens. Main
// thread only.

class MainWindowController;

class MainWindowKinseekerCommand
{
public:
    enum ESender
    {
        // A menu or toolbar item.
        kSender_MenuOrToolbar,
        // The font list, when its selection changed.
        kSender_FontPane,
        // Anything else: the view searches again for its matched font.
        kSender_Other
    };

    static const char* const kIndexingSuppressionKey;  // "kKinseekerIsIndexingSuppressionKey"

    static void kinseeker(MainWindowController& window, ESender sender);
    static void closeKinseeker(MainWindowController& window);

private:
    static void showIndexingNotice(MainWindowController& window);
};
