/*
 * Lets a statement read rows held in memory as if they were a table, through the SQLite virtual
 * table "bound_rows". The rows arrive as a pointer argument: BestIndex routes it to Filter, which
 * stores it in the cursor, and Eof, Column and Next then walk the rows by index. Nothing is
 * copied, so the rows must stay alive and unchanged while the statement runs. Register has to be
 * called for each connection that uses the table.
 */
#include "GSqliteBoundRows.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

#include "GSqliteDatabase.h"

namespace
{
// The declared columns, in this order; "rows" is the hidden argument.
enum EColumn
{
    // The numbers must match the order of columns in Declaration. With four cells, seq would be 0,
    // c0 to c3 would be 1 to 4, and rows would be 5.
    kColumn_Seq = 0,
    kColumn_FirstCell = 1,
    kColumn_Rows = kColumn_FirstCell + GSqliteBoundRows::kCells
};

// base must stay the first member: SQLite only sees its address, and the methods cast that back to
// SCursor. The rows are borrowed, so Close does not free them.
struct SCursor
{
    sqlite3_vtab_cursor base;
    const GSqliteRows* rows;
    size_t row;
};

// "CREATE TABLE x ( seq, c0, ..., rows HIDDEN )": a cell column for each of
// kCells, in the order EColumn counts them.
const std::string& Declaration()
{
    static const std::string sql = []
    {
        std::string text = "CREATE TABLE x ( seq";
        for (int cell = 0; cell < GSqliteBoundRows::kCells; ++cell)
            text += ", c" + std::to_string(cell);
        return text + ", rows HIDDEN )";
    }();
    return sql;
}

int Connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** ppVtab, char**)
{
    int rc = sqlite3_declare_vtab(db, Declaration().c_str());
    if (rc != SQLITE_OK)
        return rc;
    // SQLite's own allocator is used because Disconnect releases the table with sqlite3_free.
    auto* vtab = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (vtab == nullptr)
        return SQLITE_NOMEM;
    std::memset(vtab, 0, sizeof(*vtab));
    // A schema's views and triggers never see a caller's bound rows.
    (void)sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
    *ppVtab = vtab;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* vtab)
{
    sqlite3_free(vtab);
    return SQLITE_OK;
}

// An argument, as in bound_rows(?1), arrives here as an equality on the hidden rows column; other
// constraints are left to SQLite.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    int argument = -1;
    bool bUnusable = false;
    for (int i = 0; i < info->nConstraint; ++i)
    {
        const auto& constraint = info->aConstraint[i];
        if (constraint.iColumn != kColumn_Rows || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        // Not usable means that the value depends on a table this join order reads later.
        // SQLITE_CONSTRAINT rejects just that plan, and SQLite tries others.
        if (constraint.usable)
            argument = i;
        else
            bUnusable = true;
    }
    // The rows' argument must be known first: a plan without it is no plan.
    if (argument < 0 && bUnusable)
        return SQLITE_CONSTRAINT;
    // As json_each estimates a bound text: the joins keep the plans they had.
    info->estimatedCost = 1.0;
    // With no argument at all idxNum stays 0, and Filter then yields an empty scan, not an error.
    if (argument < 0)
        return SQLITE_OK;
    // argvIndex counts from 1, so the value arrives as argv[0]. With omit SQLite need not repeat
    // the comparison, which would drop every row: Column gives null for rows, and null equals
    // nothing.
    info->aConstraintUsage[argument].argvIndex = 1;
    info->aConstraintUsage[argument].omit = 1;
    info->idxNum = 1;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** ppCursor)
{
    auto* cursor = static_cast<SCursor*>(sqlite3_malloc(sizeof(SCursor)));
    if (cursor == nullptr)
        return SQLITE_NOMEM;
    std::memset(cursor, 0, sizeof(*cursor));
    *ppCursor = &cursor->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor)
{
    sqlite3_free(cursor);
    return SQLITE_OK;
}

// May run many times on one cursor, as on the inner side of a join, so the position is reset each
// time. sqlite3_value_pointer gives null unless the value was bound as a pointer under the same
// type name, and null rows read as empty.
int Filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    auto* cursor = reinterpret_cast<SCursor*>(base);
    cursor->row = 0;
    cursor->rows = idxNum == 1 && argc == 1
                       ? static_cast<const GSqliteRows*>(sqlite3_value_pointer(argv[0], GSqliteBoundRows::kPointerType))
                       : nullptr;
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* base)
{
    ++reinterpret_cast<SCursor*>(base)->row;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* base)
{
    const auto* cursor = reinterpret_cast<const SCursor*>(base);
    // The null test must come first. With three rows the scan covers 0 to 2 and ends when row
    // reaches 3.
    return cursor->rows == nullptr || cursor->row >= cursor->rows->size();
}

void ResultOf(sqlite3_context* context, const GSqliteBindValue& cell)
{
    // The rows outlive the statement's run, as bound texts do: no copy.
    switch (cell.GetType())
    {
        case GSqliteBindValue::kType_Integer:
            sqlite3_result_int64(context, cell.GetInteger());
            break;
        case GSqliteBindValue::kType_Real:
            sqlite3_result_double(context, cell.GetReal());
            break;
        case GSqliteBindValue::kType_Text:
            sqlite3_result_text(context, cell.GetText().data(), static_cast<int>(cell.GetText().size()), SQLITE_STATIC);
            break;
        case GSqliteBindValue::kType_Blob:
            sqlite3_result_blob(context, cell.GetText().data(), static_cast<int>(cell.GetText().size()), SQLITE_STATIC);
            break;
        case GSqliteBindValue::kType_Null:
        // A nested set of rows has no form as a single SQL value, so it reads as null.
        case GSqliteBindValue::kType_Rows:
            sqlite3_result_null(context);
            break;
    }
}

int Column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column)
{
    const auto* cursor = reinterpret_cast<const SCursor*>(base);
    if (column == kColumn_Seq)
    {
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(cursor->row));
        return SQLITE_OK;
    }
    // No range check is needed: SQLite asks for columns only while Eof is false.
    const std::vector<GSqliteBindValue>& row = (*cursor->rows)[cursor->row];
    const size_t cell = static_cast<size_t>(column - kColumn_FirstCell);
    // Rows may be shorter than the declared width: with two cells, c2 and later read as null. The
    // first test keeps the hidden column null even for a row with more than kCells cells.
    if (column < kColumn_Rows && cell < row.size())
        ResultOf(context, row[cell]);
    else
        sqlite3_result_null(context);
    return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
{
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<const SCursor*>(base)->row);
    return SQLITE_OK;
}

sqlite3_module MakeModule()
{
    // The methods left null matter too: without xUpdate, for one, the table is read-only.
    sqlite3_module module;
    std::memset(&module, 0, sizeof(module));
    // Eponymous only: "bound_rows" is there without a CREATE VIRTUAL TABLE.
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = Column;
    module.xRowid = Rowid;
    return module;
}
}  // namespace

namespace GSqliteBoundRows
{
// The code that binds the rows must pass this same name, since SQLite compares the text before
// handing out the pointer.
const char* const kPointerType = "GSqliteRows";

int Register(sqlite3* db)
{
    // Static because SQLite keeps the address and does not copy the module, so it must outlive the
    // connections.
    static const sqlite3_module sModule = MakeModule();
    return sqlite3_create_module(db, "bound_rows", &sModule, nullptr);
}
}  // namespace GSqliteBoundRows
