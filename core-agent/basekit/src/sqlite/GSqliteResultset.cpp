/*
 * Reads a query result cell by cell, by column or as XML, from one of two stores: a table in the
 * layout of sqlite3_get_table, or an owned GSqliteResultTable. CellText hides the difference:
 * table row 0 is the column names and data row r is table row r + 1. The row and column views hold
 * only a pointer to the result set and an offset, so the set must outlive them. Typed reads first
 * try GetOwnedCell for a number and otherwise run the cell's text through the RawValueTo
 * converters, which report a NULL cell as kNullPointer.
 */
#include "GSqliteResultset.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GFileSystemSpec.h"
#include "GLibXML.h"
#include "GLogger.h"
#include "GStringUtils.h"
#include "GSqliteResultTable.h"
#include "GUuid.h"

namespace
{
const char* const kLogId = "Database";
// Stands for a NULL cell in the XML, which sets it apart from an empty text, for which nothing is
// written.
const char* const kNullCellText = "{null}";

// Appends a cell's text escaped for XML. Most cells hold none of the
// escaped characters and go in as they are, without the copies of the
// general escaping, two allocations a cell.
void AppendEscapedCellText(std::string& text, const char* raw)
{
    // Gathered once, on the first call, so that one strpbrk looks for all the escaped characters
    // in a cell.
    static const std::string kEscaped = [] {
        std::string characters;
        for (const auto& pair : GCharactersAndXmlEquivalents::GetSharedInstance().GetPairs())
            characters += pair.character;
        return characters;
    }();
    if (std::strpbrk(raw, kEscaped.c_str()) == nullptr)
        text += raw;
    else
        text += GStringUtils::EscapeRequiredXMLEntities(raw);
}

// SQLite's CURRENT_TIMESTAMP writes "YYYY-MM-DD HH:MM:SS" (UTC); the date
// reader wants the ISO "T" between date and time.
std::string SqliteTimestampToISO8601(const std::string& text)
{
    // The length test comes first because the others index up to 13. "2024-05-06 07:08:09" becomes
    // "2024-05-06T07:08:09"; a text of another shape, such as one that already has the T, is
    // returned as it is. Only the separators are tested, not the digits.
    if (text.size() >= 16 && text[4] == '-' && text[7] == '-' && text[10] == ' ' &&
        text[13] == ':')
    {
        std::string iso(text);
        iso[10] = 'T';
        return iso;
    }
    return text;
}
}  // namespace

// ---------------------------------------------------------------------------
// GSqliteRow

GSqliteRow::GSqliteRow() : m_pResultset(nullptr), m_idxRowOffset(0)
{
}

// The row is a table row, counted with the names as row 0, so the first data row is 1. Nothing is
// checked here; the reads check the offset against the result set's current counts.
TUInt32 GSqliteRow::Set(const GSqliteResultset& resultset, const unsigned int& tableRow)
{
    m_pResultset = &resultset;
    m_idxRowOffset = tableRow;
    return CoreErrorCodes::kSuccess;
}

// A row has as many values as the table has columns. A view that was never set logs and counts as
// empty.
unsigned int GSqliteRow::GetCount() const
{
    if (!m_pResultset)
    {
        CHK_NULL_LOG(GLogger::kLoggingLevel_Debug, kLogId, m_pResultset, CoreErrorCodes::kNullPointer);
        return 0;
    }
    return m_pResultset->m_uiCols;
}

TUInt32 GSqliteRow::GetRawValueByIndex(const unsigned int& column, char*& value) const
{
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, m_pResultset, CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, column >= m_pResultset->m_uiCols,
             CoreErrorCodes::kInvalidParam);
    // Table rows start at 1 for data, so the last valid one equals the row count: with 3 rows,
    // offsets 1 to 3 are data and 4 is refused.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_idxRowOffset > m_pResultset->m_uiRows,
             CoreErrorCodes::kError);
    // A NULL cell is a success with a null value, so callers must test the pointer. The text
    // belongs to the result set. For an integer cell of an owned table this read stores the
    // rendered text in the table.
    value = m_pResultset->CellText(m_idxRowOffset, column);
    return CoreErrorCodes::kSuccess;
}

