#pragma once

// A walk of a folder tree that a running agent, helper or host may be
// changing as it is walked: std::filesystem's recursive iterator throws (or,
// given an error code, ends) when a folder goes between its listing and its
// opening, which is an ordinary moment for a vault or a sandbox at work.

#include <filesystem>
#include <system_error>
#include <vector>

// Every entry below root, each folder before what it holds, links not
// followed. A folder that goes during the walk, or cannot be read, is
// passed over with what it held; the rest is walked.
inline std::vector<std::filesystem::directory_entry> FmEntriesBelow(const std::filesystem::path& root)
{
    std::vector<std::filesystem::directory_entry> entries;
    std::vector<std::filesystem::path> folders{root};
    while (!folders.empty())
    {
        const std::filesystem::path folder = std::move(folders.back());
        folders.pop_back();
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                    error),
             end;
             !error && it != end; it.increment(error))
        {
            entries.push_back(*it);
            std::error_code kind;
            if (it->symlink_status(kind).type() == std::filesystem::file_type::directory)
                folders.push_back(it->path());
        }
    }
    return entries;
}

// What the link names; empty when it is no link or went since it was seen
// (the walk above may list one that its owner removes before it is read).
inline std::filesystem::path FmLinkTarget(const std::filesystem::path& link)
{
    std::error_code error;
    return std::filesystem::read_symlink(link, error);
}
