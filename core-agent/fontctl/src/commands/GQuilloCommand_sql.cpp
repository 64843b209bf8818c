#include <ostream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GCLIUtils.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"

namespace
{
const char* const kLogId = "Quillo";

#define SQL_CHK(call, expression)                                                                     \
    do                                                                                                \
    {                                                                                                 \
        const TUInt32 sqlErr_ = (call);                                                               \
        if (sqlErr_ != 0)                                                                             \
        {                                                                                             \
            GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, sqlErr_, __FILE__, __LINE__, expression); \
            return sqlErr_;                                                                           \
        }                                                                                             \
    } while (0)
} // namespace

// Runs SQL straight on a database file or the library database, never
// through the agent. The text (which may hold several statements) runs in
// one transaction, so a busy retry never applies a statement twice.
class GQuilloCommand_sql : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "sql";
    static constexpr const char* kstrFileArg = "file";
    static constexpr const char* kstrSqlArg = "sql";
    static constexpr const char* kstrDbArg = "db";
    static constexpr const char* kstrQueryArg = "query";

    explicit GQuilloCommand_sql(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_sql(std::move(args)); }

    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kstrFileArg, GCLICommandValidator::kString, GCLICommandValidator::kOptional);
        validator->AddClause(kstrSqlArg, GCLICommandValidator::kString, GCLICommandValidator::kOptional);
        validator->AddClause(kstrDbArg, GCLICommandValidator::kString, GCLICommandValidator::kOptional);
        validator->AddClause(kstrQueryArg, GCLICommandValidator::kYesOrNo, GCLICommandValidator::kRequired);
        return validator;
    }

    TUInt32 Execute(std::ostream& out) override
    {
        const bool isQuery = m_args.GetArgAsBool(kstrQueryArg);
        std::string strSql;
        SQL_CHK(ReadStatement(out, strSql), "ReadStatement(outStream, strSql)");
        boost::shared_ptr<GSqliteDatabase> spDb;
        SQL_CHK(OpenDatabase(spDb), "OpenDatabase(spDb)");

        GScopedSqliteTransaction transaction;
        SQL_CHK(Said(transaction.Begin(spDb), *spDb), "transaction.Begin(spDb)");
        if (isQuery)
        {
            GSqliteResultset rs;
            SQL_CHK(Said(spDb->ExecQuery(strSql.c_str(), &rs), *spDb), "spDb->ExecQuery(strSql.c_str(), &rs)");
            SQL_CHK(Said(transaction.Commit(), *spDb), "transaction.Commit()");
            rs.WriteToXMLStream(out, "", true, 0);
            out << std::endl;
            return 0;
        }
        SQL_CHK(Said(spDb->ExecNonQuery(strSql.c_str()), *spDb), "spDb->ExecNonQuery(strSql.c_str())");
        SQL_CHK(Said(transaction.Commit(), *spDb), "transaction.Commit()");
        out << "Sql transaction succeeded" << std::endl;
        return 0;
    }

    std::string GetDescription() override
    {
        return "The command makes a direct connection to the SQLite database and performs the SQL statement";
    }

private:
    // A failed step, said on stderr with the database and SQLite's own
    // words; the code, unchanged.
    TUInt32 Said(TUInt32 err, const GSqliteDatabase& db)
    {
        if (err == 0)
            return 0;
        const std::string words = GSqliteDatabase::GetLastErrorText();
        WriteQuilloFailureLine(err, "the SQL failed on the database " + db.GetDatabasePath() +
                                        (words.empty() ? std::string() : ": " + words));
        return err;
    }

    TUInt32 ReadStatement(std::ostream& out, std::string& strSql)
    {
        if (m_args.DoesArgExist(kstrFileArg))
        {
            std::string problem;
            const TUInt32 err = GCLIUtils::ReadInputFile(m_args.GetArgAsString(kstrFileArg), strSql, problem);
            if (err != 0)
                WriteQuilloFailureLine(err, problem);
            SQL_CHK(err, "GCLIUtils::ReadInputFile(file, strSql, problem)");
            return 0;
        }
        if (m_args.DoesArgExist(kstrSqlArg))
        {
            strSql = m_args.GetArgAsString(kstrSqlArg);
            return 0;
        }
        out << "'" << kstrFileArg << "' or '" << kstrSqlArg << "' must be supplied" << std::endl;
        SQL_CHK(CoreErrorCodes::kInvalidParam, "CoreErrorCodes::kInvalidParam");
        return 0;
    }

    TUInt32 OpenDatabase(boost::shared_ptr<GSqliteDatabase>& spDb)
    {
        if (!m_args.DoesArgExist(kstrDbArg))
        {
            GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
            SQL_CHK(connMgr.GetDatabaseConnection(spDb, true, false), "connMgr.GetDatabaseConnection(spDb)");
            return 0;
        }
        GFileSystemSpec fsDbPath;
        if (!GCLIUtils::GetFileSpecArg(m_args, fsDbPath, kstrDbArg))
            SQL_CHK(CoreErrorCodes::kError, "!GCLIUtils::GetFileSpecArg(m_mArguments, fsDbPath, kstrDbArg)");
        // Opening a missing file would make a new, empty database.
        if (!GFileSystem::OSDoesFileExist(fsDbPath))
            SQL_CHK(GFileSystem::kFileNotFound, "GFileSystem::OSDoesFileExist(fsDbPath)");
        spDb.reset(new GSqliteDatabase());
        SQL_CHK(spDb->Open(fsDbPath, false), "spDb->Open(fsDbPath, false)");
        return 0;
    }
};

void RegisterQuilloCommand_sql()
{
    GCLICommandRegistrar<GQuilloCommand_sql>();
}
