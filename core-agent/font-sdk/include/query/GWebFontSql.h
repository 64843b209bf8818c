#pragma once

// GWebFontSql: the font database's statements for Google web fonts. Faces
// at the Google location carry the catalogue's identifier of the font in
// FontFace.gwf; the agent stores it when it adds a web font, reads all of
// them to compare with the catalogue, and maps the ones that left it to the
// faces it deletes. The IN lists these statements (and others) use are
// written by SequenceToInOperatorSql of the SQLite layer (GSqliteQuery.h).
//
// Each operation runs one statement on the caller's connection (its thread's)
// and holds no state. Values are bound or quoted. Outputs are cleared before
// anything else; failures are logged under "Database" and returned unchanged.

#include <set>
#include <string>

#include <boost/shared_ptr.hpp>

#include "GSqliteQuery.h"
#include "GTypes.h"
#include "GUuid.h"

class GSqliteDatabase;

class GWebFontSql
{
public:
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    // The server UUID of the face that owns the asset file and the file's
    // MIME type: kNotFound when no face owns it, kNotSupported when several
    // do; a face without a server UUID gives the empty UUID.
    static TUInt32 GetAssetFileFontUUIDAndMimeType(TDatabasePtr& db, TUInt32 assetFileID,
                                                   GUuid& fontUUID, std::string& mimeType);
    // Sets the face's identifier; an empty one is kInvalidParam. A face id
    // without a row changes nothing.
    static TUInt32 SetGoogleWebFontIdentifier(TDatabasePtr& db, TUInt32 fontID,
                                              const std::string& fontIdentifier);
    // The identifiers of all Google web-font faces that have one (none:
    // success).
    static TUInt32 GetAllGoogleWebFontIdentifiers(TDatabasePtr& db,
                                                  std::set<std::string>& fontIdentifiers);
    // The faces holding any of the identifiers, whatever their location; an
    // empty set is kInvalidParam.
    static TUInt32 GetFontIDsForGoogleWebFontIdentifiers(TDatabasePtr& db,
                                                         const std::set<std::string>& fontIdentifiers,
                                                         std::set<TUInt32>& fontIDs);

private:
    GWebFontSql() = delete;
};
