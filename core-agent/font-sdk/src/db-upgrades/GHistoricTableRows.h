#pragma once

// The row macros of the layout data files (<version>/GTableLayouts_<version>.def).
//
// A data file holds one section per class, guarded by
// "#ifdef HISTORIC_WANT_<class>", in constructor order: columns, column
// groups, uniques, indexes, recordings; then the class's trigger texts,
// change comparisons and enumeration words. Every row macro becomes one of
// three that the includer defines:
//   HISTORIC_GETTER(getter, name)       a static name getter of the class
//   HISTORIC_COLUMN(getter, name, row)  a column with its getter
//   HISTORIC_ROW(row)                   any other row
// so that the class header declares the getters, and the class's source
// defines them and collects the rows (GHistoricTableClass.inc). Rows name the
// class as HISTORIC_CLASS; columns of bases and groups are reached through
// the getters the class inherits.
//
// Null and unique rules read kNotNull / kNull and kUnique / kNotUnique.

#include "GHistoricTableLayout.h"
#include "GOrchidraRecordedColumn.h"

namespace HistoricRule
{
const bool kNotNull = true;
const bool kNull = false;
const bool kUnique = true;
const bool kNotUnique = false;
}  // namespace HistoricRule

// The rows function of a class, named after it (GHistoricTableClass.inc).
#define HISTORIC_CAT_(a, b) a##b
#define HISTORIC_ROWS_OF(cls) HISTORIC_CAT_(HistoricRowsOf_, cls)

// HISTORIC_SHELL(class, (public bases...), first base's initializer), the
// first row of a class made wholly from its rows (GHistoricTableShell.inc);
// every other pass over the data file defines it as nothing. The rows after
// it add the members such a class answers from its rows:
//   HISTORIC_SHELL_TRIGGERS()   GetCreateTriggerSql(): the trigger rows
//   HISTORIC_SHELL_TRANSFORM()  TransformSqliteChange(): the comparison rows
//   HISTORIC_SHELL_WORDS(EnumType, enumeration, toWord, fromWord)
//                               the static converters of one enumeration's
//                               word rows
//   HISTORIC_SHELL_FROM_WORD(EnumType, enumeration, fromWord)
//                               only the one from a word to its value
//   HISTORIC_SHELL_EVENT_TRIGGERS(base)
//                               the base's triggers, then the insert, update
//                               and delete trigger rows, each with its getter

#define HISTORIC_TABLE(name) HISTORIC_GETTER(GetTableName, name)
#define HISTORIC_NAME(getter, name) HISTORIC_GETTER(getter, name)

#define HISTORIC_FK(getter, name, nn, uq, referencedTable) \
    HISTORIC_COLUMN(getter, name, HistoricForeignKey(HISTORIC_CLASS::getter(), nn, uq, referencedTable))
#define HISTORIC_TEXT(getter, name, nn, uq) \
    HISTORIC_COLUMN(getter, name, HistoricText(HISTORIC_CLASS::getter(), nn, uq))
#define HISTORIC_TEXT_COLLATED(getter, name, nn, uq, collation) \
    HISTORIC_COLUMN(getter, name, HistoricText(HISTORIC_CLASS::getter(), nn, uq, collation))
#define HISTORIC_TEXT_DEFAULT(getter, name, defaultText) \
    HISTORIC_COLUMN(getter, name, HistoricTextDefault(HISTORIC_CLASS::getter(), defaultText))
#define HISTORIC_TEXT_LIST(getter, name, nn, uq, collation, ...)                              \
    HISTORIC_COLUMN(getter, name, HistoricTextList(HISTORIC_CLASS::getter(), nn, uq, collation, \
                                                   std::vector<std::string>{__VA_ARGS__}))
#define HISTORIC_NUMBER_TEXTS(getter, name, nn, uq, collation, first, last)                   \
    HISTORIC_COLUMN(getter, name, HistoricTextList(HISTORIC_CLASS::getter(), nn, uq, collation, \
                                                   HistoricNumberTexts(first, last)))
#define HISTORIC_FONT_TYPES(getter, name, nn, uq, first, last)                                         \
    HISTORIC_COLUMN(getter, name, HistoricTextList(HISTORIC_CLASS::getter(), nn, uq, kHistoricCollation_None, \
                                                   HistoricFontTypeTexts(first, last)))
#define HISTORIC_INT(getter, name, nn, uq) \
    HISTORIC_COLUMN(getter, name, HistoricInt(HISTORIC_CLASS::getter(), nn, uq))
