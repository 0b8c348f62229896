/*
 * Percent-encodes and decodes URL parts. A byte outside the unreserved set (letters, digits and
 * "-._~") becomes "%XX" in uppercase hex, and callers may name further bytes to keep.
 * EncodeFilterForUrl also passes valid escapes through unchanged, and PercentDecode turns each
 * valid escape back into one byte.
 */
#include "rest/detail/urlencoding.h"

#include <cctype>

#include "core/utf8.h"

namespace vh::rest::detail
{
namespace
{
bool IsUnreserved(unsigned char c)
{
    // Takes an unsigned char so bytes above 127 are valid arguments to isalnum.
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

void AppendEscape(std::string& out, unsigned char c)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    // High four bits, then low four; e.g. a blank (0x20) gives "%20".
    out += hex[c >> 4];
    out += hex[c & 0x0F];
}
} // namespace

std::string PercentEncode(std::string_view text, std::string_view keep)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text)
    {
        const unsigned char c = static_cast<unsigned char>(ch);
        // keep is searched for the original char, so keep "/" leaves "a/b" as it is.
        if (IsUnreserved(c) || keep.find(ch) != std::string_view::npos)
            out += ch;
        else
            AppendEscape(out, c);
    }
    return out;
}

std::string EncodeFilterForUrl(std::string_view filter)
{
    // Apostrophes and parentheses are safe in a query value and keep the filter readable.
    static constexpr std::string_view safe = "'()";
    std::string out;
    out.reserve(filter.size());
    for (std::size_t i = 0; i < filter.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(filter[i]);
        // A "%" counts as an escape only when two hex digits follow it; "a%20b" stays, while
        // "100%" becomes "100%25".
        if (c == '%' && i + 2 < filter.size() && HexDigitValue(filter[i + 1]) >= 0 && HexDigitValue(filter[i + 2]) >= 0)
        {
            out.append(filter.substr(i, 3));
            i += 2;
        }
        else if (IsUnreserved(c) || safe.find(static_cast<char>(c)) != std::string_view::npos)
            out += static_cast<char>(c);
        else
            AppendEscape(out, c);
    }
    return out;
}

std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0)
        {
            // e.g. "%2F" gives 2*16+15 = 47, a slash; an invalid escape such as "%zz" is copied as
            // it is.
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}
} // namespace vh::rest::detail
