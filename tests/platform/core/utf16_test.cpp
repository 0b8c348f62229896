/*
 * Checks the UTF-16 conversions against pairs of texts known in both encodings: each pair is
 * converted both ways, and the predicted UTF-8 length is checked against the real bytes. Malformed
 * input on either side must come out as U+FFFD, one per unpaired surrogate or per UTF-8 byte that
 * starts no valid sequence. Conversions into fixed buffers must keep a unit for the zero
 * terminator, stop at a zero byte and drop a surrogate pair rather than split it. The two helpers
 * build one long mixed text in both encodings, so that ASCII runs of every length end right before
 * a 2-, 3- or 4-byte character.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/utf16.h"

namespace
{
// A high surrogate followed by kLoneLow forms a pair: (0xD83D - 0xD800) << 10 plus (0xDE00 -
// 0xDC00) plus 0x10000 gives U+1F600, which is what the doubled-high case below expects after its
// one replacement.
const std::u16string kLoneHigh(1, char16_t(0xD83D));
const std::u16string kLoneLow(1, char16_t(0xDE00));
// The three UTF-8 bytes of U+FFFD, the character every unpaired half must become.
const std::string kReplacementUtf8 = "\xEF\xBF\xBD";

/// A long text with non-ASCII characters at the edges of the word-wide ASCII runs.
std::u16string MixedLongText()
{
    std::u16string text;
    // Run lengths grow from 0 to 39, so each non-ASCII character falls at a different offset from
    // the start of any word-wide step. The characters cycle through 2, 3 and 4 UTF-8 bytes, the
    // last one being a surrogate pair in UTF-16.
    for (int i = 0; i < 40; ++i)
    {
        // For i = 27 this appends 27 copies of 'b', since 27 % 26 is 1.
        text.append(std::u16string(std::size_t(i), u'a' + char16_t(i % 26)));
        text += i % 3 == 0 ? u"\u00E9" : i % 3 == 1 ? u"\u20AC" : u"\U0001F600";
    }
    return text;
}

// Built by the same loop as MixedLongText, so that it is exactly its UTF-8 form; the two must be
// changed together.
std::string Utf8OfMixedLongText()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
    {
        text.append(std::size_t(i), char('a' + i % 26));
        text += i % 3 == 0 ? "\xC3\xA9" : i % 3 == 1 ? "\xE2\x82\xAC" : "\xF0\x9F\x98\x80";
    }
    return text;
}
} // namespace

TEST(Utf16, ToUtf8AndBack)
{
    struct Case
    {
        std::u16string utf16;
        std::string utf8;
    };
    // The cases sit on each length boundary of UTF-8: 0x7F/0x80 moves from one byte to two,
    // 0x7FF/0x800 from two to three, 0xFFFF/0x10000 from three to four (and from one UTF-16 unit
    // to a pair), and 0x10FFFF is the highest code point.
    const Case cases[] = {
        {u"", ""},
        {u"Prezzi.mdb", "Prezzi.mdb"},
        {u"\u007F\u0080", "\x7F\xC2\x80"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {u"\u20AC\uFFFF", "\xE2\x82\xAC\xEF\xBF\xBF"},
        {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {u"a\u00E9\u20AC\U0001F600z", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
        {std::u16string(u"ab\0cd", 5), std::string("ab\0cd", 5)}, // a zero unit is a character
        {std::u16string(1000, u'x') + u"\u00E9" + std::u16string(7, u'y'),
         std::string(1000, 'x') + "\xC3\xA9" + std::string(7, 'y')},
        {MixedLongText(), Utf8OfMixedLongText()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf16ToUtf8String(c.utf16), c.utf8);
        // The length must match the encoded size without building the string, including for
        // surrogate pairs, where two units give four bytes.
        EXPECT_EQ(Utf8LengthOfUtf16(c.utf16), c.utf8.size());
        // The target starts with text, so the check also proves that Utf8ToUtf16 replaces the
        // string instead of appending to it.
        std::u16string back = u"old text that must go";
        Utf8ToUtf16(c.utf8, back);
        EXPECT_EQ(back, c.utf16);
    }
}

TEST(Utf16, UnpairedSurrogatesBecomeTheReplacementCharacter)
{
    struct Case
    {
        std::u16string utf16;
        std::string utf8;
    };
    // A low before a high is not a pair, so it gives two replacements. In the doubled high, only
    // the second high pairs with the low. The last case reaches the lone low after an ASCII run
    // rather than at the start.
    const Case cases[] = {
        {kLoneHigh + u"x", kReplacementUtf8 + "x"},
        {kLoneLow, kReplacementUtf8},
        {kLoneHigh, kReplacementUtf8}, // at the very end
        {kLoneLow + kLoneHigh, kReplacementUtf8 + kReplacementUtf8},
        {kLoneHigh + kLoneHigh + kLoneLow, kReplacementUtf8 + "\xF0\x9F\x98\x80"},
        {std::u16string(9, u'a') + kLoneLow, std::string(9, 'a') + kReplacementUtf8},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf16ToUtf8String(c.utf16), c.utf8);
        EXPECT_EQ(Utf8LengthOfUtf16(c.utf16), c.utf8.size());
    }
    // Building a wxString replaces lone halves the same way.
    EXPECT_EQ(Utf16ToString(kLoneHigh + u"x" + kLoneLow), wxString(L"\uFFFDx\uFFFD"));
}

TEST(Utf16, MalformedUtf8GivesOneReplacementPerBadByte)
{
    struct Case
    {
        std::string utf8;
        std::u16string utf16;
    };
    // Decoding resumes at the byte after the bad one. So C3 followed by '(' gives one replacement
    // and keeps '(', and the encoded surrogate ED A0 80 gives three replacements, one per byte,
    // not one for the whole sequence.
    const Case cases[] = {
        {"\xFF"
         "a",
         u"\uFFFDa"},
        {"\xC3", u"\uFFFD"},                               // cut short at the end
        {"\xC3(", u"\uFFFD("},                             // continuation missing
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong form of "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {std::string(12, 'a') + "\x80" + "b", std::u16string(12, u'a') + u"\uFFFDb"},
    };
    for (const Case& c : cases)
    {
        std::u16string out;
        Utf8ToUtf16(c.utf8, out);
        EXPECT_EQ(out, c.utf16);
    }
}

TEST(Utf16, FixedBufferIsCutWithoutSplittingAPair)
{
    char16_t buffer[4];
    // The capacity counts the terminator: 4 units hold three characters and a zero.
    EXPECT_TRUE(Utf8ToUtf16("abc", buffer, 4));
    EXPECT_EQ(std::u16string(buffer), u"abc");
    // "abcd" needs five units, so the call reports an incomplete copy and keeps "abc".
    EXPECT_FALSE(Utf8ToUtf16("abcd", buffer, 4));
    EXPECT_EQ(std::u16string(buffer), u"abc");
    // After "ab" only one unit is left before the terminator, but U+1D11E needs two, so the whole
    // pair is dropped.
    EXPECT_FALSE(Utf8ToUtf16("ab\xF0\x9D\x84\x9E", buffer, 4));
    EXPECT_EQ(std::u16string(buffer), u"ab");
    // U+00E0 takes one unit and the pair takes two, which with the terminator fills the four units
    // exactly.
    EXPECT_TRUE(Utf8ToUtf16("\xC3\xA0\xF0\x9D\x84\x9E", buffer, 4));
    EXPECT_EQ(std::u16string(buffer), u"\u00E0\U0001D11E");
    // A zero byte ends the text: nothing after it is written but zeros.
    buffer[2] = u'x';
    // The text ends at the zero byte, and what comes before it fits, so the copy counts as
    // complete.
    EXPECT_TRUE(Utf8ToUtf16(std::string_view("a\0b", 3), buffer, 4));
    EXPECT_EQ(std::u16string(buffer, 2), std::u16string(u"a\0", 2));
    EXPECT_TRUE(buffer[2] == u'x' || buffer[2] == 0);
    // Nine bytes would not fit in four units, but only "abc" comes before the zero.
    EXPECT_TRUE(Utf8ToUtf16(std::string_view("abc\0defgh", 9), buffer, 4)) << "the text ends before the cut";
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_TRUE(Utf8ToUtf16("", buffer, 1));
    EXPECT_EQ(buffer[0], 0);
    // Zero units cannot even hold the terminator, so even a one-character text fails.
    EXPECT_FALSE(Utf8ToUtf16("a", buffer, 0));

    // A long ASCII run that stops exactly at the buffer's end.
    char16_t wide[17];
    // Forty bytes of ASCII into 17 units keeps 16 and the terminator, so the run loop must stop
    // exactly at the buffer's end.
    EXPECT_FALSE(Utf8ToUtf16(std::string(40, 'q'), wide, 17));
    EXPECT_EQ(std::u16string(wide), std::u16string(16, u'q'));
}

TEST(Utf16, ShortTextsConvertWithANonAsciiCharacterAnywhereAndNothingWrittenPastTheirRoom)
{
    // Short ASCII texts are widened by loads that overlap: every length, every place of a
    // two-byte character, and every room from too small to ample.
    for (std::size_t length = 0; length <= 40; ++length)
    {
        // When at equals length, no character is replaced and the text is all ASCII.
        for (std::size_t at = 0; at <= length; ++at) // at == length: no such character
        {
            std::string utf8;
            std::u16string utf16;
            for (std::size_t i = 0; i < length; ++i)
            {
                if (i == at)
                {
                    utf8 += "\xC3\xA9";
                    utf16 += u'\u00E9';
                }
                else
                {
                    utf8 += char('A' + i % 26);
                    utf16 += char16_t(u'A' + i % 26);
                }
            }
            std::u16string whole = u"old";
            Utf8ToUtf16(utf8, whole);
            ASSERT_EQ(whole, utf16) << length << " " << at;
            for (std::size_t capacity = 1; capacity <= utf16.size() + 2; ++capacity)
            {
                // The eight '#' units past the capacity show whether anything is written beyond
                // the room the call was given.
                std::u16string room(capacity + 8, u'#');
                const bool complete = Utf8ToUtf16(utf8, room.data(), capacity);
                // These texts hold no surrogate pairs, so no cut has to be moved back. For
                // example, length 5 with capacity 3 keeps two units.
                const std::size_t kept = std::min(utf16.size(), capacity - 1);
                ASSERT_EQ(complete, kept == utf16.size()) << length << " " << at << " " << capacity;
                // Reading up to the first zero also checks that the terminator sits right after
                // the kept units.
                ASSERT_EQ(std::u16string(room.data()), utf16.substr(0, kept)) << length << " " << at << " " << capacity;
                ASSERT_EQ(room.substr(capacity), std::u16string(8, u'#')) << length << " " << at << " " << capacity;
            }
        }
    }
}

TEST(Utf16, WideStringsConvertBothWays)
{
    const wxString text(L"a\u00E9\u20AC\U0001F600z");
    EXPECT_EQ(StringToUtf16(text), u"a\u00E9\u20AC\U0001F600z");
    EXPECT_EQ(Utf16ToString(u"a\u00E9\u20AC\U0001F600z"), text);
    // A null pointer gives an empty string rather than being read.
    EXPECT_EQ(Utf16ToString(static_cast<const char16_t*>(nullptr)), wxString());
    // An explicit length keeps the zero unit and what follows it.
    EXPECT_EQ(Utf16ToString(std::u16string_view(u"a\0b", 3)), wxString(L"a\0b", 3));

    const std::wstring wideLong = std::wstring(300, L'k') + L"\u00FC";
    std::string utf8 = "prefix:";
    // Appends after the prefix already in the string. The 300 ASCII characters pass through the
    // long-run path before the two-byte U+00FC.
    AppendWideAsUtf8(wideLong, utf8);
    EXPECT_EQ(utf8, "prefix:" + std::string(300, 'k') + "\xC3\xBC");

    // A pair held as two wide characters is one code point; a half alone is not.
    std::string pair;
    // With wchar_t wide enough to hold the raw values, the first two make one pair and become four
    // bytes, and the trailing high alone becomes U+FFFD.
    AppendWideAsUtf8(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00), wchar_t(0xD83D)}, pair);
    EXPECT_EQ(pair, "\xF0\x9F\x98\x80" + kReplacementUtf8);
}

TEST(Utf16, WideStringIsCutToItsBufferWithoutSplittingAPair)
{
    struct Case
    {
        const wchar_t* text;
        std::size_t maxUnits;
        std::u16string units;
    };
    // Unlike Utf8ToUtf16, maxUnits reserves no unit for a terminator: "abc" fits in 3. A pair that
    // would not fit whole is left out, so U+1F600 in one unit gives nothing.
    const Case cases[] = {
        {L"abc", 3, u"abc"},         {L"abcd", 3, u"abc"},
        {L"ab\U0001F600", 3, u"ab"}, {L"ab\U0001F600", 4, u"ab\U0001F600"},
        {L"\U0001F600", 1, u""},     {L"", 5, u""},
    };
    for (const Case& c : cases)
    {
        char16_t buffer[8] = {};
        // The result is the number of units written, and only those are compared.
        const std::size_t n = StringToUtf16(wxString(c.text), buffer, c.maxUnits);
        EXPECT_EQ(std::u16string(buffer, n), c.units) << c.maxUnits;
    }
}

TEST(Utf16, LengthInABufferStopsAtTheFirstZeroOrTheBufferEnd)
{
    struct Case
    {
        std::size_t zeroAt; // where the buffer holds its first zero unit
        std::size_t capacity;
        std::size_t length;
    };
    // Zeros on both sides of the eight-unit steps, and buffers that end before their zero.
    const Case cases[] = {
        {0, 40, 0},   {1, 40, 1},   {7, 40, 7}, {8, 40, 8}, {9, 40, 9},   {15, 40, 15}, {16, 40, 16},
        {39, 40, 39}, {40, 40, 40}, {9, 9, 9},  {9, 8, 8},  {20, 13, 13}, {3, 0, 0},
    };
    for (const Case& c : cases)
    {
        // 48 units leave room for the unit written after a zero at index 40.
        std::u16string buffer(48, u'a');
        buffer[c.zeroAt] = 0;
        buffer[c.zeroAt + 1] = 0xD83D; // what follows the terminator is never looked at
        EXPECT_EQ(Utf16Length(buffer.data(), c.capacity), c.length) << c.zeroAt << " in " << c.capacity;
    }
}
