/*
 * Lends out fontconfig configurations and reuses an idle one only if a text describing its files
 * and environment still equals the text made at load. Take compares idle entries, moves the first
 * match from mKept to mLeased and destroys those that differ; with no match it loads a new one.
 * Give moves the entry back or destroys it, and StampOf answers only in between. Both lists and
 * the ignored paths are guarded by mLock, which is not held while a configuration loads.
 */
#include "GFontconfigConfigPool.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>

#include <dirent.h>

#include "GFileIdentity.h"

namespace
{
// recent is only ever raised here, so one recent file marks the whole signature; the caller has to
// reset it first.
void AppendIdentity(const std::string& path, const timespec& loaded, std::string& signature, bool& recent)
{
    const GFileIdentity identity = GFileIdentity::Of(path);
    signature += identity.SignatureEntry(path);
    recent = recent || identity.IsRecentAt(loaded);
}

// The names a folder holds but the ignored ones, and whether it changed too
// recently for a load at `loaded` to be trusted.
void AppendListing(const std::string& folder, const std::set<std::string>& ignored, const timespec& loaded,
                   std::string& signature, bool& recent)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (struct dirent* entry = ::readdir(dir))
            if (ignored.count(folder + "/" + entry->d_name) == 0)
                names.insert(entry->d_name);
        ::closedir(dir);
    }
    signature += folder;
    signature.push_back('\0');
    for (const std::string& name : names)
    {
        signature += name;
        signature.push_back('/');
    }
    signature.push_back('\0');
    recent = recent || GFileIdentity::Of(folder).IsRecentAt(loaded);
}

// /etc/fonts/fonts.conf gives /etc/fonts; /etc and a name without a slash both give /.
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}
}  // namespace

GFontconfigConfigPool& GFontconfigConfigPool::GetShared()
{
    // Never destroyed: rebuild threads may still give configurations back
    // while the process exits.
    static GFontconfigConfigPool* sPool = new GFontconfigConfigPool();
    return *sPool;
}

// Destroys the idle configurations only; those on loan still belong to their takers.
GFontconfigConfigPool::~GFontconfigConfigPool()
{
    for (SKept& kept : mKept)
        FcConfigDestroy(kept.config);
}

// If kept configurations were read from this file's folder, their old signatures no longer match,
// because the folder is now described by its names; the next Take replaces them.
void GFontconfigConfigPool::IgnoreFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(mLock);
    mIgnored.insert(path);
}

std::string GFontconfigConfigPool::SignatureOf(FcConfig* config, const std::set<std::string>& ignored,
                                               const timespec& loaded, bool& recent)
{
    // Files appear in included folders without any loaded file changing, so
    // the folders (and theirs, for a folder made since) count too.
    std::set<std::string> files;
    std::set<std::string> folders;
    if (FcStrList* list = FcConfigGetConfigFiles(config))
    {
        while (FcChar8* file = FcStrListNext(list))
        {
            const std::string path(reinterpret_cast<const char*>(file));
            files.insert(path);
            folders.insert(ParentOf(path));
            folders.insert(ParentOf(ParentOf(path)));
        }
        FcStrListDone(list);
    }
    recent = false;
    std::string signature;
    // Where fontconfig looks for its files and writes its caches.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "FONTCONFIG_FILE",
                             "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    {
        const char* value = std::getenv(name);
        // The prefix keeps an unset variable (-) apart from one set to nothing (=).
        signature += value != nullptr ? std::string("=") + value : std::string("-");
        signature.push_back('\0');
    }
    std::set<std::string> ignoredFolders;
    for (const std::string& path : ignored)
        ignoredFolders.insert(ParentOf(path));
    // Included folders are among the loaded files.
    files.insert(folders.begin(), folders.end());
    for (const std::string& path : files)
    {
        if (ignored.count(path) != 0)
            continue;
        if (ignoredFolders.count(path) != 0)
            AppendListing(path, ignored, loaded, signature, recent);
        else
            AppendIdentity(path, loaded, signature, recent);
    }
    return signature;
}

FcConfig* GFontconfigConfigPool::Take()
{
    std::vector<FcConfig*> stale;
    std::set<std::string> ignored;
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Copied so that the load and its signature below can do without the lock.
        ignored = mIgnored;
        while (!mKept.empty())
        {
            // The entry given back last is tried first.
            SKept kept = mKept.back();
            mKept.pop_back();
            bool recent = false;
            if (SignatureOf(kept.config, ignored, GFileIdentity::Now(), recent) == kept.signature)
            {
                mLeased.push_back(kept);
                for (FcConfig* old : stale)
                    FcConfigDestroy(old);
                return kept.config;
            }
            stale.push_back(kept.config);
        }
    }
    for (FcConfig* old : stale)
        FcConfigDestroy(old);
    // Taken before the load, so that a file changed while fontconfig was reading counts as recent.
    const timespec loadStart = GFileIdentity::Now();
    FcConfig* config = FcInitLoadConfig();
    if (config == nullptr)
        return nullptr;
    SKept leased{config, std::string(), std::string()};
    bool recent = false;
    leased.signature = SignatureOf(config, ignored, loadStart, recent);
    leased.stamp = leased.signature;
    // A file changed around the load may have been read half old, half new.
    if (recent)
        leased.signature.clear();
    std::lock_guard<std::mutex> guard(mLock);
    mLeased.push_back(leased);
    return config;
}

std::string GFontconfigConfigPool::StampOf(FcConfig* config)
{
    std::lock_guard<std::mutex> guard(mLock);
    const auto leased =
        std::find_if(mLeased.begin(), mLeased.end(), [config](const SKept& kept) { return kept.config == config; });
    // The stamp is the one made at load; the files are not looked at again.
    return leased != mLeased.end() ? leased->stamp : std::string();
}

void GFontconfigConfigPool::Give(FcConfig* config)
{
    if (config == nullptr)
        return;
    std::unique_lock<std::mutex> guard(mLock);
    const auto leased =
        std::find_if(mLeased.begin(), mLeased.end(), [config](const SKept& kept) { return kept.config == config; });
    // A configuration not on loan is left alone, neither kept nor destroyed.
    if (leased == mLeased.end())
        return;
    const SKept kept = *leased;
    mLeased.erase(leased);
    // With two already idle, a third is destroyed. Changed files are not looked for here; Take
    // finds them when it next considers the entry.
    if (kept.signature.empty() || mKept.size() >= kMaxKept)
    {
        // Unlocked first, so other threads need not wait for the destruction.
        guard.unlock();
        FcConfigDestroy(config);
        return;
    }
    mKept.push_back(kept);
}
