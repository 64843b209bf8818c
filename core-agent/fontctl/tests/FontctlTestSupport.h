#pragma once

// Running the real fontctl in the test's sandbox (FcFontctlRun.h), and a
// home of its own for one test.
#include <cstdlib>
#include <map>
#include <string>

#include <sys/stat.h>

#include "FcFontctlRun.h"
#include "FmTestSandbox.h"

// A home of its own for one test: the tests of a process share its
// sandbox, and each fontctl run of a test finds that test's library only.
// The runtime folder stays shared: agents and the name server live there.
// The previous folders come back at the end.
class FontctlTestHome
{
public:
    FontctlTestHome()
    {
        const std::string home = FmTestMakeTempFolder("home");
        const std::map<std::string, std::string> folders = {
            {"HOME", home},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_STATE_HOME", home + "/.local/state"},
            {"XDG_CACHE_HOME", home + "/.cache"},
        };
        for (const auto& folder : folders)
        {
            const char* previous = std::getenv(folder.first.c_str());
            mPrevious[folder.first] = previous != nullptr ? previous : "";
            ::mkdir(folder.second.c_str(), 0700);
            ::setenv(folder.first.c_str(), folder.second.c_str(), 1);
        }
    }
    ~FontctlTestHome()
    {
        for (const auto& folder : mPrevious)
            ::setenv(folder.first.c_str(), folder.second.c_str(), 1);
    }
    FontctlTestHome(const FontctlTestHome&) = delete;
    FontctlTestHome& operator=(const FontctlTestHome&) = delete;

private:
    std::map<std::string, std::string> mPrevious;
};
