#include "GSqliteDatabase.h"

#include <sqlite3.h>

#include <cstdarg>
#include <cstring>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GSqliteDatabaseInternal.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"

// Statement execution: formatting, binding, stepping with the busy retry,
// collecting result rows.

using GSqliteDatabaseInternal::kLogId;
using GSqliteDatabaseInternal::IsBusy;

namespace
{
// Builds a result table with the layout of sqlite3_get_table: the header row
// of column names (taken with the first row), then the data rows; NULL cells
// are null pointers.
class GResultTableBuilder
{
public:
    struct SMark
    {
        size_t offsets;
        size_t arena;
        unsigned int rows;
        bool haveHeader;
    };

    SMark Mark() const { return SMark{mOffsets.size(), mArena.size(), mRows, mHaveHeader}; }
    void Rewind(const SMark& mark)
    {
        mOffsets.resize(mark.offsets);
        mArena.resize(mark.arena);
        mRows = mark.rows;
        mHaveHeader = mark.haveHeader;
        if (!mHaveHeader)
            mCols = 0;
    }

    // False when the row does not fit the columns of earlier rows.
    bool AddRow(sqlite3_stmt* stmt)
    {
        const int nCols = sqlite3_column_count(stmt);
        if (!mHaveHeader)
        {
            mCols = static_cast<unsigned int>(nCols);
            for (int i = 0; i < nCols; ++i)
                AddText(sqlite3_column_name(stmt, i), -1);
            mHaveHeader = true;
        }
        else if (static_cast<unsigned int>(nCols) != mCols)
        {
            return false;
        }
        for (int i = 0; i < nCols; ++i)
        {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            AddText(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, i));
        }
        ++mRows;
        return true;
    }

    void Finish(GSqliteResultset& rs, std::vector<char>& arena, std::vector<char*>& cells)
    {
        arena.swap(mArena);
        cells.resize(mOffsets.size());
        for (size_t i = 0; i < mOffsets.size(); ++i)
            cells[i] = mOffsets[i] < 0 ? nullptr : arena.data() + mOffsets[i];
        (void)rs;
    }

    unsigned int GetRows() const { return mRows; }
    unsigned int GetCols() const { return mCols; }

private:
    void AddText(const char* text, int nBytes)
    {
        if (!text)
        {
            mOffsets.push_back(-1);
            return;
        }
        const size_t len = nBytes < 0 ? std::strlen(text) : static_cast<size_t>(nBytes);
        mOffsets.push_back(static_cast<TSInt64>(mArena.size()));
        mArena.insert(mArena.end(), text, text + len);
        mArena.push_back('\0');
    }

    std::vector<char> mArena;
    std::vector<TSInt64> mOffsets;
    unsigned int mRows = 0;
    unsigned int mCols = 0;
    bool mHaveHeader = false;
};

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
            rc = sqlite3_bind_text(stmt, idx, v.GetText().data(),
                                   static_cast<int>(v.GetText().size()), SQLITE_TRANSIENT);
            break;
        case GSqliteBindValue::kType_Blob:
            rc = sqlite3_bind_blob(stmt, idx, v.GetText().data(),
                                   static_cast<int>(v.GetText().size()), SQLITE_TRANSIENT);
            break;
        }
    }
    return 0;
}
}  // namespace

std::string GSqliteDatabase::FormatSql(const char* szFormat, ...)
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

    GResultTableBuilder builder;
    TUInt32 _nTotalSleep = 0;
    TUInt32 err = CoreErrorCodes::kSuccess;
    bool bParamsUsed = false;
    const char* zTail = strSql.c_str();
    const char* const zEnd = zTail + strSql.size();
    int _nSqliteErr = SQLITE_OK;

    // A busy or locked answer sleeps and retries the one statement that met it.
    auto sleepForRetry = [&]() -> bool {
        if (GSqliteDatabaseInternal::SleepBeforeRetry(_nTotalSleep))
            return true;
        err = kDatabaseLocked;
        return false;
    };

    while (err == CoreErrorCodes::kSuccess && zTail < zEnd && *zTail)
    {
        sqlite3_stmt* stmt = nullptr;
        const char* zNext = nullptr;
        _nSqliteErr = sqlite3_prepare_v2(m_pSqliteDb, zTail, static_cast<int>(zEnd - zTail), &stmt,
                                         &zNext);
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
        if (pParams)
        {
            // Parameters belong to one statement; a second one with its own
            // placeholders would silently run unbound.
            if (bParamsUsed && sqlite3_bind_parameter_count(stmt) > 0)
            {
                sqlite3_finalize(stmt);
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
                    sqlite3_finalize(stmt);
                    break;
                }
                bParamsUsed = true;
            }
        }

        const GResultTableBuilder::SMark mark = builder.Mark();
        for (;;)
        {
            _nSqliteErr = sqlite3_step(stmt);
            if (_nSqliteErr == SQLITE_ROW)
            {
                if (pResultSet && !builder.AddRow(stmt))
                {
                    // As sqlite3_get_table: every statement must give the same columns.
                    const bool bIncompatibleQueries = true;
                    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, bIncompatibleQueries,
                                 CoreErrorCodes::kDatabaseError);
                    err = CoreErrorCodes::kDatabaseError;
                    break;
                }
                continue;
            }
            if (IsBusy(_nSqliteErr))
            {
                sqlite3_reset(stmt);
                builder.Rewind(mark);
                if (!sleepForRetry())
                    break;
                continue;
            }
            break;
        }
        if (err == CoreErrorCodes::kSuccess && _nSqliteErr != SQLITE_DONE)
            err = CheckSqliteResult(_nSqliteErr, "_nSqliteErr", __LINE__);
        sqlite3_finalize(stmt);
        zTail = zNext;
    }

    if (err == CoreErrorCodes::kSuccess && pResultSet)
    {
        std::vector<char> arena;
        std::vector<char*> cells;
        builder.Finish(*pResultSet, arena, cells);
        pResultSet->InitializeOwned(arena, cells, builder.GetRows(), builder.GetCols());
    }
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
    std::string strSql;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query.GetSqlString(strSql, true));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecQuery(strSql.c_str(), &resultset));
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
