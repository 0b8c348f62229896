/*
 * Checks the value conversions in vh::db::detail. ParseCurrency turns decimal text into a 64-bit
 * count of ten-thousandths. The ISO routines convert between text, DBTIMESTAMP and OLE dates,
 * which count days from 1899-12-30 and hold the time as a fraction of a day. ParseIsoDateTime and
 * ParseIsoOleDate must accept and refuse the same texts and give the same date, while
 * TimestampFromOleDate and FormatIsoDateTime convert in the other direction.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "db/detail/valueconvert.h"

namespace
{
// ok says whether parsing must succeed; tenThousandths is compared only when it does.
struct CurrencyCase
{
    const char* text;
    bool ok;
    std::int64_t tenThousandths;
};

void PrintTo(const CurrencyCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class CurrencyText : public testing::TestWithParam<CurrencyCase>
{
};

TEST_P(CurrencyText, ParsesExactlyOrRefuses)
{
    // Starts at -1, a value no case expects, so a reported success that never wrote the output
    // would still fail the check.
    std::int64_t value = -1;
    EXPECT_EQ(vh::db::detail::ParseCurrency(GetParam().text, value), GetParam().ok);
    if (GetParam().ok)
    {
        EXPECT_EQ(value, GetParam().tenThousandths);
    }
}

// Rounding to four places goes half to even on an exact tie: 0.00005 gives 0, 0.00015 gives 2,
// 2.000250 gives 20002 and -2.00035 gives -20004. Any nonzero digit past the tie rounds up, so
// 2.0002500001 gives 20003. Surrounding blanks, a missing integer part and an exponent are
// accepted. 922337203685476 is the largest value shown accepted, 922337203685477 is refused, and
// so are a comma, a second dot, a lone sign and empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrencyText,
    testing::Values(CurrencyCase{"19.99", true, 199900}, CurrencyCase{"-7.12345", true, -71234},
                    CurrencyCase{"0.00005", true, 0}, CurrencyCase{"0.00004", true, 0},
                    CurrencyCase{"0.00015", true, 2}, CurrencyCase{"-2.00035", true, -20004},
                    CurrencyCase{"2.000250", true, 20002}, CurrencyCase{"2.0002500001", true, 20003},
                    CurrencyCase{"2.00026", true, 20003}, CurrencyCase{"9.99995", true, 100000},
                    CurrencyCase{" 12 ", true, 120000}, CurrencyCase{".5", true, 5000},
                    CurrencyCase{"1e3", true, 10000000}, CurrencyCase{"922337203685476", true, 9223372036854760000},
                    CurrencyCase{"922337203685477", false, 0}, CurrencyCase{"99999999999999999999", false, 0},
                    CurrencyCase{"", false, 0}, CurrencyCase{"-", false, 0}, CurrencyCase{"12,50", false, 0},
                    CurrencyCase{"1.2.3", false, 0}));

// Accepts a date alone, a date with a blank or a T before the time, and fractional seconds. The
// fraction of a second is dropped, so 10:11:12.345 keeps second 12, and 18:00 is 0.75 of a day.
TEST(IsoDateTime, ParsesTheStoredForms)
{
    DBTIMESTAMP t;
    ASSERT_TRUE(vh::db::detail::ParseIsoDateTime("2024-03-05", t));
    EXPECT_DOUBLE_EQ(vh::db::detail::OleDateFromTimestamp(t), 45356.0);
    ASSERT_TRUE(vh::db::detail::ParseIsoDateTime("2024-03-05 18:00:00", t));
    EXPECT_DOUBLE_EQ(vh::db::detail::OleDateFromTimestamp(t), 45356.75);
    ASSERT_TRUE(vh::db::detail::ParseIsoDateTime("2024-02-29T06:00", t));
    EXPECT_EQ(t.hour, 6);
    ASSERT_TRUE(vh::db::detail::ParseIsoDateTime("2024-03-05 10:11:12.345", t));
    EXPECT_EQ(t.second, 12);
    for (const char* bad : {"2023-02-29", "2024-13-01", "05/03/2024", "2024-03-05 25:00", "2024-3-5", "2024-03-05x"})
        EXPECT_FALSE(vh::db::detail::ParseIsoDateTime(bad, t)) << bad;
}

// Each text goes through both the DBTIMESTAMP path and the direct OLE path, which must agree on
// acceptance and give equal doubles. Trailing blanks are allowed, but a leading blank or a tab is
// not. Every field needs its full two or four digits, years run from 0100 to 9999, and leap days
// are checked. For example, 10:11:12 is 36,672 seconds, so its fraction is 36672/86400.
TEST(IsoDateTime, TheDateAloneAndTheFullFormAgreeOnEveryText)
{
    struct Case
    {
        const char* text;
        bool ok;
        double date; // OLE date when ok
    };
    // Time fractions as the date type makes them: seconds of the day / 86,400.
    const Case cases[] = {{"2024-03-05", true, 45356.0},
                          {"2024-03-05  ", true, 45356.0},
                          {"2024-03-05 18:00:00", true, 45356.75},
                          {"2024-03-05T18:00", true, 45356.75},
                          {"2024-03-05 10:11:12.345", true, 45356.0 + 36672.0 / 86400},
                          {"2024-03-05 10:11:12.x", true, 45356.0 + 36672.0 / 86400},
                          {"0100-01-01", true, -657434.0},
                          {"9999-12-31 23:59:59", true, 2958465.0 + 86399.0 / 86400},
                          {"1899-12-30", true, 0.0},
                          {"1899-12-29 06:00", true, -1.25},
                          {"2024-02-29", true, 45351.0},
                          {"2023-02-29", false, 0},
                          {"2024-04-31", false, 0},
                          {"0099-12-31", false, 0},
                          {"2024-00-10", false, 0},
                          {"2024-13-01", false, 0},
                          {"2024-03-05 24:00", false, 0},
                          {"2024-03-05 23:60", false, 0},
                          {"2024-03-05 23:59:60", false, 0},
                          {"2024-03-05 1:2", false, 0},
                          {"2024-03-05 10:11:1", false, 0},
                          {"2024-03-05 10:11:", false, 0},
                          {"2024-03-05 10:1", false, 0},
                          {"2024-03-05 10", false, 0},
                          {"2024-03-05x", false, 0},
                          {"2024-03-05 10:11:12x", false, 0},
                          {"2024-3-5", false, 0},
                          {"20240305", false, 0},
                          {"2024-03-0", false, 0},
                          {"+024-03-05", false, 0},
                          {"", false, 0},
                          {" 2024-03-05", false, 0},
                          {"2024-03-05\t", false, 0},
                          {"2024-0a-05", false, 0},
                          {"2024-03-05 1a:00", false, 0}};
    for (const Case& c : cases)
    {
        DBTIMESTAMP t;
        // Both outputs start at -1 so that a valid case whose output was never written would not
        // match its expected date.
        DATE full = -1;
        DATE alone = -1;
        EXPECT_EQ(vh::db::detail::ParseIsoDateTime(c.text, t, full), c.ok) << c.text;
        EXPECT_EQ(vh::db::detail::ParseIsoOleDate(c.text, alone), c.ok) << c.text;
        if (c.ok)
        {
            // Exact equality, not a tolerance: both paths must produce the very same double.
            EXPECT_EQ(full, c.date) << c.text;
            EXPECT_EQ(alone, c.date) << c.text;
        }
    }
}

TEST(IsoDateTime, OleDatesBeforeTheEpochKeepTheTimeAsAPositiveFraction)
{
    // -1.25 is 1899-12-29 06:00 in OLE's encoding.
    const DBTIMESTAMP t = vh::db::detail::TimestampFromOleDate(-1.25);
    EXPECT_EQ(t.year, 1899);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 6);
    // The round trip must give back exactly -1.25. FormatIsoDateTime leaves out the time at
    // midnight and writes it as hh:mm:ss otherwise, and a value out of range yields a timestamp
    // whose year is 0.
    EXPECT_DOUBLE_EQ(vh::db::detail::OleDateFromTimestamp(t), -1.25);
    EXPECT_EQ(vh::db::detail::FormatIsoDateTime(45356.0), "2024-03-05");
    EXPECT_EQ(vh::db::detail::FormatIsoDateTime(45356.5), "2024-03-05 12:00:00");
    // Out of OLE's range: no date, no crash.
    EXPECT_EQ(vh::db::detail::TimestampFromOleDate(1e300).year, 0);
    EXPECT_EQ(vh::db::detail::TimestampFromOleDate(std::numeric_limits<double>::infinity()).year, 0);
}

} // namespace
