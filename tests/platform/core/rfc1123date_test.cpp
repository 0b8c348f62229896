/*
 * Checks formatting epoch seconds as RFC 1123 dates in UTC, with a GMT or +0000 zone, and parsing
 * the GMT form back to seconds.
 */
#include <gtest/gtest.h>

#include "core/rfc1123date.h"

TEST(Rfc1123Date, FormatsInUtcWithEitherZone)
{
    EXPECT_EQ(FormatRfc1123Date(1797170709LL, ERfc1123Zone::Gmt), "Sun, 13 Dec 2026 14:05:09 GMT");
    EXPECT_EQ(FormatRfc1123Date(0, ERfc1123Zone::Gmt), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(FormatRfc1123Date(0, ERfc1123Zone::NumericUtc), "Thu, 01 Jan 1970 00:00:00 +0000");
    EXPECT_EQ(FormatRfc1123Date(951782400LL, ERfc1123Zone::NumericUtc), "Tue, 29 Feb 2000 00:00:00 +0000");
}

TEST(Rfc1123Date, ReadsTheServicesDate)
{
    EXPECT_EQ(ParseRfc1123Date("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParseRfc1123Date("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
    // Formatting then parsing gives back the same seconds.
    EXPECT_EQ(ParseRfc1123Date(FormatRfc1123Date(1797170709LL, ERfc1123Zone::Gmt)), 1797170709LL);
    // Parsing refuses a missing zone, an unknown month, the hyphenated long-weekday form, an hour
    // of 25 and the numeric +0000 zone.
    for (const char* text : {"", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Foo 1994 08:49:37 GMT",
                             "Sunday, 06-Nov-94 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT",
                             "Sun, 06 Nov 1994 08:49:37 +0000"})
        EXPECT_FALSE(ParseRfc1123Date(text).has_value()) << text;
}
