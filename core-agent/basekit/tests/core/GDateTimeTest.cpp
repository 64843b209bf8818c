/*
 * Checks how GDateTime converts to and from ISO 8601 text and seconds since 1970, how values are
 * ordered, and what is logged when input is refused. Most tests walk a table of cases, building
 * values with Make and comparing them through Fields or the ISO text. The setters return a code
 * and keep the old value when they refuse input; a constructor has no code to return, so the
 * refused inputs tried here leave an empty value.
 */
#include "GDateTime.h"

#include "CoreErrorCodes.h"

#include "GLogCapture.h"
#include "GLogger.h"

#include <gtest/gtest.h>

#include <time.h>

#include <string>
#include <vector>

namespace
{
// The lines the shared logger writes while it lives, with "Miscellaneous" at Debug.
class GCapturedLog : public GSharedLogCapture
{
public:
    GCapturedLog() { SetLevel("Miscellaneous", GLogger::kLoggingLevel_Debug); }
};

// Copies, so that tests compare values rather than bind the class constants.
const TUInt32 kNotSupported = CoreErrorCodes::kNotSupported;
const TUInt32 kInvalidParam = CoreErrorCodes::kInvalidParam;

// Narrows each number to its 16-bit field without a range check, so that tests can build
// impossible values such as month 13 or hour -1. The day of the week keeps the 0 of the value
// initialisation.
SDateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0)
{
    SDateTime d{};
    d.nYear = static_cast<TSInt16>(year);
    d.nMonth = static_cast<TSInt16>(month);
    d.nDay = static_cast<TSInt16>(day);
    d.nHour = static_cast<TSInt16>(hour);
    d.nMinute = static_cast<TSInt16>(minute);
    d.nSecond = static_cast<TSInt16>(second);
    d.nMillisecond = static_cast<TSInt16>(millisecond);
    return d;
}

// Prints the numbers unpadded, so 42 milliseconds read as ".42" here and not as a decimal
// fraction. The day of the week is included because operator== ignores it.
std::string Fields(const GDateTime& d)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%d-%d-%d %d:%d:%d.%d w%d", d.GetYear(), d.GetMonth(), d.GetDay(),
                  d.GetHour(), d.GetMinute(), d.GetSecond(), d.GetMillisecond(), d.GetDayOfWeek());
    return buffer;
}
}  // namespace

TEST(GDateTimeTest, ReadsValidISOText)
{
    struct SCase
    {
        const char* text;
        const char* fields;
    };
    // Reading text does not work out a day of the week, hence w0 in each row. An offset is taken
    // away to reach universal time: 10:20:30+02:00 becomes 8:20:30, and 10:20:30-05:30 becomes
    // 15:50:30. The shift can cross a date boundary: 00:10 on 1 March 2016 less 20 minutes is
    // 23:50 on 29 February.
    const SCase cases[] = {
        {"2015-03-04", "2015-3-4 0:0:0.0 w0"},
        {"2015-03-04T10:20", "2015-3-4 10:20:0.0 w0"},
        {"2015-3-4T1:2:3", "2015-3-4 1:2:3.0 w0"},
        {"2015-03-04T10:20:30Z", "2015-3-4 10:20:30.0 w0"},
        {"2015-03-04T10:20:30 and more", "2015-3-4 10:20:30.0 w0"},
        {"2015-03-04T10:20:30.042Z", "2015-3-4 10:20:30.42 w0"},
        // A fraction is a decimal fraction of a second, cut to milliseconds.
        {"2015-03-04T10:20:30.5Z", "2015-3-4 10:20:30.500 w0"},
        {"2015-03-04T10:20:30.050", "2015-3-4 10:20:30.50 w0"},
        {"2015-03-04T10:20:30.1234", "2015-3-4 10:20:30.123 w0"},
        {"2015-03-04T10:20:30.123456Z", "2015-3-4 10:20:30.123 w0"},
        {"2015-03-04T10:20:30.Z", "2015-3-4 10:20:30.0 w0"},
        // Offsets are applied: the value is always universal time.
        {"2015-03-04T10:20:30+02:00", "2015-3-4 8:20:30.0 w0"},
        {"2015-03-04T10:20:30-05:30", "2015-3-4 15:50:30.0 w0"},
        {"2015-03-04T10:20+0100", "2015-3-4 9:20:0.0 w0"},
        {"2015-03-04T01:00:00.250+02", "2015-3-3 23:0:0.250 w0"},
        {"2015-12-31T23:30:00-01:00", "2016-1-1 0:30:0.0 w0"},
        {"2016-03-01T00:10:00+00:20", "2016-2-29 23:50:0.0 w0"},
        {"2015-03-04T10:20:30+00:00", "2015-3-4 10:20:30.0 w0"},
        {"2016-02-29", "2016-2-29 0:0:0.0 w0"},
        {"2000-02-29", "2000-2-29 0:0:0.0 w0"},
        {"0000-01-01", "0-1-1 0:0:0.0 w0"},
        {"9999-12-31T23:59:59.999Z", "9999-12-31 23:59:59.999 w0"},
    };
    for (const SCase& c : cases)
    {
        // Built from an empty SDateTime because the default constructor reads the clock.
        GDateTime d(SDateTime{});
        EXPECT_EQ(0u, d.SetFromISO8601String(c.text)) << c.text;
        EXPECT_EQ(c.fields, Fields(d)) << c.text;
    }
}

