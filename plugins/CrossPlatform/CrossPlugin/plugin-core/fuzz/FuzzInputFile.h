#pragma once

// The readers take paths: each input is written to one file of the
// process's own, under TMPDIR, with the extension the reader wants.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline std::string FuzzInputFile(const std::uint8_t* data, std::size_t size, const char* extension)
{
    static std::string path;
    if (path.empty())
    {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/fm-fuzz-" + std::to_string(getpid()) + extension;
    }
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
