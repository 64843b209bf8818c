#pragma once

// GSqliteResultset: the whole result of one query, read cell by cell as
// typed values. Seen as a table of UTF-8 texts (row-major, the first row
// holding the column names, SQL NULL as a null pointer); a result from the
// statement executor keeps each cell in its SQLite type, and every reading
// gives what reading the cell's text would give.
//
// Contract:
// - Reads never crash on bad indexes or NULL cells: they return a code and
//   leave the output as it was (a bool read sets false first).
// - Raw text pointers point into the table and stay valid until Release,
//   the next Initialize or destruction.
// - GSqliteRow and GSqliteColumn are light views that re-read the table on
//   every access, so a view taken before Release fails its bounds checks
//   afterwards instead of reading freed memory. A view must not outlive its
//   result set.
// - A result set belongs to the thread that filled it; no locks.

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "GTypes.h"

class GUuid;
class GFileSystemSpec;
class GDateTime;
class GLibXMLNode;
class GSqliteResultset;
class GSqliteResultTable;

class GSqliteRow
{
public:
    GSqliteRow();
    // `tableRow` is the data row + 1 (the header row counts as 0).
    TUInt32 Set(const GSqliteResultset& resultset, const unsigned int& tableRow);
    unsigned int GetCount() const;
    TUInt32 GetRawValueByIndex(const unsigned int& column, char*& value) const;
    TUInt32 GetRawValueByName(const std::string& columnName, char*& value) const;

private:
    const GSqliteResultset* m_pResultset;
    unsigned int m_idxRowOffset;
};

class GSqliteColumn
{
public:
    GSqliteColumn();
    TUInt32 Set(const GSqliteResultset& resultset, const unsigned int& column);
    unsigned int GetCount() const;
    TUInt32 GetRawValueByIndex(const unsigned int& row, char*& value) const;

    TUInt32 GetValuesAsTUInt32Vector(std::vector<TUInt32>& values) const;
    TUInt32 GetValuesAsTUInt64Vector(std::vector<TUInt64>& values) const;
    TUInt32 GetValuesAsTUInt32Set(std::set<TUInt32>& values) const;
    TUInt32 GetValuesAsGUuidVector(std::vector<GUuid>& values) const;
    TUInt32 GetValuesAsGUuidSet(std::set<GUuid>& values) const;
    TUInt32 GetValuesAsTUTF8StringVector(std::vector<std::string>& values) const;
    TUInt32 GetValuesAsTUTF8StringSet(std::set<std::string>& values) const;

private:
    template <typename TContainer, typename TConvert>
    TUInt32 Extract(TContainer& values, TConvert convert) const;

    const GSqliteResultset* m_pResultset;
    unsigned int m_idxColumnOffset;
};

class GSqliteResultset : private boost::noncopyable
{
public:
    GSqliteResultset();
    virtual ~GSqliteResultset();

    // Takes over a table made by sqlite3_get_table (freed with
    // sqlite3_free_table); a table already held is freed first. A null table
    // is refused with kInvalidParam and nothing changes.
    TUInt32 Initialize(char** ppTable, unsigned int uiRows, unsigned int uiCols);
    void Release();

    unsigned int GetRowCount() const { return m_uiRows; }
    unsigned int GetColumnCount() const { return m_uiCols; }
    std::vector<std::string> GetColumnNames() const;
    // First column whose name equals `name` byte for byte.
    TUInt32 GetColumnIndex(const std::string& name, unsigned int& index) const;

    TUInt32 GetRowByIndex(const unsigned int& row, GSqliteRow& outRow) const;
    TUInt32 GetColumnByName(const std::string& name, GSqliteColumn& outColumn) const;

    // A NULL cell gives a null pointer and success.
    TUInt32 GetRawValue(unsigned int row, unsigned int column, char*& value) const;
    TUInt32 GetRawValue(unsigned int row, const std::string& column, char*& value) const;

    TUInt32 GetValue(unsigned int row, unsigned int column, unsigned int& value) const;
    TUInt32 GetValue(unsigned int row, const std::string& column, unsigned int& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, unsigned short& value) const;
    TUInt32 GetValue(unsigned int row, const std::string& column, unsigned short& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, int& value) const;
    TUInt32 GetValue(unsigned int row, const std::string& column, int& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, unsigned long long& value) const;
    TUInt32 GetValue(unsigned int row, const std::string& column, unsigned long long& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, bool& value) const;
    TUInt32 GetValue(unsigned int row, const std::string& column, bool& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, std::string& value) const;
    TUInt32 GetValue(unsigned int row, const std::string& column, std::string& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, GUuid& value) const;
    TUInt32 GetValue(unsigned int row, const std::string& column, GUuid& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, GFileSystemSpec& value) const;
    TUInt32 GetValue(unsigned int row, const std::string& column, GFileSystemSpec& value) const;
    // Reads ISO 8601 texts and SQLite's "YYYY-MM-DD HH:MM:SS" timestamps.
    TUInt32 GetValue(unsigned int row, unsigned int column, GDateTime& value) const;
    TUInt32 GetValue(unsigned int row, const std::string& column, GDateTime& value) const;

