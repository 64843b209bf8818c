// Without libFuzzer (a compiler other than clang): the fuzz target as a
// plain program that feeds it every file of the folders and files named on
// its command line (the seed corpus and the crashes kept as tests). A crash
// or a sanitizer report fails the run, and so does a name that gives no
// input (missing, unreadable, or a folder of no files): a moved folder must
// not turn the replay into a pass that read nothing.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
bool Fail(const std::string& path, const char* why)
{
    std::fprintf(stderr, "%s: %s\n", path.c_str(), why);
    return false;
}

// Feeds the file, or every file under the folder, counting them in fed;
// false when the name or anything under it cannot be read.
bool Feed(const std::string& path, size_t& fed)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        return Fail(path, std::strerror(errno));
    if (S_ISDIR(st.st_mode))
    {
        DIR* dir = ::opendir(path.c_str());
        if (dir == nullptr)
            return Fail(path, std::strerror(errno));
        // Every entry, hidden ones too (a folder's .keep is an empty input),
        // in name order so that a run repeats.
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        const int err = errno;
        ::closedir(dir);
        if (err != 0)
            return Fail(path, std::strerror(err));
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            if (!Feed(path + "/" + name, fed))
                return false;
        return true;
    }
    if (!S_ISREG(st.st_mode))
        return Fail(path, "neither a file nor a folder");
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || bytes.size() != static_cast<size_t>(st.st_size))
        return Fail(path, "not read whole");
    (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Every prefix of a seed too: truncation is the commonest damage.
    for (size_t cut = 1; cut < bytes.size(); cut += 1 + bytes.size() / 64)
        (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), cut);
    ++fed;
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s file-or-folder...\n", argv[0]);
        return 2;
    }
    int rc = 0;
    for (int i = 1; i < argc; ++i)
    {
        size_t fed = 0;
        if (!Feed(argv[i], fed))
            rc = 1;
        else if (fed == 0)
        {
            Fail(argv[i], "no files");
            rc = 1;
        }
        std::printf("%s: %zu inputs\n", argv[i], fed);
    }
    return rc;
}
