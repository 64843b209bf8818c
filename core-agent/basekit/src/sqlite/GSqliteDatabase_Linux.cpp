/*
 * Gives the Linux answers that opening a database needs: open flags, the path to hand to SQLite,
 * and the state of the -journal, -wal and -shm files beside the database. The path and the flags
 * belong together, as the flags refuse symbolic links that the path step resolves in the folder.
 * The companion helpers look beside the file that a link leads to: one reports a companion that is
 * not a regular file, the other restores access to this user's own -wal and -shm.
 */
#include "GSqliteDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "CoreErrorCodes.h"
#include "GLogger.h"
#include "GSqliteDatabaseInternal.h"

// The Debian SQLite build needs no per-connection pragmas beyond the
// portable ones.
TUInt32 GSqliteDatabase::OSApplyPragmas()
{
    return CoreErrorCodes::kSuccess;
}

int GSqliteDatabaseInternal::OSOpenFlags()
{
    // SQLITE_OPEN_NOFOLLOW makes SQLite refuse a path with a symbolic link in it, a linked folder
    // included, hence the folder resolving in OSPathToOpen.
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
}

std::string GSqliteDatabaseInternal::OSPathToOpen(const std::string& databasePath)
{
    const size_t slash = databasePath.find_last_of('/');
    // "a.db" gives ".", "/a.db" gives "/", and "/data/x/a.db" gives "/data/x".
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : databasePath.substr(0, slash);
    char resolved[PATH_MAX];
    // realpath fails for a folder that does not exist; the path then goes back as it came.
    if (::realpath(folder.c_str(), resolved) == nullptr)
        return databasePath;
    // The last name is not resolved: the file may not exist yet, and a link there must still reach
    // SQLite as a link.
    const std::string name = databasePath.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string base(resolved);
    return base == "/" ? "/" + name : base + "/" + name;
}

std::string GSqliteDatabaseInternal::FindOddCompanionFile(const std::string& databasePath)
{
    char resolved[PATH_MAX];
    const std::string database = ::realpath(databasePath.c_str(), resolved) != nullptr ? resolved : databasePath;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
    {
        const std::string companion = database + suffix;
        struct stat st;
        // lstat looks at the link itself, so even a link to a regular file counts as odd. A
        // companion that is absent is passed over.
        if (::lstat(companion.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return companion;
    }
    return std::string();
}

void GSqliteDatabaseInternal::OSTakeOverCompanionFiles(const std::string& databasePath)
{
    // SQLite keeps the companions beside the file a link leads to.
    char resolved[PATH_MAX];
    if (::realpath(databasePath.c_str(), resolved) == nullptr)
        return;
    const std::string database(resolved);
    struct stat st;
    // AT_EACCESS checks with the effective user, the same identity that geteuid compares with the
    // owner.
    if (::stat(database.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::faccessat(AT_FDCWD, database.c_str(), R_OK | W_OK, AT_EACCESS) != 0)
        return;
    // SQLite gives the companions the database file's mode.
    const mode_t mode = st.st_mode & 0666;
    for (const char* suffix : {"-wal", "-shm"})
    {
        const std::string companion = database + suffix;
        struct stat companionSt;
        // Another user's file, a link or a folder is the user's to move:
        // the refused start names it.
        if (::lstat(companion.c_str(), &companionSt) != 0 || !S_ISREG(companionSt.st_mode) ||
            companionSt.st_uid != ::geteuid() || ::faccessat(AT_FDCWD, companion.c_str(), R_OK | W_OK, AT_EACCESS) == 0)
            continue;
        // The mask keeps only read and write bits: a database of mode 0750 gives its companions
        // 0640.
        if (::chmod(companion.c_str(), mode) == 0)
            GLogger::GetSharedInstance().LogInfo(GSqliteDatabaseInternal::kLogId, "Made %s writable again (mode %o)",
                                                 companion.c_str(), static_cast<unsigned int>(mode));
    }
}
