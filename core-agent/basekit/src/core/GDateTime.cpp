#include "GDateTime.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"

#include <cstdio>

const GDateTime GDateTime::kEmptyDateTime{SDateTime{}};

namespace
{
const TUInt32 kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const TUInt32 kLeapYearMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The order in which two values are compared; the day of the week is not in it.
TSInt16 SDateTime::* const s_vFields[] = {&SDateTime::nYear,   &SDateTime::nMonth,  &SDateTime::nDay,
                                           &SDateTime::nHour,   &SDateTime::nMinute, &SDateTime::nSecond,
                                           &SDateTime::nMillisecond};

// The seconds conversions cover 1970..2099 only, where every fourth year is
// a leap year.
bool IsLeapYearInEpochRange(TSInt32 year)
{
    return year % 4 == 0;
}

// Full Gregorian rule for the text reader, whose years run from 0 to 9999.
bool IsGregorianLeapYear(TSInt32 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

TSInt32 DaysInMonth(TSInt32 year, TSInt32 month)
{
    return static_cast<TSInt32>((IsGregorianLeapYear(year) ? kLeapYearMonthDays : kMonthDays)[month - 1]);
}

// Days since 1970-01-01 of a Gregorian date (negative before it).
TSInt64 DaysFromCivil(TSInt64 year, TSInt64 month, TSInt64 day)
{
    year -= month <= 2 ? 1 : 0;
    const TSInt64 era = (year >= 0 ? year : year - 399) / 400;
    const TSInt64 yearOfEra = year - era * 400;
    const TSInt64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const TSInt64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(TSInt64 days, TSInt64& year, TSInt64& month, TSInt64& day)
{
    days += 719468;
    const TSInt64 era = (days >= 0 ? days : days - 146096) / 146097;
    const TSInt64 dayOfEra = days - era * 146097;
    const TSInt64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const TSInt64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const TSInt64 monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Moves a value read with a time-zone offset to universal time. False when
// the result leaves the years the reader accepts.
bool ApplyOffset(SDateTime& dateTime, TSInt32 offsetMinutes)
{
    if (offsetMinutes == 0)
        return true;
    const TSInt64 days = DaysFromCivil(dateTime.nYear, dateTime.nMonth, dateTime.nDay);
    TSInt64 minutes = days * 1440 + dateTime.nHour * 60 + dateTime.nMinute - offsetMinutes;
    TSInt64 newDays = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    const TSInt64 minuteOfDay = minutes - newDays * 1440;
    TSInt64 year;
    TSInt64 month;
    TSInt64 day;
    CivilFromDays(newDays, year, month, day);
    if (year < GDateTime::kMinYear || year > GDateTime::kMaxYear)
        return false;
    dateTime.nYear = static_cast<TSInt16>(year);
    dateTime.nMonth = static_cast<TSInt16>(month);
    dateTime.nDay = static_cast<TSInt16>(day);
    dateTime.nHour = static_cast<TSInt16>(minuteOfDay / 60);
    dateTime.nMinute = static_cast<TSInt16>(minuteOfDay % 60);
    return true;
}

// The three scanning steps of the reader over one text.
class GISO8601Cursor
{
public:
    explicit GISO8601Cursor(const std::string& text) : mText(text) {}

    bool AtEnd() const { return mPos >= mText.size(); }

    // The next character without skipping or consuming; '\0' at the end.
    char Look() const { return AtEnd() ? '\0' : mText[mPos]; }

    void SkipWhitespace()
    {
        while (!AtEnd() && (mText[mPos] == ' ' || (mText[mPos] >= '\t' && mText[mPos] <= '\r')))
            ++mPos;
    }

    bool ReadSeparator()
    {
        SkipWhitespace();
        if (AtEnd())
            return false;
        ++mPos;
        return true;
    }

    // Optional sign and decimal digits as a signed 32-bit value.
    bool ReadNumber(TSInt32& out)
    {
        SkipWhitespace();
        bool negative = false;
        if (Look() == '+' || Look() == '-')
        {
            negative = Look() == '-';
            ++mPos;
        }
        if (!IsDigit(Look()))
            return false;
        TSInt64 value = 0;
        while (IsDigit(Look()))
        {
            value = value * 10 + (Look() - '0');
            if (value > 2147483648LL)
                return false;
            ++mPos;
        }
        if (negative)
            value = -value;
        if (value > 2147483647LL)
            return false;
        out = static_cast<TSInt32>(value);
        return true;
    }

    // Digits of a fraction of a second, read as a decimal fraction and cut
    // to milliseconds (5 is 500 ms, 123456 is 123 ms). No digits give 0.
    TSInt32 ReadMilliseconds()
    {
        TSInt32 milliseconds = 0;
        int digits = 0;
        while (IsDigit(Look()))
        {
            if (digits < 3)
                milliseconds = milliseconds * 10 + (Look() - '0');
            ++digits;
            ++mPos;
        }
        for (; digits < 3; ++digits)
            milliseconds *= 10;
        return milliseconds;
    }

    // An offset after '+' or '-': hh, hh:mm or hhmm.
    bool ReadOffsetMinutes(TSInt32& out)
    {
        const bool negative = Look() == '-';
        ++mPos;
        TSInt32 hours = 0;
        TSInt32 minutes = 0;
        if (!ReadTwoDigits(hours))
            return false;
        if (Look() == ':')
        {
            ++mPos;
            if (!ReadTwoDigits(minutes))
                return false;
        }
        else if (IsDigit(Look()))
        {
            if (!ReadTwoDigits(minutes))
                return false;
        }
        if (hours > 23 || minutes > 59)
            return false;
        out = (hours * 60 + minutes) * (negative ? -1 : 1);
        return true;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    bool ReadTwoDigits(TSInt32& out)
    {
        if (mPos + 1 >= mText.size() || !IsDigit(mText[mPos]) || !IsDigit(mText[mPos + 1]))
            return false;
        out = (mText[mPos] - '0') * 10 + (mText[mPos + 1] - '0');
        mPos += 2;
        return true;
    }

    const std::string& mText;
    size_t mPos = 0;
};

void AppendPadded(std::string& out, TSInt32 value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%0*d", width, static_cast<int>(value));
    out += buffer;
}
}  // namespace

GDateTime::GDateTime() : mDateTime(OSGetCurrentDateTime().mDateTime)
{
}

GDateTime::GDateTime(const std::string& dateString) : mDateTime{}
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", SetFromISO8601String(dateString));
}

GDateTime::GDateTime(TUInt64 secsSince1970) : mDateTime{}
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", SetFromSecondsSince1970(secsSince1970));
}

TUInt32 GDateTime::AssignField(TSInt16 nMin, TSInt16 nMax, TSInt32 nValue, TSInt16& field)
{
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous",
             (nValue < static_cast<TSInt32>(nMin) || nValue > static_cast<TSInt32>(nMax)), kParsingError);
    field = static_cast<TSInt16>(nValue);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GDateTime::SetFromISO8601String(const std::string& dateString)
{
    // Read into a fresh record; the value changes only on success.
    SDateTime dateTime{};
    if (dateString.empty())
    {
        mDateTime = dateTime;
        return CoreErrorCodes::kSuccess;
    }

    GISO8601Cursor cursor(dateString);
    TSInt32 nOriginalValue = 0;
    bool bFormatOK = cursor.ReadNumber(nOriginalValue);
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", !bFormatOK, kParsingError);
    CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous",
            AssignField(kMinYear, kMaxYear, nOriginalValue, dateTime.nYear));

    const char firstSeparator = cursor.Look();
    bFormatOK = cursor.ReadSeparator() && cursor.ReadNumber(nOriginalValue);
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", !bFormatOK, kParsingError);
    CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous",
            AssignField(kMinMonth, kMaxMonth, nOriginalValue, dateTime.nMonth));