// The name is resolved to an index first, so the row and column checks of the read by index apply
// here as well.
TUInt32 GSqliteRow::GetRawValueByName(const std::string& columnName, char*& value) const
{
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, m_pResultset, CoreErrorCodes::kNullPointer);
    unsigned int column = 0;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, m_pResultset->GetColumnIndex(columnName, column));
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetRawValueByIndex(column, value));
    return CoreErrorCodes::kSuccess;
}

// ---------------------------------------------------------------------------
// GSqliteColumn

GSqliteColumn::GSqliteColumn() : m_pResultset(nullptr), m_idxColumnOffset(0)
{
}

// Unlike a row view's offset, this one is counted from 0. It is not checked here, so each read
// tests it against the column count.
TUInt32 GSqliteColumn::Set(const GSqliteResultset& resultset, const unsigned int& column)
{
    m_pResultset = &resultset;
    m_idxColumnOffset = column;
    return CoreErrorCodes::kSuccess;
}

unsigned int GSqliteColumn::GetCount() const
{
    if (!m_pResultset)
    {
        CHK_NULL_LOG(GLogger::kLoggingLevel_Debug, kLogId, m_pResultset, CoreErrorCodes::kNullPointer);
        return 0;
    }
    return m_pResultset->m_uiRows;
}

TUInt32 GSqliteColumn::GetRawValueByIndex(const unsigned int& row, char*& value) const
{
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, m_pResultset, CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, row >= m_pResultset->m_uiRows,
             CoreErrorCodes::kIndexOutOfRange);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_idxColumnOffset >= m_pResultset->m_uiCols,
             CoreErrorCodes::kError);
    // The caller's row is a data row counted from 0; adding 1 steps over the names.
    value = m_pResultset->CellText(row + 1, m_idxColumnOffset);
    return CoreErrorCodes::kSuccess;
}

// The loop behind all the GetValuesAs methods; convert turns one cell's text into one element. The
// container is emptied first, even when the view was never set. The first NULL cell or failed
// conversion ends the loop with its error, and the values of the rows before it stay in the
// container.
template <typename TContainer, typename TConvert>
TUInt32 GSqliteColumn::Extract(TContainer& values, TConvert convert) const
{
    values.clear();
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, m_pResultset, CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_idxColumnOffset >= m_pResultset->m_uiCols,
             CoreErrorCodes::kError);
    for (unsigned int row = 0; row < m_pResultset->m_uiRows; ++row)
    {
        char scratch[GSqliteResultTable::kIntegerTextSize];
        // The text may lie in scratch, which the next row reuses, so a converter must copy what it
        // needs and keep no pointer.
        char* raw = m_pResultset->ConversionText(row + 1, m_idxColumnOffset, scratch);
        // Tested before the conversion, as ConvertUuid builds a std::string from the pointer and
        // that must not be null.
        if (!raw)
            return CoreErrorCodes::kNullPointer;
        typename TContainer::value_type value{};
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, convert(raw, value));
        // Inserting at the end suits both kinds of container: a vector appends, a set takes the
        // position as a hint and drops duplicates. Cells 5, 3, 5 give the vector 5, 3, 5 and the
        // set 3, 5.
        values.insert(values.end(), value);
    }
    return CoreErrorCodes::kSuccess;
}

namespace
{
TUInt32 ConvertUuid(char* const& raw, GUuid& value)
{
    // Starts from the empty UUID, so the outcome rests on this cell's text alone.
    value = GUuid(GUuid::kEmptyUuid);
    return value.Set(std::string(raw));
}

TUInt32 ConvertString(char* const& raw, std::string& value)
{
    return GSqliteResultset::RawValueToUTF8String(raw, value);
}
}  // namespace

TUInt32 GSqliteColumn::GetValuesAsTUInt32Vector(std::vector<TUInt32>& values) const
{
    return Extract(values, &GSqliteResultset::RawValueToTUInt32);
}

TUInt32 GSqliteColumn::GetValuesAsTUInt64Vector(std::vector<TUInt64>& values) const
{
    return Extract(values, &GSqliteResultset::RawValueToTUInt64);
}

TUInt32 GSqliteColumn::GetValuesAsTUInt32Set(std::set<TUInt32>& values) const
{
    return Extract(values, &GSqliteResultset::RawValueToTUInt32);
}

