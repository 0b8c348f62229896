/*
 * Checks that a default component-price record starts with its sentinel price, -1 Excel price and
 * weight, type 0 and empty texts, and that its code holds at most 30 units.
 */
#include <gtest/gtest.h>

#include "costdata/infocomponentprice.h"

TEST(InfoComponentPrice, Defaults)
{
    const InfoComponentPrice c;
    EXPECT_EQ(c.PREZZO, -10001);
    EXPECT_EQ(c.PrezzoExcel, -1.0);
    EXPECT_EQ(c.PESO, -1.0);
    EXPECT_EQ(c.TIPOCOMP, 0);
    EXPECT_TRUE(c.CODICE.IsEmpty());
    EXPECT_TRUE(c.CODARTICOLO.IsEmpty());
    EXPECT_EQ(decltype(c.CODICE)::kMaxLength, 30u);
}
