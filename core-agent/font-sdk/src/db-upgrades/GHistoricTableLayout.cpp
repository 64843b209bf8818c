/*
 * Turns layout rows into SQLite table definitions and answers later questions about a table from
 * the same rows. Each row maker fills one SHistoricRow, whose general fields change meaning with
 * the kind, so a maker and the routine that reads its kind must agree. BuildHistoricTable walks
 * the rows once, in order, and turns them into calls on the table for columns, groups,
 * constraints, indexes and recordings. It passes over trigger, comparison and word rows, which
 * HistoricTriggerSql, HistoricTransformSqliteChange and the two word lookups read when they are
 * called.
 */
#include "GHistoricTableLayout.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDeletedAttributeBaseTableDef.h"
#include "GDeletedRelationshipBaseTableDef.h"
#include "GFontCountTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontSetTableDef.h"
#include "GKVTree.h"
#include "GLogger.h"
#include "GOrchidraCollationSequences.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraRecordedColumn.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteQuery.h"
#include "GStringUtils.h"
#include "GUploadedServerTableDef.h"

namespace
{
const char* const kLogId = "Database";

GSqliteColumnDef::ENullCriteria NullRule(bool bNotNull)
{
    return bNotNull ? GSqliteColumnDef::eNotNull : GSqliteColumnDef::eNull;
}

GSqliteColumnDef::EUniqueCriteria UniqueRule(bool bUnique)
{
    return bUnique ? GSqliteColumnDef::eUnique : GSqliteColumnDef::eNotUnique;
}

// Fields not set here keep the struct's defaults (zero, false, empty text, no collation), so a
// maker sets just what its kind uses.
SHistoricRow Row(EHistoricRowKind eKind, const std::string& name, bool bNotNull = false, bool bUnique = false)
{
    SHistoricRow row;
    row.eKind = eKind;
    row.strName = name;
    row.bNotNull = bNotNull;
    row.bUnique = bUnique;
    return row;
}

boost::shared_ptr<GSqliteCollationSequence> NewCollation(EHistoricCollation eCollation)
{
    switch (eCollation)
    {
    case kHistoricCollation_FontLocation:
        return boost::shared_ptr<GSqliteCollationSequence>(new GFontLocationTypeCollationSequence());
    case kHistoricCollation_Platform:
        return boost::shared_ptr<GSqliteCollationSequence>(new GPlatformTypeCollationSequence());
    case kHistoricCollation_LocalPath:
        return boost::shared_ptr<GSqliteCollationSequence>(new GLocalPathCollationSequence());
    case kHistoricCollation_WorkgroupType:
        return boost::shared_ptr<GSqliteCollationSequence>(new GFontWorkgroupTypeCollationSequence());
    case kHistoricCollation_ActivationMode:
        return boost::shared_ptr<GSqliteCollationSequence>(new GFontActivationModeCollationSequence());
    case kHistoricCollation_None:
        break;
    }
    return boost::shared_ptr<GSqliteCollationSequence>();
}

// The column a row makes; empty for rows that are not columns.
boost::shared_ptr<GSqliteColumnDef> NewColumn(const GSqliteTableDef& table, const SHistoricRow& row)
{
    typedef boost::shared_ptr<GSqliteColumnDef> Column;
    const GSqliteColumnDef::ENullCriteria eNull = NullRule(row.bNotNull);
    const GSqliteColumnDef::EUniqueCriteria eUnique = UniqueRule(row.bUnique);
    switch (row.eKind)
    {
    // Points at the primary-key column of the referenced table. The table's own name is needed
    // too, so it must be set before the rows are built; the constructors do this by passing it to
    // their base.
    case kHistoricRow_ForeignKey:
        return Column(new GSqliteForeignKeyColumnDef(row.strName, table.GetName(), row.strReference,
                                                     GSqlitePrimaryKeyTableDef::GetPKColumnName(), eNull,
                                                     eUnique));
    case kHistoricRow_Text:
    {
        Column column(new GSqliteStringColumnDef(row.strName, eNull, eUnique));
        // None has to be skipped: NewCollation returns an empty pointer for it, which would
        // otherwise be set in place of the column's own collation.
        if (row.eCollation != kHistoricCollation_None)
            column->SetCollationSequenceHandler(NewCollation(row.eCollation));
        return column;
    }
    case kHistoricRow_TextDefault:
        // This constructor takes just the name and the default, so the row's bNotNull and bUnique
        // are not passed on.
        return Column(new GSqliteStringColumnDef(row.strName, row.strText));
    case kHistoricRow_TextList:
    {
        Column column(new GSqliteStringColumnDef(row.strName, row.texts, eNull, eUnique));
        if (row.eCollation != kHistoricCollation_None)
            column->SetCollationSequenceHandler(NewCollation(row.eCollation));
        return column;
    }
    case kHistoricRow_Int:
        return Column(new GSqliteIntColumnDef(row.strName, eNull, eUnique));
    case kHistoricRow_IntDefault:
        return Column(new GSqliteIntColumnDef(row.strName, row.nNumber, eNull, eUnique));
    case kHistoricRow_Bool:
        return Column(new GSqliteBoolColumnDef(row.strName, eNull));
    case kHistoricRow_BoolDefault:
        return Column(new GSqliteBoolColumnDef(row.strName, row.nNumber != 0, eNull));
    case kHistoricRow_Enum:
        return Column(new GSqliteEnumColumnDef(row.strName, row.numbers, eNull, eUnique));
    case kHistoricRow_EnumDefault:
        // The default is the last argument here, while the integer column above takes it right
        // after the name.
        return Column(new GSqliteEnumColumnDef(row.strName, row.numbers, eNull, eUnique, row.nNumber));
    case kHistoricRow_DateTime:
        return Column(new GSqliteDateTimeColumnDef(row.strName, eNull));
    case kHistoricRow_DateTimeDefault:
        return Column(new GSqliteDateTimeColumnDef(row.strName, eNull, row.strText));
    default:
        break;
    }
    return Column();
}

// Group flags travel in bFlag and bFlag2, not in nNumber, and the uploaded group also takes its
// key from strText. The helpers belong to the shared schema classes, so a change to the columns
// one of them adds also changes each old layout that has its group.
void AddGroup(GSqliteTableDef& table, const SHistoricRow& row)
{
    switch (row.eKind)
    {
    case kHistoricRow_ServerGroup:
        GOrchidraServerBaseTableDef::AddServerColumnDefs(table, row.bFlag);
        break;
    case kHistoricRow_FontCountGroup:
        GFontCountTableDef::AddColumnDefs(table, row.bFlag, row.bFlag2);
        break;
    case kHistoricRow_UploadedGroup:
        GUploadedServerTableDef::AddColumnDefs(table, row.bFlag, row.strText);
        break;
    case kHistoricRow_CreatedModifiedGroup:
        GOrchidraCreatedModifiedByDateBaseTableDef::AddCreatedModifiedByDateColumnDefs(table);
        break;
    case kHistoricRow_DeletedAttributeGroup:
        GDeletedAttributeBaseTableDef::AddColumnDefs(table);
        break;
    case kHistoricRow_DeletedRelationshipGroup:
        GDeletedRelationshipBaseTableDef::AddColumnDefs(table);
        break;
    default:
        break;
    }
}

// Looks the column up in the definition as built so far, so a recording row must stand after the
// row or group that adds its column. If it stands earlier, the lookup fails and the table is built
// without that recording.
void AddRecording(GSqliteTableDef& table, const SHistoricRow& row)
{
    boost::shared_ptr<GSqliteColumnDef> column;
    if (table.GetColumnDefByName(row.strName, column) != CoreErrorCodes::kSuccess)
    {
        GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Error,
                                         "%s: no column \"%s\" to record", table.GetName().c_str(),
                                         row.strName.c_str());
        return;
    }
    RecordColumn(table, column, row.nNumber, row.strText, row.strOldKey);
}