    const char secondSeparator = cursor.Look();
    bFormatOK = cursor.ReadSeparator() && cursor.ReadNumber(nOriginalValue);
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", !bFormatOK, kParsingError);
    CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous",
            AssignField(kMinDay, kMaxDay, nOriginalValue, dateTime.nDay));

    // A date that no calendar has (2015-02-31) is refused, not rolled over.
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous",
             dateTime.nDay > DaysInMonth(dateTime.nYear, dateTime.nMonth), kParsingError);

    if (cursor.AtEnd())
    {
        bFormatOK = firstSeparator == '-' && secondSeparator == '-';
        CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", !bFormatOK, kParsingError);
        mDateTime = dateTime;
        return CoreErrorCodes::kSuccess;
    }

    const char thirdSeparator = cursor.Look();
    bFormatOK = cursor.ReadSeparator() && cursor.ReadNumber(nOriginalValue);
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", !bFormatOK, kParsingError);
    CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous",
            AssignField(kMinHour, kMaxHour, nOriginalValue, dateTime.nHour));

    const char fourthSeparator = cursor.Look();
    bFormatOK = cursor.ReadSeparator() && cursor.ReadNumber(nOriginalValue);
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", !bFormatOK, kParsingError);
    CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous",
            AssignField(kMinMinute, kMaxMinute, nOriginalValue, dateTime.nMinute));

    bFormatOK = firstSeparator == '-' && secondSeparator == '-' && thirdSeparator == 'T' && fourthSeparator == ':';
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", !bFormatOK, kParsingError);

    if (cursor.Look() == ':')
    {
        cursor.ReadSeparator();
        bFormatOK = cursor.ReadNumber(nOriginalValue);
        CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", !bFormatOK, kParsingError);
        CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous",
                AssignField(kMinSecond, kMaxSecond, nOriginalValue, dateTime.nSecond));
    }
    if (cursor.Look() == '.')
    {
        cursor.ReadSeparator();
        dateTime.nMillisecond = static_cast<TSInt16>(cursor.ReadMilliseconds());
    }

    // "Z" and any other trailing text are ignored; a numeric offset is
    // applied so that the value holds universal time.
    if (cursor.Look() == '+' || cursor.Look() == '-')
    {
        TSInt32 nOffsetMinutes = 0;
        const bool bOffsetOK = cursor.ReadOffsetMinutes(nOffsetMinutes);
        CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", !bOffsetOK, kParsingError);
        CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", !ApplyOffset(dateTime, nOffsetMinutes),
                 kParsingError);
    }
    mDateTime = dateTime;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GDateTime::SetFromSecondsSince1970(TUInt64 secsSince1970)
{
    TUInt64 days = secsSince1970 / 86400;
    TSInt32 year = 1970;
    for (; year < kFirstIllegalYear; ++year)
    {
        const TUInt64 yearLength = IsLeapYearInEpochRange(year) ? 366 : 365;
        if (days < yearLength)
            break;
        days -= yearLength;
    }
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", year >= kFirstIllegalYear, CoreErrorCodes::kNotSupported);

    const TUInt32* monthDays = IsLeapYearInEpochRange(year) ? kLeapYearMonthDays : kMonthDays;
    TSInt32 month = 0;
    while (days >= monthDays[month])
    {
        days -= monthDays[month];
        ++month;
    }

    SDateTime dateTime{};
    dateTime.nYear = static_cast<TSInt16>(year);
    dateTime.nMonth = static_cast<TSInt16>(month + 1);
    dateTime.nDay = static_cast<TSInt16>(days + 1);
    dateTime.nHour = static_cast<TSInt16>((secsSince1970 / 3600) % 24);
    dateTime.nMinute = static_cast<TSInt16>((secsSince1970 / 60) % 60);
    dateTime.nSecond = static_cast<TSInt16>(secsSince1970 % 60);
    dateTime.nMillisecond = 0;
    dateTime.nDayOfWeek = static_cast<TSInt16>((secsSince1970 / 86400 + 4) % 7);
    mDateTime = dateTime;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GDateTime::GetSecondsSince1970(TUInt64& out) const
{
    const TSInt32 currentYear = mDateTime.nYear;
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", currentYear >= kFirstIllegalYear || currentYear < 1970,
             CoreErrorCodes::kNotSupported);
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous",
             mDateTime.nMonth < kMinMonth || mDateTime.nMonth > kMaxMonth, CoreErrorCodes::kInvalidParam);
    const TUInt32* monthDays = IsLeapYearInEpochRange(currentYear) ? kLeapYearMonthDays : kMonthDays;
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous",
             mDateTime.nDay < kMinDay || static_cast<TUInt32>(mDateTime.nDay) > monthDays[mDateTime.nMonth - 1],
             CoreErrorCodes::kInvalidParam);

    TUInt64 days = 0;
    for (TSInt32 year = 1970; year < currentYear; ++year)
        days += IsLeapYearInEpochRange(year) ? 366 : 365;
    for (TSInt32 month = 0; month < mDateTime.nMonth - 1; ++month)
        days += monthDays[month];
    days += static_cast<TUInt64>(mDateTime.nDay - 1);

    const TSInt64 seconds = static_cast<TSInt64>(days) * 86400 + mDateTime.nHour * 3600 + mDateTime.nMinute * 60 +
                            mDateTime.nSecond;
    // Clock fields set by hand below zero must not wrap around to a date
    // centuries away.
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", seconds < 0, CoreErrorCodes::kInvalidParam);
    out = static_cast<TUInt64>(seconds);
    return CoreErrorCodes::kSuccess;
}

