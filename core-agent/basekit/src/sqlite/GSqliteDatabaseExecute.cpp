#include "GSqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GSqliteBoundRows.h"
#include "GSqliteDatabaseInternal.h"
#include "GSqliteQuery.h"
#include "GSqliteResultTable.h"
#include "GSqliteResultset.h"
#include "GSqliteStatementCache.h"
#include "GSqliteStatementGate.h"

// Statement execution: formatting, binding, stepping with the busy retry,
// collecting result rows.

using GSqliteDatabaseInternal::kLogId;
using GSqliteDatabaseInternal::IsBusy;

namespace
{
// A statement that changes the schema: the kept statements are dropped after
// it runs (SQLite would prepare them again anyway; this frees them early).
bool ChangesSchema(const char* zSql, const char* zEnd)
{
    return GSqliteDatabaseInternal::BeginsWithOneOf(zSql, zEnd, {"CREATE", "DROP", "ALTER", "ATTACH", "DETACH"});
}

// Whether the statement names the journal or the locking mode, which decide
// how the file is shared: asked or set, the connection's version check reads
// the log's index again only once it knows the mode anew.
bool NamesSharingMode(const char* zSql, const char* zEnd)
{
    const std::string_view text(zSql, static_cast<size_t>(zEnd - zSql));
    for (const std::string_view word : {std::string_view("journal_mode"), std::string_view("locking_mode")})
        if (std::search(text.begin(), text.end(), word.begin(), word.end(),
                        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }) != text.end())
            return true;
    return false;
}

// Only blanks and semicolons are left: the text held one statement.
bool OnlyBlanksLeft(const char* zSql, const char* zEnd)
{
    for (; zSql < zEnd && *zSql; ++zSql)
        if (*zSql != ';' && *zSql != ' ' && (*zSql < '\t' || *zSql > '\r'))
            return false;
    return true;
}

TUInt32 BindParameters(sqlite3_stmt* stmt, const GSqliteBindValues& params, int& rc)
{
    rc = SQLITE_OK;
    const int nExpected = sqlite3_bind_parameter_count(stmt);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             static_cast<size_t>(nExpected) != params.size(), CoreErrorCodes::kInvalidParam);
    for (size_t i = 0; i < params.size() && rc == SQLITE_OK; ++i)
    {
        const GSqliteBindValue& v = params[i];
        const int idx = static_cast<int>(i) + 1;
        switch (v.GetType())
        {
        case GSqliteBindValue::kType_Null:
            rc = sqlite3_bind_null(stmt, idx);
            break;
        case GSqliteBindValue::kType_Integer:
            rc = sqlite3_bind_int64(stmt, idx, v.GetInteger());
            break;
        case GSqliteBindValue::kType_Real:
            rc = sqlite3_bind_double(stmt, idx, v.GetReal());
            break;
        case GSqliteBindValue::kType_Text:
            // The values outlive the statement's run, and the bindings are
            // cleared before it is kept or finalized: no copy needed.
            rc = sqlite3_bind_text(stmt, idx, v.GetText().data(),
                                   static_cast<int>(v.GetText().size()), SQLITE_STATIC);
            break;
        case GSqliteBindValue::kType_Blob:
            rc = sqlite3_bind_blob(stmt, idx, v.GetText().data(),
                                   static_cast<int>(v.GetText().size()), SQLITE_STATIC);
            break;
        case GSqliteBindValue::kType_Rows:
            rc = sqlite3_bind_pointer(stmt, idx, const_cast<GSqliteRows*>(v.GetRows()), GSqliteBoundRows::kPointerType,
                                      nullptr);
            break;
        }
    }
    return 0;
}
// Steps the statement until SQLite stops giving rows, each row into the table
// when there is one; rc is SQLite's last answer. A busy answer takes back the
// rows this statement gave and retries after sleepForRetry, which says false
// (and records the failure itself) once the sleeps reach their budget.
template <typename TSleep>
TUInt32 StepToEnd(sqlite3_stmt* stmt, GSqliteResultTable* pTable, TSleep& sleepForRetry, int& rc)
{
    const GSqliteResultTable::SMark mark = pTable ? pTable->Mark() : GSqliteResultTable::SMark{};
    for (;;)
    {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
        {
            if (!pTable)
                continue;
            const GSqliteResultTable::EAddResult added = pTable->AddRow(stmt);
            if (added == GSqliteResultTable::kAdd_OtherColumns)
            {
                // As sqlite3_get_table: every statement must give the same columns.
                const bool bIncompatibleQueries = true;
                CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, bIncompatibleQueries,
                             CoreErrorCodes::kDatabaseError);
                return CoreErrorCodes::kDatabaseError;
            }
            if (added == GSqliteResultTable::kAdd_NoMemory)
            {
                CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId,
                             added == GSqliteResultTable::kAdd_NoMemory, CoreErrorCodes::kOutOfMemory);
                return CoreErrorCodes::kOutOfMemory;
            }
            continue;
        }
        if (IsBusy(rc))
        {
            sqlite3_reset(stmt);
            if (pTable)
                pTable->Rewind(mark);
            if (!sleepForRetry())
                break;
            continue;
        }
        break;
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace

