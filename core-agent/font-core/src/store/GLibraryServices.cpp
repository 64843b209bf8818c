/*
 * Holds the one installed services object and the defaults that stand in for it. Installed() keeps
 * the pointer, and both GetSharedInstance and Install reach it under InstanceLock. The defaults
 * touch no data and only return fixed codes.
 */
#include "GLibraryServices.h"

#include <mutex>

#include "CoreErrorCodes.h"

namespace
{
std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

boost::shared_ptr<GLibraryServices>& Installed()
{
    static boost::shared_ptr<GLibraryServices> installed;
    return installed;
}
}  // namespace

// Creates the defaults on first use, so after Install was given null the next call here builds a
// new default object.
GLibraryServices& GLibraryServices::GetSharedInstance()
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    boost::shared_ptr<GLibraryServices>& installed = Installed();
    if (!installed)
        installed.reset(new GLibraryServices());
    return *installed;
}

void GLibraryServices::Install(const boost::shared_ptr<GLibraryServices>& services)
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    Installed() = services;
}

TUInt32 GLibraryServices::DeactivateFonts(const TIdVector&)
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLibraryServices::DemoteServerPermFonts(const TIdSet&)
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLibraryServices::ActivateFontsInServerPermActiveSets()
{
    return CoreErrorCodes::kSuccess;
}

// Empties the caller's list even though nothing is added, so ids left from an earlier call are not
// taken for stored faces.
TUInt32 GLibraryServices::AddFontFileToVault(const std::string&, TUInt32, TIdVector& addedFontIDs)
{
    addedFontIDs.clear();
    return CoreErrorCodes::kNotSupported;
}

TUInt32 GLibraryServices::CopyFontFaceAttributes(TUInt32, TUInt32)
{
    return CoreErrorCodes::kNotSupported;
}

TUInt32 GLibraryServices::ExecuteRecycleAssetsTask()
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLibraryServices::RefreshSimilarFontIndex()
{
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLibraryServices::HandleGoogleWebFontsEnabledStateChanged()
{
    return CoreErrorCodes::kSuccess;
}
