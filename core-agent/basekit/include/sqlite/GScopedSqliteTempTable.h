#pragma once

// GScopedSqliteTempTable: a temporary table (with its indexes) on one
// connection for as long as the object lives. Creation uses IF NOT EXISTS
// and the drop IF EXISTS, so two objects for one name share the table and
// the first to end drops it. Failures are logged only. Used on the thread
// that owns the connection.

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

class GSqliteTableDef;
class GSqliteDatabase;

class GScopedSqliteTempTable : private boost::noncopyable
{
public:
    GScopedSqliteTempTable(boost::shared_ptr<GSqliteTableDef>& tableDef,
                           boost::shared_ptr<GSqliteDatabase>& database);
    virtual ~GScopedSqliteTempTable();

    boost::shared_ptr<GSqliteDatabase>& GetDatabase() { return mDatabase; }

private:
    boost::shared_ptr<GSqliteTableDef> mTableDef;
    boost::shared_ptr<GSqliteDatabase> mDatabase;
};
