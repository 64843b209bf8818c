#pragma once

// IOperationHost: what operations and their task proxies ask of the agent
// controller that made them. Held weakly; main thread.

#include <memory>
#include <string>

#include "GTypes.h"

class FontProxy;

class IOperationHost
{
public:
    virtual ~IOperationHost() = default;

    // Drops the font from the item caches.
    virtual void flushFontCache(TUInt32 fontID) = 0;
    // The cached font item of the id, or null.
    virtual std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32 fontID) = 0;
    // The name the progress shows for the font; the empty text for none.
    virtual std::string bestDisplayStringForFontID(TUInt32 /*fontID*/) { return std::string(); }
    // Goes on sharing the library once its in-place fonts are in the vault.
    virtual void shareTressoryWorkgroup(TUInt32 /*workgroupID*/, bool /*finishedMovingInPlaceFontsToVault*/) {}
    // What the vault archive's dialog asks when its task ends or is
    // cancelled: the agent started again, the archiver stopped or released.
    virtual void relaunchOrchidraAgent() {}
    virtual void cancelVaultArchiver() {}
    virtual void destroyVaultArchiver() {}
};