#define HISTORIC_INT_DEFAULT(getter, name, defaultNumber, nn, uq) \
    HISTORIC_COLUMN(getter, name, HistoricIntDefault(HISTORIC_CLASS::getter(), defaultNumber, nn, uq))
#define HISTORIC_BOOL(getter, name, nn) HISTORIC_COLUMN(getter, name, HistoricBool(HISTORIC_CLASS::getter(), nn))
#define HISTORIC_BOOL_DEFAULT(getter, name, defaultValue, nn) \
    HISTORIC_COLUMN(getter, name, HistoricBoolDefault(HISTORIC_CLASS::getter(), defaultValue, nn))
#define HISTORIC_ENUM(getter, name, nn, uq, ...) \
    HISTORIC_COLUMN(getter, name, HistoricEnum(HISTORIC_CLASS::getter(), nn, uq, std::vector<TSInt32>{__VA_ARGS__}))
#define HISTORIC_ENUM_DEFAULT(getter, name, nn, uq, defaultNumber, ...)                          \
    HISTORIC_COLUMN(getter, name, HistoricEnumDefault(HISTORIC_CLASS::getter(), nn, uq, defaultNumber, \
                                                      std::vector<TSInt32>{__VA_ARGS__}))
#define HISTORIC_DATETIME(getter, name, nn) \
    HISTORIC_COLUMN(getter, name, HistoricDateTime(HISTORIC_CLASS::getter(), nn))
#define HISTORIC_DATETIME_DEFAULT(getter, name, nn, defaultText) \
    HISTORIC_COLUMN(getter, name, HistoricDateTimeDefault(HISTORIC_CLASS::getter(), nn, defaultText))

// Column groups of the schema layer, at the place of the row.
#define HISTORIC_SERVER_COLUMNS(includeServerKey) \
    HISTORIC_ROW(HistoricGroup(kHistoricRow_ServerGroup, includeServerKey))
#define HISTORIC_FONT_COUNTS(activeCounts, totalCount) \
    HISTORIC_ROW(HistoricGroup(kHistoricRow_FontCountGroup, activeCounts, totalCount))
#define HISTORIC_UPLOADED_COLUMNS(includeLock, lockKey) \
    HISTORIC_ROW(HistoricGroup(kHistoricRow_UploadedGroup, includeLock, false, lockKey))
#define HISTORIC_CREATED_MODIFIED_COLUMNS() HISTORIC_ROW(HistoricGroup(kHistoricRow_CreatedModifiedGroup))
#define HISTORIC_DELETED_ATTRIBUTE_COLUMNS() HISTORIC_ROW(HistoricGroup(kHistoricRow_DeletedAttributeGroup))
#define HISTORIC_DELETED_RELATIONSHIP_COLUMNS() HISTORIC_ROW(HistoricGroup(kHistoricRow_DeletedRelationshipGroup))

#define HISTORIC_UNIQUE(...) HISTORIC_ROW(HistoricUnique(std::vector<std::string>{__VA_ARGS__}))
#define HISTORIC_CLEAR_UNIQUES() HISTORIC_ROW(HistoricPlain(kHistoricRow_ClearUniques))
#define HISTORIC_CLEAR_RECORDING() HISTORIC_ROW(HistoricPlain(kHistoricRow_ClearRecording))
#define HISTORIC_INDEX(columnGetter, uq) HISTORIC_ROW(HistoricIndex(HISTORIC_CLASS::columnGetter(), uq))
// values: or-ed ERecordedValues; an empty key maps nothing.
#define HISTORIC_RECORD(columnGetter, values, newKey, oldKey) \
    HISTORIC_ROW(HistoricRecord(HISTORIC_CLASS::columnGetter(), values, newKey, oldKey))

// The hand-written trigger statements, verbatim, in order.
#define HISTORIC_TRIGGER(text) HISTORIC_ROW(HistoricTrigger(text))
// One that a trigger builder of the class gives apart as well ("insert").
#define HISTORIC_TRIGGER_OF(builder, text) HISTORIC_ROW(HistoricTriggerOf(builder, text))
// One column comparison of the change transformation, in order.
#define HISTORIC_COMPARE(newKey, oldKey, keepWhenUnchanged, dropOldWhenChanged) \
    HISTORIC_ROW(HistoricCompare(newKey, oldKey, keepWhenUnchanged, dropOldWhenChanged))
// A word of an enumeration, and the one its converters fall back on.
#define HISTORIC_WORD(enumeration, value, word) HISTORIC_ROW(HistoricWord(enumeration, value, word))
#define HISTORIC_FALLBACK_WORD(enumeration, value, word) \
    HISTORIC_ROW(HistoricFallbackWord(enumeration, value, word))
