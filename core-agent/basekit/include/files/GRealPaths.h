#pragma once

// GRealPaths: the real paths of many files, as realpath gives them, or the
// path itself where it cannot be resolved (missing, a dangling link, a loop
// of links). Each folder is resolved once and kept: a file then costs a
// status read, and a link read for each link it passes. For one pass over
// many files of a few folders (a font scan); the kept folders are not
// looked at again, so a pass that outlives changes to them makes a new one.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct stat;

class GRealPaths
{
public:
    std::string Of(const std::string& path);

    // What realpath gives for one path, nullopt where it fails, at the cost
    // of one walk of the path, where realpath reads every component of it
    // as a link (a vault file lies some fifteen levels deep): the file is
    // opened without being read and the kernel's path of the descriptor
    // read back. realpath answers where that cannot be told (no /proc, a
    // file removed meanwhile, a file system that folds case). With status, the status of the file it leads
    // to is read too (as stat gives it). Any thread.
    static std::optional<std::string> Resolved(const std::string& path, struct stat* status = nullptr);

    // The answers of Of for many files, in their order, resolved in parts on
    // a few threads at once: each path costs system calls that do not depend
    // on one another, and a scan lists thousands.
    static std::vector<std::string> OfAll(const std::vector<std::string>& paths);

private:
    std::optional<std::string> Resolve(const std::string& path, int links);
    const std::optional<std::string>& Folder(const std::string& folder);

    std::unordered_map<std::string, std::optional<std::string>> mFolders;
};
