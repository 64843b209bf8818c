/*
 * Wraps the SDK's result set in a private Impl, so the header needs only a forward declaration of
 * the SQLite type. A facade fills the set through GetSqliteResultset, and the getters then read
 * cells by column index or name. They check for the Impl and hand back the SDK's error code; the
 * typed getters come from one macro, and the buffer getters build on the string ones.
 */
#include "GPluginResultset.h"

#include <cstdlib>

#include "GCheck.h"
#include "GPluginCommon.h"
#include "GPluginText.h"
#include "GSqliteResultset.h"

using PluginInterface::LogId;

namespace
{
const GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
}  // namespace

// Complete only in this file, so the constructor and destructor that create and delete it have to
// stay here.
struct GPluginResultset::Impl
{
    GSqliteResultset resultset;
};

GPluginResultset::GPluginResultset() : pImpl(new Impl)
{
}

GPluginResultset::~GPluginResultset()
{
    delete pImpl;
}

void GPluginResultset::Release()
{
    if (pImpl == nullptr)
    {
        CHK_NULL_LOG(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
        return;
    }
    // Releases the contents but keeps the Impl, so the same object can be filled again.
    pImpl->resultset.Release();
}

unsigned int GPluginResultset::GetRowCount() const
{
    return pImpl == nullptr ? 0 : pImpl->resultset.GetRowCount();
}

TUInt32 GPluginResultset::GetRawValue(unsigned int row, unsigned int column, char*& pRawValue) const
{
    // A missing Impl logs at Error, a failed cell read only at Debug.
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, LogId(), pImpl->resultset.GetRawValue(row, column, pRawValue));
    return 0;
}

TUInt32 GPluginResultset::GetRawValue(unsigned int row, const char* column, char*& pRawValue) const
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    // The name must not be null, because std::string cannot be built from a null pointer.
    const std::string columnName(column);
    CHK_ERR(kDebug, LogId(), pImpl->resultset.GetRawValue(row, columnName, pRawValue));
    return 0;
}

// Defines the index and name getters for one type. Each type used needs a matching GetValue in the
// SDK's result set and both declarations in the header.
#define PLUGIN_RESULTSET_GETTERS(T)                                                                  \
    TUInt32 GPluginResultset::GetValue(unsigned int row, unsigned int column, T& value) const       \
    {                                                                                                \
        CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);                              \
        CHK_ERR(kDebug, LogId(), pImpl->resultset.GetValue(row, column, value));                     \
        return 0;                                                                                    \
    }                                                                                                \
    TUInt32 GPluginResultset::GetValue(unsigned int row, const char* column, T& value) const        \
    {                                                                                                \
        CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);                              \
        const std::string columnName(column);                                                        \
        CHK_ERR(kDebug, LogId(), pImpl->resultset.GetValue(row, columnName, value));                 \
        return 0;                                                                                    \
    }

PLUGIN_RESULTSET_GETTERS(unsigned int)
PLUGIN_RESULTSET_GETTERS(unsigned short)
PLUGIN_RESULTSET_GETTERS(int)
PLUGIN_RESULTSET_GETTERS(unsigned long long)
PLUGIN_RESULTSET_GETTERS(bool)
PLUGIN_RESULTSET_GETTERS(std::string)
#undef PLUGIN_RESULTSET_GETTERS

TUInt32 GPluginResultset::GetValue(unsigned int row, unsigned int column, char* buffer, unsigned long size) const
{
    // Reading into a string first keeps the buffer untouched on failure. With size 4, the text
    // "Arial" arrives as "Ari" and a NUL.
    std::string value;
    CHK_ERR(kDebug, LogId(), GetValue(row, column, value));
    PluginInterface::CopyBoundedText(buffer, value.c_str(), size);
    return 0;
}

TUInt32 GPluginResultset::GetValue(unsigned int row, const char* column, char* buffer, unsigned long size) const
{
    std::string value;
    CHK_ERR(kDebug, LogId(), GetValue(row, column, value));
    PluginInterface::CopyBoundedText(buffer, value.c_str(), size);
    return 0;
}

GSqliteResultset& GPluginResultset::GetSqliteResultset()
{
    // The reference is valid only while this object lives.
    return pImpl->resultset;
}

TUInt32 GPluginResultset::RawValueToTUInt32(char* const& pRawValue, unsigned int& value)
{
    CHK_NULL(kDebug, "Database", pRawValue, CoreErrorCodes::kNullPointer);
    // Text that is no number is not an error: "12abc" gives 12 and "abc" gives 0, both with return
    // code 0.
    value = static_cast<unsigned int>(std::strtoul(pRawValue, nullptr, 10));
    return 0;
}