std::string GDateTime::GetAsISO8601String(bool withTime) const
{
    if (IsEmpty())
        return std::string();
    std::string text;
    text.reserve(24);
    AppendPadded(text, mDateTime.nYear, 4);
    text += '-';
    AppendPadded(text, mDateTime.nMonth, 2);
    text += '-';
    AppendPadded(text, mDateTime.nDay, 2);
    if (!withTime)
        return text;
    text += 'T';
    AppendPadded(text, mDateTime.nHour, 2);
    text += ':';
    AppendPadded(text, mDateTime.nMinute, 2);
    text += ':';
    AppendPadded(text, mDateTime.nSecond, 2);
    text += '.';
    AppendPadded(text, mDateTime.nMillisecond, 3);
    text += 'Z';
    return text;
}

bool GDateTime::IsEmpty() const
{
    return mDateTime.nYear == 0 && mDateTime.nMonth == 0 && mDateTime.nDayOfWeek == 0 && mDateTime.nDay == 0 &&
           mDateTime.nHour == 0 && mDateTime.nMinute == 0 && mDateTime.nSecond == 0 && mDateTime.nMillisecond == 0;
}

int GDateTime::Compare(const GDateTime& other) const
{
    if (*this < other)
        return 0;
    if (*this == other)
        return 1;
    return 2;
}