TUInt32 GSqliteColumn::GetValuesAsGUuidVector(std::vector<GUuid>& values) const
{
    return Extract(values, &ConvertUuid);
}

TUInt32 GSqliteColumn::GetValuesAsGUuidSet(std::set<GUuid>& values) const
{
    return Extract(values, &ConvertUuid);
}

TUInt32 GSqliteColumn::GetValuesAsTUTF8StringVector(std::vector<std::string>& values) const
{
    return Extract(values, &ConvertString);
}

TUInt32 GSqliteColumn::GetValuesAsTUTF8StringSet(std::set<std::string>& values) const
{
    return Extract(values, &ConvertString);
}

// ---------------------------------------------------------------------------
// GSqliteResultset: table

GSqliteResultset::GSqliteResultset() : m_pSqliteTable(nullptr), m_uiRows(0), m_uiCols(0)
{
}

GSqliteResultset::~GSqliteResultset()
{
    FreeTable();
}

// Each store is freed in its own way: the plain table by SQLite, which allocated it, the owned one
// by its unique_ptr. The counts drop to 0 with them, so views still bound to this result set have
// their reads refused by the range checks.
void GSqliteResultset::FreeTable()
{
    if (m_pSqliteTable)
        sqlite3_free_table(m_pSqliteTable);
    m_pSqliteTable = nullptr;
    m_spTable.reset();
    m_uiRows = 0;
    m_uiCols = 0;
}

TUInt32 GSqliteResultset::Initialize(char** ppTable, unsigned int uiRows, unsigned int uiCols)
{
    // Tested before FreeTable, so a null table is refused and the present result stays.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, ppTable, CoreErrorCodes::kInvalidParam);
    FreeTable();
    // From here on this object owns the table and frees it with sqlite3_free_table, so it must
    // come from sqlite3_get_table. It holds (uiRows + 1) * uiCols pointers, the names first.
    m_pSqliteTable = ppTable;
    m_uiRows = uiRows;
    m_uiCols = uiCols;
    return CoreErrorCodes::kSuccess;
}

// Concerns the whole process, not one result set. Tables still in use keep their blocks, as the
// pool holds only blocks that were given back.
void GSqliteResultset::ReleasePooledMemory()
{
    GSqliteResultTable::ReleasePooledBlocks();
}

// The table must not be null. Its counts are copied before the move, which leaves spTable empty;
// rows added to the table later would not be counted here.
void GSqliteResultset::InitializeOwned(std::unique_ptr<GSqliteResultTable> spTable)
{
    FreeTable();
    m_uiRows = spTable->GetRows();
    m_uiCols = spTable->GetCols();
    m_spTable = std::move(spTable);
}

// No range check: callers test row and column first, and one of the two stores must be present.
// With 3 columns, table row 2 and column 1 is entry 2 * 3 + 1 = 7 of the plain table, but cell (2
// - 1) * 3 + 1 = 4 of the owned one, which keeps its names apart. The cast comes before the
// multiplication so that the product is not formed in unsigned int.
char* GSqliteResultset::CellText(unsigned int tableRow, unsigned int column) const
{
    if (m_pSqliteTable)
        return m_pSqliteTable[static_cast<size_t>(tableRow) * m_uiCols + column];
    if (tableRow == 0)
        return m_spTable->GetColumnName(column);
    return m_spTable->GetText(static_cast<size_t>(tableRow - 1) * m_uiCols + column);
}

// Like CellText, but an integer cell is rendered into the caller's buffer instead of the table's
// arena, so walking a large result adds no memory and leaves the cells as integers. The pointer
// returned may be scratch itself and is then good only as long as that buffer.
char* GSqliteResultset::ConversionText(unsigned int tableRow, unsigned int column,
                                       char (&scratch)[GSqliteResultTable::kIntegerTextSize]) const
{
    bool bInteger = false;
    TSInt64 n = 0;
    char* text = nullptr;
    // Row 0 is tested first, as tableRow - 1 would wrap to the largest unsigned value. The names
    // and the plain table go on to CellText.
    if (tableRow == 0 || !GetOwnedCell(tableRow - 1, column, bInteger, n, text))
        return CellText(tableRow, column);
    if (!bInteger)
        return text;
    GSqliteResultTable::FormatInteger(n, scratch);
    return scratch;
}

