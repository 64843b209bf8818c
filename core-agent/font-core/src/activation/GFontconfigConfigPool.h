#pragma once

// GFontconfigConfigPool: fontconfig configurations (the files of the user's
// and the system's set-up, no font list) kept for the cache rebuilds of the
// link folders. Loading one parses every file of that set-up, which cost a
// one-face activation a few milliseconds per rebuild; a kept configuration
// is handed out again only while every file it was read from, the folders
// holding them and those folders' parents are as they were (their
// GFileIdentity) and the environment that names where fontconfig reads and
// writes is as it was, so a rebuild reads the same configuration a fresh
// load would (but for files named by IgnoreFile, which it does not read).
// One loaded while any of them was changing (too recently for GFileIdentity
// to trust) is used once and not kept.
//
// A configuration is used by one thread at a time: Take hands it to the
// caller alone until Give returns it. Any thread.

#include <fontconfig/fontconfig.h>

#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class GFontconfigConfigPool
{
public:
    // The pool of the process.
    static GFontconfigConfigPool& GetShared();

    GFontconfigConfigPool() = default;
    ~GFontconfigConfigPool();
    GFontconfigConfigPool(const GFontconfigConfigPool&) = delete;
    GFontconfigConfigPool& operator=(const GFontconfigConfigPool&) = delete;

    // A configuration as FcInitLoadConfig loads it now; null when fontconfig
    // cannot load one. The caller owns it until it gives it back.
    FcConfig* Take();
    // Returns a configuration from Take; one whose files changed meanwhile
    // is destroyed.
    void Give(FcConfig* config);

    // What a configuration taken and not yet given back was loaded from
    // (its files' identities and the environment), equal for two
    // configurations only while those are as they were; empty for one not
    // taken.
    std::string StampOf(FcConfig* config);

    // A file whose changes leave kept configurations as they are: one that
    // names only font folders, such as the registry's own fragment, which
    // no rebuild of a folder's cache reads. Its folder then counts by the
    // names it holds besides, so that a file new beside it is still seen.
    void IgnoreFile(const std::string& path);

    // A configuration from Take, given back at the end of the scope.
    class SLease
    {
    public:
        explicit SLease(GFontconfigConfigPool& pool) : mPool(pool), mConfig(pool.Take()) {}
        ~SLease()
        {
            if (mConfig)
                mPool.Give(mConfig);
        }
        SLease(const SLease&) = delete;
        SLease& operator=(const SLease&) = delete;
        FcConfig* Get() const { return mConfig; }

    private:
        GFontconfigConfigPool& mPool;
        FcConfig* mConfig;
    };

private:
    struct SKept
    {
        FcConfig* config = nullptr;
        std::string signature;  // empty when it is not to be kept
        std::string stamp;      // the signature at load, kept or not
    };

    // What the configuration's files and folders look like now; recent when
    // any of them changed too close before `loaded` to be trusted.
    static std::string SignatureOf(FcConfig* config, const std::set<std::string>& ignored, const timespec& loaded,
                                   bool& recent);

    // Most changes rebuild one folder; a large one loads the rest afresh.
    static constexpr size_t kMaxKept = 2;

    std::mutex mLock;
    std::set<std::string> mIgnored;  // under mLock
    std::vector<SKept> mKept;    // idle, under mLock
    std::vector<SKept> mLeased;  // taken, with their signature at load; under mLock
};
