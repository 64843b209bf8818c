#pragma once

// Frozen table layouts of older schema versions, for the upgrade chain.
//
// An upgrade step rebuilds a table to exactly the layout it had at one
// version: its column order, value lists, uniques, indexes, hand-written
// triggers and foreign-key guards. Each layout is written once, as rows of
// the version's data file (<version>/GTableLayouts_<version>.def, read
// through the row macros of GHistoricTableRows.h); one generic routine here
// turns the rows into the definition through the same column kinds and
// column groups the current schema uses. The named classes are made from
// the rows as well: a HISTORIC_SHELL row opening a class's section names its
// bases, and the rows after it the members it answers from its rows; each
// version's classes are declared in <version>/GHistoricTables_<version>.h
// and defined in its source (GHistoricTableShell.inc). A class with a member
// of its own logic keeps a hand-written header and source beside them.
//
// The parts no step reaches (change recording, change transformation, the
// enumeration words) come from the same rows, each through one routine.
//
// Threads: a definition is built and used by the thread that runs the step.
// The rows of a class and the texts of its getters are function-local
// statics, made once (thread-safe) and kept for the process; only the
// getters of schemas 59 and 63 make a new string on every call, as they did. Guard-trigger
// names take their numbers from GSqliteForeignKeyColumnDef::sSequenceNum,
// which a step may set before it builds its definitions.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GSqliteColumnDef.h"
#include "GSqliteTableDef.h"
#include "GTypes.h"

class GKVTree;

enum EHistoricRowKind
{
    // Columns.
    kHistoricRow_ForeignKey,
    kHistoricRow_Text,
    kHistoricRow_TextDefault,
    kHistoricRow_TextList,
    kHistoricRow_Int,
    kHistoricRow_IntDefault,
    kHistoricRow_Bool,
    kHistoricRow_BoolDefault,
    kHistoricRow_Enum,
    kHistoricRow_EnumDefault,
    kHistoricRow_DateTime,
    kHistoricRow_DateTimeDefault,
    // Column groups of the schema layer, called where the row stands.
    kHistoricRow_ServerGroup,
    kHistoricRow_FontCountGroup,
    kHistoricRow_UploadedGroup,
    kHistoricRow_CreatedModifiedGroup,
    kHistoricRow_DeletedAttributeGroup,
    kHistoricRow_DeletedRelationshipGroup,
    // Table-level pieces.
    kHistoricRow_Unique,
    kHistoricRow_ClearUniques,
    kHistoricRow_ClearRecording,
    kHistoricRow_Index,
    kHistoricRow_Record,
    // Not part of the built definition: read by their own routines.
    kHistoricRow_Trigger,
    kHistoricRow_Compare,
    kHistoricRow_Word,
    kHistoricRow_FallbackWord
};

// The collation a value-list column sorts with (text kinds bring their own).
enum EHistoricCollation
{
    kHistoricCollation_None,
    kHistoricCollation_FontLocation,
    kHistoricCollation_Platform,
    kHistoricCollation_LocalPath,
    kHistoricCollation_WorkgroupType,
    kHistoricCollation_ActivationMode
};

// One row of a layout. Which fields count depends on the kind.
struct SHistoricRow
{
    EHistoricRowKind eKind = kHistoricRow_Text;
    // Column name; for an index or a recording, the column it is on; for a
    // trigger, its text; for a word, the word; for a comparison, the key of
    // the new value.
    std::string strName;
    bool bNotNull = false;
    bool bUnique = false;
    // Text default; for a recording the key of the new value, for a
    // comparison the key of the old value, for a word its enumeration, for
    // a trigger the builder that gives it apart (empty for none).
    std::string strText;
    // Key of the old value of a recording.
    std::string strOldKey;
    // Integer default; or/ed ERecordedValues of a recording; the value of a
    // word; first flag of a group (server key, active counters, lock).
    TSInt32 nNumber = 0;
    // Second flag of a group (total counter); keep-when-unchanged and
    // drop-old-when-changed of a comparison.
    bool bFlag = false;
    bool bFlag2 = false;
    std::vector<std::string> texts;   // allowed texts; unique-constraint columns
    std::vector<TSInt32> numbers;     // allowed integers
    std::string strReference;         // referenced table of a foreign key
    EHistoricCollation eCollation = kHistoricCollation_None;
};

typedef std::vector<SHistoricRow> HistoricRows;

// Row makers, in the argument order of the data files.
SHistoricRow HistoricForeignKey(const std::string& name, bool bNotNull, bool bUnique,
                                const std::string& referencedTable);
