#pragma once

// GFontServerAssetLink: the asset manager's way to the font server once a
// service is configured: the login check asks the session manager for the
// font-server user, and a font's file comes through the shared proxy's
// download. Any thread may call.

#include "GOrchidraAssetManager.h"

class GFontServerAssetLink : public GAssetServerLink
{
public:
    // loggedIn false with 0 when nobody is logged in to the font server.
    TUInt32 GetIsLoggedIn(bool& loggedIn) override;
    TUInt32 DownloadAssetFile(const std::string& fontIdentifier, const GFileSystemSpec& targetFile) override;
};
