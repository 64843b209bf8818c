#include "GStartupActivation.h"

#include <mutex>

#include "CoreErrorCodes.h"

namespace
{
class GNoStartupActivation : public GStartupActivation
{
public:
    TUInt32 AutoActivateByPostScriptName(const std::string&, std::vector<TUInt32>&) override
    {
        return CoreErrorCodes::kNotInitialized;
    }
    TUInt32 AutoActivateByFamilyName(const std::string&, std::vector<TUInt32>&) override
    {
        return CoreErrorCodes::kNotInitialized;
    }
    TUInt32 ActivateAppSetsByAppIdentifer(const std::string&) override { return CoreErrorCodes::kNotInitialized; }
};

std::mutex& SharedLock()
{
    static std::mutex lock;
    return lock;
}

GStartupActivation::TPtr& Shared()
{
    static GStartupActivation::TPtr shared = std::make_shared<GNoStartupActivation>();
    return shared;
}
}  // namespace

GStartupActivation::TPtr GStartupActivation::GetShared()
{
    std::lock_guard<std::mutex> guard(SharedLock());
    return Shared();
}

void GStartupActivation::SetShared(const TPtr& activation)
{
    std::lock_guard<std::mutex> guard(SharedLock());
    Shared() = activation ? activation : std::make_shared<GNoStartupActivation>();
}
