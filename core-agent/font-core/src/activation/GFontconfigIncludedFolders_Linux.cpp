/*
 * Answers questions about a loaded fontconfig configuration from the folder and file lists
 * fontconfig returns. Names turns such a list into strings, which Reads compares by file identity
 * and GetUsersOwn filters by type, owner and place.
 */
#include "GFontconfigIncludedFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include "GStartRefusal.h"

namespace
{
// The names of the list, which it then frees.
std::vector<std::string> Names(FcStrList* list)
{
    std::vector<std::string> names;
    if (list == nullptr)
        return names;
    // The strings belong to the list, so each is copied before FcStrListDone frees it.
    while (FcChar8* name = FcStrListNext(list))
        names.emplace_back(reinterpret_cast<const char*>(name));
    FcStrListDone(list);
    return names;
}

bool Lists(const std::vector<std::string>& names, const struct stat& wanted)
{
    for (const std::string& name : names)
    {
        struct stat st;
        // A name that can no longer be looked up is passed over, not treated as an error.
        if (::stat(name.c_str(), &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
            return true;
    }
    return false;
}
}  // namespace

bool GFontconfigIncludedFolders::Reads(FcConfig* config, const std::string& folder, const std::string& file)
{
    struct stat folderSt;
    struct stat fileSt;
    if (config == nullptr || ::stat(folder.c_str(), &folderSt) != 0)
        return false;
    // The folder alone settles it; the file is looked up only when its folder is not listed.
    if (Lists(Names(FcConfigGetConfigDirs(config)), folderSt))
        return true;
    return ::stat(file.c_str(), &fileSt) == 0 && Lists(Names(FcConfigGetConfigFiles(config)), fileSt);
}

std::vector<std::string> GFontconfigIncludedFolders::GetUsersOwn(FcConfig* config)
{
    std::vector<std::string> own;
    if (config == nullptr)
        return own;
    for (const std::string& folder : Names(FcConfigGetConfigDirs(config)))
    {
        struct stat st;
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            GStartRefusal::IsInOwnTree(folder))
            own.push_back(folder);
    }
    return own;
}
