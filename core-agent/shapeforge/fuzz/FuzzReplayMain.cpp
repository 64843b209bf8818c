// Without libFuzzer (a compiler other than clang): the fuzz target as a
// plain program that feeds it every file of the folders and files named on
// its command line (the seed corpus and the crashes kept as tests). A crash
// or a sanitizer report fails the run.

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
size_t Feed(const std::string& path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    if (S_ISDIR(st.st_mode))
    {
        size_t fed = 0;
        if (DIR* dir = ::opendir(path.c_str()))
        {
            while (dirent* entry = ::readdir(dir))
                if (entry->d_name[0] != '.')
                    fed += Feed(path + "/" + entry->d_name);
            ::closedir(dir);
        }
        return fed;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Every prefix of a seed too: truncation is the commonest damage.
    for (size_t cut = 1; cut < bytes.size(); cut += 1 + bytes.size() / 64)
        (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), cut);
    return 1;
}
}  // namespace

int main(int argc, char** argv)
{
    size_t fed = 0;
    for (int i = 1; i < argc; ++i)
        fed += Feed(argv[i]);
    std::printf("%zu inputs\n", fed);
    return 0;
}
