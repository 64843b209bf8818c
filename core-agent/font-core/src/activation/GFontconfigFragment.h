#pragma once

// GFontconfigFragment: the fontconfig file the registry writes to list its
// link folders, as bytes: what it writes, what a file of that kind lists,
// and whether a file is one of ours. A file is ours only when its bytes are
// exactly those the registry would write for the folders it lists and every
// one of them is a link folder of ours: a user's file that merely has the
// fragment's name is never taken for one. Any thread.

#include <optional>
#include <set>
#include <string>
#include <vector>

class GFontconfigFragment
{
public:
    // The fragment listing folders, in the set's order, escaped as XML
    // text; nullopt when libxml2 has no memory for an escape.
    static std::optional<std::string> Compose(const std::set<std::string>& folders);

    // The folders the <dir> elements at the top of a fontconfig file name,
    // in the file's order; nullopt when the text is no fontconfig file.
    static std::optional<std::vector<std::string>> ListedFolders(const std::string& text);

    // Whether the text is a fragment Compose writes that lists only
    // folders of ourFolders.
    static bool IsOurs(const std::string& text, const std::set<std::string>& ourFolders);

    // Removes from each folder the regular file named as chosenFile is, when
    // it is ours (IsOurs), neither chosenFile itself nor in chosenFile's
    // folder (both known by device and inode, whatever links lead there),
    // and no larger than maxBytes; nothing else, and nothing outside those
    // folders. What is removed is what was read: a file replaced meanwhile
    // stays. The paths removed.
    static std::vector<std::string> RemoveFormer(const std::vector<std::string>& folders, const std::string& chosenFile,
                                                 const std::set<std::string>& ourFolders, size_t maxBytes);
};