namespace
{
int CompareFields(const SDateTime& a, const SDateTime& b)
{
    for (TSInt16 SDateTime::* field : s_vFields)
    {
        if (a.*field != b.*field)
            return a.*field < b.*field ? -1 : 1;
    }
    return 0;
}
}  // namespace

bool operator<(const SDateTime& a, const SDateTime& b) { return CompareFields(a, b) < 0; }
bool operator>(const SDateTime& a, const SDateTime& b) { return CompareFields(a, b) > 0; }
bool operator<=(const SDateTime& a, const SDateTime& b) { return CompareFields(a, b) <= 0; }
bool operator>=(const SDateTime& a, const SDateTime& b) { return CompareFields(a, b) >= 0; }
bool operator==(const SDateTime& a, const SDateTime& b) { return CompareFields(a, b) == 0; }
bool operator!=(const SDateTime& a, const SDateTime& b) { return CompareFields(a, b) != 0; }

bool operator<(const GDateTime& a, const GDateTime& b) { return a.GetSDateTime() < b.GetSDateTime(); }
bool operator>(const GDateTime& a, const GDateTime& b) { return a.GetSDateTime() > b.GetSDateTime(); }
bool operator<=(const GDateTime& a, const GDateTime& b) { return a.GetSDateTime() <= b.GetSDateTime(); }
bool operator>=(const GDateTime& a, const GDateTime& b) { return a.GetSDateTime() >= b.GetSDateTime(); }
bool operator==(const GDateTime& a, const GDateTime& b) { return a.GetSDateTime() == b.GetSDateTime(); }
bool operator!=(const GDateTime& a, const GDateTime& b) { return a.GetSDateTime() != b.GetSDateTime(); }
