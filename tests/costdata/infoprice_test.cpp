/*
 * Checks the price record: its defaults, including a date stamped at construction, whole copies of
 * long texts through each way the record is copied or stored, and Clear bringing back the defaults
 * with a fresh date. Text builds letter runs of a given length to fill fields up to their limits.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/colecurrency.h"
#include "costdata/costarrays.h"
#include "costdata/infoprice.h"

namespace
{
// Gives n letters cycling through 26 values from first; for first = u'a' and n = 28 it ends in
// "ab".
std::u16string Text(size_t n, char16_t first = u'a')
{
    std::u16string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char16_t>(first + i % 26);
    return s;
}
} // namespace

TEST(InfoPrice, Defaults)
{
    // The date is read from the clock at construction, so it must lie between two readings taken
    // around it.
    const COleDateTime before = COleDateTime::GetCurrentTime();
    const InfoPrice p;
    const COleDateTime after = COleDateTime::GetCurrentTime();
    EXPECT_EQ(p.IdPrezzo, -1);
    EXPECT_EQ(p.Prezzo, -10001);
    // -1 unit and -1 ten-thousandth give -10000 - 1 = -10001, the same sentinel as the default
    // price.
    EXPECT_EQ(p.Prezzo, COleCurrency(-1, -1).GetTenThousandths());
    EXPECT_EQ(p.PrezzoExcel, 0.0);
    EXPECT_TRUE(p.CodInterno.IsEmpty());
    EXPECT_TRUE(p.DESCR.IsEmpty());
    EXPECT_TRUE(p.CODART.IsEmpty());
    EXPECT_EQ(p.Data.GetStatus(), COleDateTime::valid);
    EXPECT_LE(before, p.Data);
    EXPECT_LE(p.Data, after);
}

// Every field is copied whole, the internal code too: the price update finds its row by that
// code, so a cut one would never reach the database again.
TEST(InfoPrice, CopyKeepsEveryFieldWhole)
{
    InfoPrice src;
    src.IdPrezzo = 17;
    src.Prezzo = 123456;
    src.CodInterno = Text(49).c_str();
    src.CODART = Text(50, u'A').c_str();
    src.DESCR = Text(255).c_str();
    src.PrezzoExcel = 9.5;
    src.Data = COleDateTime(2021, 6, 1, 10, 11, 12);
    ASSERT_EQ(src.CodInterno.Length(), 49u);
    ASSERT_EQ(src.CODART.Length(), 50u);

    InfoPrice assigned;
    assigned = src;
    const InfoPrice constructed(src);
    InfoPrice temporary(src);
    const InfoPrice moved(std::move(temporary));
    CPriceArray appended;
    appended.Add(src);
    // The same checks run on an assigned record, a copy-constructed one, one moved from a copy,
    // and one held by the price array.
    for (const InfoPrice* p : std::initializer_list<const InfoPrice*>{&assigned, &constructed, &moved, &appended[0]})
    {
        EXPECT_EQ(std::u16string(p->CodInterno.c_str()), Text(49));
        EXPECT_EQ(std::u16string(p->CODART.c_str()), Text(50, u'A'));
        EXPECT_EQ(std::u16string(p->DESCR.c_str()), Text(255));
        EXPECT_EQ(p->IdPrezzo, 17);
        EXPECT_EQ(p->Prezzo, 123456);
        EXPECT_EQ(p->PrezzoExcel, 9.5);
        EXPECT_EQ(p->Data, src.Data);
    }
}

TEST(InfoPrice, ClearRestoresTheDefaults)
{
    InfoPrice p;
    p.IdPrezzo = 4;
    p.Prezzo = 1;
    p.CodInterno = u"x";
    p.DESCR = u"y";
    p.CODART = u"z";
    p.PrezzoExcel = 3.0;
    p.Data = COleDateTime(2001, 1, 1, 0, 0, 0);
    p.Clear();
    EXPECT_EQ(p.IdPrezzo, -1);
    EXPECT_EQ(p.Prezzo, -10001);
    EXPECT_EQ(p.PrezzoExcel, 0.0);
    EXPECT_TRUE(p.CodInterno.IsEmpty() && p.DESCR.IsEmpty() && p.CODART.IsEmpty());
    // Clear stamps the current time again, so the date ends up later than the one set before.
    EXPECT_GT(p.Data, COleDateTime(2001, 1, 1, 0, 0, 0)); // the clock again
}
