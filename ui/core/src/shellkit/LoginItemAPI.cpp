#include "LoginItemAPI.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "CoreErrorCodes.h"
#include "DesktopEntryFile.h"
#include "ExecLineQuoting.h"
#include "GCheck.h"
#include "GLogger.h"

const char* const kCurrentUser = "kCFPreferencesCurrentUser";
const char* const kAllUsers = "kCFPreferencesAnyUser";

namespace
{
const char* const kLogId = "LoginItemAPI";

struct SLoginItem
{
    std::string file;
    std::optional<std::string> path;
    std::optional<std::string> hidden;
};

std::string AbsoluteEnv(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] == '/' ? value : "";
}

// The autostart folder of the scope; empty for an unknown scope.
std::string FolderForScope(const std::string& scope)
{
    if (scope == kCurrentUser)
    {
        std::string base = AbsoluteEnv("XDG_CONFIG_HOME");
        if (base.empty())
        {
            const std::string home = AbsoluteEnv("HOME");
            if (home.empty())
                return "";
            base = home + "/.config";
        }
        return base + "/autostart";
    }
    if (scope == kAllUsers)
    {
        const char* dirs = getenv("XDG_CONFIG_DIRS");
        std::string first = dirs ? std::string(dirs).substr(0, std::string(dirs).find(':')) : "";
        if (first.empty() || first[0] != '/')
            first = "/etc/xdg";
        return first + "/autostart";
    }
    return "";
}

// Exec's program: the first word, by the desktop entries' quoting rules,
// found through PATH when it names no folder.
std::string ResolveExec(const std::string& exec)
{
    std::string scratch;
    const std::string word(ExecLineQuoting::DesktopEntryFirstWord(exec, scratch));
    if (word.empty() || word.find('/') != std::string::npos)
        return word;
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size())
    {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty())
        {
            const std::string candidate = folder + "/" + word;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return word;
}

void ReadEntry(SLoginItem& item)
{
    std::istringstream in(DesktopEntryFile::Read(item.file).value_or(""));
    std::string line;
    bool inMain = false;
    while (std::getline(in, line))
    {
        if (!line.empty() && line[0] == '[')
        {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain)
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        size_t valueStart = equals + 1;
        while (valueStart < line.size() && line[valueStart] == ' ')
            ++valueStart;
        const std::string value = line.substr(valueStart);
        if (key == "Exec" && !item.path)
            item.path = ResolveExec(value);
        else if (key == "Hidden" && !item.hidden)
            item.hidden = value;
    }
}

// The items of the scope, or none when the folder cannot be listed.
std::optional<std::vector<SLoginItem>> ReadItems(const std::string& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator walk(folder, error), end;
    if (error)
        return std::nullopt;
    std::vector<SLoginItem> items;
    for (; walk != end; walk.increment(error))
    {
        if (error)
            return std::nullopt;
        const std::filesystem::path& entry = walk->path();
        if (entry.extension() == ".desktop" && walk->is_regular_file(error))
            items.push_back(SLoginItem{entry.string(), std::nullopt, std::nullopt});
    }
    std::sort(items.begin(), items.end(), [](const SLoginItem& a, const SLoginItem& b) { return a.file < b.file; });
    for (SLoginItem& item : items)
        ReadEntry(item);
    return items;
}

TUInt32 PropertyOf(const SLoginItem& item, TSInt32 requestType, std::string& out)
{
    if (requestType == kHideInfo)
    {
        const std::string hidden = item.hidden.value_or("false");
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, hidden != "true" && hidden != "false",
                 CoreErrorCodes::kItemNotHandled);
        out = hidden;
        return 0;
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !item.path, CoreErrorCodes::kNotSupported);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, item.path->size() + 1 > kLoginItemInfoLength,
             CoreErrorCodes::kNotSupported);
    if (requestType == kFullPathInfo)
    {
        out = *item.path;
        return 0;
    }
    std::string last;
    size_t start = 0;
    const std::string& path = *item.path;
    while (start < path.size())
    {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            last = path.substr(start, end - start);
        start = end + 1;
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, last.empty(), CoreErrorCodes::kNullPointer);
    out = last;
    return 0;
}

TUInt32 ItemProperty(const std::string& scope, TSInt32 requestType, TSInt32 index, std::string& out)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, requestType < kFullPathInfo || requestType > kHideInfo,
             CoreErrorCodes::kNotSupported);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, index < 0, CoreErrorCodes::kIndexOutOfRange);
    const std::string folder = FolderForScope(scope);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, folder.empty(), CoreErrorCodes::kNotSupported);
    const auto items = ReadItems(folder);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !items, CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, static_cast<size_t>(index) >= items->size(),
             CoreErrorCodes::kIndexOutOfRange);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, PropertyOf((*items)[static_cast<size_t>(index)], requestType, out));
    return 0;
}

TUInt32 RemoveItem(const std::string& scope, TSInt32 index)
{
    const std::string folder = FolderForScope(scope);
    const auto items = folder.empty() ? std::nullopt : ReadItems(folder);
    const size_t count = items ? items->size() : 0;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, index < 0 || static_cast<size_t>(index) + 1 > count,
             CoreErrorCodes::kIndexOutOfRange);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, folder.empty(), CoreErrorCodes::kNotSupported);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !items, CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, unlink((*items)[static_cast<size_t>(index)].file.c_str()) != 0,
             CoreErrorCodes::kError);
    return 0;
}
}  // namespace

TSInt32 GetCountOfLoginItems(const std::string& userScope)
{
    const std::string folder = FolderForScope(userScope);
    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, folder.empty(), CoreErrorCodes::kNotSupported);
    if (folder.empty())
        return 0;
    const auto items = ReadItems(folder);
    return items ? static_cast<TSInt32>(items->size()) : 0;
}

bool ReturnLoginItemPropertyAtIndex(const std::string& userScope, TSInt32 requestType, TSInt32 index, char* buffer,
                                    TUInt32 bufferLength)
{
    std::string value;
    if (buffer == nullptr || bufferLength < 1 || ItemProperty(userScope, requestType, index, value) != 0)
        return false;
    const size_t copied = std::min(value.size(), static_cast<size_t>(bufferLength - 1));
    memcpy(buffer, value.data(), copied);
    buffer[copied] = '\0';
    buffer[bufferLength - 1] = '\0';
    return true;
}

bool RemoveLoginItemAtIndex(const std::string& userScope, TSInt32 index)
{
    return RemoveItem(userScope, index) == 0;
}

bool FindLoginItemForAppName(const std::string& userScope, const std::string& name, TSInt32* outIndex)
{
    if (FolderForScope(userScope).empty())
        return false;
    const TSInt32 count = GetCountOfLoginItems(userScope);
    if (count == 0)
    {
        printf("LoginItems are Empty (i.e. there are no LoginItems)\n");
        return false;
    }
    for (TSInt32 index = 0; index < count; ++index)
    {
        char buffer[kLoginItemInfoLength];
        if (!ReturnLoginItemPropertyAtIndex(userScope, kApplicationNameInfo, index, buffer, kLoginItemInfoLength))
            continue;
        if (name == buffer)
        {
            if (outIndex != nullptr)
                *outIndex = index;
            return true;
        }
    }
    return false;
}
