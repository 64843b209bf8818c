/*
 * Finds which of the given ids have no matching row in their kind's table, or in a library's
 * content, and words the result as a sentence. The public checks build a SELECT that stops at an
 * open IN list; FindMissing completes and runs it slice by slice, and Sentence turns what is left
 * over into kNotFound plus text. The caller's sentence is written only when ids are missing, so
 * success leaves its old content in place.
 */
#include "GOrchidraIDCheck.h"

#include <set>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"

namespace
{
const char* const kLogId = "OrchidraIDCheck";

struct SIDKind
{
    EOrchidraIDKind kind;
    // A function pointer, not the name itself, so the name is fetched at use and this array
    // doesn't depend on the order of static initialisation.
    const std::string& (*table)();
    const char* word;
};
const SIDKind kIDKinds[] = {
    {kOrchidraID_Font, &GFontFaceTableDef::GetTableName, "font"},
    {kOrchidraID_Library, &GFontWorkgroupTableDef::GetTableName, "library"},
    {kOrchidraID_Set, &GFontSetTableDef::GetTableName, "set"},
    {kOrchidraID_Keyword, &GFontKeywordTableDef::GetTableName, "keyword"},
    {kOrchidraID_Style, &GFontStyleTableDef::GetTableName, "style"},
    {kOrchidraID_Foundry, &GFontFoundryTableDef::GetTableName, "foundry"},
    {kOrchidraID_Classification, &GFontClassificationTableDef::GetTableName, "classification"},
    {kOrchidraID_SmartSet, &GFontSmartSetTableDef::GetTableName, "smart set"},
    {kOrchidraID_SmartList, &GFontSmartListTableDef::GetTableName, "smart list"},
};

const SIDKind& FindKind(EOrchidraIDKind kind)
{
    for (const SIDKind& entry : kIDKinds)
        if (entry.kind == kind)
            return entry;
    // A kind absent from the array is treated as a font, in both table and wording, so a new kind
    // needs its entry above.
    return kIDKinds[0];
}

// Ids bound in one statement: far below SQLite's limit of variables, so a
// list of a million ids is read in slices.
constexpr size_t kIDsPerStatement = 500;
// Unknown ids a sentence names; a range that names nothing is not listed whole.
constexpr size_t kMaxListedIDs = 20;

// The ids not in the column of the rows the statement selects; the
// statement ends with "IN (", the ids are bound after params.
TUInt32 FindMissing(GOrchidraIDCheck::TDatabasePtr& db, const std::string& sql, const GSqliteBindValues& params,
                    const std::vector<TUInt32>& ids, const std::string& column, std::vector<TUInt32>& missing)
{
    missing.clear();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kNullPointer);
    // The set drops duplicates and sorts, so a missing id is reported once and in ascending order.
    const std::set<TUInt32> wanted(ids.begin(), ids.end());
    std::vector<TUInt32> slice;
    // The inner loop advances the iterator: 1200 distinct ids run as slices of 500, 500 and 200.
    // An empty list runs no statement and leaves nothing missing.
    for (auto it = wanted.begin(); it != wanted.end();)
    {
        slice.clear();
        for (; it != wanted.end() && slice.size() < kIDsPerStatement; ++it)
            slice.push_back(*it);
        std::string statement = sql;
        GSqliteBindValues values = params;
        for (const TUInt32 id : slice)
        {
            // The sizes are equal only before the slice's first id is bound, so that one takes no
            // comma. With one param and ids 7 and 9 the text gains "?, ?" and the values are
            // param, 7, 9.
            statement += values.size() == params.size() ? "?" : ", ?";
            values.push_back(GSqliteBindValue(id));
        }
        GSqliteResultset rs;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecQuery(&rs, statement + ") ;", values));
        std::set<TUInt32> known;
        // With no rows the column isn't read and known stays empty, which makes the whole slice
        // missing.
        if (rs.GetRowCount() > 0)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetColumnAsTUInt32Set(column, known));
        for (const TUInt32 id : slice)
            if (known.count(id) == 0)
                missing.push_back(id);
    }
    return CoreErrorCodes::kSuccess;
}

