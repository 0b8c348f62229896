/*
 * Converts between the text forms a workbook part uses and in-memory values: column letters and
 * references such as "B7", numbers, the _xHHHH_ escapes for characters XML cannot hold, XML
 * element text, and wxString versus UTF-8. Writers escape with AppendEscapedText or
 * AppendTextElement. Readers decode XML entities first and then call DecodeEscapes. Both sides
 * recognise an escape through EscapeAt, so a literal escape written here reads back as itself.
 */
#include "xlsx/detail/xmltext.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/utf8.h"
#include "xlsx/sheet.h"

namespace vh::xlsx::detail
{

namespace
{

// Whether text[pos..] reads _xHHHH_; gives the code unit.
bool EscapeAt(std::string_view text, size_t pos, unsigned& unit)
{
    // Needs exactly seven bytes: '_', 'x', four hex digits and '_'; "_x000D_" gives 0x0D, while
    // "_x0D_" is not an escape.
    if (pos + 7 > text.size() || text[pos] != '_' || text[pos + 1] != 'x' || text[pos + 6] != '_')
        return false;
    unit = 0;
    for (size_t i = pos + 2; i < pos + 6; ++i)
    {
        int d = HexDigitValue(text[i]);
        if (d < 0)
            return false;
        unit = unit * 16 + static_cast<unsigned>(d);
    }
    return true;
}

// Always writes four uppercase digits, so 0x1F gives "_x001F_"; callers here pass units up to
// 0xFFFF.
void AppendEscapeUnit(std::string& out, unsigned unit)
{
    static const char digits[] = "0123456789ABCDEF";
    char buf[7] = {
        '_', 'x', digits[(unit >> 12) & 15], digits[(unit >> 8) & 15], digits[(unit >> 4) & 15], digits[unit & 15],
        '_'};
    out.append(buf, 7);
}

} // namespace

// Bijective base 26 with A as 1, built from the last letter. For col 27: value 28, (28-1)%26 = 1
// gives 'B', value becomes 1, then 'A'; reversed, that is "AB".
void AppendColumnName(std::string& out, std::uint32_t col)
{
    char buf[8];
    int n = 0;
    std::uint32_t value = col + 1;
    while (value > 0)
    {
        std::uint32_t rem = (value - 1) % 26;
        buf[n++] = static_cast<char>('A' + rem);
        value = (value - 1) / 26;
    }
    while (n > 0)
        out += buf[--n];
}

std::optional<CellRef> ParseCellRef(std::string_view ref)
{
    size_t i = 0;
    std::uint32_t col = 0;
    // Letters are read without regard to case, and a fourth letter returns nothing. "ab7": col
    // 1*26+2 = 28, giving column 27 and row 6.
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')))
    {
        if (i >= 3)
            return std::nullopt;
        char c = static_cast<char>(ref[i] & ~0x20);
        col = col * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
        ++i;
    }
    // No letters, letters past the sheet's last column, or anything after the digits such as a '$'
    // give nothing, since the rest must be a row number alone.
    if (i == 0 || col > static_cast<std::uint32_t>(kMaxColumns))
        return std::nullopt;
    auto row = ParseRowNumber(ref.substr(i));
    if (!row)
        return std::nullopt;
    return CellRef{*row, col - 1};
}

// Seven digits at most keep the value from overflowing before the range check; "0" and values over
// kMaxRows give nothing, and "1" gives row 0.
std::optional<std::uint32_t> ParseRowNumber(std::string_view text)
{
    if (text.empty() || text.size() > 7)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value < 1 || value > static_cast<std::uint32_t>(kMaxRows))
        return std::nullopt;
    return value - 1;
}

std::optional<double> ParseNumber(std::string_view text)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    // std::from_chars accepts a leading '-' but not '+', so one '+' is removed here; " +1.5e3 "
    // gives 1500.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which isfinite then rejects; out-of-range values and
    // trailing text fail as well.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void AppendNumber(std::string& out, double value)
{
    char buf[32];
    // std::to_chars without a format gives the shortest text that reads back as the value, such as
    // "0.1"; if it fails, nothing is appended.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, ec == std::errc() ? static_cast<size_t>(end - buf) : 0);
}

void DecodeEscapes(std::string& text)
{
    // Text without "_x" is left untouched and not copied; otherwise the bytes before the first
    // "_x" are copied once and the rest are scanned.
    size_t pos = text.find("_x");
    if (pos == std::string::npos)
        return;
    std::string out(text, 0, pos);
    unsigned unit = 0;
    while (pos < text.size())
    {
        if (EscapeAt(text, pos, unit))
        {
            pos += 7;
            unsigned low = 0;
            // A high-surrogate escape directly followed by a low one forms one character:
            // "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A surrogate on its
            // own becomes U+FFFD.
            if (unit >= 0xD800 && unit <= 0xDBFF && EscapeAt(text, pos, low) && low >= 0xDC00 && low <= 0xDFFF)
            {
                pos += 7;
                AppendCodePointUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            }
            else if (unit >= 0xD800 && unit <= 0xDFFF)
            {
                AppendCodePointUtf8(out, 0xFFFD);
            }
            else
            {
                AppendCodePointUtf8(out, unit);
            }
        }
        else
        {
            out += text[pos++];
        }
    }
    text.swap(out);
}