TEST(GDateTimeTest, RefusesMalformedOrImpossibleTextAndKeepsTheValue)
{
    // Covers wrong separators, missing parts, numbers out of range, days the month does not have
    // and bad offsets. The year in the last text does not fit 32 bits and must be refused, not
    // wrapped round to a year that looks valid.
    const char* cases[] = {
        "2015-03-04 10:20:30",  // a space instead of T
        "2015/03/04",
        "2015-03-04T10",        // ends after the hour
        "2015-03-04 ",
        "2015-03-",
        "2015-03",
        "2015",
        "T10:20",
        "10000-01-01",
        "2015-13-01",
        "2015-00-01",
        "2015-01-32",
        "2015-01-01T24:00",
        "2015-01-01T10:60",
        "2015-01-01T10:20:60",
        "2015-02-29",           // not a leap year
        "2015-02-31",
        "2015-04-31",
        "1900-02-29",           // century years are leap years only every 400
        "2015-01-01T10:20:30+",
        "2015-01-01T10:20:30+2",
        "2015-01-01T10:20:30+25:00",
        "2015-01-01T10:20:30+02:61",
        "0000-01-01T00:30+01:00",  // the offset leaves the years that can be held
        "9999-12-31T23:30-01:00",
        "99999999999-01-01",
    };
    // The seven fields differ from zero and from each other, so a refused text that had already
    // stored some of its fields would show up in the comparison.
    const GDateTime original(Make(2001, 2, 3, 4, 5, 6, 7));
    for (const char* text : cases)
    {
        GDateTime d = original;
        EXPECT_EQ(GDateTime::kParsingError, d.SetFromISO8601String(text)) << text;
        EXPECT_EQ(Fields(original), Fields(d)) << text;
    }
}

TEST(GDateTimeTest, EmptyTextAndEmptyValueCorrespond)
{
    GDateTime d(Make(2001, 2, 3));
    EXPECT_EQ(0u, d.SetFromISO8601String(""));
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ("", d.GetAsISO8601String(true));
    EXPECT_EQ("", d.GetAsISO8601String(false));
    EXPECT_TRUE(GDateTime::kEmptyDateTime.IsEmpty());
    // The constructor drops the error code, so an empty value is how a caller notices refused
    // text.
    EXPECT_TRUE(GDateTime("not a date").IsEmpty());
    EXPECT_TRUE(GDateTime(std::string("2015-03-04")) > GDateTime::kEmptyDateTime);

    // The day of the week alone makes a value non-empty.
    GDateTime weekdayOnly(SDateTime{});
    weekdayOnly.SetDayOfWeek(3);
    EXPECT_FALSE(weekdayOnly.IsEmpty());
}

TEST(GDateTimeTest, WritesPaddedISOText)
{
    GDateTime d(SDateTime{});
    ASSERT_EQ(0u, d.SetFromISO8601String("2015-03-04T10:20:30.005Z"));
    EXPECT_EQ("2015-03-04T10:20:30.005Z", d.GetAsISO8601String(true));
    EXPECT_EQ("2015-03-04", d.GetAsISO8601String(false));
    // The padding matters for milliseconds: the reader takes the digits as a decimal fraction, so
    // 42 written as .42 would come back as 420.
    EXPECT_EQ("2016-05-09T07:03:05.042Z", GDateTime(Make(2016, 5, 9, 7, 3, 5, 42)).GetAsISO8601String(true));
    EXPECT_EQ("0007-01-02T00:00:00.000Z", GDateTime(Make(7, 1, 2)).GetAsISO8601String(true));
    // What the writer produces reads back unchanged.
    GDateTime back(SDateTime{});
    ASSERT_EQ(0u, back.SetFromISO8601String(GDateTime(Make(2016, 5, 9, 7, 3, 5, 42)).GetAsISO8601String(true)));
    EXPECT_EQ(GDateTime(Make(2016, 5, 9, 7, 3, 5, 42)), back);
}

