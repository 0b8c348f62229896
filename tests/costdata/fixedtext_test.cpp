#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "costdata/fixedtext.h"

namespace
{
/// Assigns counted units over a field full of 'z' and checks the text and the zero tail.
template <std::size_t N>
void ExpectAssignUnits(const std::u16string& source, std::size_t maxLength, const std::u16string& expected)
{
    CFixedText<N> t;
    std::u16string full(N - 1, u'z');
    t = full.c_str();
    t.AssignUnits(source.data(), source.size(), maxLength);
    const auto* units = t.c_str();
    EXPECT_EQ(std::u16string(units, expected.size()), expected) << "capacity " << N << ", " << source.size();
    for (std::size_t i = expected.size(); i < N; ++i)
        ASSERT_EQ(units[i], 0) << "capacity " << N << ", unit " << i << " after " << expected.size();
}
} // namespace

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

TEST(CFixedText, AssignUnitsCutsToFitAndClearsTheWholeTail)
{
    struct Case
    {
        std::u16string source;
        std::size_t maxLength;
        std::size_t keep; // units of the source kept in a field of 20 units, or of the capacity's
    };
    const std::u16string pairAt19 = std::u16string(18, u'x') + u"\U0001F600y";
    const std::u16string pairAt30 = std::u16string(30, u'x') + u"\U0001F600";
    const Case cases[] = {
        {u"", 20, 0},
        {u"CODICE-12", 20, 9},
        {std::u16string(20, u'q'), 20, 20},
        {std::u16string(25, u'q'), 20, 20},
        {std::u16string(25, u'q'), 3, 3},
        {pairAt19, 20, 20}, // the pair ends at the limit: kept whole
        {pairAt19, 19, 18}, // the limit falls inside the pair: it is left out
        {pairAt30, 31, 30}, // the same cut below the capacity (the copy of a price's code)
        {u"\U0001F600", 1, 0},
    };
    for (const Case& c : cases)
    {
        const std::size_t limit = c.maxLength < 20 ? c.maxLength : 20;
        ExpectAssignUnits<21>(c.source, c.maxLength, c.source.substr(0, c.keep < limit ? c.keep : limit));
    }
    ExpectAssignUnits<50>(pairAt30, 31, pairAt30.substr(0, 30));
    // Tails of every length around the eight-unit steps of the clearing.
    const std::u16string text(40, u't');
    for (std::size_t n = 0; n <= 16; ++n)
    {
        ExpectAssignUnits<1>(text.substr(0, n), 100, u"");
        ExpectAssignUnits<8>(text.substr(0, n), 100, text.substr(0, n < 7 ? n : 7));
        ExpectAssignUnits<9>(text.substr(0, n), 100, text.substr(0, n < 8 ? n : 8));
        ExpectAssignUnits<17>(text.substr(0, n), 100, text.substr(0, n));
        ExpectAssignUnits<100>(text.substr(0, n), 100, text.substr(0, n));
    }
}

TEST(CFixedText, AssignUnitsTakesItsOwnText)
{
    CFixedText<12> t(u"abcdefghij");
    t.AssignUnits(t.c_str() + 3, 7);
    EXPECT_EQ(std::u16string(t.c_str()), u"defghij");
    CFixedText<12> expected(u"defghij");
    EXPECT_EQ(std::memcmp(&t, &expected, sizeof t), 0);
}

namespace
{
/// Fills a new text from every prefix of a sample text in UTF-8 and compares it byte for byte
/// with what Assign gives for the same text.
template <std::size_t N>
void ExpectFillFromUtf8AsAssign(std::size_t maxLength)
{
    // Pairs around the eight-unit steps and around the cuts that the tables use.
    std::u16string sample;
    for (std::size_t i = 0; sample.size() < 300; ++i)
        sample +=
            (i == 7 || i == 19 || i == 30 || i == 48 || i == 99) ? u"\U0001F600" : std::u16string(1, u'a' + i % 26);
    for (std::size_t length = 0; length <= sample.size(); ++length)
    {
        if (length > 0 && IsHighSurrogate(sample[length - 1]))
            continue; // not a whole text
        const std::u16string text = sample.substr(0, length);
        CFixedText<N> filled;
        filled.FillEmptyFromUtf8(Utf16ToUtf8String(text), maxLength);
        CFixedText<N> expected;
        expected.Assign(text.c_str(), maxLength);
        ASSERT_EQ(std::memcmp(&filled, &expected, sizeof filled), 0)
            << "field " << N << ", length " << length << ", most " << maxLength;
    }
}
} // namespace

TEST(CFixedText, FillFromUtf8GivesWhatAssignGives)
{
    ExpectFillFromUtf8AsAssign<9>(8);     // a field of one step
    ExpectFillFromUtf8AsAssign<21>(20);   // longer texts are cut to fit
    ExpectFillFromUtf8AsAssign<21>(19);   // the cut falls inside a pair
    ExpectFillFromUtf8AsAssign<21>(8);    // the cut at a step
    ExpectFillFromUtf8AsAssign<5>(4);     // a field shorter than a step
    ExpectFillFromUtf8AsAssign<50>(49);   // a price's code as the row copy keeps it
    ExpectFillFromUtf8AsAssign<100>(99);  // the machine tables' texts
    ExpectFillFromUtf8AsAssign<256>(254); // a price's description
}
