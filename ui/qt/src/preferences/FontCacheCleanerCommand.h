#pragma once

// The font-cache cleaner as the menus and the wizard's last page run it:
// the installer's resources, the bridge's usage counter, the learn-more
// page in the browser. Main thread; blocks while it runs.

class FontCacheCleanerCommand
{
public:
    static void run();
};
