/*
 * Passes both requests on to the library pane's drop controller. The pane is looked up afresh at
 * each call and no pointer to it is kept, so a pane torn down between two calls is met as null.
 */
#include "ShellFontDropTarget.h"

#include "LibraryDropController.h"
#include "ShellWindowLibraries.h"

std::shared_ptr<WorkgroupProxy> ShellFontDropTarget::temporaryFontsWorkgroup()
{
    ShellWindowLibraries* libraries = ShellWindowLibraries::installed();
    return libraries ? libraries->dropController().getTemporaryFontsWorkgroup() : nullptr;
}

void ShellFontDropTarget::addFilesTemporarily(const std::vector<std::string>& paths,
                                              const std::shared_ptr<WorkgroupProxy>& library)
{
    ShellWindowLibraries* libraries = ShellWindowLibraries::installed();
    // Without a pane nothing is added, and the caller is not told.
    if (!libraries)
        return;
    // No set, added as temporary; the modifiers of the moment do not apply.
    (void)libraries->dropController().ifAllowedAddFiles(paths, library, nullptr, true,
                                                        LibraryDropController::SModifiers{});
}
