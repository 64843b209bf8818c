/*
 * Finds the display name and icon of a program from the desktop entries, and builds the records of
 * the auto-activation list from them. Reading is started when the index is created, and its
 * results are taken in at the first lookup. Programs from desktop entries and files chosen by the
 * user go through the same launcher rule, so the path stored for a chosen file can match a key of
 * the index.
 */
#include "PrefsAutoActivationApp.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "DesktopEntryReader.h"
#include "PluginInstaller.h"
#include "PreferencesPaths.h"

namespace fs = std::filesystem;

namespace
{
// The regular-file test is needed because folders usually have the execute bit too. stat follows
// links, so a link to a program passes.
bool IsExecutableFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A launcher script's binary beside it, as LibreOffice's soffice starts
// soffice.bin; a listed folder without the name needs no look.
std::string BinaryOfLauncher(const std::string& program, PluginInstaller::SResolvedFolders* folders = nullptr)
{
    const size_t slash = program.rfind('/');
    if (folders != nullptr && slash != std::string::npos && slash > 0)
    {
        const std::string_view folder = std::string_view(program).substr(0, slash);
        const std::string name = program.substr(slash + 1) + ".bin";
        // For "/opt/x/run" this asks the listing of "/opt/x" for "run.bin". A known absence saves
        // the disk check; in other cases IsExecutableFile decides.
        if (folders->isListed(folder) &&
            folders->kindOf(folder, name) == PluginInstaller::SResolvedFolders::kKind_Absent)
            return program;
    }
    const std::string binary = program + ".bin";
    return IsExecutableFile(binary) ? binary : program;
}
}  // namespace

const char* const AppDesktopEntries::kDefaultIconName = "application-x-executable";

AppDesktopEntries AppDesktopEntries::read()
{
    std::vector<std::string> folders;
    for (const std::string& data : PreferencesPaths::dataFolders())
        folders.push_back(PreferencesPaths::join(data, "applications"));
    return readFolders(folders);
}

AppDesktopEntries AppDesktopEntries::readFolders(const std::vector<std::string>& applicationFolders)
{
    AppDesktopEntries index;
    index.mUnread = std::make_unique<DesktopEntryReader::SStarted>(DesktopEntryReader::startBelow(applicationFolders));
    return index;
}

// Fills mByProgram once: taking the entries and resetting mUnread makes later calls return at
// once. entryForProgram and size must call it before they touch the map.
void AppDesktopEntries::index() const
{
    if (!mUnread)
        return;
    std::vector<DesktopEntryReader::SEntry> entries = mUnread->take();
    mUnread.reset();
    // Shared by the whole pass, so what is learnt about a folder can serve later entries.
    PluginInstaller::SResolvedFolders resolvedFolders;
    for (DesktopEntryReader::SEntry& raw : entries)
    {
        if (raw.hidden || raw.exec.empty())
            continue;
        std::string program = PluginInstaller::programOfExec(raw.exec, &resolvedFolders);
        if (program.empty())
            continue;
        // The first entry of a program names it; the binary its launcher starts shares it.
        std::string binary = BinaryOfLauncher(program, &resolvedFolders);
        // The binary goes in first with copies of the name and icon, because the line after it
        // moves them away. try_emplace leaves an existing key alone, so a later entry can't rename
        // a program.
        if (binary != program)
            mByProgram.try_emplace(std::move(binary), SEntry{raw.name, raw.icon});
        mByProgram.try_emplace(std::move(program), SEntry{std::move(raw.name), std::move(raw.icon)});
    }
}

// The key must match exactly. The pointer looks into mByProgram, so it must not outlive this
// index.
const AppDesktopEntries::SEntry* AppDesktopEntries::entryForProgram(const std::string& program) const
{
    index();
    const auto it = mByProgram.find(program);
    return it == mByProgram.end() ? nullptr : &it->second;
}

size_t AppDesktopEntries::size() const
{
    index();
    return mByProgram.size();
}

// A desktop entry gives the program of its exec line; another file must be executable and is
// resolved through its links. So a link to "/opt/x/run" gives "/opt/x/run.bin" if that is
// executable, else "/opt/x/run". Anything that can't be resolved gives no value.
std::optional<std::string> AppDesktopEntries::programForChosenFile(const std::string& path)
{
    std::string program;
    if (fs::path(path).extension() == ".desktop")
    {
        const DesktopEntryReader::SEntry raw = DesktopEntryReader::read(path);
        if (raw.exec.empty())
            return std::nullopt;
        program = PluginInstaller::programOfExec(raw.exec);
    }
    else if (IsExecutableFile(path))
    {
        std::error_code error;
        program = fs::canonical(path, error).string();
        if (error)
            return std::nullopt;
    }
    if (program.empty())
        return std::nullopt;
    return BinaryOfLauncher(program);
}

std::shared_ptr<PrefsAutoActivationApp> PrefsAutoActivationApp::initWithAutoActivationAppPath(
    const std::string& path, const AppDesktopEntries& entries)
{
    if (path.empty())
        return nullptr;
    PrefsAutoActivationApp app;
    app.mPath = path;
    const AppDesktopEntries::SEntry* entry = entries.entryForProgram(path);
    // Name and icon fall back separately, so an entry without a name still lends its icon.
    app.mName = entry != nullptr && !entry->name.empty() ? entry->name : PreferencesPaths::lastComponent(path);
    app.mIconName =
        entry != nullptr && !entry->iconName.empty() ? entry->iconName : AppDesktopEntries::kDefaultIconName;
    // One allocation for the record and its count.
    return std::make_shared<PrefsAutoActivationApp>(std::move(app));
}

std::shared_ptr<PrefsAutoActivationApp> PrefsAutoActivationApp::copy() const
{
    return std::make_shared<PrefsAutoActivationApp>(*this);
}

// Case is ignored, so "abc" and "ABC" rank as equal and neither comes first.
bool PrefsAutoActivationApp::nameCompare(const PrefsAutoActivationApp& first, const PrefsAutoActivationApp& second)
{
    return strcasecmp(first.mName.c_str(), second.mName.c_str()) < 0;
}
