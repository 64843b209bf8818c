#pragma once

// Desktop entries as the plug-in installer and the program list read them.

#include <string>
#include <vector>

class DesktopEntryReader
{
public:
    // The keys of an entry's main group that are read: the first of each
    // untranslated key; the last MimeType.
    struct SEntry
    {
        std::string name;
        std::string icon;
        std::string exec;
        std::string mimeTypes;
        bool hidden = false;
    };

    // An entry that cannot be read is an empty one.
    static SEntry read(const std::string& path);

    // The desktop entries below the "applications" folders, in order: in
    // each folder every name ending in ".desktop" (".desktop" alone is none),
    // by their paths compared component by component (each folder's names
    // sorted bytewise, a subfolder's names at its own name's place); an entry
    // whose id (its path below its folder) an earlier one had is passed over;
    // one that cannot be read is an empty one. Links to folders are not
    // followed; a subfolder that cannot be read is passed over.
    // The listed entries are read by up to `threads` threads at once (this
    // one among them); the result is the same for any count.
    static std::vector<SEntry> readBelow(const std::vector<std::string>& folders, unsigned threads = defaultThreads());
    // A few threads: the reads are short system calls, and a busy machine
    // leaves the rest to this one.
    static unsigned defaultThreads();
};
