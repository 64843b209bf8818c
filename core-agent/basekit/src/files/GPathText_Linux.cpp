// Linux path texts: "/" separated, "~" from $HOME or the password database.
// A name is its bytes: one that is not UTF-8 is kept as it is, since read in
// another encoding it would name another file.

#include "GPathText.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"

namespace {

const char* const kLogId = "FileSystem";

std::string HomeOf(const std::string& user)
{
    if (user.empty()) {
        const char* home = std::getenv("HOME");
        if (home != nullptr && *home != '\0')
            return home;
    }
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    const int rc = user.empty() ? ::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found)
                                : ::getpwnam_r(user.c_str(), &pw, buf.data(), buf.size(), &found);
    if (rc != 0 || found == nullptr || found->pw_dir == nullptr)
        return std::string();
    return found->pw_dir;
}

} // namespace

bool GPathText::IsPartialPath(const std::string& strPath)
{
    return strPath.empty() || strPath[0] != '/';
}

bool GPathText::MakeValidFullPath(std::string& strPath)
{
    if (strPath.empty() || strPath[0] != '/')
        return false;
    if (strPath == "/")
        return true;
    const size_t last = strPath.find_last_not_of('/');
    strPath = (last == std::string::npos) ? std::string("/") : strPath.substr(0, last + 1);
    return true;
}

TUInt32 GPathText::ExpandPath(std::string& strPath)
{
    if (strPath.empty())
        return 0;
    std::string text = strPath;
    if (text[0] == '~') {
        const size_t slash = text.find('/');
        const std::string user = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        const std::string home = HomeOf(user);
        // An unknown user leaves the text as it is, like the shell.
        if (!home.empty())
            text = home + (slash == std::string::npos ? std::string() : text.substr(slash));
    }
    strPath = text;
    return 0;
}

std::string GPathText::GetCWD()
{
    std::string curPath(PATH_MAX, '\0');
    if (NULL == getcwd(&curPath[0], PATH_MAX)) {
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
        return std::string();
    }
    return curPath.c_str();
}
