/*
 * Checks that the date-time type converts between calendar fields and an OLE day count whose day 0
 * is 1899-12-30, with the time of day as the fraction. It also checks that it rejects fields and
 * values outside years 100 to 9999, reads and writes ISO text, formats with specifiers, orders
 * values by point in time and reads the local clock. Cases are built both from fields and from day
 * counts, and each is read back through the getters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/coledatetime.h"

TEST(COleDateTime, KnownDatesAndTheirOleValue)
{
    struct Case
    {
        int y, mo, d, h, mi, s;
        double ole;
    };
    // Day numbers follow the OLE count, which skips 29 February 1900: 0 on 1899-12-30, 2 on
    // 1900-01-01, plus 31 January days and 28 February days gives 61 for 1 March.
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},     {1899, 12, 31, 0, 0, 0, 1.0},
        {1900, 1, 1, 0, 0, 0, 2.0},       {1900, 3, 1, 0, 0, 0, 61.0}, // 1900 is not a leap year
        {2024, 3, 5, 0, 0, 0, 45356.0},   {2024, 3, 5, 18, 0, 0, 45356.75},
        {2000, 2, 29, 12, 0, 0, 36585.5}, {1899, 12, 29, 6, 0, 0, -1.25}, // before day 0 the time still counts forward
        {1800, 1, 1, 0, 0, 0, -36522.0},  {100, 1, 1, 0, 0, 0, -657434.0},
        {100, 1, 1, 12, 0, 0, -657434.5}, {9999, 12, 31, 0, 0, 0, 2958465.0},
    };
    for (const auto& c : cases)
    {
        const COleDateTime dt(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_EQ(dt.GetStatus(), COleDateTime::valid);
        EXPECT_DOUBLE_EQ(dt.GetOleDate(), c.ole) << c.y << "-" << c.mo << "-" << c.d;
        const COleDateTime back(c.ole);
        EXPECT_EQ(back.GetYear(), c.y);
        EXPECT_EQ(back.GetMonth(), c.mo);
        EXPECT_EQ(back.GetDay(), c.d);
        EXPECT_EQ(back.GetHour(), c.h);
        EXPECT_EQ(back.GetMinute(), c.mi);
        EXPECT_EQ(back.GetSecond(), c.s);
    }
}

TEST(COleDateTime, EverySecondOfADayRoundTrips)
{
    // Seven is coprime to 60, so this step still reaches every seconds value from 0 to 59 over the
    // day.
    for (int sec = 0; sec < 86400; sec += 7)
    {
        const COleDateTime dt(2023, 11, 7, sec / 3600, sec / 60 % 60, sec % 60);
        const COleDateTime back(dt.GetOleDate());
        ASSERT_EQ(back.GetHour() * 3600 + back.GetMinute() * 60 + back.GetSecond(), sec);
        ASSERT_EQ(back.GetDay(), 7);
    }
    // Just below midnight rounds up into the next day.
    const COleDateTime late(45356.0 + 0.9999999);
    // The fraction 0.9999999 is 86399.991 seconds, which rounds to 86400: day 45356 (2024-03-05)
    // becomes 2024-03-06 at hour 0.
    EXPECT_EQ(late.GetDay(), 6);
    EXPECT_EQ(late.GetHour(), 0);
}

TEST(COleDateTime, BadFieldsMakeAnInvalidValue)
{
    struct Case
    {
        int y, mo, d, h, mi, s;
    };
    // The bad fields are a 29 February outside a leap year, months 0 and 13, a 31 April, hour 24,
    // minute 60, second 60, and the years 99 and 10000 on either side of the range.
    const Case cases[] = {
        {2023, 2, 29, 0, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},
        {2024, 4, 31, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0},
        {2024, 1, 1, 0, 0, 60}, {99, 1, 1, 0, 0, 0},    {10000, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        COleDateTime dt(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(dt.GetStatus(), COleDateTime::invalid) << c.y << "-" << c.mo << "-" << c.d << " " << c.h;
        EXPECT_EQ(dt.GetYear(), -1);
        EXPECT_EQ(dt.Format(), wxS("Invalid DateTime"));
    }
    // 2958466 is one day past 9999-12-31, and -657435 is one day before 100-01-01.
    EXPECT_EQ(COleDateTime(2958466.0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(-657435.0).GetStatus(), COleDateTime::invalid);
    COleDateTime dt;
    // SetDateTime and SetDate return 0 on success and 1 on failure.
    EXPECT_EQ(dt.SetDateTime(2024, 2, 29, 23, 59, 59), 0);
    EXPECT_EQ(dt.SetDate(2024, 2, 30), 1);
}

TEST(COleDateTime, IsoTextBothWays)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* canonical; // FormatIsoText(true) of the parsed value
    };
    // Parsing accepts a space or a T between date and time, trims outer spaces and leaves the
    // fraction of a second out of the canonical text. It rejects unpadded fields, other field
    // orders, a missing seconds field and trailing characters.
    const Case cases[] = {
        {"2024-03-05", true, "2024-03-05 00:00:00"},
        {"2024-03-05 17:04:09", true, "2024-03-05 17:04:09"},
        {"2024-03-05T17:04:09", true, "2024-03-05 17:04:09"},
        {"2024-03-05 17:04:09.250", true, "2024-03-05 17:04:09"},
        {" 1899-12-30 ", true, "1899-12-30 00:00:00"},
        {"2024-02-30", false, ""},
        {"2024-3-5", false, ""},
        {"05/03/2024", false, ""},
        {"2024-03-05 17:04", false, ""},
        {"2024-03-05 17:04:09x", false, ""},
    };
    for (const auto& c : cases)
    {
        COleDateTime dt;
        EXPECT_EQ(dt.ParseIsoText(c.text), c.valid) << c.text;
        EXPECT_EQ(dt.GetStatus(), c.valid ? COleDateTime::valid : COleDateTime::invalid) << c.text;
        EXPECT_EQ(dt.FormatIsoText(), wxString(c.canonical)) << c.text;
    }
    COleDateTime dt(2024, 3, 5, 8, 9, 10);
    EXPECT_EQ(dt.FormatIsoText(false), wxS("2024-03-05"));
    // An empty text fails but leaves the status null, not invalid, and a null value formats as
    // empty text.
    COleDateTime empty;
    EXPECT_FALSE(empty.ParseIsoText(wxString()));
    EXPECT_EQ(empty.GetStatus(), COleDateTime::null);
    EXPECT_EQ(empty.FormatIsoText(), wxString());
    EXPECT_EQ(empty.Format(), wxString());
}

TEST(COleDateTime, FormatFields)
{
    // %j gives 366 because 1988 is a leap year, %% gives a literal percent sign and the unknown %q
    // passes through as written.
    const COleDateTime dt(1988, 12, 31, 7, 5, 3);
    EXPECT_EQ(dt.Format(wxS("%m-%d-%Y %H:%M:%S")), wxS("12-31-1988 07:05:03"));
    EXPECT_EQ(dt.Format(wxS("%y %j %% %q")), wxS("88 366 % %q"));
    // With no format, Format drops the time at midnight and drops the date when the day count is
    // 0.
    EXPECT_EQ(COleDateTime(2024, 3, 5, 0, 0, 0).Format(), wxS("2024-03-05"));
    EXPECT_EQ(COleDateTime(0.5).Format(), wxS("12:00:00"));
    EXPECT_EQ(COleDateTime(2024, 3, 5, 0, 0, 1).Format(), wxS("2024-03-05 00:00:01"));
    // Day numbers run from 1 for Sunday to 7 for Saturday: 1899-12-24 is a Sunday and the 30th is
    // a Saturday.
    EXPECT_EQ(COleDateTime(2024, 3, 5, 0, 0, 0).GetDayOfWeek(), 3); // a Tuesday
    EXPECT_EQ(COleDateTime(1899, 12, 30, 0, 0, 0).GetDayOfWeek(), 7);
    EXPECT_EQ(COleDateTime(1899, 12, 24, 0, 0, 0).GetDayOfWeek(), 1);
}

TEST(COleDateTime, OrdersByPointInTimeAcrossDayZero)
{
    const COleDateTime a(1899, 12, 29, 6, 0, 0);  // -1.25
    const COleDateTime b(1899, 12, 29, 18, 0, 0); // -1.75
    const COleDateTime c(1899, 12, 30, 1, 0, 0);
    // Comparison goes by point in time, not by the raw double, so -1.25 comes before -1.75.
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_GT(c, a);
    EXPECT_EQ(a, COleDateTime(-1.25));
    EXPECT_NE(a, b);
}

TEST(COleDateTime, CurrentTimeIsTheLocalClockToTheSecond)
{
    setenv("TZ", "UTC", 1);
    tzset();
    const COleDateTime utc = COleDateTime::GetCurrentTime();
    setenv("TZ", "Asia/Kolkata", 1); // +05:30, so a UTC reading (or a stale one) would be caught
    tzset();
    const std::time_t before = std::time(nullptr);
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const std::time_t after = std::time(nullptr);
    std::tm lb{}, la{};
    localtime_r(&before, &lb);
    localtime_r(&after, &la);
    const COleDateTime low(lb.tm_year + 1900, lb.tm_mon + 1, lb.tm_mday, lb.tm_hour, lb.tm_min, lb.tm_sec);
    const COleDateTime high(la.tm_year + 1900, la.tm_mon + 1, la.tm_mday, la.tm_hour, la.tm_min, la.tm_sec);
    EXPECT_EQ(now.GetStatus(), COleDateTime::valid);
    EXPECT_LE(low, now);
    EXPECT_LE(now, high);
    // No fraction of a second.
    const COleDateTime rebuilt(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(),
                               now.GetSecond());
    EXPECT_EQ(rebuilt, now);
    // A change of zone within the same second is not hidden by the per-second reuse.
    EXPECT_GT(now.GetOleDate() - utc.GetOleDate(), 5.4 / 24);
}
