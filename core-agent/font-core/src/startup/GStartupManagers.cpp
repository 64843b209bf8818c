#include "GStartupManagers.h"

#include <mutex>

#include "CoreErrorCodes.h"

namespace
{
class GNoStartupManagers : public GStartupManagers
{
public:
    TUInt32 ExecuteRefreshFontsTaskNow() override { return CoreErrorCodes::kNotInitialized; }
    // Nothing runs that could be stopped, and no Typekit folder is watched.
    TUInt32 StopRefreshFontsTask() override { return CoreErrorCodes::kSuccess; }
    TUInt32 StartTypekitFolderWatcher() override { return CoreErrorCodes::kSuccess; }
    TUInt32 StopTypekitFolderWatcher() override { return CoreErrorCodes::kSuccess; }
    TUInt32 DeleteAllTemporaryFonts(bool) override { return CoreErrorCodes::kNotInitialized; }
    TUInt32 MoveFontsIntoTheVault(const std::vector<TUInt32>&) override { return CoreErrorCodes::kNotInitialized; }
    TUInt32 GetCorruptFontsFromIDs(const std::vector<TUInt32>&, std::vector<TUInt32>&) override
    {
        return CoreErrorCodes::kNotInitialized;
    }
    TUInt32 DeleteFontsFromWorkgroupsInLocalDB(const std::vector<TUInt32>&, const std::vector<TUInt32>&) override
    {
        return CoreErrorCodes::kNotInitialized;
    }
};

std::mutex& SharedLock()
{
    static std::mutex lock;
    return lock;
}

GStartupManagers::TPtr& Shared()
{
    static GStartupManagers::TPtr shared = std::make_shared<GNoStartupManagers>();
    return shared;
}
}  // namespace

GStartupManagers::TPtr GStartupManagers::GetShared()
{
    std::lock_guard<std::mutex> guard(SharedLock());
    return Shared();
}

void GStartupManagers::SetShared(const TPtr& managers)
{
    std::lock_guard<std::mutex> guard(SharedLock());
    Shared() = managers ? managers : std::make_shared<GNoStartupManagers>();
}