// False means that there is no owned table or that the position is out of range, and not that the
// cell is NULL. A NULL cell gives true, with bInteger false and a null text.
bool GSqliteResultset::GetOwnedCell(unsigned int row, unsigned int column, bool& bInteger, TSInt64& n,
                                    char*& text) const
{
    if (!m_spTable || row >= m_uiRows || column >= m_uiCols)
        return false;
    const GSqliteResultTable::ECellType type =
        m_spTable->GetCell(static_cast<size_t>(row) * m_uiCols + column, n, text);
    bInteger = type == GSqliteResultTable::kCell_Integer;
    // Number and pointer share one union, so for an integer cell holding 5 the text member would
    // be a pointer made of the bits of 5. It is cleared so that nobody follows it.
    if (type != GSqliteResultTable::kCell_Text)
        text = nullptr;
    return true;
}

// Both stores match the exact name, case included, and give the first of several equal columns.
// The column is left untouched when nothing matches.
bool GSqliteResultset::FindColumn(const std::string& name, unsigned int& column) const
{
    if (m_spTable)
        return m_spTable->FindColumn(name, column);
    if (!m_pSqliteTable)
        return false;
    for (unsigned int i = 0; i < m_uiCols; ++i)
    {
        // A null name is stepped over, because comparing a std::string with a null pointer is
        // undefined.
        if (m_pSqliteTable[i] && name == m_pSqliteTable[i])
        {
            column = i;
            return true;
        }
    }
    return false;
}

void GSqliteResultset::Release()
{
    if (HasTable())
        FreeTable();
}

std::vector<std::string> GSqliteResultset::GetColumnNames() const
{
    std::vector<std::string> names;
    if (!HasTable())
    {
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Debug, kLogId, HasTable(), CoreErrorCodes::kNullPointer);
        return names;
    }
    for (unsigned int i = 0; i < m_uiCols; ++i)
    {
        const char* name = CellText(0, i);
        // A null name becomes an empty string instead of being left out, so positions in the list
        // stay equal to column indexes.
        names.push_back(name ? name : "");
    }
    return names;
}

// The three failures have different codes: kInvalidParam for an empty name, kNullPointer without a
// table and kNotFound for an unknown name. The index is set only on success.
TUInt32 GSqliteResultset::GetColumnIndex(const std::string& name, unsigned int& index) const
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !name.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, HasTable(), CoreErrorCodes::kNullPointer);
    if (FindColumn(name, index))
        return CoreErrorCodes::kSuccess;
    const bool bColumnNotFound = true;
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, bColumnNotFound, CoreErrorCodes::kNotFound);
    return CoreErrorCodes::kNotFound;
}

// Turns the caller's row, counted from 0, into a table row: of 3 rows, 0 to 2 are accepted and
// become 1 to 3. On a bad row the view is left as it was.
TUInt32 GSqliteResultset::GetRowByIndex(const unsigned int& row, GSqliteRow& outRow) const
{
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, row >= m_uiRows, CoreErrorCodes::kIndexOutOfRange);
    outRow.Set(*this, row + 1);
    return CoreErrorCodes::kSuccess;
}

// The view is bound only after the name was found, so a failed look-up does not change it.
TUInt32 GSqliteResultset::GetColumnByName(const std::string& name, GSqliteColumn& outColumn) const
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !name.empty(), CoreErrorCodes::kInvalidParam);
    unsigned int index = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetColumnIndex(name, index));
    outColumn.Set(*this, index);
    return CoreErrorCodes::kSuccess;
}

// The row view is a temporary, but the pointer it yields refers to the result set's own text and
// outlives it.
TUInt32 GSqliteResultset::GetRawValue(unsigned int row, unsigned int column, char*& value) const
{
    GSqliteRow rowView;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetRowByIndex(row, rowView));
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, rowView.GetRawValueByIndex(column, value));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteResultset::GetRawValue(unsigned int row, const std::string& column, char*& value) const
{
    GSqliteRow rowView;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetRowByIndex(row, rowView));
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, rowView.GetRawValueByName(column, value));
    return CoreErrorCodes::kSuccess;
}

// ---------------------------------------------------------------------------
// Converters

