/*
 * Reads and replaces a domain's property list file for several processes and threads at once.
 * Change takes the lock file, reads the current dictionary, lets the callback edit it and has
 * Write put a complete new file in place. Value reads take no file lock: since a file is replaced
 * by rename, they see either the old or the new one. They share a process-wide map of parsed
 * dictionaries, guarded by a mutex and checked against the file's stat data on each call.
 */
#include "CPFPreferencesStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CPFPropertyListFile.h"

namespace CPF
{
namespace
{
// Creates each parent in turn, then the last folder: "/a/b" makes "/a", then "/a/b". The search
// starts at 1 to skip the leading slash, and EEXIST is accepted because another process may have
// made the folder first.
bool MakeFolders(const std::string& path)
{
    for (std::string::size_type at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        if (mkdir(path.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// write may take fewer bytes than asked, so the loop moves on by what was taken and repeats a call
// interrupted by a signal.
bool WriteAll(int fd, const UInt8* bytes, size_t length)
{
    while (length > 0)
    {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Holds the domain's lock file locked for as long as it lives.
class SDomainLock
{
public:
    explicit SDomainLock(const std::string& path)
    {
        mFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Waits until the other holder lets go; an interrupted wait is resumed. Closing the
        // descriptor in the destructor releases the lock.
        if (mFd >= 0)
            while (flock(mFd, LOCK_EX) != 0)
                if (errno != EINTR)
                {
                    close(mFd);
                    mFd = -1;
                    break;
                }
    }
    ~SDomainLock()
    {
        if (mFd >= 0)
            close(mFd);
    }
    bool IsLocked() const { return mFd >= 0; }

private:
    int mFd = -1;
};

// A file changed within this long may change again within the same tick of
// the file system's clock, unseen by its identity: such a read is not kept.
constexpr long kSettledNanoseconds = 100L * 1000 * 1000;

struct SReadDomain
{
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    off_t size = 0;
    CFDictionaryRef domain = nullptr;  // retained; null for a file holding no dictionary
};

// A file put in place by rename normally shows up through its inode, and one rewritten in place
// through its size or modification time.
bool SameIdentity(const SReadDomain& read, const struct stat& info)
{
    return read.device == info.st_dev && read.inode == info.st_ino && read.size == info.st_size &&
           read.modified.tv_sec == info.st_mtim.tv_sec && read.modified.tv_nsec == info.st_mtim.tv_nsec;
}

bool IsSettled(const struct stat& info)
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const long double age = static_cast<long double>(now.tv_sec - info.st_mtim.tv_sec) * 1e9L +
                            static_cast<long double>(now.tv_nsec - info.st_mtim.tv_nsec);
    // A modification time in the future gives a negative age, which counts as not settled.
    return age >= kSettledNanoseconds;
}

std::mutex& ReadDomainsLock()
{
    static std::mutex sLock;
    return sLock;
}

// Never destroyed: hosts may read preferences while the process exits.
std::map<std::string, SReadDomain>& ReadDomains()
{
    static auto* sDomains = new std::map<std::string, SReadDomain>();
    return *sDomains;
}

// The caller must hold ReadDomainsLock. Just the map's own reference is released, so dictionaries
// already handed out stay valid.
void Forget(std::map<std::string, SReadDomain>& domains, const std::string& path)
{
    auto found = domains.find(path);
    if (found == domains.end())
        return;
    if (found->second.domain != nullptr)
        CFRelease(found->second.domain);
    domains.erase(found);
}
}  // namespace

CPFPreferencesStore::CPFPreferencesStore(std::string domain) : mDomain(std::move(domain)) {}

std::string CPFPreferencesStore::Folder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored, as the path would otherwise depend on the host's
    // working directory.
    if (config != nullptr && config[0] == '/')
        base = config;
    else
        base = std::string(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "") + "/.config";
    return base + "/corvanta/plugins";
}

std::string CPFPreferencesStore::Path() const
{
    return Folder() + "/" + mDomain + ".plist";
}

bool CPFPreferencesStore::Exists() const
{
    struct stat info;
    return stat(Path().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

CFMutableDictionaryRef CPFPreferencesStore::CopyDomain() const
{
    CFPropertyListRef list = CopyPropertyListFile(Path());
    if (list != nullptr && CFGetTypeID(list) != CFDictionaryGetTypeID())
    {
        CFRelease(list);
        list = nullptr;
    }
    return static_cast<CFMutableDictionaryRef>(const_cast<void*>(list));
}

CFDictionaryRef CPFPreferencesStore::CopyCurrentDomain(bool& exists) const
{
    const std::string path = Path();
    struct stat info;
    // The identity is taken before the file is read. If the file is replaced in between, newer
    // content is kept under the older identity, and the next call sees a mismatch and reads again.
    exists = stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    std::lock_guard<std::mutex> lock(ReadDomainsLock());
    std::map<std::string, SReadDomain>& domains = ReadDomains();
    if (!exists)
    {
        Forget(domains, path);
        return nullptr;
    }
    auto found = domains.find(path);
    if (found != domains.end() && SameIdentity(found->second, info))
    {
        // A null entry is a hit too: a file known to hold no dictionary is not parsed again until
        // it changes.
        if (found->second.domain != nullptr)
            CFRetain(found->second.domain);
        return found->second.domain;
    }
    Forget(domains, path);
    CFDictionaryRef domain = CopyDomain();
    if (IsSettled(info))
    {
        SReadDomain read{info.st_dev, info.st_ino, info.st_mtim, info.st_size, domain};
        // The map needs a reference of its own, besides the one the caller releases.
        if (domain != nullptr)
            CFRetain(domain);
        domains.emplace(path, read);
    }
    return domain;
}

bool CPFPreferencesStore::Write(CFDictionaryRef domain) const
{
    CFDataRef data = CFPropertyListCreateXMLData(kCFAllocatorDefault, domain);
    if (data == nullptr)
        return false;
    // The temporary file sits in the same folder, so the rename stays within one file system and
    // replaces the domain in one step.
    std::string temporary = Path() + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    bool ok = fd >= 0;
    if (ok)
    {
        // The data is flushed before the rename, so that after a crash the domain's name does not
        // lead to a half-written file.
        ok = fchmod(fd, 0600) == 0 &&
             WriteAll(fd, CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data))) && fsync(fd) == 0;
        // close comes first in the condition so that the descriptor is closed even when an earlier
        // step failed.
        ok = close(fd) == 0 && ok;
        ok = ok && rename(name.data(), Path().c_str()) == 0;
        if (!ok)
            (void)unlink(name.data());
    }
    CFRelease(data);
    if (ok)
    {
        // The rename itself reaches the disk with the folder.
        const int folder = open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0)
        {
            (void)fsync(folder);
            close(folder);
        }
    }
    return ok;
}

bool CPFPreferencesStore::Change(CFDictionaryRef defaults, const std::function<void(CFMutableDictionaryRef)>& change)
{
    if (!MakeFolders(Folder()))
        return false;
    // The lock is a separate file because each write gives the plist a new inode; a lock on the
    // plist itself would stay with the replaced file.
    SDomainLock lock(Folder() + "/" + mDomain + ".lock");
    if (!lock.IsLocked())
        return false;
    // Read only once the lock is held, so changes finished by other processes are included. A file
    // holding no dictionary is treated like a missing one and is replaced, starting from the
    // defaults.
    CFMutableDictionaryRef domain = CopyDomain();
    if (domain == nullptr)
    {
        domain = CreateDictionary();
        if (defaults != nullptr)
        {
            MergeInto(domain, defaults);
        }
    }
    change(domain);
    const bool ok = Write(domain);
    CFRelease(domain);
    return ok;
}
}  // namespace CPF