// Returns the first match as a pointer into the caller's rows, good only while that vector is
// unchanged, or null when the enumeration has no such row.
const SHistoricRow* FindWord(const HistoricRows& rows, const std::string& enumeration, bool bFallback)
{
    const EHistoricRowKind eKind = bFallback ? kHistoricRow_FallbackWord : kHistoricRow_Word;
    for (const SHistoricRow& row : rows)
    {
        if (row.eKind == eKind && row.strText == enumeration)
            return &row;
    }
    return nullptr;
}
}  // namespace

SHistoricRow HistoricForeignKey(const std::string& name, bool bNotNull, bool bUnique,
                                const std::string& referencedTable)
{
    SHistoricRow row = Row(kHistoricRow_ForeignKey, name, bNotNull, bUnique);
    row.strReference = referencedTable;
    return row;
}

SHistoricRow HistoricText(const std::string& name, bool bNotNull, bool bUnique, EHistoricCollation eCollation)
{
    SHistoricRow row = Row(kHistoricRow_Text, name, bNotNull, bUnique);
    row.eCollation = eCollation;
    return row;
}

SHistoricRow HistoricTextDefault(const std::string& name, const std::string& defaultText)
{
    SHistoricRow row = Row(kHistoricRow_TextDefault, name, true, false);
    row.strText = defaultText;
    return row;
}

