#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "costdata/fixedtext.h"

TEST(CFixedText, AssignmentCutsToFitAndTerminates)
{
    struct Case
    {
        const char16_t* source;
        const char16_t* expected; // in a CFixedText<5>, which holds 4 code units
    };
    const Case cases[] = {
        {u"", u""},
        {u"abc", u"abc"},
        {u"abcd", u"abcd"},
        {u"abcdefgh", u"abcd"},
        {u"ab\u00e0\u20ac!", u"ab\u00e0\u20ac"},
        {u"abc\U0001F600", u"abc"}, // a pair that does not fit whole is left out
        {u"ab\U0001F600x", u"ab\U0001F600"},
        {nullptr, u""},
    };
    for (const auto& c : cases)
    {
        CFixedText<5> t(u"zzzz");
        t = c.source;
        EXPECT_EQ(std::u16string(t.c_str()), std::u16string(c.expected));
        EXPECT_EQ(t.c_str()[4], u'\0');
        // Through wxString the same cut happens.
        CFixedText<5> w;
        if (c.source != nullptr)
        {
            CFixedText<64> wide(c.source);
            w = wide.ToString();
            EXPECT_EQ(std::u16string(w.c_str()), std::u16string(c.expected));
        }
    }
}

TEST(CFixedText, ConvertsToAndFromWxString)
{
    const wxString text = wxString::FromUTF8("perdit\xC3\xA0 \xE2\x82\xAC 10 \xF0\x9F\x98\x80");
    CFixedText<64> t(text);
    EXPECT_EQ(t.Length(), text.length() + 1); // the emoji takes two code units
    EXPECT_EQ(t.ToString(), text);
    EXPECT_TRUE(t == text);

    CFixedText<4> lone;
    const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
    lone.Assign(loneSurrogate, 3);
    EXPECT_EQ(lone.ToString(), wxString::FromUTF8("a\xEF\xBF\xBD"
                                                  "b"));
}

TEST(CFixedText, CopiesBetweenCapacities)
{
    CFixedText<100> big(u"0123456789");
    CFixedText<6> small;
    small = big;
    EXPECT_EQ(std::u16string(small.c_str()), u"01234");
    CFixedText<100> back(small);
    EXPECT_TRUE(back == small);
    back.Assign(big.c_str(), 3);
    EXPECT_EQ(std::u16string(back.c_str()), u"012");
    back.Clear();
    EXPECT_TRUE(back.IsEmpty());
}

TEST(CFixedText, TailAfterTheTextIsZero)
{
    CFixedText<8> a(u"abcdefg");
    a = u"ab";
    CFixedText<8> b(u"ab");
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}
