#pragma once

// GPendingTableRebuilds: the row copies of the chain's table rebuilds, put
// off until a statement needs the rows. The steps rebuild the largest
// tables step after step, each rebuild a copy of every row; here the rows
// of a rebuilt table stay where they are, in its old table renamed aside
// (the holding table), while the rebuilds themselves run as they always
// did on an empty table of the same name: its text, triggers, guard
// triggers and indexes are those each rebuild makes. What each column of
// the latest rebuild takes from the held rows (a column or a step's value)
// is composed rebuild by rebuild, and one copy fills the table when it is
// needed.
//
// A table's copy runs when a statement of the connection would read or
// write it or its holding table (its triggers' and views' statements
// included), drop or alter it, read the schema tables or the id counters,
// or check the file; and at the chain's end. A step that only reads a
// table's rows may read the held rows instead (GScopedHeldRowsRead), and
// one that reads the schema only for the triggers may say so
// (GScopedTriggerTextReads): neither makes a copy run. The connection's statement
// gate finds these by preparing the statement once more under an SQLite
// authorizer, before it runs. The id counters keep their order: each
// rebuild on the empty table puts its counter's row where its copy would
// have, and the one copy only raises its value.
//
// A rebuild is put off only for a table whose rows keep their ids (an
// INTEGER PRIMARY KEY), which every copy keeps. A rebuild that follows one
// still waiting skips the earlier table; what the new table does not hold
// of the earlier one's constraints (a CHECK, a NOT NULL column it drops or
// overwrites, a unique index it drops) becomes one query over the held
// rows, as the earlier table would have stored them, that the copy runs
// first: a row that fails one fails the copy with kConstraintViolation, as
// the earlier table's copy failed. Where the values would not be those the
// earlier table stored (a column that changes its affinity, a collation,
// uniqueness of the table's text, a generated column), the rows are copied
// into the earlier table first, under its own checks.
//
// Everything runs on the run's thread, inside the run's transaction; a
// failure leaves the waiting rebuilds to the run's rollback.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GSqliteDatabase.h"
#include "GTypes.h"

struct sqlite3_stmt;

class GPendingTableRebuilds
{
public:
    // A column of a rebuilt table and what the copy gives it: the old
    // column of its name (byName) or an SQL value.
    struct SColumnValue
    {
        std::string column;
        std::string value;
        bool byName;
    };
    // What the rebuild of one table makes, beside its rows.
    struct SRebuild
    {
        std::string oldTable;
        std::string newTable;
        std::string createSql;
        std::vector<std::string> uniqueIndexSql;
        std::vector<SColumnValue> values;
    };
    // "UPDATE table SET column = value WHERE where;" with the values bound;
    // an empty WHERE takes every row. The value and the WHERE read the
    // row's own columns (by name, or after the table's name) and other
    // tables, never other rows of the table.
    struct SUpdate
    {
        std::string table;
        std::string column;
        std::string value;
        std::string where;
        GSqliteBindValues binds;
    };

    // "INSERT INTO table ( column, ... ) SELECT value, ... FROM source;":
    // each column takes a column of the source's row (byName, the value
    // naming it) or an SQL literal.
    struct SInsert
    {
        std::string table;
        std::string source;
        std::vector<SColumnValue> values;
    };

    GPendingTableRebuilds() = default;
    GPendingTableRebuilds(const GPendingTableRebuilds&) = delete;
    GPendingTableRebuilds& operator=(const GPendingTableRebuilds&) = delete;
    ~GPendingTableRebuilds();

    // Puts rebuilds off on the connection from now on.
    void Begin(const boost::shared_ptr<GSqliteDatabase>& db);
    // Stops putting them off and forgets what still waits (the run's
    // rollback takes it); the connection's gate is taken away.
    void End();
    bool IsOn() const { return m_db != nullptr; }