SHistoricRow HistoricTextList(const std::string& name, bool bNotNull, bool bUnique,
                              EHistoricCollation eCollation, const std::vector<std::string>& texts)
{
    SHistoricRow row = Row(kHistoricRow_TextList, name, bNotNull, bUnique);
    row.eCollation = eCollation;
    row.texts = texts;
    return row;
}

SHistoricRow HistoricInt(const std::string& name, bool bNotNull, bool bUnique)
{
    return Row(kHistoricRow_Int, name, bNotNull, bUnique);
}

SHistoricRow HistoricIntDefault(const std::string& name, TSInt32 nDefault, bool bNotNull, bool bUnique)
{
    SHistoricRow row = Row(kHistoricRow_IntDefault, name, bNotNull, bUnique);
    row.nNumber = nDefault;
    return row;
}

SHistoricRow HistoricBool(const std::string& name, bool bNotNull)
{
    return Row(kHistoricRow_Bool, name, bNotNull, false);
}

SHistoricRow HistoricBoolDefault(const std::string& name, bool bDefault, bool bNotNull)
{
    SHistoricRow row = Row(kHistoricRow_BoolDefault, name, bNotNull, false);
    // NewColumn turns this back into a flag with nNumber != 0, so the two must stay paired.
    row.nNumber = bDefault ? 1 : 0;
    return row;
}

SHistoricRow HistoricEnum(const std::string& name, bool bNotNull, bool bUnique,
                          const std::vector<TSInt32>& numbers)
{
    SHistoricRow row = Row(kHistoricRow_Enum, name, bNotNull, bUnique);
    row.numbers = numbers;
    return row;
}

SHistoricRow HistoricEnumDefault(const std::string& name, bool bNotNull, bool bUnique, TSInt32 nDefault,
                                 const std::vector<TSInt32>& numbers)
{
    SHistoricRow row = Row(kHistoricRow_EnumDefault, name, bNotNull, bUnique);
    row.nNumber = nDefault;
    row.numbers = numbers;
    return row;
}

SHistoricRow HistoricDateTime(const std::string& name, bool bNotNull)
{
    return Row(kHistoricRow_DateTime, name, bNotNull, false);
}

SHistoricRow HistoricDateTimeDefault(const std::string& name, bool bNotNull, const std::string& defaultText)
{
    SHistoricRow row = Row(kHistoricRow_DateTimeDefault, name, bNotNull, false);
    row.strText = defaultText;
    return row;
}

// The name stays empty because AddGroup does not read it; what the flags and the key mean depends
// on the group.
SHistoricRow HistoricGroup(EHistoricRowKind eGroup, bool bFirst, bool bSecond, const std::string& key)
{
    SHistoricRow row = Row(eGroup, std::string());
    row.bFlag = bFirst;
    row.bFlag2 = bSecond;
    row.strText = key;
    return row;
}

