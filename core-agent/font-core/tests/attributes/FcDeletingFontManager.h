#pragma once

// A stand-in for the library manager's part of deleting fonts, for the
// tests and benchmarks of the font manager (no test framework needed).

#include <vector>

#include "CoreErrorCodes.h"
#include "GOrchidraFontManager.h"
#include "GOrchidraSql.h"

// A font manager whose library deletion is the plain removal of the fonts'
// library and set rows, and of the faces left in no library (the library
// manager's part is not what these tests look at); it counts the deletions
// and the recycling requests.
class FcDeletingFontManager : public GOrchidraFontManager
{
public:
    TUInt32 PrepareToDeleteFonts(const TIdVector&, const TIdVector&) override
    {
        ++prepared;
        return 0;
    }
    TUInt32 DeleteFontsFromWorkgroupsInLocalDB(const TIdVector& fontIDs, const TIdVector& workgroupIDs) override
    {
        ++deletions;
        if (failAtDeletion == deletions)
            return CoreErrorCodes::kError;
        TDatabasePtr db;
        TUInt32 err = GetDatabase(db);
        if (err == 0)
            err = GOrchidraSql::RemoveFontsFromSetsInWorkgroups(db, fontIDs, workgroupIDs);
        if (err == 0)
            err = GOrchidraSql::RemoveFontsFromWorkgroups(db, fontIDs, workgroupIDs);
        // Faces left in no library go with their rows.
        std::vector<TUInt32> orphans;
        for (TUInt32 fontID : fontIDs)
        {
            std::vector<TUInt32> libraries;
            if (err == 0)
                err = GOrchidraSql::GetWorkgroupIDsContainingFonts(db, {fontID}, libraries);
            if (err == 0 && libraries.empty())
                orphans.push_back(fontID);
        }
        if (err == 0 && !orphans.empty())
            err = GOrchidraSql::DeleteFontFaceRows(db, orphans);
        return err;
    }
    TUInt32 ExecuteRecycleAssetsTask() const override
    {
        ++recycled;
        return 0;
    }

    int prepared = 0;
    int deletions = 0;
    int failAtDeletion = 0;
    mutable int recycled = 0;
};