    // The rebuild, put off where it can be: rebuildNow runs the rebuild
    // itself (on the empty table when its rows are held).
    TUInt32 Rebuild(const SRebuild& rebuild, const std::function<TUInt32()>& rebuildNow);
    // The update, folded into the table's held rows where it can be: the
    // rows it selects take the value, as the column stores it, when the copy
    // runs, and no copy runs now. What the update's triggers would refuse is
    // refused now: each guard trigger (BEFORE UPDATE, refusing a row whose
    // key has no row in its parent table) becomes one query over the
    // selected rows, reading a waiting parent's held rows, and fails the
    // update as the trigger would. A table whose rows are not held is
    // updated with its guards set aside after the same queries, where one
    // would otherwise copy a waiting parent. A table with any other UPDATE
    // trigger is updated as it is.
    TUInt32 Update(GSqliteDatabase& db, const SUpdate& update);
    // The insert, reading the source's held rows where they wait: no copy
    // runs for it. What the table's triggers would refuse is refused first:
    // each guard trigger (BEFORE INSERT, refusing a row whose key has no
    // row in its parent table) becomes one query over the source's rows,
    // reading a waiting parent's held rows too, and fails the insert as the
    // trigger would; the rows then go in with the guards set aside, so none
    // fires row by row. A table with any other INSERT trigger, or a key
    // whose values the table would convert, takes the insert as it is.
    TUInt32 Insert(GSqliteDatabase& db, const SInsert& insert);
    // Copies every waiting table's rows, oldest rebuild first.
    TUInt32 CopyAll();

    // While it lasts, the connection's statements read the schema tables
    // only for the triggers' names and texts: a waiting table has the
    // triggers its copy will have, and its holding table none, so such a
    // read makes no copy run.
    class GScopedTriggerTextReads
    {
    public:
        explicit GScopedTriggerTextReads(GPendingTableRebuilds& rebuilds);
        ~GScopedTriggerTextReads();

    private:
        GPendingTableRebuilds& m_rebuilds;
    };

    // The rows of one table for statements that only read them, while it
    // lasts: Source() names, as the table, a SELECT over its held rows with
    // the values its copy would store, so a read of it makes no copy run;
    // the table itself when it does not wait or its stored values would
    // differ (a column whose affinity changed, one its rebuilds left out).
    class GScopedHeldRowsRead
    {
    public:
        GScopedHeldRowsRead(GPendingTableRebuilds& rebuilds, const std::string& table);
        ~GScopedHeldRowsRead();
        const std::string& Source() const { return m_source; }

    private:
        GPendingTableRebuilds& m_rebuilds;
        std::string m_holding;
        std::string m_source;
    };

private:
    struct SPending
    {
        std::string table;
        std::string holding;
        // The table's columns, each as an SQL value over the holding table.
        std::map<std::string, std::string> values;
        // Rebuilds made on the empty table since its rows went aside.
        int rebuilds = 0;
        // Queries that find a held row breaking a constraint of a table the
        // copy skips.
        std::vector<std::string> checks;
        // The temporary tables of the updates folded into the held rows,
        // dropped after the copy.
        std::vector<std::string> folds;
        // The affinity of each fold's value, by the value that reads it.
        std::map<std::string, std::string> foldAffinities;
    };
    // What a statement's second preparation found it would touch.
    struct SAccess
    {
        GPendingTableRebuilds* owner;
        bool everything = false;
        bool readsSchema = false;
        bool changesSchema = false;
        bool dropsTable = false;
        // A rollback to a savepoint, a schema change or an attach: what a
        // passed guard read may have changed without a write the gate saw.
        bool forgetsGuards = false;
        std::set<std::string> tables;  // the waiting tables to copy
        std::set<std::string> written;  // every table it writes, drops or alters
    };
    // A guard that every held row of a table passed: its key's value over
    // the held rows and the parent rows it read. It holds while neither
    // changes: a new value of the key is another text, and a write to the
    // parent, a rebuild or a copy of either table forgets it.
    struct SPassedGuard
    {
        std::string holding;
        std::string key;
        std::string parent;
        std::string parentColumn;
        std::string parentRows;
        std::string parentHolding;
    };

    // The waiting rebuild of the table (by its name in any case), or end.
    std::vector<SPending>::iterator FindWaiting(const std::string& table);
    TUInt32 BeforeStatement(sqlite3_stmt* statement);
    static int Authorize(void* context, int action, const char* first, const char* second, const char* database,
                         const char* trigger);
    void NoteTable(SAccess& access, const char* table) const;

