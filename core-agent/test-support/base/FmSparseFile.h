#pragma once

// A large file for tests that costs the disk nothing until it is copied:
// sparse, with "head" at its start and "tail" at its end, so a copy that
// lost or moved any part of it shows at its ends or in its size.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

// Makes the file of size (at least 8) bytes at path; false when it could not.
inline bool FmWriteSparseFile(const std::string& path, std::uint64_t size)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "head";
        if (!out)
            return false;
    }
    if (::truncate(path.c_str(), static_cast<off_t>(size - 4)) != 0)
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "tail";
    return static_cast<bool>(out.flush());
}

// "<size> <first 4 bytes> <last 4 bytes>" of the file at path: for one that
// FmWriteSparseFile made, or a whole copy of it, "<size> head tail".
inline std::string FmDescribeSparseFile(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_size < 8)
        return "no file of 8 bytes or more at " + path;
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    char tail[4] = {};
    in.read(head, 4);
    in.seekg(static_cast<std::streamoff>(st.st_size - 4));
    in.read(tail, 4);
    return std::to_string(st.st_size) + " " + std::string(head, 4) + " " + std::string(tail, 4);
}
