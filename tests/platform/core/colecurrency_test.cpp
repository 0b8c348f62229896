#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/colecurrency.h"

TEST(COleCurrency, UnitsAndFractionAddAsGiven)
{
    struct Case
    {
        long units;
        long fraction;
        std::int64_t expected;
    };
    const Case cases[] = {
        {-1, -1, -10001}, {-1, 1, -9999}, {12, 3456, 123456}, {0, 0, 0}, {0, -5, -5}, {100000, 0, 1000000000},
    };
    for (const auto& c : cases)
    {
        const COleCurrency cur(c.units, c.fraction);
        EXPECT_EQ(cur.GetTenThousandths(), c.expected) << c.units << "," << c.fraction;
        EXPECT_EQ(cur.GetStatus(), COleCurrency::valid);
    }
    EXPECT_DOUBLE_EQ(COleCurrency(-1, -1).ToDouble(), -1.0001);
}

TEST(COleCurrency, FromDoubleRoundsToTheNearestTenThousandth)
{
    struct Case
    {
        double value;
        std::int64_t expected;
    };
    const Case cases[] = {
        {12.5, 125000},
        {0.00004, 0},
        {0.00006, 1},
        {-0.00006, -1},
        {1234.5678, 12345678},
        {-1.0001, -10001},
        {0.1 + 0.2, 3000}, // 0.30000000000000004 rounds back to the amount meant
        // Exact halves (1/32 is exact in binary) go to the even ten-thousandth.
        {0.03125, 312},
        {-0.03125, -312},
        {1.03125, 10312},
        {0.09375, 938},
        // The neighbours of a typed half are no halves: their shortest texts run past it.
        {std::nextafter(2.00025, 3.0), 20003},
        {std::nextafter(2.00025, 0.0), 20002},
        {std::nextafter(12.34565, 13.0), 123457},
        {std::nextafter(-2.00035, -3.0), -20004},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COleCurrency::FromDouble(c.value).GetTenThousandths(), c.expected) << c.value;
}

// The binary product decides only far from a half; everywhere else the decimal text does. Both
// must agree on every value, which random typed prices, typed halves, their neighbours and raw
// bit patterns put to the test.
TEST(COleCurrency, FromDoubleAgreesWithTheRoundedDecimalText)
{
    std::mt19937_64 random(20240305);
    // A decimal text of a count of 10^-places, as a user types it.
    const auto typed = [](long long count, int places) {
        const unsigned long long magnitude =
            count < 0 ? 0ULL - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
        unsigned long long scale = 1;
        for (int i = 0; i < places; ++i)
            scale *= 10;
        char text[64];
        std::snprintf(text, sizeof text, "%s%llu.%0*llu", count < 0 ? "-" : "", magnitude / scale, places,
                      magnitude % scale);
        return std::strtod(text, nullptr);
    };
    std::vector<double> values;
    for (int i = 0; i < 200000; ++i)
    {
        // Prices of up to 10^(0..11) units with 1 to 8 decimals (at most 18 digits), and halves of
        // a ten-thousandth.
        const int places = 1 + static_cast<int>(random() % 8);
        const int wholeDigits = static_cast<int>(random() % static_cast<unsigned>(std::min(12, 19 - places)));
        long long range = 1;
        for (int d = 0; d < wholeDigits + places; ++d)
            range *= 10;
        const long long count = static_cast<long long>(random() % static_cast<unsigned long long>(2 * range)) - range;
        const long long halfCount = (count / 10) * 10 + (count < 0 ? -5 : 5);
        for (const double value : {typed(count, places), typed(halfCount, 5)})
            values.insert(values.end(), {value, std::nextafter(value, 1e300), std::nextafter(value, -1e300)});
        // Binary fractions (exact ties among them) and raw bit patterns.
        values.push_back(
            std::ldexp(static_cast<double>(random() % (1ULL << 53)), -4 - static_cast<int>(random() % 80)));
        const std::uint64_t bits = random();
        double raw;
        std::memcpy(&raw, &bits, sizeof raw);
        if (std::isfinite(raw) && std::fabs(raw) < 9e14)
            values.push_back(raw);
    }
    for (const double value : values)
    {
        std::int64_t decimal = 0;
        ASSERT_TRUE(COleCurrency::RoundShortestDecimal(value, decimal)) << value;
        const COleCurrency fast = COleCurrency::FromDouble(value);
        ASSERT_EQ(fast.GetStatus(), COleCurrency::valid) << value;
        ASSERT_EQ(fast.GetTenThousandths(), decimal) << std::hexfloat << value;
    }
}

TEST(COleCurrency, FromDoubleOutOfRangeIsInvalid)
{
    EXPECT_EQ(COleCurrency::FromDouble(1e16).GetStatus(), COleCurrency::invalid);
    EXPECT_EQ(COleCurrency::FromDouble(-1e16).GetStatus(), COleCurrency::invalid);
    EXPECT_EQ(COleCurrency::FromDouble(std::nan("")).GetStatus(), COleCurrency::invalid);
    EXPECT_EQ(COleCurrency::FromDouble(9e14).GetStatus(), COleCurrency::valid);
}
