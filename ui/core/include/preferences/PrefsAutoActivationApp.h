#pragma once

// The applications auto-activation works for, as the general preferences
// pane lists them. The agent matches a running program by /proc/<pid>/exe,
// byte for byte, so every entry is the resolved path of an executable.
//
// AppDesktopEntries indexes the desktop entries of the data folders
// ($XDG_DATA_HOME, then $XDG_DATA_DIRS; an earlier folder's entry hides a
// later one of the same id) by the program their Exec line starts, for the
// name and icon of a listed program. programForChosenFile turns what the
// user chose or dropped into the program to store: an executable file
// itself (links followed), a desktop entry its Exec's program, and a
// launcher script the binary it starts (soffice -> soffice.bin beside it);
// anything else gives none.
//
// PrefsAutoActivationApp is one listed program; its fields are set once.
// Plain values: any thread may use them, one thread at a time.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "DesktopEntryReader.h"

class AppDesktopEntries
{
public:
    static const char* const kDefaultIconName;  // "application-x-executable"

    struct SEntry
    {
        std::string name;
        std::string iconName;  // a theme icon name or an icon file's path; may be empty
    };

    // Reads the entries of the data folders. They are listed now and read
    // on helper threads while the caller goes on; the first look-up takes
    // them and indexes them.
    static AppDesktopEntries read();
    // The same for the given "applications" folders, in order.
    static AppDesktopEntries readFolders(const std::vector<std::string>& applicationFolders);

    // The entry that starts the program; none when no entry does.
    const SEntry* entryForProgram(const std::string& program) const;
    size_t size() const;

    static std::optional<std::string> programForChosenFile(const std::string& path);

private:
    void index() const;

    mutable std::unordered_map<std::string, SEntry> mByProgram;
    mutable std::unique_ptr<DesktopEntryReader::SStarted> mUnread;  // until the first look-up
};

class PrefsAutoActivationApp
{
public:
    // Null for an empty path.
    static std::shared_ptr<PrefsAutoActivationApp> initWithAutoActivationAppPath(const std::string& path,
                                                                                 const AppDesktopEntries& entries);

    const std::string& path() const { return mPath; }
    // The desktop entry's Name, else the file name.
    const std::string& name() const { return mName; }
    // The desktop entry's Icon, else kDefaultIconName.
    const std::string& iconName() const { return mIconName; }
    std::shared_ptr<PrefsAutoActivationApp> copy() const;
    // By name, case-insensitively.
    static bool nameCompare(const PrefsAutoActivationApp& first, const PrefsAutoActivationApp& second);

private:
    PrefsAutoActivationApp() = default;
    std::string mPath;
    std::string mName;
    std::string mIconName;
};