TUInt32 GSqliteResultset::RawValueToTUInt32(char* const& raw, TUInt32& value)
{
    // Only null is an error. A text without leading digits reads as 0, and the cast below keeps
    // the low 32 bits: "4294967297" gives 1.
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, raw, CoreErrorCodes::kNullPointer);
    // strtoull: blanks, sign, digits; "-1" wraps, overflow saturates.
    value = static_cast<TUInt32>(std::strtoull(raw, nullptr, 10));
    return CoreErrorCodes::kSuccess;
}

// Keeps the low 16 bits of the 32-bit reading, so "65537" gives 1 and no range error is reported.
TUInt32 GSqliteResultset::RawValueToTUInt16(char* const& raw, TUInt16& value)
{
    TUInt32 wide = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RawValueToTUInt32(raw, wide));
    value = static_cast<TUInt16>(wide);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteResultset::RawValueToSInt32(char* const& raw, TSInt32& value)
{
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, raw, CoreErrorCodes::kNullPointer);
    // Going through the unsigned type keeps the low 32 bits: "4294967295" gives -1 and
    // "2147483648" gives -2147483648. A number beyond 64 bits first saturates at the limit of
    // strtoll.
    value = static_cast<TSInt32>(static_cast<TUInt32>(std::strtoll(raw, nullptr, 10)));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteResultset::RawValueToSInt16(char* const& raw, TSInt16& value)
{
    TSInt32 wide = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RawValueToSInt32(raw, wide));
    // The same cut to 16 bits: "40000" gives 40000 - 65536 = -25536.
    value = static_cast<TSInt16>(static_cast<TUInt16>(wide));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteResultset::RawValueToTUInt64(char* const& raw, TUInt64& value)
{
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, raw, CoreErrorCodes::kNullPointer);
    // SQLite's integers are signed, so the text is read as a signed number and its bits are kept:
    // a stored -1 comes out as 18446744073709551615.
    value = static_cast<TUInt64>(GStringUtils::UTF8StringToSInt64(raw));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteResultset::RawValueToBool(char* const& raw, bool& value)
{
    // Set before the checks, so a failed read leaves false and not the caller's old value.
    value = false;
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, raw, CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, std::strlen(raw) != 1,
             CoreErrorCodes::kInvalidParam);
    // Exactly one character gets here, and any but '0' is true, a letter included. An empty text
    // or "10" was refused above.
    value = raw[0] != '0';
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteResultset::RawValueToUTF8String(char* const& raw, std::string& value)
{
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, raw, CoreErrorCodes::kNullPointer);
    // The copy ends at the first NUL, so a blob with a zero byte inside comes out shortened.
    value = raw;
    return CoreErrorCodes::kSuccess;
}

// ---------------------------------------------------------------------------
// Typed reads

namespace
{
// An adapter for the typed read below: a reference to unsigned long long does not bind to TUInt64
// where the two are different types, so the value passes through a local.
TUInt32 RawValueToULongLong(char* const& raw, unsigned long long& value)
{
    TUInt64 v = 0;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GSqliteResultset::RawValueToTUInt64(raw, v));
    value = v;
    return CoreErrorCodes::kSuccess;
}

// Gives a string read the same text as the conversion would, without storing it in the table.
void AssignDecimal(std::string& value, TSInt64 n)
{
    char digits[GSqliteResultTable::kIntegerTextSize];
    GSqliteResultTable::FormatInteger(n, digits);
    value = digits;
}
}  // namespace

// Each read takes an integer cell straight from its number, with exactly the
// result that converting its decimal text would give (FROM_INTEGER, false
// where that conversion fails), and any other cell through its text. A bad
// row, column or name goes the checked way, with its log lines.
#define GSQLITE_RESULTSET_GETVALUE(TYPE, CONVERT, FROM_INTEGER)                                  \
    TUInt32 GSqliteResultset::GetValue(unsigned int row, unsigned int column, TYPE& value) const \
    {                                                                                            \
        bool bInteger = false;                                                                   \
        TSInt64 n = 0;                                                                           \
        char* raw = nullptr;                                                                     \
        char scratch[GSqliteResultTable::kIntegerTextSize];                                      \
        if (GetOwnedCell(row, column, bInteger, n, raw))                                         \
        {                                                                                        \
            if (bInteger && (FROM_INTEGER))                                                      \
                return CoreErrorCodes::kSuccess;                                                 \
            if (bInteger)                                                                        \
            {                                                                                    \
                GSqliteResultTable::FormatInteger(n, scratch);                                   \
                raw = scratch;                                                                   \
            }                                                                                    \
        }                                                                                        \
        else if (row < m_uiRows && column < m_uiCols)                                            \
            raw = CellText(row + 1, column);                                                     \
        else                                                                                     \
            CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetRawValue(row, column, raw));        \
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CONVERT(raw, value));                      \
        return CoreErrorCodes::kSuccess;                                                         \
    }                                                                                            \
    TUInt32 GSqliteResultset::GetValue(unsigned int row, const std::string& column,             \
                                       TYPE& value) const                                        \
    {                                                                                            \
        unsigned int index = 0;                                                                  \
        if (row < m_uiRows && FindColumn(column, index))                                         \
            return GetValue(row, index, value);                                                  \
        char* raw = nullptr;                                                                     \
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetRawValue(row, column, raw));            \
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CONVERT(raw, value));                      \
        return CoreErrorCodes::kSuccess;                                                         \
    }