// The sentence for what is missing: kNotFound, or 0 when nothing is.
TUInt32 Sentence(EOrchidraIDKind kind, const std::vector<TUInt32>& missing, std::string& sentence)
{
    if (missing.empty())
        return CoreErrorCodes::kSuccess;
    sentence = GOrchidraIDCheck::DescribeMissingIDs(kind, missing);
    return CoreErrorCodes::kNotFound;
}
}  // namespace

const char* GOrchidraIDCheck::GetKindWord(EOrchidraIDKind kind)
{
    return FindKind(kind).word;
}

std::string GOrchidraIDCheck::DescribeMissingIDs(EOrchidraIDKind kind, const std::vector<TUInt32>& missing)
{
    std::string list;
    for (size_t i = 0; i < missing.size() && i < kMaxListedIDs; ++i)
        list += (i == 0 ? "" : ", ") + std::to_string(missing[i]);
    // With 23 missing ids the first 20 are listed, followed by " and 3 more".
    if (missing.size() > kMaxListedIDs)
        list += " and " + std::to_string(missing.size() - kMaxListedIDs) + " more";
    return std::string("no ") + FindKind(kind).word + " with id " + list;
}

TUInt32 GOrchidraIDCheck::FindMissingIDs(TDatabasePtr& db, EOrchidraIDKind kind, const std::vector<TUInt32>& ids,
                                         std::vector<TUInt32>& missing)
{
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            FindMissing(db, "SELECT " + pk + " FROM " + FindKind(kind).table() + " WHERE " + pk + " IN (", {}, ids, pk,
                        missing));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraIDCheck::CheckIDsExist(TDatabasePtr& db, EOrchidraIDKind kind, const std::vector<TUInt32>& ids,
                                        std::string& sentence)
{
    std::vector<TUInt32> missing;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, FindMissingIDs(db, kind, ids, missing));
    return Sentence(kind, missing, sentence);
}

TUInt32 GOrchidraIDCheck::CheckIDsExist(TDatabasePtr& db, const std::vector<SOrchidraIDs>& lists, std::string& sentence)
{
    // Stops at the first list that fails, so the sentence speaks of one kind and later lists stay
    // unchecked.
    for (const SOrchidraIDs& list : lists)
    {
        const TUInt32 err = CheckIDsExist(db, list.kind, list.ids, sentence);
        if (err != CoreErrorCodes::kSuccess)
            return err;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraIDCheck::CheckIDsInLibrary(TDatabasePtr& db, EOrchidraIDKind kind, TUInt32 workgroupID,
                                            const std::vector<TUInt32>& ids, std::string& sentence)
{
    // Returns before the database pointer is looked at, unlike CheckIDsExist, which reaches
    // FindMissing's null check even with no ids.
    if (ids.empty())
        return CoreErrorCodes::kSuccess;
    // A library's faces are the rows of its membership table; its sets name it.
    const bool fonts = kind == kOrchidraID_Font;
    // Every kind other than font takes the set branch, so kind must be font or set.
    const std::string column = fonts ? "FontFace_id" : GSqlitePrimaryKeyTableDef::GetPKColumnName();
    std::string sql = "SELECT " + column + " FROM " +
                      (fonts ? std::string("FontFaceWorkgroup") : GFontSetTableDef::GetTableName()) + " WHERE ";
    GSqliteBindValues params;
    // Zero means no library filter: a face then needs a membership row in some library, a set just
    // its own row. Otherwise the library id is bound first, as its placeholder precedes the IN
    // list.
    if (workgroupID != 0)
    {
        sql += (fonts ? std::string("FontWorkgroup_id") : GFontSetTableDef::GetWorkgroupFKColumnName()) + " = ? AND ";
        params.push_back(GSqliteBindValue(workgroupID));
    }
    std::vector<TUInt32> missing;
    // A face in several libraries may come back in several rows; FindMissing collects them in a
    // set, so repeats do no harm.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            FindMissing(db, sql + column + " IN (", params, ids, column, missing));
    const TUInt32 err = Sentence(kind, missing, sentence);
    // Completes the text to, for example, "no font with id 7 in library 3".
    if (err != CoreErrorCodes::kSuccess)
        sentence += workgroupID != 0 ? " in library " + std::to_string(workgroupID) : std::string(" in any library");
    return err;
}
