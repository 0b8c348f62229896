/*
 * Decodes 8-bit text from Windows workstations. A byte string that is valid UTF-8 throughout is
 * taken as UTF-8; any other is read byte by byte as Windows-1252. DecodeWindowsText gives a
 * wxString and WindowsTextAsUtf8 gives the same text as UTF-8 bytes. SplitWindowsTextLines decodes
 * before splitting, and ReadWindowsTextLines feeds it a whole file read in binary.
 */
#include "core/textcodec.h"

#include <fstream>
#include <iterator>
#include <string>

#include "core/utf8.h"

namespace
{
// Windows-1252 0x80..0x9F; the five unassigned bytes map to the C1 control of the same value.
constexpr wchar_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

wxString DecodeWindowsText(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
    {
        // The byte-order mark is itself valid UTF-8, so it passes the test above and is cut here.
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        return wxString::FromUTF8(bytes.data(), bytes.size());
    }
    wxString out;
    out.reserve(bytes.size());
    for (const char ch : bytes)
    {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes outside 0x80..0x9F keep their own value as code point: 0x80 gives U+20AC, 0xE9
        // gives U+00E9.
        out += (c >= 0x80 && c < 0xA0) ? wxUniChar(kCp1252High[c - 0x80]) : wxUniChar(static_cast<wchar_t>(c));
    }
    return out;
}

std::string_view WindowsTextAsUtf8(std::string_view bytes, std::string& converted)
{
    if (IsValidUtf8(bytes))
    {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        // The view points into the caller's bytes; converted is left untouched.
        return bytes;
    }
    converted.clear();
    converted.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes)
    {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            converted += ch;
        else
            AppendCodePointUtf8(converted, c < 0xA0 ? static_cast<char32_t>(kCp1252High[c - 0x80]) : c);
    }
    // The view points into converted, so the caller keeps it alive and unchanged while using the
    // result.
    return converted;
}

wxArrayString SplitWindowsTextLines(std::string_view bytes)
{
    wxArrayString lines;
    const wxString text = DecodeWindowsText(bytes);
    wxString line;
    for (size_t i = 0; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        if (c == '\r' || c == '\n')
        {
            lines.push_back(line);
            line.clear();
            // CR LF ends one line: "a\r\nb" gives "a", "b", while "a\r\rb" gives "a", "", "b".
            if (c == '\r' && i + 1 < text.length() && text[i + 1] == '\n')
                ++i;
        }
        else
        {
            line += c;
        }
    }
    // An empty text gives no lines.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool ReadWindowsTextLines(const wxString& path, wxArrayString& lines)
{
    lines.clear();
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in)
        return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Only a read error fails here; reaching the end of the file is expected.
    if (in.bad())
        return false;
    lines = SplitWindowsTextLines(bytes);
    return true;
}
