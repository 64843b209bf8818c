#pragma once

// Fixture hosts and data folders for the installer's tests: a LibreOffice
// whose unopkg is a script keeping its extensions in a file, a GIMP with its
// AppStream file, desktop entries and globs2 in a data folder the test puts
// on XDG_DATA_DIRS, and a plug-in folder with its catalogue.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "FmTestSandbox.h"

namespace InstallerFixtures
{
namespace fs = std::filesystem;

inline void Write(const std::string& path, const std::string& text, bool executable = false)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), executable ? 0755 : 0644);
}

inline std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// <root>/program/soffice with bootstraprc and a scripted unopkg: "add"
// records the package's identifier and version (from a side file
// <package>.id beside it), "remove" drops it, "list" answers as unopkg does.
inline std::string MakeLibreOffice(const std::string& root, const std::string& productKey = "LibreOffice 7.4")
{
    Write(root + "/program/soffice", "#!/bin/sh\nexit 0\n", true);
    Write(root + "/program/bootstraprc", "[Bootstrap]\nProductKey=" + productKey + "\n");
    Write(root + "/program/unopkg",
          "#!/bin/sh\n"
          "state=\"$(dirname \"$0\")/extensions\"\n"
          "touch \"$state\"\n"
          "case \"$1\" in\n"
          "add) pkg=\"$4\"; line=$(cat \"$pkg.id\"); id=${line%% *};\n"
          "     grep -v \"^$id \" \"$state\" > \"$state.new\"; echo \"$line\" >> \"$state.new\"; mv \"$state.new\" "
          "\"$state\";;\n"
          "remove) grep -q \"^$2 \" \"$state\" || exit 1; grep -v \"^$2 \" \"$state\" > \"$state.new\"; mv "
          "\"$state.new\" \"$state\";;\n"
          "list) line=$(grep \"^$2 \" \"$state\") || { echo \"There is no such extension deployed: $2\"; exit 1; };\n"
          "      printf 'All deployed user extensions:\\n\\nIdentifier: %s\\n  Version: %s\\n  is registered: yes\\n' "
          "$line;;\n"
          "esac\n",
          true);
    return root + "/program/soffice";
}

// <prefix>/bin/gimp-2.10 and its AppStream file with two releases.
inline std::string MakeGimp(const std::string& prefix, const std::string& newest = "2.10.34")
{
    Write(prefix + "/bin/gimp-2.10", "#!/bin/sh\nexit 0\n", true);
    Write(prefix + "/share/metainfo/org.gimp.GIMP.appdata.xml",
          "<?xml version=\"1.0\"?>\n<component type=\"desktop\"><id>org.gimp.GIMP</id>"
          "<provides><binary>gimp-2.10</binary><id>gimp.desktop</id></provides>"
          "<releases><release version=\"2.10.30\"/><release version=\"" +
              newest + "\"/></releases></component>\n");
    return prefix + "/bin/gimp-2.10";
}

// A data folder with globs2 for odt and xcf and the given entries.
inline void MakeDataFolder(const std::string& folder)
{
    Write(folder + "/mime/globs2",
          "# globs2\n50:application/vnd.oasis.opendocument.text:*.odt\n"
          "50:image/x-xcf:*.xcf\n50:image/x-compressed-xcf:*.xcf.gz\n");
}

inline void Entry(const std::string& folder, const std::string& name, const std::string& exec, const std::string& mime)
{
    Write(folder + "/applications/" + name,
          "[Desktop Entry]\nType=Application\nExec=" + exec + " %U\nMimeType=" + mime + ";\n");
}

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::string& value) : mName(name)
    {
        const char* old = getenv(name);
        if (old)
            mOld = old;
        mHad = old != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (mHad)
            setenv(mName, mOld.c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char* mName;
    std::string mOld;
    bool mHad = false;
};
}  // namespace InstallerFixtures
