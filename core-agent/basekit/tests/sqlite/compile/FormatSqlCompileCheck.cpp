// Compiled by CTest with one FM_CASE defined: the good case must compile,
// every other case must fail to (GSqlFormat checks formats when built).
#include <string>

#include "GSqliteDatabase.h"

std::string Build(const std::string& fromOutside, unsigned id, unsigned long long big)
{
#if FM_CASE == 0 // constant formats whose conversions match their arguments
    constexpr const char* kFormat = "DELETE FROM \"%w\" WHERE id = %u;";
    return GSqliteDatabase::FormatSql("SELECT %Q, %d, %llx, 100%%;", fromOutside.c_str(), 1, big) +
           GSqliteDatabase::FormatSql(kFormat, "t", id) + GSqliteDatabase::FormatSql("VACUUM;");
#elif FM_CASE == 1 // text from outside as the format
    return GSqliteDatabase::FormatSql(fromOutside.c_str());
#elif FM_CASE == 2 // a format that is not a constant
    const char* format = fromOutside.empty() ? "SELECT %u;" : "SELECT %Q;";
    return GSqliteDatabase::FormatSql(format, id);
#elif FM_CASE == 3 // a std::string for %Q
    return GSqliteDatabase::FormatSql("SELECT %Q;", fromOutside);
#elif FM_CASE == 4 // a 64-bit value for %d
    return GSqliteDatabase::FormatSql("SELECT %d;", big);
#elif FM_CASE == 5 // more conversions than arguments
    return GSqliteDatabase::FormatSql("SELECT %Q, %Q;", fromOutside.c_str());
#elif FM_CASE == 6 // a conversion SQLite's printf has but the format does not allow
    return GSqliteDatabase::FormatSql("SELECT %x;", id);
#endif
}
