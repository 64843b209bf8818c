#pragma once

// Bundle folders for the loaders' tests: the plug-in's own bundle, and
// framework folders holding a real or stand-in library.

#include <cstdlib>
#include <string>

#include "CoreFoundationLiteBundles.h"
#include "FmTestSandbox.h"
#include "PluginCoreTestSupport.h"

inline const char* kTestPluginIdentifier = "com.corvanta.test.plugin";

inline std::string InfoPlistText(const std::string& identifier, const std::string& version,
                                 const std::string& executable, const std::string& hostApp = "")
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>" +
        identifier + "</string>";
    if (!version.empty())
        text += "<key>CFBundleShortVersionString</key><string>" + version + "</string>";
    if (!executable.empty())
        text += "<key>CFBundleExecutable</key><string>" + executable + "</string>";
    if (!hostApp.empty())
        text += "<key>HostApp</key><string>" + hostApp + "</string>";
    return text + "</dict></plist>\n";
}

inline void RunShell(const std::string& command)
{
    if (system(command.c_str()) != 0)
        abort();
}

// <folder>/CorvantaPluginInterface.framework with library as its executable.
inline std::string MakeInterfaceFramework(const std::string& folder, const std::string& library,
                                          const std::string& version = "9.9")
{
    const std::string framework = folder + "/CorvantaPluginInterface.framework";
    RunShell("mkdir -p '" + framework + "' && cp '" + library + "' '" + framework + "/libCorvantaPluginInterface.so'");
    WriteWholeFile(framework + "/Info.plist", InfoPlistText("com.corvanta.FontManagement.plugin-interface", version,
                                                            "libCorvantaPluginInterface.so"));
    return framework;
}

// A copy of the dialog library's bundle in folder, the scripted dialog
// program beside it under the program's name.
inline std::string MakeDialogFramework(const std::string& folder)
{
    const std::string library = FM_PLUGINS_LIBRARY_PATH;
    const std::string bundle = library.substr(0, library.rfind('/'));
    const std::string framework = folder + "/CorvantaPlugins.framework";
    RunShell("mkdir -p '" + folder + "' && cp -r '" + bundle + "' '" + framework +
             "' && cp '" FM_PLUGINS_SCRIPTED_UI_PATH "' '" + framework + "/CorvantaPluginsUI'");
    return framework;
}

// A dialog-library stand-in's framework in folder.
inline std::string MakeStubDialogFramework(const std::string& folder, const std::string& library)
{
    const std::string framework = folder + "/CorvantaPlugins.framework";
    RunShell("mkdir -p '" + framework + "' && cp '" + library + "' '" + framework + "/libCorvantaPlugins.so'");
    WriteWholeFile(framework + "/Info.plist",
                   InfoPlistText("com.corvanta.fontplugins", "1.0", "libCorvantaPlugins.so"));
    return framework;
}

// The plug-in's bundle (no executable), created as a host would load it;
// its Frameworks folder is returned.
inline std::string MakePluginBundle(const std::string& hostApp = "InDesignCC2017", const std::string& version = "5.2")
{
    const std::string folder = FmTestMakeTempFolder("plugin") + "/TestPlugin.bundle";
    RunShell("mkdir -p '" + folder + "/Frameworks'");
    WriteWholeFile(folder + "/Info.plist", InfoPlistText(kTestPluginIdentifier, version, "", hostApp));
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(folder.data()), static_cast<CFIndex>(folder.size()), true);
    CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return folder + "/Frameworks";
}
