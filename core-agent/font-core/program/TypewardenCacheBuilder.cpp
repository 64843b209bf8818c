// TypewardenCacheBuilder: rebuilds from scratch the fontconfig cache of each
// folder named on its command line, in turn, with the configuration a
// fontconfig client of the same environment loads. The agent runs several
// at once for a large change of its link folders: fontconfig maps and unmaps
// every font it reads, and threads of one process doing so wait on each
// other, while processes do not. Exit status 0 when every cache was written,
// 1 otherwise.

#include <fontconfig/fontconfig.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "GProgramUsage.h"

namespace
{
const char* const kUsage = "Usage: TypewardenCacheBuilder FOLDER...\n"
                           "Rebuilds the fontconfig cache of each folder; the agent runs it for its link folders.\n";

// What the folder is, for the line of a cache that could not be made.
std::string WhyNoCache(const char* folder)
{
    struct stat info;
    if (::stat(folder, &info) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return "it is not a folder";
    return "fontconfig could not read it or write its cache";
}
} // namespace

int main(int argc, char** argv)
{
    if (int status = 0; GProgramUsage::AnswerHelpWords("TypewardenCacheBuilder", argc, argv, kUsage, status))
        return status;
    if (argc < 2)
        return GProgramUsage::Refuse("TypewardenCacheBuilder needs the folders whose caches it rebuilds.", kUsage);
    // The agent names folders by their absolute paths: anything else is a
    // word it does not take.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '/')
            return GProgramUsage::Refuse(std::string("TypewardenCacheBuilder does not take '") + argv[i] +
                                             "': it takes absolute folder paths.",
                                         kUsage);
    FcConfig* config = FcInitLoadConfig();
    if (config == nullptr)
        return GProgramUsage::Fail("TypewardenCacheBuilder could not load the fontconfig configuration.");
    int status = 0;
    for (int i = 1; i < argc; ++i)
    {
        FcCache* cache = FcDirCacheRead(reinterpret_cast<const FcChar8*>(argv[i]), FcTrue, config);
        if (cache == nullptr)
            status = GProgramUsage::Fail(std::string("TypewardenCacheBuilder could not rebuild the fontconfig cache of '") +
                                         argv[i] + "': " + WhyNoCache(argv[i]) + ".");
        else
            FcDirCacheUnload(cache);
    }
    FcConfigDestroy(config);
    return status;
}