// A collation other than none replaces the text kind's own.
SHistoricRow HistoricText(const std::string& name, bool bNotNull, bool bUnique,
                          EHistoricCollation eCollation = kHistoricCollation_None);
SHistoricRow HistoricTextDefault(const std::string& name, const std::string& defaultText);
SHistoricRow HistoricTextList(const std::string& name, bool bNotNull, bool bUnique,
                              EHistoricCollation eCollation, const std::vector<std::string>& texts);
SHistoricRow HistoricInt(const std::string& name, bool bNotNull, bool bUnique);
SHistoricRow HistoricIntDefault(const std::string& name, TSInt32 nDefault, bool bNotNull, bool bUnique);
SHistoricRow HistoricBool(const std::string& name, bool bNotNull);
SHistoricRow HistoricBoolDefault(const std::string& name, bool bDefault, bool bNotNull);
SHistoricRow HistoricEnum(const std::string& name, bool bNotNull, bool bUnique,
                          const std::vector<TSInt32>& numbers);
SHistoricRow HistoricEnumDefault(const std::string& name, bool bNotNull, bool bUnique, TSInt32 nDefault,
                                 const std::vector<TSInt32>& numbers);
SHistoricRow HistoricDateTime(const std::string& name, bool bNotNull);
SHistoricRow HistoricDateTimeDefault(const std::string& name, bool bNotNull, const std::string& defaultText);
SHistoricRow HistoricGroup(EHistoricRowKind eGroup, bool bFirst = false, bool bSecond = false,
                           const std::string& key = std::string());
SHistoricRow HistoricUnique(const std::vector<std::string>& columns);
SHistoricRow HistoricPlain(EHistoricRowKind eKind);
SHistoricRow HistoricIndex(const std::string& column, bool bUnique);
SHistoricRow HistoricRecord(const std::string& column, int values, const std::string& newKey,
                            const std::string& oldKey);
SHistoricRow HistoricTrigger(const std::string& text);
SHistoricRow HistoricTriggerOf(const std::string& builder, const std::string& text);
SHistoricRow HistoricCompare(const std::string& newKey, const std::string& oldKey, bool bKeepWhenUnchanged,
                             bool bDropOldWhenChanged);
SHistoricRow HistoricWord(const std::string& enumeration, TSInt32 value, const std::string& word);
SHistoricRow HistoricFallbackWord(const std::string& enumeration, TSInt32 value, const std::string& word);

// Value lists the data files compute rather than spell out: the decimal
// texts first..last, and the font-type texts of the types first..last.
std::vector<std::string> HistoricNumberTexts(int first, int last);
std::vector<std::string> HistoricFontTypeTexts(int first, int last);
// "<table>__<column>", and "old_" before a key.
std::string HistoricColumnID(const std::string& table, const std::string& column);
std::string HistoricOldKey(const std::string& key);
// One set-counter trigger of the activation tables: AFTER the event on
// "FontActivation" when the condition holds, one UPDATE of the sets that hold
// the row's face (NEW's, OLD's for a delete), moving "tempActiveFontCount"
// and "permActiveFontCount" by one each as "+", "-" or "" (unmoved) say.
std::string HistoricSetCountTrigger(const std::string& name, const std::string& event, const std::string& condition,
                                    const std::string& tempMove, const std::string& permMove);

// Appends the rows' columns, groups, uniques, indexes and recordings to the
// definition, in row order, after what its base added. Rows that name a
// column the definition lacks are logged under "Database" and skipped; the
// routine reports nothing (a constructor does not fail).
void BuildHistoricTable(GSqliteTableDef& table, const HistoricRows& rows);

// The inherited single blank, one blank, then the trigger rows' texts as
// they stand.
std::string HistoricTriggerSql(const HistoricRows& rows);
// The texts of the trigger rows of one builder, as they stand, in row order.
std::string HistoricTriggerSqlOf(const HistoricRows& rows, const std::string& builder);

// The inherited transformation, then for an update the comparison rows in
// order and the completion; the first failing code is logged and returned.
TUInt32 HistoricTransformSqliteChange(const GSqliteTableDef& table, const HistoricRows& rows,
                                      const SqliteChange& rawChange, boost::shared_ptr<GKVTree>& outData);

// The word of a value of the enumeration; a value without one gives the
// enumeration's fallback word, logged.
std::string HistoricWordForValue(const HistoricRows& rows, const std::string& enumeration, TSInt32 value);
// The value of the first word that equals the text ignoring case; a text
// that matches none gives the fallback value, logged (never a stop).
TSInt32 HistoricValueForWord(const HistoricRows& rows, const std::string& enumeration,
                             const std::string& word);
