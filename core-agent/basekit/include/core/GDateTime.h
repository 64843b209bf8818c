#pragma once

// The system's instant: a broken-down date and time in universal time with
// millisecond resolution, written and read as ISO 8601 text
// (2016-05-09T07:03:05.042Z) and converted to and from seconds since
// 1970-01-01T00:00:00Z (years 1970 to 2099 only).
//
// The text reader refuses impossible dates (2015-02-31) and applies a
// trailing time-zone offset (+02:00, -0530, +01), so that the value always
// holds universal time. On failure a value keeps what it had.
//
// GDateTime is a plain value type; separate values may be used on any thread.

#include "GErrorCodeTable.h"
#include "GTypes.h"

#include <string>

struct SDateTime
{
    TSInt16 nYear;
    TSInt16 nMonth;        // January = 1
    TSInt16 nDayOfWeek;    // 0 when unset; see GDateTime
    TSInt16 nDay;
    TSInt16 nHour;
    TSInt16 nMinute;
    TSInt16 nSecond;
    TSInt16 nMillisecond;
};

bool operator<(const SDateTime& a, const SDateTime& b);
bool operator>(const SDateTime& a, const SDateTime& b);
bool operator<=(const SDateTime& a, const SDateTime& b);
bool operator>=(const SDateTime& a, const SDateTime& b);
bool operator==(const SDateTime& a, const SDateTime& b);
bool operator!=(const SDateTime& a, const SDateTime& b);

class GDateTime
{
public:
    static constexpr TUInt32 kParsingError = FM_REGISTERED_ERROR_CODE(GDateTime, kParsingError);

    static constexpr TSInt16 kMinYear = 0;
    static constexpr TSInt16 kMaxYear = 9999;
    static constexpr TSInt16 kMinMonth = 1;
    static constexpr TSInt16 kMaxMonth = 12;
    static constexpr TSInt16 kMinDay = 1;
    static constexpr TSInt16 kMaxDay = 31;
    static constexpr TSInt16 kMinHour = 0;
    static constexpr TSInt16 kMaxHour = 23;
    static constexpr TSInt16 kMinMinute = 0;
    static constexpr TSInt16 kMaxMinute = 59;
    static constexpr TSInt16 kMinSecond = 0;
    static constexpr TSInt16 kMaxSecond = 59;
    static constexpr TSInt16 kMinMillisecond = 0;
    static constexpr TSInt16 kMaxMillisecond = 999;

    // First year the seconds conversions no longer cover.
    static constexpr TSInt16 kFirstIllegalYear = 2100;

    // All eight fields zero.
    static const GDateTime kEmptyDateTime;

    // The current time, from OSGetCurrentDateTime.
    GDateTime();
    GDateTime(const GDateTime& other) = default;
    constexpr explicit GDateTime(const SDateTime& dateTime) : mDateTime(dateTime) {}
    // Empty on failure; the failure is only logged.
    explicit GDateTime(const std::string& dateString);
    explicit GDateTime(TUInt64 secsSince1970);
    virtual ~GDateTime() = default;

    GDateTime& operator=(const GDateTime& other) = default;

    // Reads ISO 8601 text; the empty text gives the empty value. Returns
    // kParsingError for malformed or impossible text, leaving the value as it
    // was. The fraction of a second is read as a decimal fraction and cut to
    // milliseconds.
    TUInt32 SetFromISO8601String(const std::string& dateString);

    // CoreErrorCodes::kNotSupported, value unchanged, from 2100-01-01 on.
    TUInt32 SetFromSecondsSince1970(TUInt64 secsSince1970);

    // Whole seconds (milliseconds dropped). CoreErrorCodes::kNotSupported for
    // years outside 1970..2099, CoreErrorCodes::kInvalidParam for a month or
    // day that no calendar has; out is written only on success.
    TUInt32 GetSecondsSince1970(TUInt64& out) const;

    // "" for the empty value; else 2016-05-09, or with time
    // 2016-05-09T07:03:05.042Z.
    std::string GetAsISO8601String(bool withTime) const;

    bool IsEmpty() const;

    // 0 when this value is earlier, 1 when equal, 2 when later. The day of
    // the week never counts.
    int Compare(const GDateTime& other) const;

    // Current universal time; weekday 1 = Monday .. 7 = Sunday. The empty
    // value (with an Error line) if the clock cannot be read.
    static GDateTime OSGetCurrentDateTime();

    TSInt16 GetYear() const { return mDateTime.nYear; }
    TSInt16 GetMonth() const { return mDateTime.nMonth; }
    TSInt16 GetDay() const { return mDateTime.nDay; }
    TSInt16 GetHour() const { return mDateTime.nHour; }
    TSInt16 GetMinute() const { return mDateTime.nMinute; }
    TSInt16 GetSecond() const { return mDateTime.nSecond; }
    TSInt16 GetMillisecond() const { return mDateTime.nMillisecond; }
    TSInt16 GetDayOfWeek() const { return mDateTime.nDayOfWeek; }
    const SDateTime& GetSDateTime() const { return mDateTime; }

    void SetYear(TSInt16 value) { mDateTime.nYear = value; }
    void SetMonth(TSInt16 value) { mDateTime.nMonth = value; }
    void SetDay(TSInt16 value) { mDateTime.nDay = value; }
    void SetHour(TSInt16 value) { mDateTime.nHour = value; }
    void SetMinute(TSInt16 value) { mDateTime.nMinute = value; }
    void SetSecond(TSInt16 value) { mDateTime.nSecond = value; }
    void SetMillisecond(TSInt16 value) { mDateTime.nMillisecond = value; }
    void SetDayOfWeek(TSInt16 value) { mDateTime.nDayOfWeek = value; }

private:
    // Range check of one field read from text; kParsingError outside it.
    static TUInt32 AssignField(TSInt16 nMin, TSInt16 nMax, TSInt32 nValue, TSInt16& field);

    SDateTime mDateTime;
};

bool operator<(const GDateTime& a, const GDateTime& b);
bool operator>(const GDateTime& a, const GDateTime& b);
bool operator<=(const GDateTime& a, const GDateTime& b);
bool operator>=(const GDateTime& a, const GDateTime& b);
bool operator==(const GDateTime& a, const GDateTime& b);
bool operator!=(const GDateTime& a, const GDateTime& b);