// The third argument is an expression over the macro's own n and value; its final true says that
// the number was taken. The casts repeat what the converters do to the text: for n = -1 strtoull
// wraps "-1" and the cut leaves 4294967295, as does the cast here, and 4294967297 gives 1 both
// ways. In the bool read 7 gives true at once, while 10 makes the expression false, is rendered as
// "10" and fails in RawValueToBool with its usual error.
GSQLITE_RESULTSET_GETVALUE(unsigned int, RawValueToTUInt32,
                           (value = static_cast<unsigned int>(static_cast<TUInt64>(n)), true))
GSQLITE_RESULTSET_GETVALUE(unsigned short, RawValueToTUInt16,
                           (value = static_cast<unsigned short>(static_cast<TUInt64>(n)), true))
GSQLITE_RESULTSET_GETVALUE(int, RawValueToSInt32,
                           (value = static_cast<int>(static_cast<TUInt32>(static_cast<TUInt64>(n))), true))
GSQLITE_RESULTSET_GETVALUE(unsigned long long, RawValueToULongLong,
                           (value = static_cast<unsigned long long>(n), true))
// Only a one-digit text reads as a bool.
GSQLITE_RESULTSET_GETVALUE(bool, RawValueToBool, (n >= 0 && n <= 9 && ((value = n != 0), true)))
GSQLITE_RESULTSET_GETVALUE(std::string, RawValueToUTF8String, (AssignDecimal(value, n), true))
#undef GSQLITE_RESULTSET_GETVALUE

TUInt32 GSqliteResultset::GetValue(unsigned int row, unsigned int column, GUuid& value) const
{
    // The cell is read as a string first, so a NULL cell ends the call with kNullPointer before
    // the caller's UUID is touched.
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetValue(row, column, text));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value.Set(text));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteResultset::GetValue(unsigned int row, const std::string& column, GUuid& value) const
{
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetValue(row, column, text));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value.Set(text));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteResultset::GetValue(unsigned int row, unsigned int column,
                                   GFileSystemSpec& value) const
{
    // Goes through the string read as well, so an integer cell arrives here as its decimal text
    // and a NULL cell never reaches SetFullPath.
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetValue(row, column, text));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value.SetFullPath(text));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteResultset::GetValue(unsigned int row, const std::string& column,
                                   GFileSystemSpec& value) const
{
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetValue(row, column, text));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value.SetFullPath(text));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteResultset::GetValue(unsigned int row, unsigned int column, GDateTime& value) const
{
    // The text passes through SqliteTimestampToISO8601, so a column filled by CURRENT_TIMESTAMP
    // and one holding ISO text with a T both reach the date reader in the same form. An integer
    // cell is handed over as plain digits.
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetValue(row, column, text));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            value.SetFromISO8601String(SqliteTimestampToISO8601(text)));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteResultset::GetValue(unsigned int row, const std::string& column,
                                   GDateTime& value) const
{
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetValue(row, column, text));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            value.SetFromISO8601String(SqliteTimestampToISO8601(text)));
    return CoreErrorCodes::kSuccess;
}

// ---------------------------------------------------------------------------
// Column extraction

