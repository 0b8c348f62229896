/*
 * Checks the single-code-point UTF-8 helpers: encoding at each length boundary, hex-digit values,
 * decoding of one sequence with refusal of overlong forms, surrogates, values past U+10FFFF and
 * cut sequences, and the stepping decoder that turns each bad byte into one U+FFFD.
 */
#include <gtest/gtest.h>

#include "core/utf8.h"

TEST(Utf8, EncodesEachLengthAtItsBoundaries)
{
    const struct
    {
        char32_t cp;
        std::string bytes;
    } cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases)
    {
        // The output starts as "x", so the check proves the bytes are appended, not written over.
        std::string out = "x";
        AppendCodePointUtf8(out, c.cp);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.cp);
    }
}

TEST(Utf8, HexDigitsInEitherCaseAndNothingElse)
{
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // These characters sit right next to the digit and letter ranges: '/' and ':' around '0'-'9',
    // '@' and 'G' around 'A'-'F', and '`' and 'g' around 'a'-'f'.
    for (const char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0'})
        EXPECT_EQ(HexDigitValue(c), -1) << c;
}

TEST(Utf8, DecodesEachLengthAndRefusesWhatIsNotUtf8)
{
    const struct
    {
        std::string bytes;
        std::size_t length; // 0: no valid sequence starts there
        char32_t cp;
    } cases[] = {
        {"A", 1, U'A'},
        {"\xC3\xA9", 2, 0xE9},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xEF\xBF\xBD", 3, 0xFFFD}, // the replacement character itself is valid
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xC0\xAF", 0, 0},         // overlong "/"
        {"\xC1\xBF", 0, 0},         // overlong
        {"\xE0\x80\xAF", 0, 0},     // overlong "/" in three bytes
        {"\xF0\x80\x80\xAF", 0, 0}, // overlong "/" in four bytes
        {"\xED\xA0\x80", 0, 0},     // encoded high surrogate
        {"\xED\xBF\xBF", 0, 0},     // encoded low surrogate
        {"\xF4\x90\x80\x80", 0, 0}, // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0, 0},
        {"\x80", 0, 0},             // continuation byte alone
        {"\xC3", 0, 0},             // cut short
        {"\xE2\x82", 0, 0},
        {"\xC3(", 0, 0},            // continuation missing
        {"", 0, 0},
    };
    for (const auto& c : cases)
    {
        char32_t cp = 0;
        EXPECT_EQ(DecodeUtf8Sequence(c.bytes, cp), c.length) << testing::PrintToString(c.bytes);
        if (c.length != 0)
        {
            EXPECT_EQ(cp, c.cp) << testing::PrintToString(c.bytes);
        }
        // A string counts as valid only when one sequence covers all of it. The empty string
        // therefore passes, since 0 equals its size.
        EXPECT_EQ(IsValidUtf8(c.bytes), c.length == c.bytes.size()) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, EachByteThatStartsNoSequenceDecodesToOneReplacementCharacter)
{
    const std::string text = "a\xC0\xAF\xC3\xA9\xED\xA0\x80z";
    std::u32string decoded;
    // DecodeUtf8 advances i itself, by the sequence's length or by one for a bad byte, and the
    // loop depends on that to end.
    for (std::size_t i = 0; i < text.size();)
        decoded += DecodeUtf8(text, i);
    // C0 AF gives two replacements, C3 A9 gives U+00E9, and ED A0 80 gives three.
    EXPECT_EQ(decoded, U"a\uFFFD\uFFFD\u00E9\uFFFD\uFFFD\uFFFDz");
    EXPECT_FALSE(IsValidUtf8(text));
    EXPECT_TRUE(IsValidUtf8("plain, perdit\xC3\xA0, \xE2\x82\xAC 10"));
}
