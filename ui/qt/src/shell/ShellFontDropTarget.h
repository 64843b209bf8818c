#pragma once

// ShellFontDropTarget: where the files opened with the application go (a
// second launch's paths, a file manager's "Open With"). The library pane of
// the running window names the library for temporarily added fonts and adds
// them through its drop controller, which checks the account's permissions
// first. Until the window's library pane is assembled, and after its
// teardown, it names no library, so the delegate keeps the paths queued.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "AppDelegateServices.h"

class ShellFontDropTarget : public IFontDropTarget
{
public:
    std::shared_ptr<WorkgroupProxy> temporaryFontsWorkgroup() override;
    void addFilesTemporarily(const std::vector<std::string>& paths,
                             const std::shared_ptr<WorkgroupProxy>& library) override;
};
