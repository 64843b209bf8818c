#pragma once

// Desktop entries as the plug-in installer and the program list read them.

#include <memory>
#include <memory>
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
    // one among them, kMaxThreads at most); the result is the same for any
    // count.
    static std::vector<SEntry> readBelow(const std::vector<std::string>& folders, unsigned threads = defaultThreads());

    class SReadBatch;
    // The same read, started: the folders are listed now and the entries
    // read by helpers while the caller goes on; take() reads what they have
    // not and gives what readBelow gives. Dropped untaken, what the helpers
    // read is thrown away.
    class SStarted
    {
    public:
        std::vector<SEntry> take();

    private:
        friend class DesktopEntryReader;
        std::vector<SEntry> mEntries;  // the places, filled by take()
        std::shared_ptr<SReadBatch> mBatch;
    };
    static SStarted startBelow(const std::vector<std::string>& folders, unsigned threads = defaultThreads());
    // A few threads: the reads are short system calls, and a busy machine
    // leaves the rest to this one.
    static constexpr unsigned kMaxThreads = 4;
    static unsigned defaultThreads();
};