TEST(GDateTimeTest, ConvertsFromSecondsSince1970)
{
    struct SCase
    {
        TUInt64 seconds;
        const char* text;
        // Monday is 1 and Sunday is 7; 1 January 1970 was a Thursday, hence 4 in the first row.
        int dayOfWeek;
    };
    // 11016 days after the start of 1970 is 29 February 2000, which is 951782400 seconds. Adding
    // 86400 for one day and 3661 for 1:01:01 gives the third row. The last row is the final second
    // of 2099, the highest value accepted.
    const SCase cases[] = {
        {0, "1970-01-01T00:00:00.000Z", 4},
        {11016ULL * 86400, "2000-02-29T00:00:00.000Z", 2},
        {951782400ULL + 86400 + 3661, "2000-03-01T01:01:01.000Z", 3},
        {4102444799ULL, "2099-12-31T23:59:59.000Z", 4},
    };
    for (const SCase& c : cases)
    {
        GDateTime d(SDateTime{});
        EXPECT_EQ(0u, d.SetFromSecondsSince1970(c.seconds)) << c.seconds;
        EXPECT_EQ(c.text, d.GetAsISO8601String(true));
        EXPECT_EQ(c.dayOfWeek, d.GetDayOfWeek()) << c.seconds;
    }
    GDateTime d(Make(2001, 2, 3));
    // The first second of 2100 is refused, and so is the largest 64-bit number, which would
    // overflow a careless year calculation. The date set before must survive both.
    EXPECT_EQ(kNotSupported, d.SetFromSecondsSince1970(4102444800ULL));
    EXPECT_EQ(kNotSupported, d.SetFromSecondsSince1970(~0ULL));
    EXPECT_EQ(GDateTime(Make(2001, 2, 3)), d);
    EXPECT_TRUE(GDateTime(TUInt64{4102444800ULL}).IsEmpty());
}

TEST(GDateTimeTest, ConvertsToSecondsSince1970)
{
    struct SCase
    {
        SDateTime value;
        TUInt32 code;
        TUInt64 seconds;
    };
    // A year outside 1970 to 2099 gives kNotSupported, and an impossible field inside that span
    // gives kInvalidParam. The empty value has year 0 as well as month 0 and gives kNotSupported,
    // so the year decides first. Milliseconds are cut off, not rounded: 999 still gives 0 seconds.
    const SCase cases[] = {
        {Make(1970, 1, 1), 0, 0},
        {Make(2000, 3, 1), 0, 11017ULL * 86400},
        {Make(1970, 1, 1, 0, 0, 0, 999), 0, 0},
        {Make(2099, 12, 31, 23, 59, 59), 0, 4102444799ULL},
        {Make(1969, 12, 31), kNotSupported, 77},
        {Make(2100, 1, 1), kNotSupported, 77},
        {SDateTime{}, kNotSupported, 77},
        {Make(2015, 13, 1), kInvalidParam, 77},
        {Make(2015, 0, 1), kInvalidParam, 77},
        {Make(2015, 2, 0), kInvalidParam, 77},
        {Make(2015, 2, 29), kInvalidParam, 77},
        {Make(1970, 1, 1, -1), kInvalidParam, 77},
    };
    for (const SCase& c : cases)
    {
        // The 77 is a marker: the refused rows expect it back, which shows that a failure does not
        // write to the output.
        TUInt64 out = 77;
        EXPECT_EQ(c.code, GDateTime(c.value).GetSecondsSince1970(out)) << Fields(GDateTime(c.value));
        EXPECT_EQ(c.seconds, out) << Fields(GDateTime(c.value));
    }
    // Round trip over the whole span.
    for (TUInt64 s = 0; s < 4102444800ULL; s += 86400ULL * 37 + 3599)
    {
        TUInt64 out = 0;
        // ASSERT ends the loop at the first mismatch, where EXPECT could report hundreds.
        ASSERT_EQ(0u, GDateTime(s).GetSecondsSince1970(out));
        ASSERT_EQ(s, out);
    }
}

