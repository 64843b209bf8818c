#pragma once

// GPluginResultset: the plug-in interface's handle on a result set of the
// SDK (GSqliteResultset), filled by a facade through GetSqliteResultset and
// read cell by cell. The getters convert as the SQLite layer does (numbers
// as strtoul/strtol, a one-character boolean, the text unchanged); a bad row
// gives 0x0C000000, a bad column index 0x04000000, an unknown identifier
// 0x07000000, an SQL NULL 0x05000000, each leaving the output as it was
// (the bool getter sets false first). Raw texts stay valid until Release,
// the next fill or destruction. Failing SDK calls log at Debug under
// "PluginInterface". Not copied; used by one thread at a time.

#include <string>

#include "GTypes.h"

class GSqliteResultset;

class GPluginResultset
{
public:
    GPluginResultset();
    virtual ~GPluginResultset();

    void Release();
    unsigned int GetRowCount() const;

    // An SQL NULL gives 0 and no text.
    TUInt32 GetRawValue(unsigned int row, unsigned int column, char*& pRawValue) const;
    TUInt32 GetRawValue(unsigned int row, const char* column, char*& pRawValue) const;

    TUInt32 GetValue(unsigned int row, unsigned int column, unsigned int& value) const;
    TUInt32 GetValue(unsigned int row, const char* column, unsigned int& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, unsigned short& value) const;
    TUInt32 GetValue(unsigned int row, const char* column, unsigned short& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, int& value) const;
    TUInt32 GetValue(unsigned int row, const char* column, int& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, unsigned long long& value) const;
    TUInt32 GetValue(unsigned int row, const char* column, unsigned long long& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, bool& value) const;
    TUInt32 GetValue(unsigned int row, const char* column, bool& value) const;
    TUInt32 GetValue(unsigned int row, unsigned int column, std::string& value) const;
    TUInt32 GetValue(unsigned int row, const char* column, std::string& value) const;
    // The text cut to size - 1 bytes and NUL-terminated; written only when
    // the cell was read.
    TUInt32 GetValue(unsigned int row, unsigned int column, char* buffer, unsigned long size) const;
    TUInt32 GetValue(unsigned int row, const char* column, char* buffer, unsigned long size) const;

    GSqliteResultset& GetSqliteResultset();

    // The text as strtoul reads it in base 10, kept to 32 bits; 0x05000000
    // for no text.
    static TUInt32 RawValueToTUInt32(char* const& pRawValue, unsigned int& value);

private:
    GPluginResultset(const GPluginResultset&) = delete;
    GPluginResultset& operator=(const GPluginResultset&) = delete;

    struct Impl;
    Impl* pImpl;
};