namespace
{
template <typename TContainer, typename TMember>
TUInt32 ExtractByName(const GSqliteResultset& rs, const std::string& name, TContainer& values,
                      TMember member, GLogger::LoggingLevel lookupLevel)
{
    // Emptied before the look-up, so a missing column leaves an empty container and not the values
    // of an earlier call.
    values.clear();
    GSqliteColumn column;
    // The level applies to the line logged here for a failed look-up; the code returned is the
    // same at either level.
    CHK_ERR(lookupLevel, kLogId, rs.GetColumnByName(name, column));
    // The member is the GSqliteColumn method whose parameter has the container's type, so one
    // template serves the vectors and the sets.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, (column.*member)(values));
    return CoreErrorCodes::kSuccess;
}

template <typename TContainer, typename TMember>
TUInt32 ExtractByIndex(const GSqliteResultset& rs, const unsigned int& index, TContainer& values,
                       TMember member)
{
    // GSqliteColumn::Set accepts any index, so it is tested before the view is made. A bad index
    // returns here with the container as the caller passed it, as it is Extract that empties it.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, index >= rs.GetColumnCount(),
             CoreErrorCodes::kInvalidParam);
    GSqliteColumn column;
    column.Set(rs, index);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, (column.*member)(values));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GSqliteResultset::GetColumnAsTUInt32Vector(const std::string& name,
                                                   std::vector<TUInt32>& values) const
{
    return ExtractByName(*this, name, values, &GSqliteColumn::GetValuesAsTUInt32Vector,
                         GLogger::kLoggingLevel_Debug);
}

TUInt32 GSqliteResultset::GetColumnAsTUInt32Vector(const unsigned int& index,
                                                   std::vector<TUInt32>& values) const
{
    return ExtractByIndex(*this, index, values, &GSqliteColumn::GetValuesAsTUInt32Vector);
}

TUInt32 GSqliteResultset::GetColumnAsTUInt64Vector(const std::string& name,
                                                   std::vector<TUInt64>& values) const
{
    return ExtractByName(*this, name, values, &GSqliteColumn::GetValuesAsTUInt64Vector,
                         GLogger::kLoggingLevel_Error);
}

TUInt32 GSqliteResultset::GetColumnAsTUInt64Vector(const unsigned int& index,
                                                   std::vector<TUInt64>& values) const
{
    return ExtractByIndex(*this, index, values, &GSqliteColumn::GetValuesAsTUInt64Vector);
}

TUInt32 GSqliteResultset::GetColumnAsGUuidVector(const std::string& name,
                                                 std::vector<GUuid>& values) const
{
    return ExtractByName(*this, name, values, &GSqliteColumn::GetValuesAsGUuidVector,
                         GLogger::kLoggingLevel_Debug);
}

TUInt32 GSqliteResultset::GetColumnAsGUuidVector(const unsigned int& index,
                                                 std::vector<GUuid>& values) const
{
    return ExtractByIndex(*this, index, values, &GSqliteColumn::GetValuesAsGUuidVector);
}

TUInt32 GSqliteResultset::GetColumnAsGUuidSet(const std::string& name, std::set<GUuid>& values) const
{
    // Rows with equal UUIDs collapse into one element, so the size of the set may be below the row
    // count.
    return ExtractByName(*this, name, values, &GSqliteColumn::GetValuesAsGUuidSet,
                         GLogger::kLoggingLevel_Error);
}

TUInt32 GSqliteResultset::GetColumnAsGUuidSet(const unsigned int& index,
                                              std::set<GUuid>& values) const
{
    // ExtractByIndex returns on a bad index before anything empties the container, so the set is
    // cleared here to come back empty in that case too.
    values.clear();
    return ExtractByIndex(*this, index, values, &GSqliteColumn::GetValuesAsGUuidSet);
}

TUInt32 GSqliteResultset::GetColumnAsTUTF8StringVector(const std::string& name,
                                                       std::vector<std::string>& values) const
{
    return ExtractByName(*this, name, values, &GSqliteColumn::GetValuesAsTUTF8StringVector,
                         GLogger::kLoggingLevel_Debug);
}

TUInt32 GSqliteResultset::GetColumnAsTUTF8StringSet(const std::string& name,
                                                    std::set<std::string>& values) const
{
    return ExtractByName(*this, name, values, &GSqliteColumn::GetValuesAsTUTF8StringSet,
                         GLogger::kLoggingLevel_Debug);
}

