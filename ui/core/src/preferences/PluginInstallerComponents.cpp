// The installer's system-level work: the agent's user unit, the external and
// obsolete components, the old autostart entries, the launch-info file and
// the work done as the invoking user.

#include "PluginInstaller.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "ExecLineQuoting.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GProcessInfo.h"
#include "GPropertyList.h"
#include "GSerialWorkQueue.h"
#include "GSmallFile.h"
#include "PreferencesPaths.h"

using namespace PreferencesPaths;

const char* const PluginInstaller::kStandaloneArg = "-standalone";
const char* const PluginInstaller::kPluginAuthorizationPromptKey = "PluginInstallAuthorization";
const char* const PluginInstaller::kPluginFolderName = "PluginFiles";
const char* const PluginInstaller::kPluginMetadataFileName = "HostApp.plist";
const char* const PluginInstaller::kLocalApplicationSupportKey = "LOCAL_APPLICATION_SUPPORT";
const char* const PluginInstaller::kDisabledPluginFolderName = "Corvanta Disabled Plug-ins";
const char* const PluginInstaller::kUnitFileName = "typewarden.service";
const char* const PluginInstaller::kUnitTemplateFileName = "typewarden.service.in";
const char* const PluginInstaller::kUnitAgentPathPlaceholder = "@FM_TYPEWARDEN_INSTALLED_PATH@";

namespace
{
const char* const kLogId = "PluginInstaller";
const char* const kExternalComponentsFile = "ExternalComponents.plist";
const char* const kObsoleteComponentsFile = "ObsoleteComponents-standalone.plist";

std::mutex sComponentsLock;
std::optional<std::vector<std::pair<std::string, std::string>>> sComponentsToUpdate;

// The unit template and the user's unit file are a few hundred bytes.
std::optional<std::string> ReadWhole(const std::string& path)
{
    return GReadSmallFile(path, 1 << 20);
}

struct stat* StatOf(const std::string& path, struct stat& info)
{
    return stat(path.c_str(), &info) == 0 ? &info : nullptr;
}

// A plain file needs no update when both sides have the same size and the
// same modification time to the second.
bool SameFile(const std::string& source, const std::string& destination)
{
    struct stat a
    {
    }, b{};
    return StatOf(source, a) && StatOf(destination, b) && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec;
}

// The XDG base variables that point outside the account's home are dropped
// in the child, so its folders become the account's own.
void TakeOnHome(const std::string& home)
{
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        const char* value = getenv(name);
        if (value != nullptr && std::string(value).compare(0, home.size() + 1, home + "/") != 0)
            unsetenv(name);
    }
    // The parent's folders, found under its own home, would send the
    // account's files to the wrong place.
    GFileSystem::OSForgetSpecialFolders();
}
}  // namespace

PluginInstaller::SLocations PluginInstaller::defaultLocations()
{
    SLocations locations;
    GFileSystemSpec program;
    if (GProcessInfo::OSGetCurrentProcessPath(program) == 0)
    {
        const std::string folder = parent(program.GetFullPath());
        locations.resourcesFolder = join(folder, "TressoryLumera-resources");
        locations.helpersFolder = folder;
    }
    return locations;
}

AuthorizationPtr PluginInstaller::authorization()
{
    if (!mAuthorization)
        mAuthorization = AuthUtilsFileOperationAuthorization::authorizationForFileOperations(
            GLocalizedStrings::Get(kPluginAuthorizationPromptKey));
    return mAuthorization;
}

std::optional<std::string> PluginInstaller::corePath() const
{
    if (mLocations.agentPath)
        return mLocations.agentPath;
    GFileSystemSpec agent;
    if (GOrchidraConfig::OSGetPathToInstalledAgent(GOrchidraConfig::eStandalone, agent) != 0)
        return std::nullopt;
    return agent.GetFullPath();
}

std::optional<std::string> PluginInstaller::wantedUnitText() const
{
    const auto agent = corePath();
    auto text = ReadWhole(join(mLocations.resourcesFolder, kUnitTemplateFileName));
    if (!agent || !text)
        return std::nullopt;
    // systemd splits the line into words and expands '%' in it; a newline
    // would end the line and start a directive of its own.
    const std::optional<std::string> word = ExecLineQuoting::SystemdProgramWord(*agent);
    if (!word)
    {
        GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Error,
                                         "No user unit for the agent at %s: systemd does not start a program whose "
                                         "path holds a quote, a backslash or a control character",
                                         ExecLineQuoting::WithControlsEscaped(*agent).c_str());
        return std::nullopt;
    }
    const std::string placeholder = kUnitAgentPathPlaceholder;
    for (size_t at = text->find(placeholder); at != std::string::npos; at = text->find(placeholder, at + word->size()))
        text->replace(at, placeholder.size(), *word);
    return text;
}