void AppendEscapedText(std::string& out, std::string_view text)
{
    // run marks the first byte not yet copied, so each unescaped stretch is appended in one call.
    size_t run = 0;
    unsigned unit = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const char* replacement = nullptr;
        bool escapeUnit = false;
        switch (c)
        {
        case '&':
            replacement = "&amp;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '_':
            // A literal "_xHHHH_" would read back as an escape; its underscore is escaped.
            escapeUnit = EscapeAt(text, i, unit);
            break;
        case 0xEF:
            // U+FFFE and U+FFFF are not XML characters.
            escapeUnit = i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                         (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE;
            break;
        default:
            // Tab and line feed stay literal; a carriage return and other control bytes are
            // escaped, because XML cannot hold most of them and XML parsing turns a literal
            // carriage return into a line feed.
            escapeUnit = c < 0x20 && c != '\t' && c != '\n';
            break;
        }
        if (!replacement && !escapeUnit)
            continue;
        out.append(text.data() + run, i - run);
        if (replacement)
        {
            out += replacement;
            run = i + 1;
        }
        else if (c == 0xEF)
        {
            // The two bytes after 0xEF are consumed with it, because the escape stands for the
            // whole three-byte character.
            AppendEscapeUnit(out, static_cast<unsigned char>(text[i + 2]) == 0xBE ? 0xFFFE : 0xFFFF);
            i += 2;
            run = i + 1;
        }
        else
        {
            // An escaped underscore becomes "_x005F_" and the rest follows as it is, so "_x0041_"
            // is written as "_x005F_x0041_", which DecodeEscapes reads back as "_x0041_".
            AppendEscapeUnit(out, c);
            run = i + 1;
        }
    }
    out.append(text.data() + run, text.size() - run);
}

bool NeedsPreserve(std::string_view text)
{
    if (text.empty())
        return false;
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return ws(text.front()) || ws(text.back());
}

void AppendTextElement(std::string& out, std::string_view prefix, std::string_view outer, std::string_view text)
{
    out += '<';
    out += prefix;
    out += outer;
    out += "><";
    out += prefix;
    // With prefix "x:", outer "si" and text " a", this writes <x:si><x:t xml:space="preserve">
    // a</x:t></x:si>.
    out += NeedsPreserve(text) ? "t xml:space=\"preserve\">" : "t>";
    AppendEscapedText(out, text);
    out += "</";
    out += prefix;
    out += "t></";
    out += prefix;
    out += outer;
    out += '>';
}

std::string ToUtf8(const wxString& text)
{
    std::string out;
    AppendUtf8(out, text);
    return out;
}

void AppendUtf8(std::string& out, const wxString& text)
{
    const wchar_t* p = text.wc_str();
    const size_t n = text.length();
    for (size_t i = 0; i < n; ++i)
    {
        // wc_str() gives UTF-16 where wchar_t has two bytes and UTF-32 otherwise, so surrogate
        // pairs are joined only in the first case; lone surrogates and values above U+10FFFF
        // become U+FFFD.
        unsigned cp = static_cast<unsigned>(p[i]);
        if constexpr (sizeof(wchar_t) == 2)
        {
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n)
            {
                unsigned low = static_cast<unsigned>(p[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF)
                {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        if (cp < 0x80)
        {
            out += static_cast<char>(cp);
            continue;
        }
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            cp = 0xFFFD;
        AppendCodePointUtf8(out, cp);
    }
}

wxString FromUtf8(std::string_view text)
{
    // Decoded here rather than by wxWidgets, whose converter asserts on a text holding U+0000
    // (a cell may spell it as _x0000_); anything malformed becomes U+FFFD.
    std::wstring out;
    // Each UTF-8 byte yields at most one code unit (a four-byte sequence gives two UTF-16 units),
    // so the byte count is enough room.
    out.reserve(text.size());
    // With a two-byte wchar_t, a code point above U+FFFF is split into a surrogate pair; U+1F600
    // gives 0xD83D, 0xDE00.
    auto put = [&out](char32_t cp) {
        if constexpr (sizeof(wchar_t) == 2)
        {
            if (cp >= 0x10000)
            {
                cp -= 0x10000;
                out += static_cast<wchar_t>(0xD800 + (cp >> 10));
                out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
                return;
            }
        }
        out += static_cast<wchar_t>(cp);
    };
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80)
        {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        put(DecodeUtf8(text, i));
    }
    return wxString(out.data(), out.size());
}

} // namespace vh::xlsx::detail