TUInt32 GSqliteResultset::GetColumnAsTUInt32Set(const std::string& name,
                                                std::set<TUInt32>& values) const
{
    return ExtractByName(*this, name, values, &GSqliteColumn::GetValuesAsTUInt32Set,
                         GLogger::kLoggingLevel_Error);
}

void GSqliteResultset::LogEnumFailure(TUInt32 err)
{
    // A NULL cell is a missing value, not a broken one: the inner read has
    // already logged it at Debug.
    if (err != CoreErrorCodes::kNullPointer)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
}

// ---------------------------------------------------------------------------
// XML

TUInt32 GSqliteResultset::SetFromXMLNode(GLibXMLNode /*node*/)
{
    // The node is ignored and the result set stays as it is: a result can be written as XML but
    // not read back.
    return CoreErrorCodes::kNotImplemented;
}

// Writes one results-set element with the row count, in it a row element for each row, and in that
// a column element with its name for each cell. The prefix goes before every tag name exactly as
// given. Write errors show only in the state of the stream, which the caller has to test.
std::ostream& GSqliteResultset::WriteToXMLStream(std::ostream& stream, std::string prefix,
                                                 bool bLineBreaks, short indentDepth) const
{
    // The text gathers in a buffer that goes out in large pieces and is
    // flushed once at the end: a flush per line made a write call per line,
    // a quarter of the time of a large result set.
    static constexpr size_t kChunkBytes = 64 * 1024;
    std::string text;
    // The size is tested only after a line was added, so the buffer runs past the chunk size by
    // part of a line. The extra 4096 bytes take up the usual overrun without a new allocation; a
    // larger cell just makes the buffer grow.
    text.reserve(kChunkBytes + 4096);
    // The caller's depth counts only with line breaks. Testing for more than 0 also keeps a
    // negative depth from turning into a huge length in the cast.
    const std::string indent =
        (bLineBreaks && indentDepth > 0) ? std::string(static_cast<size_t>(indentDepth), '\t')
                                         : std::string();
    // Ends a line and sends the buffer out once it holds 65536 bytes or more. As this happens only
    // at line ends, a tag or cell is never split between two writes.
    auto endLine = [&]() {
        if (bLineBreaks)
            text += '\n';
        if (text.size() >= kChunkBytes)
        {
            stream.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    };
    const std::string& safePrefix = prefix;

    // Column names come from the query (aliases, expressions): escaped like texts.
    // Read only when there are rows, as an empty set may have no header.
    std::vector<std::string> columnOpenings(m_uiRows > 0 ? m_uiCols : 0);
    // The opening tags are built once for each column, so a name is escaped once and not again for
    // every row.
    for (unsigned int col = 0; col < columnOpenings.size(); ++col)
    {
        // A column without a name gets an empty name attribute, as a std::string must not be built
        // from null.
        const char* name = CellText(0, col) ? CellText(0, col) : "";
        columnOpenings[col] =
            indent + "\t\t<" + safePrefix + "column name=\"" + GStringUtils::EscapeRequiredXMLEntities(name) + "\">";
    }

    text += indent + "<" + safePrefix + "results-set row-count=\"" + std::to_string(m_uiRows) + "\"> ";
    endLine();
    for (unsigned int row = 0; row < m_uiRows; ++row)
    {
        text += indent;
        text += "\t<";
        text += safePrefix;
        text += "row> ";
        endLine();
        for (unsigned int col = 0; col < m_uiCols; ++col)
        {
            // With its own buffer for digits, writing the XML leaves integer cells as numbers and
            // the table at its size.
            char scratch[GSqliteResultTable::kIntegerTextSize];
            const char* raw = ConversionText(row + 1, col, scratch);
            text += columnOpenings[col];
            if (raw)
                AppendEscapedCellText(text, raw);
            else
                text += kNullCellText;
            text += "</";
            text += safePrefix;
            text += "column> ";
            endLine();
        }
        text += indent;
        text += "\t</";
        text += safePrefix;
        text += "row> ";
        endLine();
    }
    text += indent + "</" + safePrefix + "results-set> ";
    endLine();
    // Sends what is left since the last full chunk; for a small result this is the only write.
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Without line breaks the flush is left to the owner of the stream.
    if (bLineBreaks)
        stream.flush();
    return stream;
}