std::string PluginInstaller::unitFilePath()
{
    return join(xdgFolder("XDG_CONFIG_HOME", ".config"), std::string("systemd/user/") + kUnitFileName);
}

std::string PluginInstaller::resolveAgainstResources(const std::string& key) const
{
    return !key.empty() && key[0] == '/' ? key : join(mLocations.resourcesFolder, key);
}

void PluginInstaller::forgetComponentsToUpdate()
{
    std::lock_guard<std::mutex> lock(sComponentsLock);
    sComponentsToUpdate.reset();
}

std::vector<std::pair<std::string, std::string>> PluginInstaller::externalComponentsToUpdate()
{
    std::lock_guard<std::mutex> lock(sComponentsLock);
    if (sComponentsToUpdate)
        return *sComponentsToUpdate;
    std::vector<std::pair<std::string, std::string>> list;
    GPlistValue components;
    if (GPropertyList::ReadFile(join(mLocations.resourcesFolder, kExternalComponentsFile), components) == 0)
    {
        for (const auto& [key, value] : components.dictionary)
        {
            const std::string source = resolveAgainstResources(key);
            if (!value.IsString() || !exists(source))
                continue;
            bool update = true;
            if (isDirectory(source))
            {
                const auto theirs = PlugIn::bundleVersion(value.text);
                update = !theirs || theirs != PlugIn::bundleVersion(source);
            }
            else
                update = !SameFile(source, value.text);
            if (update)
                list.emplace_back(key, value.text);
        }
    }
    // The unit: the wanted text against the installed one, byte for byte.
    if (const auto wanted = wantedUnitText())
    {
        if (ReadWhole(unitFilePath()) != wanted)
        {
            GFileSystemSpec temp;
            if (GFileSystem::OSGetTempDirectory(temp) == 0)
            {
                const std::string staged = join(temp.GetFullPath(), kUnitFileName);
                const std::string partial = staged + ".partial";
                std::ofstream out(partial, std::ios::binary | std::ios::trunc);
                out << *wanted;
                out.close();
                if (out && rename(partial.c_str(), staged.c_str()) == 0)
                    list.emplace_back(staged, unitFilePath());
            }
        }
    }
    sComponentsToUpdate = list;
    return list;
}

std::vector<std::string> PluginInstaller::obsoleteComponentsToRemove() const
{
    std::vector<std::string> present;
    GPlistValue obsolete;
    if (GPropertyList::ReadFile(join(mLocations.resourcesFolder, kObsoleteComponentsFile), obsolete) != 0)
        return present;
    for (const GPlistValue& item : obsolete.array)
    {
        if (item.IsString() && exists(item.text))
            present.push_back(item.text);
    }
    return present;
}

bool PluginInstaller::removeObsoleteComponents(const std::vector<std::string>& paths)
{
    const AuthorizationPtr auth = authorization();
    if (!auth)
        return false;
    for (const std::string& path : paths)
        AuthUtils::removeItemAtPath(path, auth);
    return true;
}

SAlert PluginInstaller::componentErrorAlertWithTitle(const std::string& title, const std::string& informativeText)
{
    SAlert alert;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = title;
    alert.informativeText = informativeText;
    alert.buttons = {GLocalizedStrings::Get("OK")};
    return alert;
}

bool PluginInstaller::updateExternalComponents(const std::vector<std::pair<std::string, std::string>>& list)
{
    if (list.empty())
        return true;
    const AuthorizationPtr auth = authorization();
    if (!auth)
        return false;
    auto report = [this](const std::string& destination)
    {
        std::string text = GLocalizedStrings::Get("FontManagementSDKInstallFailedMessage");
        const size_t at = text.find("{0}");
        if (at != std::string::npos)
            text.replace(at, 3, destination);
        const SAlert alert =
            componentErrorAlertWithTitle(GLocalizedStrings::Get("FontManagementSDKInstallFailedTitle"), text);
        if (mPresent)
            mPresent(alert);
        else if (auto presenter = GAlertPresenter::Get())
            presenter->RunModal(alert);
    };
    bool unitChanged = false;
    for (const auto& [key, destination] : list)
    {
        const std::string source = resolveAgainstResources(key);
        if (!exists(source))
            continue;
        if (!AuthUtils::removeItemAtPath(destination, auth))
            report(destination);
        if (!AuthUtils::copyItemAtPath(source, destination, auth))
            report(destination);
        unitChanged = unitChanged || destination == unitFilePath();
    }
    if (unitChanged && !finishUnitInstall())
        report(unitFilePath());
    return true;
}

