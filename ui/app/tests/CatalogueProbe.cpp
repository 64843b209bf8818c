// The install test's stand-in for the installed program's Plug-in Manager:
// copied beside an installed TressoryLumera, it reads the catalogue from the
// program's own resources as the program does (PluginInstaller's default
// locations), prints each plug-in with the host copy it found, and with
// "install" installs each plug-in that has a host and prints whether it now
// reads as installed. Never installed itself.
//   TressoryLumeraCatalogueProbe [install]

#include <cstdio>
#include <cstring>

#include "PluginInstaller.h"

int main(int argc, char** argv)
{
    const bool install = argc == 2 && strcmp(argv[1], "install") == 0;
    if (argc > 2 || (argc == 2 && !install))
    {
        fprintf(stderr, "usage: TressoryLumeraCatalogueProbe [install]\n");
        return 2;
    }
    const PluginInstaller::SLocations locations = PluginInstaller::defaultLocations();
    printf("resources %s\n", locations.resourcesFolder.c_str());
    const std::shared_ptr<PluginInstaller> installer = PluginInstaller::create(locations);
    if (!installer)
    {
        printf("no catalogue\n");
        return 1;
    }
    bool failed = false;
    for (const PlugInPtr& plugin : installer->allPlugins())
    {
        printf("plugin %s host %s\n", plugin->fullName().c_str(),
               plugin->hostApplicationFullPath().value_or("-").c_str());
        if (!install || !plugin->hostApplicationIsInstalled())
            continue;
        const bool done = installer->installPlugin(plugin);
        printf("installed %s %s\n", plugin->fullName().c_str(), done && plugin->isInstalled() ? "yes" : "no");
        failed = failed || !done;
    }
    return fflush(stdout) == 0 && !failed ? 0 : 1;
}