SHistoricRow HistoricUnique(const std::vector<std::string>& columns)
{
    SHistoricRow row = Row(kHistoricRow_Unique, std::string());
    row.texts = columns;
    return row;
}

// Meant for kinds that need no data, such as the two clear rows; a column kind made this way would
// have an empty name.
SHistoricRow HistoricPlain(EHistoricRowKind eKind)
{
    return Row(eKind, std::string());
}

SHistoricRow HistoricIndex(const std::string& column, bool bUnique)
{
    // For an index, bUnique selects a unique index and is not a rule on the column itself.
    return Row(kHistoricRow_Index, column, false, bUnique);
}

SHistoricRow HistoricRecord(const std::string& column, int values, const std::string& newKey,
                            const std::string& oldKey)
{
    SHistoricRow row = Row(kHistoricRow_Record, column);
    row.nNumber = values;
    row.strText = newKey;
    row.strOldKey = oldKey;
    return row;
}

SHistoricRow HistoricTrigger(const std::string& text)
{
    return Row(kHistoricRow_Trigger, text);
}

// HistoricTransformSqliteChange passes strName, strText, bFlag and bFlag2 on in this same order.
// The two keys share a type, as do the two flags, so a swap on either side would still compile.
SHistoricRow HistoricCompare(const std::string& newKey, const std::string& oldKey, bool bKeepWhenUnchanged,
                             bool bDropOldWhenChanged)
{
    SHistoricRow row = Row(kHistoricRow_Compare, newKey);
    row.strText = oldKey;
    row.bFlag = bKeepWhenUnchanged;
    row.bFlag2 = bDropOldWhenChanged;
    return row;
}

// The word goes to strName and the enumeration to strText: ("size", 2, "big") gives strText
// "size", nNumber 2 and strName "big".
SHistoricRow HistoricWord(const std::string& enumeration, TSInt32 value, const std::string& word)
{
    SHistoricRow row = Row(kHistoricRow_Word, word);
    row.strText = enumeration;
    row.nNumber = value;
    return row;
}

// Differs from a word row in its kind alone, so the ordinary searches pass over it. A fallback
// word that should also be found without a log entry needs a word row of its own.
SHistoricRow HistoricFallbackWord(const std::string& enumeration, TSInt32 value, const std::string& word)
{
    SHistoricRow row = HistoricWord(enumeration, value, word);
    row.eKind = kHistoricRow_FallbackWord;
    return row;
}

// Both ends are included: 1 to 3 gives "1", "2" and "3", while a first above last gives an empty
// list.
std::vector<std::string> HistoricNumberTexts(int first, int last)
{
    std::vector<std::string> texts;
    for (int n = first; n <= last; ++n)
        texts.push_back(GStringUtils::AsciiStringFromNumber(n));
    return texts;
}

// The texts come from the shared GFontManagerConstants, so renaming a font type there, or
// renumbering EFontType, would change the value lists of old layouts as well.
std::vector<std::string> HistoricFontTypeTexts(int first, int last)
{
    std::vector<std::string> texts;
    for (int t = first; t <= last; ++t)
        texts.push_back(GFontManagerConstants::GetStringForFontType(static_cast<EFontType>(t)));
    return texts;
}

std::string HistoricColumnID(const std::string& table, const std::string& column)
{
    // CreateColumnID takes the column first, the reverse of this routine's arguments; both are
    // strings, so a swap would go unnoticed by the compiler.
    return GSqliteQuery::CreateColumnID(column, table);
}

// Applied to a column ID it gives the matching old-value key: table "A" and column "b" give
// "A__b", and from that "old_A__b".
std::string HistoricOldKey(const std::string& key)
{
    static const std::string sPrefix("old_");
    return sPrefix + key;
}

