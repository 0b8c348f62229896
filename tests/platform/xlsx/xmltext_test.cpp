/*
 * Tests the text helpers behind the xlsx reader and writer. They turn cell references into
 * zero-based row and column, and column indices into letters. They escape cell text with XML
 * entities and _xHHHH_ forms and decode the escapes back. They also convert between UTF-8 and
 * wxString, with U+FFFD in place of what cannot be encoded or decoded.
 */
#include "xlsx/detail/xmltext.h"

#include <gtest/gtest.h>

TEST(XmlText, CellReferences)
{
    struct Case
    {
        const char* ref;
        bool valid;
        std::uint32_t row, col;
    };
    // Valid references end at column XFD and row 1048576, and lower-case letters are accepted. Row
    // 0, more than three letters, trailing letters, a sign, empty text and a row number too large
    // to hold are rejected.
    const Case cases[] = {
        {"A1", true, 0, 0},
        {"Z9", true, 8, 25},
        {"AA10", true, 9, 26},
        {"XFD1048576", true, 1048575, 16383},
        {"b2", true, 1, 1},
        {"XFE1", false, 0, 0},
        {"A0", false, 0, 0},
        {"A1048577", false, 0, 0},
        {"A", false, 0, 0},
        {"1", false, 0, 0},
        {"AAAA1", false, 0, 0},
        {"A1B", false, 0, 0},
        {"A-1", false, 0, 0},
        {"", false, 0, 0},
        {"A99999999999", false, 0, 0},
    };
    for (const auto& c : cases)
    {
        auto ref = vh::xlsx::detail::ParseCellRef(c.ref);
        ASSERT_EQ(ref.has_value(), c.valid) << c.ref;
        if (c.valid)
        {
            EXPECT_EQ(ref->row, c.row) << c.ref;
            EXPECT_EQ(ref->col, c.col) << c.ref;
            // Written back, a reference reads as Excel spells it (upper case).
            std::string back;
            vh::xlsx::detail::AppendColumnName(back, c.col);
            back += std::to_string(c.row + 1);
            std::string upper = c.ref;
            for (char& ch : upper)
                ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(back, upper);
        }
    }
    std::string names;
    // Columns are lettered in base 26 without a zero digit: 25 is Z, 26 is AA, 701 is ZZ and 702
    // is AAA.
    for (std::uint32_t col : {0u, 25u, 26u, 701u, 702u, 16383u})
    {
        vh::xlsx::detail::AppendColumnName(names, col);
        names += ' ';
    }
    EXPECT_EQ(names, "A Z AA ZZ AAA XFD ");
}

TEST(XmlText, EscapesRoundTrip)
{
    struct Case
    {
        const char* text;
        const char* escaped;
    };
    // Tab and newline stay, while CR and other control characters become _xHHHH_. A literal
    // "_x0041_" gets its underscore escaped as _x005F_ so it is not decoded into "A". An
    // unfinished "_x00" is left as it is, and U+FFFE is escaped.
    const Case cases[] = {
        {"plain", "plain"},    {"a<b>&c", "a&lt;b&gt;&amp;c"}, {"tab\tnew\nline", "tab\tnew\nline"},
        {"cr\r", "cr_x000D_"}, {"\x01\x1f", "_x0001__x001F_"}, {"_x0041_", "_x005F_x0041_"},
        {"_x00", "_x00"},      {"\xef\xbf\xbe", "_xFFFE_"},    {"é😀", "é😀"},
    };
    for (const auto& c : cases)
    {
        std::string escaped;
        vh::xlsx::detail::AppendEscapedText(escaped, c.text);
        EXPECT_EQ(escaped, c.escaped) << c.text;
        // The reader decodes XML entities first, then the _xHHHH_ escapes.
        std::string decoded = escaped;
        // The three entities the escaper produces are replaced, as an XML parser would do, before
        // DecodeEscapes handles the _xHHHH_ forms.
        for (auto [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
            for (size_t at; (at = decoded.find(from)) != std::string::npos;)
                decoded.replace(at, std::string(from).size(), to);
        vh::xlsx::detail::DecodeEscapes(decoded);
        EXPECT_EQ(decoded, c.text) << c.escaped;
    }
}

TEST(XmlText, Utf8OfLoneSurrogatesIsTheReplacementCharacter)
{
    wxString text;
    // 0xD800 is a lone surrogate with no UTF-8 form, so it becomes EF BF BD, while U+1F600 gets
    // its four-byte form.
    text << wxUniChar(0x41) << wxUniChar(0xD800) << wxUniChar(0x1F600);
    EXPECT_EQ(vh::xlsx::detail::ToUtf8(text), "A\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

TEST(XmlText, TextsWithAnyCharacterReachWxStringWhole)
{
    // U+0000 (written as _x0000_ in a cell), a character beyond the BMP and damaged bytes.
    const std::string utf8("a\0b\xF0\x9F\x98\x80\xFF", 8);
    const wxString text = vh::xlsx::detail::FromUtf8(utf8);
    // Five characters: a, NUL, b, U+1F600, and U+FFFD for the stray 0xFF byte.
    ASSERT_EQ(text.length(), 5u);
    EXPECT_EQ(text[1], wxUniChar(0));
    EXPECT_EQ(text[3], wxUniChar(0x1F600));
    EXPECT_EQ(text[4], wxUniChar(0xFFFD));
    // Without the replacement character, the text converts back to the first seven input bytes
    // exactly.
    EXPECT_EQ(vh::xlsx::detail::ToUtf8(text.Left(4)), utf8.substr(0, 7));
}

// Overlong forms and encoded surrogates are not UTF-8: an overlong "/" must not read as "/".
TEST(XmlText, OverlongFormsAndEncodedSurrogatesAreReplaced)
{
    // The overlong forms C0 AF and E0 80 AF give one U+FFFD per byte, five in all. The encoded
    // surrogate ED A0 80 gives three, and the valid C3 A0 that follows still reads as U+00E0.
    EXPECT_EQ(vh::xlsx::detail::FromUtf8("a\xC0\xAF\xE0\x80\xAF" "b"), wxString(L"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDb"));
    EXPECT_EQ(vh::xlsx::detail::FromUtf8("\xED\xA0\x80\xC3\xA0"), wxString(L"\uFFFD\uFFFD\uFFFD\u00E0"));
}
