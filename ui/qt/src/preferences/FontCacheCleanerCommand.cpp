/*
 * Runs the font-cache cleaner to its end in one call, with callbacks that count the use over the
 * main window's bridge and open addresses on the desktop.
 */
#include "FontCacheCleanerCommand.h"

#include <QDesktopServices>
#include <QUrl>

#include "CoreAgentController.h"
#include "FontCacheCleaner.h"
#include "MainWindowController.h"
#include "PluginInstaller.h"

void FontCacheCleanerCommand::run()
{
    FontCacheCleaner::SHooks hooks;
    hooks.countUse = []()
    {
        // With no window or no bridge the use goes uncounted.
        if (const auto window = MainWindowController::sharedInstanceNoCreate())
            if (const auto bridge = window->coreAgentController())
                bridge->handOnCount(&CoreAgentController::incrementNumCacheCleanerUses);
    };
    hooks.openURL = [](const std::string& url)
    { QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode)); };
    FontCacheCleaner cleaner(PluginInstaller::defaultLocations().resourcesFolder, hooks);
    cleaner.processFontCacheCleaner();
}
