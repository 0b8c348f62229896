#include <gtest/gtest.h>

#include <cmath>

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
        {12.5, 125000},        {0.00004, 0},      {0.00006, 1},      {-0.00006, -1},
        {1234.5678, 12345678}, {-1.0001, -10001}, {0.1 + 0.2, 3000}, // 0.30000000000000004 rounds back to the amount meant
        // Exact halves (1/32 is exact in binary) go away from zero, as every price column rounds.
        {0.03125, 313}, {-0.03125, -313}, {1.03125, 10313}, {0.09375, 938},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COleCurrency::FromDouble(c.value).GetTenThousandths(), c.expected) << c.value;
}

TEST(COleCurrency, FromDoubleOutOfRangeIsInvalid)
{
    EXPECT_EQ(COleCurrency::FromDouble(1e16).GetStatus(), COleCurrency::invalid);
    EXPECT_EQ(COleCurrency::FromDouble(-1e16).GetStatus(), COleCurrency::invalid);
    EXPECT_EQ(COleCurrency::FromDouble(std::nan("")).GetStatus(), COleCurrency::invalid);
    EXPECT_EQ(COleCurrency::FromDouble(9e14).GetStatus(), COleCurrency::valid);
}