// Name, event and condition enter the statement as they stand, so they must already be valid SQL.
// At least one move must be non-empty, since an UPDATE with nothing after SET does not parse.
std::string HistoricSetCountTrigger(const std::string& name, const std::string& event, const std::string& condition,
                                    const std::string& tempMove, const std::string& permMove)
{
    const std::string& setTable = GFontSetTableDef::GetTableName();
    std::string moves;
    const auto addMove = [&moves](const std::string& counter, const std::string& sign) {
        if (sign.empty())
            return;
        // The comma is written just before a second assignment, so a single move leaves no stray
        // separator.
        if (!moves.empty())
            moves += ", ";
        // With "+" for the temporary and "-" for the permanent counter, the list reads
        // "tempActiveFontCount = tempActiveFontCount + 1, permActiveFontCount =
        // permActiveFontCount - 1".
        moves += counter + " = " + counter + " " + sign + " 1";
    };
    addMove(GFontCountTableDef::GetTempActiveFontCountColumnName(), tempMove);
    addMove(GFontCountTableDef::GetPermActiveFontCountColumnName(), permMove);
    // SQLite offers a DELETE trigger only the OLD row, so the face must be read from there. The
    // comparison is case-sensitive: "delete" in small letters would select NEW, which such a
    // trigger cannot use.
    const char* const row = event == "DELETE" ? "OLD" : "NEW";
    // The subquery picks the sets that hold the face: a face in three sets moves the counters of
    // all three, and a face in none changes nothing. IN matches a set once even if the subquery
    // returns it twice. The closing blank lets another trigger's text follow directly.
    return "CREATE TRIGGER " + name + " AFTER " + event + " ON FontActivation FOR EACH ROW WHEN " + condition +
           " BEGIN UPDATE " + setTable + " SET " + moves + " WHERE " + setTable + "." +
           GSqlitePrimaryKeyTableDef::GetPKColumnName() + " IN ( SELECT " + GFontFaceSetTableDef::GetSetFKColumnName() +
           " FROM " + GFontFaceSetTableDef::GetTableName() + " WHERE " + GFontFaceSetTableDef::GetFontFaceFKColumnName() +
           " = " + row + ".face_id ) ; END ; ";
}

// Row order is part of the layout: columns are added where their rows stand, and clear and
// recording rows act on what has been added before them.
void BuildHistoricTable(GSqliteTableDef& table, const HistoricRows& rows)
{
    for (const SHistoricRow& row : rows)
    {
        switch (row.eKind)
        {
        case kHistoricRow_ServerGroup:
        case kHistoricRow_FontCountGroup:
        case kHistoricRow_UploadedGroup:
        case kHistoricRow_CreatedModifiedGroup:
        case kHistoricRow_DeletedAttributeGroup:
        case kHistoricRow_DeletedRelationshipGroup:
            AddGroup(table, row);
            break;
        case kHistoricRow_Unique:
            table.AddClusteredUniqueConstraint(row.texts);
            break;
        // Drops the constraints gathered so far, including any that the base or an earlier group
        // brought in. Unique rows that are meant to last must therefore stand after this one.
        case kHistoricRow_ClearUniques:
            table.ClearClusteredUniqueConstraint();
            break;
        // Likewise removes just the recordings present at this point; Record rows further down
        // still take effect.
        case kHistoricRow_ClearRecording:
            table.ClearAllRecordingTriggers();
            break;
        case kHistoricRow_Index:
            // No pointer to the new index is kept here, so its lifetime is in the table's hands
            // from this call on.
            table.AddIndexDef(new GSqliteIndexDef(
                table.GetName(), row.strName, GSqliteIndexDef::eSortAscending,
                row.bUnique ? GSqliteIndexDef::eUniqueIndex : GSqliteIndexDef::eNonUniqueIndex,
                GSqliteIndexDef::kUseDefaultIndexName));
            break;
        case kHistoricRow_Record:
            AddRecording(table, row);
            break;
        // These kinds are listed so that they do not reach the default below, which takes a row
        // for a column.
        case kHistoricRow_Trigger:
        case kHistoricRow_Compare:
        case kHistoricRow_Word:
        case kHistoricRow_FallbackWord:
            break;
        // A new kind that is not a column needs its own case above. Without one, NewColumn returns
        // an empty pointer and that is what AddColumnDef receives.
        default:
            table.AddColumnDef(NewColumn(table, row));
            break;
        }
    }
}

