#pragma once

// GDefaultSmartSets: the five built-in smart sets (activated, auto-activated,
// favourite, duplicate and recently added fonts), stored as locked
// "FontSmartSet" rows; the locked flag is what marks a smart set as built in.
// The agent creates them at start in standalone mode; the database upgrade
// deletes and creates them again.
//
// Static operations on the caller's connection (its thread's); no state.
// Failures are logged under "DefaultSmartSets" and returned unchanged.

#include <boost/shared_ptr.hpp>

#include "GTypes.h"

class GSqliteDatabase;

class GDefaultSmartSets
{
public:
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    // Creates the five, in one transaction (a savepoint inside the
    // caller's), unless a locked smart set exists; a failure leaves none of
    // them.
    static TUInt32 CreateDefaultSmartSets(TDatabasePtr& db);
    // Each makes one of the five, not locked out by existing ones.
    static TUInt32 CreateDefaultSmartSetActivatedFonts(TDatabasePtr& db);
    static TUInt32 CreateDefaultSmartSetAutoActivatedFonts(TDatabasePtr& db);
    static TUInt32 CreateDefaultSmartSetFavoriteFonts(TDatabasePtr& db);
    static TUInt32 CreateDefaultSmartSetDuplicateFonts(TDatabasePtr& db);
    static TUInt32 CreateDefaultSmartSetRecentlyAddedFonts(TDatabasePtr& db);
    // Deletes every locked smart set, leaving tombstones of those the server
    // knows.
    static TUInt32 DeleteDefaultSmartSets(TDatabasePtr& db);

private:
    GDefaultSmartSets() = delete;
};
