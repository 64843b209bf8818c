/*
 * Reads the tracked session straight from the SQLite database and prints it as a result set. Read
 * builds one query over the session table, joined to its user and server, and runs it inside a
 * transaction; Execute turns the outcome into either rows or an error line plus a failure reported
 * to the interpreter. The query is fully built before a connection is asked for, so an error in
 * building it returns without one.
 */
#include <ostream>

#include "GCheck.h"
#include "GCLICommandInterpreter.h"
#include "GFontWorkgroupTableDef.h"
#include "GQuilloCommands.h"
#include "GResultSpecVectorXMLParser.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"

// The server session recorded in the font database, with its user and server.
class GQuilloCommand_getSession : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "getSession";
    explicit GQuilloCommand_getSession(GCLIArgumentMap args) : GCLICommand(std::move(args)) { m_identifier = kCommandWord; }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_getSession(std::move(args)); }
    GCLICommandValidator* CreateValidator() override { return new GCLICommandValidator; }
    std::string GetDescription() override
    {
        return "Lists the server session that is being tracked in the local database";
    }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        GSqliteResultset rs;
        const TUInt32 err = Read(rs);
        if (err != 0)
        {
            // Read only returns a code, so the message and the failed state of the command are
            // both set here, and no rows follow.
            WriteQuilloErrorLine(out, err);
            interpreter.ReportCommandFailure();
            return;
        }
        WriteQuilloResultset(out, rs);
    }

private:
    static TUInt32 Read(GSqliteResultset& rs)
    {
        GScopedSqliteTransaction transaction;
        GSqliteQuery query(false);
        // Columns are added in the order of the default session specs, each with the sort its spec
        // gives.
        for (const GSqliteQuery::SDataColumnSpec& spec : GResultSpecVectorXMLParser::GetDefaultSessionColumnSpecs())
            CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", query.AddColumn(spec.strColumnId, spec.eSort, false, false));
        const std::string& session = GServerSessionTableDef::GetTableName();
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", query.AddTableToFromClause(session));
        // Both joins are inner and go from a foreign key of the session to a primary key. A
        // session row whose user or server row is missing therefore yields no row at all, and that
        // is not an error.
        query.AddJoinClause(GSqliteQuery::CreateJoinClause(session, GServerSessionTableDef::GetUserFKColumnName(),
                                                           GServerUserTableDef::GetTableName(),
                                                           GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                                                           GSqliteQuery::eInnerJoin));
        query.AddJoinClause(GSqliteQuery::CreateJoinClause(session, GServerSessionTableDef::GetServerFKColumnName(),
                                                           GServerTableDef::GetTableName(),
                                                           GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                                                           GSqliteQuery::eInnerJoin));
        boost::shared_ptr<GSqliteDatabase> spDb;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(spDb, false, false));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                transaction.Begin(spDb, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spDb->ExecQuery(query, rs));
        // Reached only if the query succeeded; an earlier return leaves the transaction without a
        // Commit.
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", transaction.Commit());
        return 0;
    }
};

void RegisterQuilloCommand_getSession()
{
    GCLICommandRegistrar<GQuilloCommand_getSession>();
}