TEST(GDateTimeTest, OrderingIgnoresTheDayOfWeek)
{
    GDateTime a(Make(2015, 3, 4, 10, 20, 30, 0));
    GDateTime b = a;
    b.SetDayOfWeek(5);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    // Compare returns 1 for equal, 0 for earlier and 2 for later, not the negative, zero and
    // positive of strcmp.
    EXPECT_EQ(1, a.Compare(b));
    EXPECT_TRUE(a.GetSDateTime() == b.GetSDateTime());

    GDateTime later(Make(2015, 3, 4, 10, 20, 30, 1));
    EXPECT_TRUE(a < later);
    EXPECT_TRUE(later > a);
    EXPECT_TRUE(a <= later && a <= b && later >= a);
    EXPECT_EQ(0, a.Compare(later));
    EXPECT_EQ(2, later.Compare(a));
    // The year outranks everything after it.
    EXPECT_TRUE(GDateTime(Make(2014, 12, 31, 23, 59, 59, 999)) < GDateTime(Make(2015, 1, 1)));
}

TEST(GDateTimeTest, ClockReadingMatchesTheSystemClock)
{
    // The same clock the reading uses: time() reads the coarse clock, which
    // can lag a tick behind it.
    const auto wallSeconds = [] {
        timespec ts = {};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    // The two clock readings enclose the one under test, so its whole seconds must lie between
    // them, ends included.
    const time_t before = wallSeconds();
    const GDateTime now;
    const time_t after = wallSeconds();
    TUInt64 seconds = 0;
    ASSERT_EQ(0u, now.GetSecondsSince1970(seconds));
    EXPECT_GE(seconds, static_cast<TUInt64>(before));
    EXPECT_LE(seconds, static_cast<TUInt64>(after));
    EXPECT_GE(now.GetDayOfWeek(), 1);
    EXPECT_LE(now.GetDayOfWeek(), 7);
    EXPECT_LE(now.GetMillisecond(), 999);
    EXPECT_TRUE(now > GDateTime::kEmptyDateTime);

    struct tm broken = {};
    gmtime_r(&before, &broken);
    // tm_wday counts Sunday as 0, where GDateTime uses 7; the other days have the same number in
    // both.
    const int expectedWeekday = broken.tm_wday == 0 ? 7 : broken.tm_wday;
    // If the second changed between the readings, midnight may have passed too, and the weekday
    // taken from before could differ from that of now.
    if (before == after)
    {
        EXPECT_EQ(expectedWeekday, now.GetDayOfWeek());
    }
}

TEST(GDateTimeTest, RefusedTextLeavesOneCheckLinePerLevelInnermostFirst)
{
    struct SCase
    {
        const char* text;
        // These are the arguments of the checks inside GDateTime as its source spells them, so
        // rewording a check there means changing the text here.
        std::vector<std::string> expressions;
    };
    // Month 13 fails the range check, then the check around AssignField, then the one in the
    // constructor: three lines. Day 31 passes the general range and fails against the length of
    // February one level higher, so it leaves two.
    const SCase cases[] = {
        {"2015-13-01",
         {"(nValue < static_cast<TSInt32>(nMin) || nValue > static_cast<TSInt32>(nMax))",
          "AssignField(kMinMonth, kMaxMonth, nOriginalValue, dateTime.nMonth)", "SetFromISO8601String(dateString)"}},
        {"2015-02-31",
         {"dateTime.nDay > DaysInMonth(dateTime.nYear, dateTime.nMonth)", "SetFromISO8601String(dateString)"}},
        {"2015-03-04 10:20", {"!bFormatOK", "SetFromISO8601String(dateString)"}},
    };
    for (const SCase& c : cases)
    {
        // The capture ends with each case, so the next one counts its lines from zero.
        GCapturedLog log;
        const GDateTime refused{std::string(c.text)};
        EXPECT_TRUE(refused.IsEmpty()) << c.text;
        ASSERT_EQ(c.expressions.size(), log.Lines().size()) << c.text;
        for (size_t i = 0; i < c.expressions.size(); ++i)
        {
            const std::string line = log.Lines()[i];
            EXPECT_NE(std::string::npos, line.find("[Miscellaneous]\t[Error]\tError='GDateTime::kParsingError'  "))
                << line;
            EXPECT_NE(std::string::npos, line.find("Expression='" + c.expressions[i] + "'  Code='16781332'  "))
                << line;
        }
    }

    GCapturedLog log;
    EXPECT_TRUE(GDateTime(TUInt64{4102444800ULL}).IsEmpty());
    // One line comes from the year check inside the conversion and one from the constructor that
    // called it.
    ASSERT_EQ(2u, log.Lines().size());
    EXPECT_NE(std::string::npos, log.Lines()[0].find("Expression='year >= kFirstIllegalYear'"));
    EXPECT_NE(std::string::npos, log.Lines()[1].find("Expression='SetFromSecondsSince1970(secsSince1970)'"));
}
