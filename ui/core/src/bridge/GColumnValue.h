#pragma once

// GetColumnValue: one cell of a result set read as T (std::string, unsigned
// int, GDateTime or bool) by column identifier. A missing cell (SQL NULL)
// gives T's start value (empty text, 0, empty date, false); any other
// failing read throws its code, a TUInt32, which the item builders catch.

#include <string>

#include "CoreErrorCodes.h"
#include "GDateTime.h"
#include "GSqliteResultset.h"
#include "GTypes.h"

template <typename T>
T GetColumnStartValue()
{
    return T{};
}
// A default GDateTime is the current time; the start value is the empty date.
template <>
inline GDateTime GetColumnStartValue<GDateTime>()
{
    return GDateTime(SDateTime{});
}

template <typename T>
T GetColumnValue(const GSqliteResultset& rows, unsigned int row, const std::string& column)
{
    T value = GetColumnStartValue<T>();
    const TUInt32 err = rows.GetValue(row, column, value);
    if (err == CoreErrorCodes::kNullPointer)
        return GetColumnStartValue<T>();
    if (err != 0)
        throw err;
    return value;
}
