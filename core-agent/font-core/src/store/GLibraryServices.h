#pragma once

// GLibraryServices: what the set and library managers need of the agent's
// higher layers (activation, intake, assets, the similar-font index and the
// web-font replication), as one small interface those layers install. The
// managers sit below them and never include them.
//
// Until something is installed the defaults below stand: nothing is active
// that would need deactivating, nothing is recycled, nothing is indexed,
// and no font file can be added again nor attributes copied
// (kNotSupported). Install before the
// agent's tasks start; any thread may call the installed object.

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GTypes.h"

class GLibraryServices
{
public:
    typedef std::vector<TUInt32> TIdVector;
    typedef std::set<TUInt32> TIdSet;

    // The installed services (the defaults until Install).
    static GLibraryServices& GetSharedInstance();
    // Null brings back the defaults.
    static void Install(const boost::shared_ptr<GLibraryServices>& services);

    virtual ~GLibraryServices() = default;

    // ---- Activation ----
    // Deactivates each of the fonts that is active, before its rows go;
    // server-permanent fonts too. CoreErrorCodes::kStopped when the task was
    // asked to stop (what was deactivated stays so).
    virtual TUInt32 DeactivateFonts(const TIdVector& fontIDs);
    // Fonts no longer in a server-permanent-active set lose that mode.
    virtual TUInt32 DemoteServerPermFonts(const TIdSet& fontIDs);
    virtual TUInt32 ActivateFontsInServerPermActiveSets();

    // ---- Intake ----
    // Adds the font file into the vault and into the library (locally
    // only); the faces stored, in file order.
    virtual TUInt32 AddFontFileToVault(const std::string& path, TUInt32 workgroupID, TIdVector& addedFontIDs);

    // ---- Font manager ----
    // Gives the face `toFontID` the attributes of `fromFontID`.
    virtual TUInt32 CopyFontFaceAttributes(TUInt32 fromFontID, TUInt32 toFontID);

    // ---- Assets ----
    // Has the font files that nothing references any more removed.
    virtual TUInt32 ExecuteRecycleAssetsTask();

    // ---- Similar-font index ----
    virtual TUInt32 RefreshSimilarFontIndex();

    // ---- Web fonts ----
    virtual TUInt32 HandleGoogleWebFontsEnabledStateChanged();
};
