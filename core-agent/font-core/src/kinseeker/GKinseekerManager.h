#pragma once

// GKinseekerManager: the agent's keeper of the similar-font index. For every
// indexable face it stores the 1-bit masks of the 62 characters A-Z, a-z
// and 0-9, drawn by Limnograph, in buckets of 100 fonts (GKSBucket) in the
// vault's index folder (GKSDiskManager), where the clients' search reads
// them. The thread, the work lists and the rendering passes are
// GLimnographManager's; this class says which fonts belong, how a reply
// lands in the bucket in memory and how a changed bucket reaches disk.
//
// One bucket is held in memory, under the base's mLock, while a pass fills
// it; once it is on disk it is let go. A changed bucket is
// written into a fresh temporary folder and swapped with the old folder in
// one exchange, so a reader sees the old bucket or the new one, never none;
// where the file system cannot exchange, the old folder moves aside and
// moves back when the new one cannot take its place. A bucket that cannot
// be read is derived data: it is logged, moved out of the index and
// deleted there, and its fonts are rendered again. Failures are logged
// under "KinseekerMgr" by the check macro and returned unchanged.
//
// One instance per process (GetSharedInstance, never destroyed). The font
// adder and the other changers of fonts pause it with
// GScopedKinseekerIndexingDisabler.

#include <map>
#include <set>
#include <string>

#include "GKSBucket.h"
#include "GLimnographManager.h"
#include "GSingleton.h"

class GKSDiskManager;

class GKinseekerManager : public GLimnographManager
{
public:
    static GKinseekerManager& GetSharedInstance();

    // Removes the obsolete index folder of older versions, then starts.
    TUInt32 Start() override;
    TUInt32 GetNumFontsToRender(TUInt32& fontsPerPass) override;
    ~GKinseekerManager() override;
    // The configuration switch, and never in thin-client mode.
    bool IsEnabled() const override;
    virtual const GKSDiskManager& GetKinseekerDiskManager() const;
    const std::set<TUInt32>& GetCodepoints() const { return mCodepoints; }

    // One rename of a folder, no copying: kInvalidParam for equal paths,
    // GFileSystem::kDirectoryNotFound for a missing source, kError when the
    // rename fails.
    static TUInt32 AtomicMoveDirectory(const GFileSystemSpec& source, const GFileSystemSpec& destination);

protected:
    template <class T>
    friend class GSingleton;
    GKinseekerManager();

    TUInt32 InitializeRendererConnection() override;
    TUInt32 RemoveDeletedFontData(TUInt32 fontID) override;
    TUInt32 ProcessRendererReply(const GKVTree& reply) override;
    std::string GetProcessingThreadName() const override;
    TUInt32 GetAllBucketFontIDs(TFontIDs& fontIDs) override;
    TUInt32 GetRenderableFontIDs(TFontIDs& fontIDs) const override;
    TUInt32 LoadBucketForFontID(TUInt32 fontID) override;
    TUInt32 FlushCurrentBucket() override;
    // Drops the bucket in memory, which disk holds as it is; under mLock.
    void ReleaseWrittenBucket();
    std::vector<std::string> GetCustomRendererArguments() const override;
    TUInt32 SendRenderCommand(const std::vector<TUInt32>& fontIDs, GKVTree& reply) override;
    TUInt32 GetBucketNumberForFont(TUInt32 fontID) const override;
    std::string GetProgressNotificationName() const override;
    // Reads every bucket that changed on disk since it last read whole (a
    // table the search cannot read breaks no refresh, which lists "idx"
    // only) and discards those that do not read.
    TUInt32 VerifyStoredData() override;

    // Logs and deletes a bucket folder that cannot be read (moved aside
    // first, deleted in place only when it cannot move), and has the thread
    // refresh, so that its fonts are rendered again.
    void DiscardUnreadableBucket(const GFileSystemSpec& bucketFolder, TUInt32 err);
    // Puts the written folder in the bucket's place (see the header comment).
    TUInt32 SwapInBucketFolder(const GFileSystemSpec& written, const GFileSystemSpec& bucketFolder);
    // Exchanges two folders in one step (renameat2 RENAME_EXCHANGE): 0, or
    // -1 with errno set.
    virtual int ExchangeFolders(const GFileSystemSpec& a, const GFileSystemSpec& b);

    std::set<TUInt32> mCodepoints;
    GKSBucketPtr mCurrentBucket;
    // Bucket folder -> what its entries were on disk when it last read
    // whole; under mLock.
    std::map<std::string, std::string> mVerifiedBuckets;
};

// Pauses the one GKinseekerManager while it lives.
class GScopedKinseekerIndexingDisabler : public GScopedLimnographDisabler
{
public:
    explicit GScopedKinseekerIndexingDisabler(bool disableNow);
};