std::string HistoricTriggerSql(const HistoricRows& rows)
{
    std::string sql = " ";
    bool bAny = false;
    for (const SHistoricRow& row : rows)
    {
        if (row.eKind != kHistoricRow_Trigger)
            continue;
        // The second blank is added once, before the first trigger. Without trigger rows the
        // result is a single blank; "A;" and "B;" give two blanks followed by "A;B;", as nothing
        // is put between the texts.
        if (!bAny)
            sql += " ";
        bAny = true;
        sql += row.strName;
    }
    return sql;
}

TUInt32 HistoricTransformSqliteChange(const GSqliteTableDef& table, const HistoricRows& rows,
                                      const SqliteChange& rawChange, boost::shared_ptr<GKVTree>& outData)
{
    // The qualified name makes this a non-virtual call. GFontFaceTableDef_98 overrides the method
    // and forwards to this routine, so a virtual call would come straight back here and recurse
    // without end. This call also has to be first, because the comparisons below work on the
    // outData it fills.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, table.GSqliteTableDef::TransformSqliteChange(rawChange, outData));
    // Other changes end with the inherited result; the comparison rows apply to updates alone.
    if (rawChange.type != kDatabaseChangeType_Update)
        return CoreErrorCodes::kSuccess;

    // Gathers the changed keys across all comparison rows. The completion needs the whole list, so
    // it runs once, after the loop. If a comparison fails, the routine returns early and outData
    // keeps what the earlier calls left in it.
    std::vector<std::string> changedKeys;
    for (const SHistoricRow& row : rows)
    {
        if (row.eKind != kHistoricRow_Compare)
            continue;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GSqliteTableDef::ProcessChangedColumnValues(row.strName, row.strText, row.bFlag, row.bFlag2,
                                                            outData, changedKeys));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteTableDef::CompleteTransformSqliteChange(changedKeys, outData));
    return CoreErrorCodes::kSuccess;
}

std::string HistoricWordForValue(const HistoricRows& rows, const std::string& enumeration, TSInt32 value)
{
    for (const SHistoricRow& row : rows)
    {
        // When several word rows share a value, the first one gives the text, so an alternative
        // spelling must stand after the preferred one.
        if (row.eKind == kHistoricRow_Word && row.strText == enumeration && row.nNumber == value)
            return row.strName;
    }
    // Reached when no word row has the value. If the enumeration has no fallback row either, the
    // caller gets an empty string, and the log entry shows an empty word.
    const SHistoricRow* fallback = FindWord(rows, enumeration, true);
    GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Error, "%s %d has no word; taken as \"%s\"",
                                     enumeration.c_str(), static_cast<int>(value),
                                     fallback ? fallback->strName.c_str() : "");
    return fallback ? fallback->strName : std::string();
}

TSInt32 HistoricValueForWord(const HistoricRows& rows, const std::string& enumeration, const std::string& word)
{
    for (const SHistoricRow& row : rows)
    {
        // The enumeration name must match exactly; case is ignored for the word alone. With words
        // "Big" and "BIG" in one enumeration, the earlier row decides the value.
        if (row.eKind == kHistoricRow_Word && row.strText == enumeration &&
            GStringUtils::CompareStringsNoCase(word, row.strName) == 0)
            return row.nNumber;
    }
    const SHistoricRow* fallback = FindWord(rows, enumeration, true);
    GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Error,
                                     "\"%s\" names no %s; taken as %d", word.c_str(), enumeration.c_str(),
                                     fallback ? static_cast<int>(fallback->nNumber) : 0);
    // Without a fallback row the result is 0, which a caller that casts it takes as whatever its
    // enum assigns to 0. An enumeration where 0 would mislead needs a fallback row.
    return fallback ? fallback->nNumber : 0;
}
