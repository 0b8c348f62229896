#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/colecurrency.h"
#include "costdata/infoprice.h"

namespace
{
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
    const COleDateTime before = COleDateTime::GetCurrentTime();
    const InfoPrice p;
    const COleDateTime after = COleDateTime::GetCurrentTime();
    EXPECT_EQ(p.IdPrezzo, -1);
    EXPECT_EQ(p.Prezzo, -10001);
    EXPECT_EQ(p.Prezzo, COleCurrency(-1, -1).GetTenThousandths());
    EXPECT_EQ(p.PrezzoExcel, 0.0);
    EXPECT_TRUE(p.CodInterno.IsEmpty());
    EXPECT_TRUE(p.DESCR.IsEmpty());
    EXPECT_TRUE(p.CODART.IsEmpty());
    EXPECT_EQ(p.Data.GetStatus(), COleDateTime::valid);
    EXPECT_LE(before, p.Data);
    EXPECT_LE(p.Data, after);
}

TEST(InfoPrice, CopyCutsCodInternoToThirtyOneAndKeepsTheRest)
{
    InfoPrice src;
    src.IdPrezzo = 17;
    src.Prezzo = 123456;
    src.CodInterno = Text(40).c_str();
    src.CODART = Text(50, u'A').c_str();
    src.DESCR = Text(255).c_str();
    src.PrezzoExcel = 9.5;
    src.Data = COleDateTime(2021, 6, 1, 10, 11, 12);
    ASSERT_EQ(src.CodInterno.Length(), 40u);
    ASSERT_EQ(src.CODART.Length(), 50u);

    InfoPrice assigned;
    assigned = src;
    const InfoPrice constructed(src);
    for (const InfoPrice* p : std::initializer_list<const InfoPrice*>{&assigned, &constructed})
    {
        EXPECT_EQ(std::u16string(p->CodInterno.c_str()), Text(31));
        EXPECT_EQ(std::u16string(p->CODART.c_str()), Text(50, u'A'));
        EXPECT_EQ(std::u16string(p->DESCR.c_str()), Text(255));
        EXPECT_EQ(p->IdPrezzo, 17);
        EXPECT_EQ(p->Prezzo, 123456);
        EXPECT_EQ(p->PrezzoExcel, 9.5);
        EXPECT_EQ(p->Data, src.Data);
    }
    // A short code is copied whole.
    src.CodInterno = u"AB-12";
    assigned = src;
    EXPECT_EQ(std::u16string(assigned.CodInterno.c_str()), u"AB-12");
    assigned = assigned;
    EXPECT_EQ(std::u16string(assigned.CodInterno.c_str()), u"AB-12");
}

TEST(InfoPrice, MoveConstructionKeepsEveryCharacter)
{
    InfoPrice src;
    src.CodInterno = Text(49).c_str();
    const InfoPrice moved(std::move(src));
    EXPECT_EQ(moved.CodInterno.Length(), 49u);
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
    EXPECT_GT(p.Data, COleDateTime(2001, 1, 1, 0, 0, 0)); // the clock again
}
