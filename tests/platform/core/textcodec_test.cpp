#include <gtest/gtest.h>

#include "core/textcodec.h"
#include "support/scratchdir.h"

TEST(TextCodec, DecodesUtf8AndWindows1252)
{
    struct Case
    {
        std::string bytes;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"plain", L"plain"},
        {"perdit\xC3\xA0", L"perdit\u00E0"},     // UTF-8
        {"\xEF\xBB\xBFprezzi", L"prezzi"},       // UTF-8 with byte-order mark
        {"perdit\xE0", L"perdit\u00E0"},         // the same word in Windows-1252
        {"\x80 10", L"\u20AC 10"},               // euro sign of Windows-1252
        {"\xC0\x80", L"\u00C0\u20AC"},           // overlong UTF-8 is not UTF-8
        {"\xED\xA0\x80", L"\u00ED\u00A0\u20AC"}, // encoded surrogate is not UTF-8
        {"caf\xC3", L"caf\u00C3"},               // cut sequence at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeWindowsText(c.bytes), wxString(c.expected)) << c.bytes;
}

TEST(TextCodec, SplitsLinesOnEveryLineEnd)
{
    CScratchDir dir;
    WriteFileBytes(dir.File("a.txt"), "one\r\ntwo\nthree\r\rfive\n");
    wxArrayString lines;
    ASSERT_TRUE(ReadWindowsTextLines(wxString::FromUTF8(dir.File("a.txt")), lines));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[2], "three");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "five");
}

TEST(TextCodec, MissingFileFailsAndEmptiesTheLines)
{
    wxArrayString lines;
    lines.push_back("stale");
    EXPECT_FALSE(ReadWindowsTextLines(wxS("/nonexistent/varnholt.cfg"), lines));
    EXPECT_TRUE(lines.empty());
}