bool PluginInstaller::finishUnitInstall()
{
    // The unit's [Install] section: enabled for default.target, as
    // "systemctl --user enable" would link it.
    const std::string wants = join(parent(unitFilePath()), "default.target.wants");
    const std::string link = join(wants, kUnitFileName);
    std::error_code error;
    std::filesystem::create_directories(wants, error);
    if (!exists(link))
    {
        if (symlink((std::string("../") + kUnitFileName).c_str(), link.c_str()) != 0)
            return false;
    }
    // Only where this user's service manager runs; it then rereads the unit
    // the next login (or a start) uses.
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && exists(join(runtime, "systemd/private")))
        AuthUtils::executeTool("systemctl", authorization(), {"--user", "daemon-reload"});
    return true;
}

bool PluginInstaller::removeLoginItemsPlistEntries()
{
    const AuthorizationPtr auth = authorization();
    if (!auth)
        return false;
    const std::string tool = join(mLocations.helpersFolder, "Tavenrue");
    // Without the helper there are no old entries it would know of.
    if (access(tool.c_str(), X_OK) != 0)
        return true;
    return AuthUtils::executeTool(tool, auth, {});
}

bool PluginInstaller::installComponents()
{
    if (!removeLoginItemsPlistEntries())
        return false;
    if (!removeObsoleteComponents(obsoleteComponentsToRemove()))
        return false;
    return updateExternalComponents(externalComponentsToUpdate());
}

std::optional<std::string> PluginInstaller::performBlockAsUser(
    const std::function<std::optional<std::string>()>& work,
    const std::function<std::optional<std::string>()>& fallback, const IAccountSource& source)
{
    const SInvokingAccount invoking = SInvokingAccount::Resolve(source);
    if (source.GetEffectiveUserID() != 0)
    {
        GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Debug,
                                         "Unable to search for path as user. setEGIDSucceeded=%d "
                                         "setEUIDSucceeded=%d old_euid=%d",
                                         1, 1, static_cast<int>(source.GetEffectiveUserID()));
        return fallback();
    }
    if (invoking.kind != SInvokingAccount::kKind_Invoking)
        return work();

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return fallback();
    const SAccount& account = invoking.account;
    const pid_t pid = fork();
    if (pid < 0)
    {
        close(fds[0]);
        close(fds[1]);
        return fallback();
    }
    if (pid == 0)
    {
        close(fds[0]);
        const bool gid =
            initgroups(account.name.c_str(), account.gid) == 0 && setresgid(account.gid, account.gid, account.gid) == 0;
        const bool uid = gid && setresuid(account.uid, account.uid, account.uid) == 0;
        if (!gid || !uid)
            _exit(2);
        TakeOnHome(account.home);
        const std::optional<std::string> answer = work();
        if (!answer)
            _exit(1);
        const char* data = answer->data();
        size_t left = answer->size();
        while (left > 0)
        {
            const ssize_t put = write(fds[1], data, left);
            if (put <= 0)
                _exit(1);
            data += put;
            left -= static_cast<size_t>(put);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string answer;
    char buffer[8192];
    for (;;)
    {
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        answer.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
    {
        GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Error,
                                         "Unable to search for path as user. setEGIDSucceeded=%d "
                                         "setEUIDSucceeded=%d old_euid=%d",
                                         0, 0, 0);
        return fallback();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

std::vector<std::string> PluginInstaller::launchConfigPaths() const
{
    // The SDK's one file per user: the invoking user's under sudo.
    auto path = []() -> std::optional<std::string>
    {
        GFileSystemSpec system, user;
        if (GOrchidraConfig::OSGetAgentLaunchConfigBaseFolders(system, user) != 0)
            return std::nullopt;
        return join(user.GetFullPath(), GOrchidraConfig::GetAgentLaunchConfigFileName());
    };
    const auto found = performBlockAsUser(path, path);
    return found ? std::vector<std::string>{*found} : std::vector<std::string>{};
}

bool PluginInstaller::writeLaunchConfig()
{
    const auto agent = corePath();
    if (!agent || launchConfigPaths().empty())
        return false;
    auto write = [&agent]() -> std::optional<std::string>
    {
        if (GOrchidraFacade::WriteCoreAgentAutoLaunchConfigFile(GOrchidraConfig::eStandalone,
                                                                GFileSystemSpec(*agent)) != 0)
            return std::nullopt;
        return std::string("written");
    };
    return performBlockAsUser(write, write).has_value();
}
