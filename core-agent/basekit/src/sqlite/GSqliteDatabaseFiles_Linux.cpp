#include "GSqliteDatabaseFiles.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

namespace
{
typedef std::pair<dev_t, ino_t> TFileID;

// The names SQLite gives the files it keeps beside a database.
const char* const kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::set<TFileID>& Opened()
{
    static std::set<TFileID> opened;
    return opened;
}

// The paths of the opened database files, as given and with links resolved:
// SQLite keeps the companions beside one of them.
std::set<std::string>& OpenedPaths()
{
    static std::set<std::string> paths;
    return paths;
}

bool FileID(const std::string& path, TFileID& id)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id = TFileID(st.st_dev, st.st_ino);
    return true;
}

bool IsOpened(const TFileID& id)
{
    std::lock_guard<std::mutex> guard(Lock());
    return Opened().count(id) != 0;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the file is one of the companions the opened databases have now:
// a second name (a hard link) of a companion carries no name to go by, and
// a companion may be made, or made again, at any time after the open.
bool IsCurrentCompanion(const TFileID& id)
{
    std::set<std::string> databases;
    {
        std::lock_guard<std::mutex> guard(Lock());
        databases = OpenedPaths();
    }
    for (const std::string& database : databases)
    {
        for (const char* suffix : kCompanionSuffixes)
        {
            TFileID companion;
            if (FileID(database + suffix, companion) && companion == id)
                return true;
        }
    }
    return false;
}
}  // namespace

void GSqliteDatabaseFiles::NoteOpened(const std::string& path)
{
    TFileID id;
    if (!FileID(path, id))
        return;
    char resolved[PATH_MAX];
    const bool isResolved = ::realpath(path.c_str(), resolved) != nullptr;
    std::lock_guard<std::mutex> guard(Lock());
    Opened().insert(id);
    OpenedPaths().insert(path);
    if (isResolved)
        OpenedPaths().insert(resolved);
}

bool GSqliteDatabaseFiles::IsDatabaseOrCompanion(const std::string& path)
{
    TFileID id;
    const bool bExists = FileID(path, id);
    if (bExists && IsOpened(id))
        return true;
    // A companion is named after the database file it serves, and SQLite
    // keeps it beside the file a link leads to: the name that counts is the
    // one at the end of the links. The name counts also while no file is
    // there: a rollback journal comes and goes with each write, so a walk
    // may list it, miss it here and open the next one.
    struct stat st;
    std::string name = path;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr)
            return false;
        name = resolved;
    }
    for (const char* suffix : kCompanionSuffixes)
    {
        TFileID database;
        if (EndsWith(name, suffix) && FileID(name.substr(0, name.size() - std::string(suffix).size()), database) &&
            IsOpened(database))
            return true;
    }
    return bExists && IsCurrentCompanion(id);
}
