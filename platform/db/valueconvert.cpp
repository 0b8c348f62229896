/*
 * Converts between the database layer's value forms: UTF-8 and UTF-16 text, OLE DATE values and
 * DBTIMESTAMP fields through COleDateTime, ISO date-time text both ways, and text amounts as
 * 64-bit ten-thousandths or doubles. Ill-formed text is not rejected; it is turned into U+FFFD.
 * The two UTF-8 to UTF-16 forms share one decoder and differ only in where the output goes: a
 * fixed buffer that may truncate, or a growing string. ParseIsoDateTime and ParseCurrency write
 * their output only when they return true.
 */
#include "db/valueconvert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/coledatetime.h"
#include "core/utf8.h"

namespace detail
{
namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i], advancing i; invalid input gives U+FFFD and one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i)
{
    // Callers call this only while i < text.size().
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80)
    {
        ++i;
        return b0;
    }
    // The lead byte fixes how many continuation bytes follow and supplies its low bits: 110xxxxx
    // has one, 1110xxxx two and 11110xxx three. A stray continuation byte, or a lead of 0xF8 and
    // above, is rejected.
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0)
    {
        extra = 1;
        cp = b0 & 0x1F;
    }
    else if ((b0 & 0xF0) == 0xE0)
    {
        extra = 2;
        cp = b0 & 0x0F;
    }
    else if ((b0 & 0xF8) == 0xF0)
    {
        extra = 3;
        cp = b0 & 0x07;
    }
    else
    {
        ++i;
        return kReplacement;
    }
    // Handles a sequence cut off by the end of the text. For example, lead byte 0xE2 at i = 5 of a
    // 7-byte text needs index 7, which is out of range.
    if (i + static_cast<std::size_t>(extra) >= text.size())
    {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k)
    {
        const auto b = static_cast<unsigned char>(text[i + k]);
        // A byte that is not a continuation ends the sequence early. Only the lead byte is
        // consumed, so the next call starts at that byte.
        if ((b & 0xC0) != 0x80)
        {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and the surrogate range. For example, C0 80
    // decodes to 0, which is below the two-byte minimum of 0x80.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        ++i;
        return kReplacement;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// Reads count decimal digits at pos as a number, so Digits("2024-03", 0, 4) is 2024. It returns -1
// when the text is too short or a character is not a digit.
int Digits(std::string_view text, std::size_t pos, std::size_t count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (std::size_t k = 0; k < count; ++k)
    {
        const char c = text[pos + k];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool Utf8ToUtf16(std::string_view utf8, char16_t* buffer, std::size_t capacity)
{
    // Zero capacity leaves no room even for the terminator, so nothing is written, and only empty
    // input counts as complete.
    if (capacity == 0)
        return utf8.empty();
    // One slot is kept back for the terminating zero written after the loop.
    const std::size_t limit = capacity - 1;
    std::size_t out = 0;
    std::size_t i = 0;
    bool complete = true;
    while (i < utf8.size())
    {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80)
        {
            if (out >= limit)
            {
                complete = false;
                break;
            }
            buffer[out++] = b;
            ++i;
            continue;
        }
        const char32_t cp = DecodeUtf8(utf8, i);
        if (cp >= 0x10000)
        {
            // A supplementary code point needs two units and is never split. For U+1F600, v =
            // 0xF600, the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 =
            // 0xDE00. With only one slot left, conversion stops here.
            if (out + 2 > limit)
            {
                complete = false;
                break;
            }
            const char32_t v = cp - 0x10000;
            buffer[out++] = static_cast<char16_t>(0xD800 + (v >> 10));
            buffer[out++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        }
        else
        {
            if (out >= limit)
            {
                complete = false;
                break;
            }
            buffer[out++] = static_cast<char16_t>(cp);
        }
    }
    // The buffer is terminated even when the text was truncated; the return value tells whether
    // every character fit.
    buffer[out] = 0;
    return complete;
}

// Decodes the same way as the buffer form but with no size limit. out is cleared first, so it
// holds only this text.
void Utf8ToUtf16(std::string_view utf8, std::u16string& out)
{
    out.clear();
    std::size_t i = 0;
    while (i < utf8.size())
    {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80)
        {
            out.push_back(b);
            ++i;
            continue;
        }
        const char32_t cp = DecodeUtf8(utf8, i);
        if (cp >= 0x10000)
        {
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
        else
        {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
}

std::string Utf16ToUtf8(const char16_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (std::size_t i = 0; text[i]; ++i)
    {
        char32_t cp = text[i];
        // A high surrogate followed by a low surrogate becomes one code point. Reading text[i + 1]
        // stays in bounds because at worst it is the terminator.
        if (cp >= 0xD800 && cp <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            // A lone high or low surrogate becomes U+FFFD.
            cp = kReplacement;
        }
        AppendCodePointUtf8(out, cp);
    }
    return out;
}

DATE OleDateFromTimestamp(const DBTIMESTAMP& t)
{
    // Only the fields from year to second reach the date type; the timestamp's fraction is not
    // used.
    return COleDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second).GetOleDate();
}

DBTIMESTAMP TimestampFromOleDate(DATE date)
{
    DBTIMESTAMP t;
    const COleDateTime value(date);
    // An invalid date returns t before any field has been set from it.
    if (value.GetStatus() != COleDateTime::valid)
        return t;
    t.year = static_cast<std::int16_t>(value.GetYear());
    t.month = static_cast<std::uint16_t>(value.GetMonth());
    t.day = static_cast<std::uint16_t>(value.GetDay());
    t.hour = static_cast<std::uint16_t>(value.GetHour());
    t.minute = static_cast<std::uint16_t>(value.GetMinute());
    t.second = static_cast<std::uint16_t>(value.GetSecond());
    return t;
}

bool ParseIsoDateTime(std::string_view text, DBTIMESTAMP& t)
{
    // Only trailing blanks are trimmed, so a leading blank makes the year read fail.
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const int year = Digits(text, 0, 4);
    if (year < 0 || text.size() < 10 || text[4] != '-' || text[7] != '-')
        return false;
    const int month = Digits(text, 5, 2);
    const int day = Digits(text, 8, 2);
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Accepts YYYY-MM-DD, optionally followed by ' ' or 'T' and HH:MM, then optionally :SS. For
    // example, "2024-03-05T14:30" gives 14:30:00.
    if (text.size() > 10)
    {
        if ((text[10] != ' ' && text[10] != 'T') || text.size() < 16 || text[13] != ':')
            return false;
        hour = Digits(text, 11, 2);
        minute = Digits(text, 14, 2);
        if (text.size() > 16)
        {
            if (text[16] != ':')
                return false;
            second = Digits(text, 17, 2);
            // After the seconds only a part starting with '.' may follow, and its digits are not
            // read.
            if (text.size() > 19 && text[19] != '.')
                return false;
        }
    }
    // The calendar check (2024-02-30, hour 25) is the date type's own.
    if (COleDateTime(year, month, day, hour, minute, second).GetStatus() != COleDateTime::valid)
        return false;
    // t is written only after every check has passed, so a failed parse leaves the caller's value
    // unchanged.
    t = DBTIMESTAMP{};
    t.year = static_cast<std::int16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    t.second = static_cast<std::uint16_t>(second);
    return true;
}

std::string FormatIsoDateTime(DATE date)
{
    const COleDateTime value(date);
    // FormatIsoText receives false exactly when hour, minute and second are all zero. For example,
    // 1.0 passes false and 1.5 (noon) passes true.
    const bool midnight = value.GetHour() == 0 && value.GetMinute() == 0 && value.GetSecond() == 0;
    return std::string(value.FormatIsoText(!midnight).utf8_str());
}

bool ParseCurrency(std::string_view text, std::int64_t& result)
{
    // Amounts are fixed point with four decimals. For example, "12.34" becomes 123400, and
    // "-0.00005" becomes -1 once the fifth decimal is rounded.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    // Exponent forms are rare; let the double parser take them.
    if (text.find_first_of("eE") != std::string_view::npos)
    {
        double value = 0;
        // For example, "1.5e2" gives 150 × 10000 = 1500000. The 9.2e18 bound keeps the rounded
        // result inside int64.
        if (!ParseDouble(text, value) || std::fabs(value) * 10000.0 >= 9.2e18)
            return false;
        result = std::llround((negative ? -value : value) * 10000.0);
        return true;
    }
    // Largest whole amount whose ten-thousandths (plus a rounding step) still fit.
    constexpr std::int64_t kMaxUnits = std::numeric_limits<std::int64_t>::max() / 10000 - 1;
    std::int64_t units = 0;
    std::size_t i = 0;
    bool anyDigit = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        const int digit = text[i] - '0';
        // The overflow test runs before the multiply, so units * 10 + digit never exceeds
        // kMaxUnits.
        if (units > (kMaxUnits - digit) / 10)
            return false;
        units = units * 10 + digit;
        anyDigit = true;
    }
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        {
            anyDigit = true;
            // Only four fraction digits are kept; the fifth decides the rounding and any later
            // digits are accepted but ignored. So "0.123449" gives 1234.
            if (fractionDigits < 4)
            {
                fraction = fraction * 10 + (text[i] - '0');
                ++fractionDigits;
            }
            else if (fractionDigits == 4)
            {
                roundUp = text[i] >= '5';
                ++fractionDigits;
            }
        }
    }
    // A digit must appear somewhere, so "." alone fails, and nothing may follow the number, so
    // "12abc" and "1,000" fail.
    if (!anyDigit || i != text.size())
        return false;
    // Pads a short fraction out to ten-thousandths: ".5" holds 5 with one digit and becomes 5000.
    for (int k = std::min(fractionDigits, 4); k < 4; ++k)
        fraction *= 10;
    std::int64_t value = units * 10000 + fraction + (roundUp ? 1 : 0);
    result = negative ? -value : value;
    return true;
}

bool ParseDouble(std::string_view text, double& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars does not accept a leading '+', so it is removed here; a leading '-' is left for
    // from_chars.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be consumed, so "1.5x" fails.
    return ec == std::errc() && end == text.data() + text.size();
}
} // namespace detail
