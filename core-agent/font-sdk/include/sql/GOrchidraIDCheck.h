#pragma once

// Whether ids a request names are rows of the font database, and the
// sentence that says which are not ("no set with id 4, 9"). The one check
// behind the agent's answers and fontctl's own checks before it sends.
// Stateless; any thread, with a connection of its own.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GTypes.h"

class GSqliteDatabase;

// The kinds of row ids name; each has its table and its word in the sentence.
enum EOrchidraIDKind
{
    kOrchidraID_Font,
    kOrchidraID_Library,
    kOrchidraID_Set,
    kOrchidraID_Keyword,
    kOrchidraID_Style,
    kOrchidraID_Foundry,
    kOrchidraID_Classification,
    kOrchidraID_SmartSet,
    kOrchidraID_SmartList
};

// Ids of one kind, for a check of several lists.
struct SOrchidraIDs
{
    EOrchidraIDKind kind;
    std::vector<TUInt32> ids;
};

class GOrchidraIDCheck
{
public:
    GOrchidraIDCheck() = delete;
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    // "font", "library", "set", ...
    static const char* GetKindWord(EOrchidraIDKind kind);
    // "no <kind> with id 4, 9": the sentence for ids that name nothing, the
    // first 20 listed ("and 7 more" after them).
    static std::string DescribeMissingIDs(EOrchidraIDKind kind, const std::vector<TUInt32>& missing);

    // Whether every id names a row of its kind, the lists checked in order.
    // When some do not: CoreErrorCodes::kNotFound and, for the first such
    // list, sentence "no <kind> with id 4, 9". A failed read gives its code.
    static TUInt32 CheckIDsExist(TDatabasePtr& db, const std::vector<SOrchidraIDs>& lists, std::string& sentence);
    // The same for one list.
    static TUInt32 CheckIDsExist(TDatabasePtr& db, EOrchidraIDKind kind, const std::vector<TUInt32>& ids,
                                 std::string& sentence);
    // The same for fonts or sets of a library, or of any library for
    // workgroupID 0: "no font with id 4, 9 in library 2" ("in any library").
    static TUInt32 CheckIDsInLibrary(TDatabasePtr& db, EOrchidraIDKind kind, TUInt32 workgroupID,
                                     const std::vector<TUInt32>& ids, std::string& sentence);
    // Those of ids that name no row of kind, ascending and once each.
    static TUInt32 FindMissingIDs(TDatabasePtr& db, EOrchidraIDKind kind, const std::vector<TUInt32>& ids,
                                  std::vector<TUInt32>& missing);
};
