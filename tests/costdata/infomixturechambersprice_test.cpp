/*
 * Checks that a mixing-chamber price starts with -1 keys and no prices, that assignment replaces
 * price lists of any earlier length, and that self-assignment keeps the list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "costdata/infomixturechambersprice.h"

TEST(InfoMixtureChambersPrice, DefaultsAndCopiesOfThePriceList)
{
    const InfoMixtureChambersPrice empty;
    EXPECT_EQ(empty.IdSerranda, -1);
    EXPECT_EQ(empty.Height, -1);
    EXPECT_TRUE(empty.Prices.empty());

    InfoMixtureChambersPrice src;
    src.IdSerranda = 3;
    src.Height = 900;
    src.Prices = {10.5, 20.25, 30.0};
    const std::vector<std::vector<double>> before = {{}, {1.0}, {1, 2, 3, 4, 5, 6, 7}};
    // Empty, shorter and longer old lists make sure assignment keeps no stale values and does not
    // depend on the target's size.
    for (const auto& old : before)
    {
        InfoMixtureChambersPrice dst;
        dst.Prices = old;
        dst = src;
        EXPECT_EQ(dst.Prices, src.Prices);
        EXPECT_EQ(dst.IdSerranda, 3);
        EXPECT_EQ(dst.Height, 900);
    }
    // Self-assignment through a reference must leave the three prices intact.
    InfoMixtureChambersPrice& alias = src;
    src = alias;
    EXPECT_EQ(src.Prices, (std::vector<double>{10.5, 20.25, 30.0}));
}
