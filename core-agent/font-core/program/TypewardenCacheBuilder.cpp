// TypewardenCacheBuilder: rebuilds from scratch the fontconfig cache of each
// folder named on its command line, in turn, with the configuration a
// fontconfig client of the same environment loads. The agent runs several
// at once for a large change of its link folders: fontconfig maps and unmaps
// every font it reads, and threads of one process doing so wait on each
// other, while processes do not. Exit status 0 when every cache was written,
// 1 otherwise.

#include <fontconfig/fontconfig.h>

int main(int argc, char** argv)
{
    FcConfig* config = FcInitLoadConfig();
    if (config == nullptr)
        return 1;
    int status = 0;
    for (int i = 1; i < argc; ++i)
    {
        FcCache* cache = FcDirCacheRead(reinterpret_cast<const FcChar8*>(argv[i]), FcTrue, config);
        if (cache == nullptr)
            status = 1;
        else
            FcDirCacheUnload(cache);
    }
    FcConfigDestroy(config);
    return status;
}
