#include "FmTestSandbox.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace {

std::string& Root()
{
    static std::string root;
    return root;
}

void RemoveRoot()
{
    std::error_code ec;
    if (!Root().empty() && std::getenv("FM_TEST_KEEP") == nullptr)
        std::filesystem::remove_all(Root(), ec);
}

std::string MakeFolder(const std::string& parent, const std::string& prefix)
{
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create test folder under " + parent);
    return pattern;
}

} // namespace

void FmTestUseHomeUnder(const std::string& root)
{
    const std::string home = root + "/home";
    const std::pair<const char*, std::string> vars[] = {
        {"HOME", home},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_STATE_HOME", home + "/.local/state"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_RUNTIME_DIR", root + "/run"},
        {"TMPDIR", root + "/tmp"},
    };
    for (const auto& [name, value] : vars) {
        std::filesystem::create_directories(value);
        ::chmod(value.c_str(), 0700);
        ::setenv(name, value.c_str(), 1);
    }
}

void FmTestSandboxInstall()
{
    if (!Root().empty())
        return;
    const char* base = std::getenv("FM_TEST_TMP_BASE");
    std::string parent = base ? base : "/tmp";
    Root() = MakeFolder(parent, "fmtest");
    std::atexit(RemoveRoot);

    FmTestUseHomeUnder(Root());
    ::unsetenv("XDG_CONFIG_DIRS");
    ::unsetenv("XDG_DATA_DIRS");
    // fontconfig caches of the sandbox's folders go into its own cache
    // folder, never the system's (which root could write).
    ::unsetenv("FONTCONFIG_PATH");
    ::setenv("FONTCONFIG_FILE", FM_SANDBOX_FONTS_CONF, 1);
}

const std::string& FmTestSandboxRoot()
{
    return Root();
}

std::string FmTestMakeTempFolder(const std::string& prefix)
{
    FmTestSandboxInstall();
    return MakeFolder(Root() + "/tmp", prefix);
}

std::vector<std::string> FmTestFolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (struct dirent* e = ::readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}