    // Whether the rebuild may skip the waiting table's text: true when the
    // new table keeps each of its constraints or a query over the held rows
    // can hold them to it at the copy (added to pending.checks).
    TUInt32 CheckLater(SPending& pending, const SRebuild& rebuild, bool& skips);
    // The SQL value as the table's column stores it, written as a literal.
    TUInt32 StoredValue(const std::string& table, const std::string& column, std::string& value);
    // The affinity of each held column, and the table's columns (name, type).
    TUInt32 ReadHeldLayout(const SPending& pending, std::map<std::string, std::string>& heldAffinities,
                           std::vector<std::vector<std::string>>& columns);
    // The SELECT over the held rows that gives the table's rows as its copy
    // would store them; empty when it gives other values.
    TUInt32 HeldRowsSelect(const SPending& pending, std::string& select);
    // The held rows as the table's columns, each with the value and the
    // affinity the copy would give it, the held rowid first as
    // "upgrade_rowid"; empty when some column's cannot be written so.
    // typed, where given, takes each column's value in it.
    TUInt32 FoldSelect(const SPending& pending, std::string& select,
                       std::map<std::string, std::string>* typed = nullptr);
    // Folds the update into the waiting table's held rows; folded is false
    // when it cannot be (the update then runs as it is).
    TUInt32 FoldUpdate(const SUpdate& update, bool& folded);
    // The guards' verdict on the rows the update selects of rows (its
    // table's, or their held form named as it), by one query:
    // kConstraintViolation, as a trigger fails, when one refuses a row.
    // Over held rows (holding, with each column's value in typed), a guard
    // every held row passed before is not asked again, and one that every
    // held row passes now is noted.
    TUInt32 CheckUpdateGuards(const SUpdate& update, const std::string& rows,
                              const std::vector<std::vector<std::string>>& guards,
                              const std::string& holding = std::string(),
                              const std::map<std::string, std::string>& typed = {});
    // Forgets the passed guards that read the table's rows, as the table or
    // as its parent.
    void ForgetPassedGuards(const std::string& table);
    // The first of the guards that refuses a selected row of rows, by one
    // query: refusing is its index, or -1 when none refuses. keys[i] is the
    // SQL value of guard i's key over rows, parents[i] what it reads as its
    // parent; value is read with the selection's bound values.
    TUInt32 FindRefusingGuard(const std::string& rows, const std::string& selected, const std::string& value,
                              const GSqliteBindValues& binds, const std::vector<std::vector<std::string>>& guards,
                              const std::vector<std::string>& parents, const std::vector<std::string>& keys,
                              int& refusing);
    // Updates a table whose rows do not wait past its guards, which would
    // copy a waiting parent: they are checked first as one query each,
    // reading the parent's held rows; updated is false when it cannot be.
    TUInt32 UpdatePastGuards(const SUpdate& update, bool& updated);
    // Runs the statement with the guards (ReadGuards' rows) set aside, then
    // puts them back, whatever it gave.
    TUInt32 RunPastGuards(const std::vector<std::vector<std::string>>& guards, const std::string& sql,
                          const GSqliteBindValues& binds);
    // Inserts past the guards; inserted is false when it cannot (the insert
    // then runs as it is).
    TUInt32 InsertPastGuards(const SInsert& insert, bool& inserted);
    // The table's guard triggers for the event ("INSERT" or "UPDATE") as
    // (key column, parent table, parent column, trigger name, its text, its
    // schema); guardsOnly is false when another trigger would fire.
    TUInt32 ReadGuards(const std::string& table, const char* event, std::vector<std::vector<std::string>>& guards,
                       bool& guardsOnly);
    // What a guard reads as its parent: the held rows of a waiting parent
    // whose key is a held column (holding names their table), where mayHold;
    // else the table itself, which the gate copies first when it waits.
    TUInt32 GuardParentRows(const std::string& parent, const std::string& key, bool mayHold, std::string& rows,
                            std::string& holding);
    TUInt32 HasRowidAlias(const std::string& table, bool& hasAlias);
    TUInt32 SetRowsAside(const std::string& table);
    TUInt32 Copy(const SPending& pending);
    // Copies the waiting tables named.
    TUInt32 CopyTables(const std::set<std::string>& tables);

    boost::shared_ptr<GSqliteDatabase> m_db;
    std::vector<SPending> m_pending;  // oldest rebuild first
    int m_trusted = 0;                // inside a rebuild or copy of this class
    int m_triggerTextReads = 0;       // GScopedTriggerTextReads open
    std::multiset<std::string> m_heldReads;  // holding tables read through GScopedHeldRowsRead
    int m_folds = 0;                         // names the folds' temporary tables
    std::vector<SPassedGuard> m_passedGuards;
};