std::string GSqliteDatabase::FormatSqlChecked(const char* szFormat, ...)
{
    if (!szFormat)
        return std::string();
    va_list args;
    va_start(args, szFormat);
    char* z = sqlite3_vmprintf(szFormat, args);
    va_end(args);
    if (!z)
        return std::string();
    std::string result(z);
    sqlite3_free(z);
    return result;
}

void GSqliteDatabase::LogSqlOnError(TUInt32 err, const std::string& strSql) const
{
    if (err != CoreErrorCodes::kSuccess && err != kConstraintViolation)
        GLogger::GetSharedInstance().LogError(kLogId, "%s", GetStatementShape(strSql).c_str());
}

std::string GSqliteDatabase::GetStatementShape(const std::string& strSql)
{
    std::string shape;
    shape.reserve(strSql.size());
    size_t i = 0;
    while (i < strSql.size())
    {
        const char c = strSql[i];
        if (c != '\'')
        {
            shape += c;
            ++i;
            continue;
        }
        // Skip the literal, with its doubled quotes.
        ++i;
        while (i < strSql.size())
        {
            if (strSql[i] == '\'')
            {
                if (i + 1 < strSql.size() && strSql[i + 1] == '\'')
                {
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
        shape += "'?'";
    }
    return shape;
}

TUInt32 GSqliteDatabase::Execute(const std::string& strSql, const GSqliteBindValues* pParams,
                                 GSqliteResultset* pResultSet)
{
    if (!m_pSqliteDb)
    {
        CHK_COND_LOG(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
        LogSqlOnError(kDatabaseNotAttached, strSql);
        return kDatabaseNotAttached;
    }

    std::unique_ptr<GSqliteResultTable> spTable(pResultSet ? new GSqliteResultTable : nullptr);
    TUInt32 _nTotalSleep = 0;
    TUInt32 err = CoreErrorCodes::kSuccess;
    bool bParamsUsed = false;
    const char* zTail = strSql.c_str();
    const char* const zEnd = zTail + strSql.size();
    int _nSqliteErr = SQLITE_OK;
    // A text that is one statement is kept prepared under its text.
    sqlite3_stmt* cached = m_spStatements->Acquire(strSql);

    // A busy or locked answer sleeps and retries the one statement that met
    // it; from then on the statement counts as waiting for the write lock.
    std::optional<GSqliteWriteTurns::GWaiter> waiter;
    auto sleepForRetry = [&]() -> bool {
        if (!waiter)
            waiter.emplace(m_pSqliteDb);
        if (GSqliteDatabaseInternal::SleepBeforeRetry(_nTotalSleep, &*waiter))
            return true;
        err = kDatabaseLocked;
        return false;
    };

    while (err == CoreErrorCodes::kSuccess && zTail < zEnd && *zTail)
    {
        sqlite3_stmt* stmt = nullptr;
        const char* zNext = nullptr;
        bool bKeep = false;
        if (cached)
        {
            stmt = cached;
            cached = nullptr;
            zNext = zEnd;
            bKeep = true;
        }
        else
        {
            _nSqliteErr = sqlite3_prepare_v2(m_pSqliteDb, zTail, static_cast<int>(zEnd - zTail), &stmt,
                                             &zNext);
            ++m_nPrepares;
            if (IsBusy(_nSqliteErr))
            {
                if (!sleepForRetry())
                    break;
                continue;
            }
            if (_nSqliteErr != SQLITE_OK)
            {
                err = CheckSqliteResult(_nSqliteErr, "_nSqliteErr", __LINE__);
                break;
            }
            if (!stmt)  // blanks or a comment
            {
                zTail = zNext;
                continue;
            }
            // A mode statement is prepared at each run, so that each run
            // is seen here.
            const bool namesMode = NamesSharingMode(zTail, zNext);
            if (namesMode)
                ForgetWalIndex();
            bKeep =
                zTail == strSql.c_str() && OnlyBlanksLeft(zNext, zEnd) && !ChangesSchema(zTail, zNext) && !namesMode;
        }
        // Hands the statement back: kept for the next run of this text, or finalized.
        auto done = [&]() {
            if (bKeep)
                m_spStatements->Release(strSql, stmt, true);
            else
                sqlite3_finalize(stmt);
        };
        // What the gate and the triggers made expires the statement, which
        // SQLite then prepares again with it when it is stepped.
        err = GSqliteStatementGate::Pass(this, stmt);
        if (err == CoreErrorCodes::kSuccess)
            err = CreateRecordingTriggersBefore(stmt);
        if (err != CoreErrorCodes::kSuccess)
        {
            done();
            break;
        }
        if (pParams)
        {
            // Parameters belong to one statement; a second one with its own
            // placeholders would silently run unbound.
            if (bParamsUsed && sqlite3_bind_parameter_count(stmt) > 0)
            {
                done();
                CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, bParamsUsed,
                             CoreErrorCodes::kInvalidParam);
                err = CoreErrorCodes::kInvalidParam;
                break;
            }
            if (!bParamsUsed)
            {
                int rcBind = SQLITE_OK;
                err = BindParameters(stmt, *pParams, rcBind);
                if (err == CoreErrorCodes::kSuccess && rcBind != SQLITE_OK)
                    err = CheckSqliteResult(rcBind, "_nSqliteErr", __LINE__);
                if (err != CoreErrorCodes::kSuccess)
                {
                    done();
                    break;
                }
                bParamsUsed = true;
            }
        }

        const TUInt32 errStep = StepToEnd(stmt, spTable.get(), sleepForRetry, _nSqliteErr);
        if (errStep != CoreErrorCodes::kSuccess)
            err = errStep;
        if (err == CoreErrorCodes::kSuccess && _nSqliteErr != SQLITE_DONE)
            err = CheckSqliteResult(_nSqliteErr, "_nSqliteErr", __LINE__);
        const bool bSchemaChanged = !bKeep && ChangesSchema(zTail, zNext);
        done();
        if (bSchemaChanged)
            m_spStatements->Clear();
        zTail = zNext;
    }
    if (cached)  // the text ran out before its kept statement was used
        m_spStatements->Release(strSql, cached, true);
    // Nothing left open here: a write this connection held, if any, has ended.
    if (sqlite3_get_autocommit(m_pSqliteDb))
        GSqliteWriteTurns::OnWriteMayHaveEnded();

    if (err == CoreErrorCodes::kSuccess && pResultSet)
        pResultSet->InitializeOwned(std::move(spTable));
    LogSqlOnError(err, strSql);
    return err;
}

TUInt32 GSqliteDatabase::ExecNonQuery(const char* szSql)
{
    if (!szSql)
    {
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, szSql, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(szSql, nullptr, nullptr);
}

TUInt32 GSqliteDatabase::ExecNonQuery(const std::string& strSql)
{
    return Execute(strSql, nullptr, nullptr);
}

TUInt32 GSqliteDatabase::ExecNonQuery(std::stringstream* ss)
{
    if (!ss)
    {
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, ss, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(ss->str(), nullptr, nullptr);
}

TUInt32 GSqliteDatabase::ExecNonQuery(const std::string& strSql, const GSqliteBindValues& params)
{
    return Execute(strSql, &params, nullptr);
}

TUInt32 GSqliteDatabase::ExecQuery(const char* szSql, GSqliteResultset* pResultSet)
{
    if (!pResultSet || !szSql)
    {
        if (!pResultSet)
            CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, pResultSet,
                         CoreErrorCodes::kInvalidParam);
        else
            CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, szSql, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(szSql, nullptr, pResultSet);
}

TUInt32 GSqliteDatabase::ExecQuery(GSqliteResultset* rs, const std::string& strSql)
{
    if (!rs)
    {
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, rs, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(strSql, nullptr, rs);
}

TUInt32 GSqliteDatabase::ExecQuery(GSqliteResultset* rs, std::stringstream* ss)
{
    if (!rs || !ss)
    {
        if (!rs)
            CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, rs, CoreErrorCodes::kInvalidParam);
        else
            CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, ss, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(ss->str(), nullptr, rs);
}

TUInt32 GSqliteDatabase::ExecQuery(std::stringstream& ss, GSqliteResultset& resultset)
{
    return ExecQuery(&resultset, &ss);
}

TUInt32 GSqliteDatabase::ExecQuery(GSqliteQuery& query, GSqliteResultset& resultset)
{
    // Bound, so that every query of one shape runs one kept statement.
    std::string strSql;
    GSqliteBindValues vParams;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query.GetSqlString(strSql, vParams, true));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecQuery(&resultset, strSql, vParams));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::ExecQuery(GSqliteResultset* rs, const std::string& strSql,
                                   const GSqliteBindValues& params)
{
    if (!rs)
    {
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, rs, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(strSql, &params, rs);
}