    TUInt32 GetColumnAsTUInt32Vector(const std::string& name, std::vector<TUInt32>& values) const;
    TUInt32 GetColumnAsTUInt32Vector(const unsigned int& index, std::vector<TUInt32>& values) const;
    TUInt32 GetColumnAsTUInt64Vector(const std::string& name, std::vector<TUInt64>& values) const;
    TUInt32 GetColumnAsTUInt64Vector(const unsigned int& index, std::vector<TUInt64>& values) const;
    TUInt32 GetColumnAsGUuidVector(const std::string& name, std::vector<GUuid>& values) const;
    TUInt32 GetColumnAsGUuidVector(const unsigned int& index, std::vector<GUuid>& values) const;
    TUInt32 GetColumnAsGUuidSet(const std::string& name, std::set<GUuid>& values) const;
    TUInt32 GetColumnAsGUuidSet(const unsigned int& index, std::set<GUuid>& values) const;
    TUInt32 GetColumnAsTUTF8StringVector(const std::string& name, std::vector<std::string>& values) const;
    TUInt32 GetColumnAsTUTF8StringSet(const std::string& name, std::set<std::string>& values) const;
    TUInt32 GetColumnAsTUInt32Set(const std::string& name, std::set<TUInt32>& values) const;

    // Frees the memory that finished result sets keep for the next ones,
    // for a process that goes idle; from any thread.
    static void ReleasePooledMemory();

    static TUInt32 RawValueToTUInt32(char* const& raw, TUInt32& value);
    static TUInt32 RawValueToTUInt16(char* const& raw, TUInt16& value);
    static TUInt32 RawValueToSInt32(char* const& raw, TSInt32& value);
    static TUInt32 RawValueToSInt16(char* const& raw, TSInt16& value);
    static TUInt32 RawValueToTUInt64(char* const& raw, TUInt64& value);
    static TUInt32 RawValueToBool(char* const& raw, bool& value);
    static TUInt32 RawValueToUTF8String(char* const& raw, std::string& value);

    // Reads the cell as a signed 32-bit number and stores it as T. A NULL
    // cell returns kNullPointer without a log line of its own.
    template <typename T>
    static TUInt32 GetEnumValue(const GSqliteResultset& rs, unsigned int row,
                                const std::string& column, T& value)
    {
        int n = 0;
        TUInt32 err = rs.GetValue(row, column, n);
        if (err == 0)
            value = static_cast<T>(n);
        else
            LogEnumFailure(err);
        return err;
    }
    template <typename T>
    static TUInt32 GetEnumValue(GSqliteResultset& rs, unsigned int row, unsigned int column,
                                T& value)
    {
        int n = 0;
        TUInt32 err = rs.GetValue(row, column, n);
        if (err == 0)
            value = static_cast<T>(n);
        else
            LogEnumFailure(err);
        return err;
    }

    // Never reads anything: kNotImplemented.
    virtual TUInt32 SetFromXMLNode(GLibXMLNode node);
    // <prefix results-set row-count="N"> <prefix row> <prefix column name="...">
    // ... with texts and column names escaped; NULL as "{null}".
    virtual std::ostream& WriteToXMLStream(std::ostream& stream, std::string prefix,
                                           bool bLineBreaks, short indentDepth) const;

private:
    friend class GSqliteRow;
    friend class GSqliteColumn;
    friend class GSqliteDatabase;

    static void LogEnumFailure(TUInt32 err);

    // Takes over a table that the statement executor built, its cells in
    // their SQLite types.
    void InitializeOwned(std::unique_ptr<GSqliteResultTable> spTable);
    void FreeTable();
    bool HasTable() const { return m_pSqliteTable != nullptr || m_spTable != nullptr; }
    // The text of a cell by table row (0 holds the column names) and column,
    // both in range; stays valid until Release.
    char* CellText(unsigned int tableRow, unsigned int column) const;
    // The same text for a conversion, but an integer cell is only formatted
    // into `scratch`, not kept in the table.
    char* ConversionText(unsigned int tableRow, unsigned int column, char (&scratch)[24]) const;
    // For a table built by the executor and a data cell in range: true, with
    // the cell's number when it holds an integer (bInteger), else its text
    // (null for NULL).
    bool GetOwnedCell(unsigned int row, unsigned int column, bool& bInteger, TSInt64& n, char*& text) const;
    // The first column of that name, without a log line.
    bool FindColumn(const std::string& name, unsigned int& column) const;

    // A table from sqlite3_get_table (all texts), or null.
    char** m_pSqliteTable;
    // A table built by the executor, or null.
    std::unique_ptr<GSqliteResultTable> m_spTable;
    unsigned int m_uiRows;
    unsigned int m_uiCols;
};
