#include "cloud/storagetext.h"

#include "core/utf8.h"
#include "rest/odatafilter.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

/// Walks the code points of a UTF-16 text up to its first zero unit.
template <typename Sink>
void ForEachCodePoint(std::u16string_view text, Sink sink)
{
    for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i)
    {
        const char16_t unit = text[i];
        char32_t cp = unit;
        if (IsHighSurrogate(unit))
        {
            if (i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            {
                cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
                ++i;
            }
            else
                cp = kReplacementCharacter;
        }
        else if (IsLowSurrogate(unit))
            cp = kReplacementCharacter;
        if (!sink(cp))
            return;
    }
}

} // namespace

int Utf16ToUtf8(std::u16string_view text, char (&output)[kUtf8ValueBufferBytes])
{
    std::size_t used = 0;
    ForEachCodePoint(text, [&](char32_t cp) {
        char bytes[4];
        const std::size_t n = EncodeUtf8(cp, bytes);
        if (used + n > kUtf8ValueBufferBytes - 1)
            return false;
        std::memcpy(output + used, bytes, n);
        used += n;
        return true;
    });
    output[used] = '\0';
    return 0;
}

std::size_t Utf8LengthOfUtf16(std::u16string_view text)
{
    std::size_t length = 0;
    ForEachCodePoint(text, [&](char32_t cp) {
        char bytes[4];
        length += EncodeUtf8(cp, bytes);
        return true;
    });
    return length;
}

std::u16string ToUtf16(const wxString& text)
{
    std::u16string units;
    units.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const char32_t cp = static_cast<char32_t>((*it).GetValue());
        if (cp >= 0x10000)
        {
            const char32_t v = cp - 0x10000;
            units.push_back(char16_t(0xD800 + (v >> 10)));
            units.push_back(char16_t(0xDC00 + (v & 0x3FF)));
        }
        else
            units.push_back(char16_t(cp));
    }
    return units;
}

wxString QuoteFilterValue(const wxString& value)
{
    return wxString::FromUTF8(QuoteODataString(value.utf8_string()));
}

wxString MakeFilterSetting(const wxString& filter)
{
    wxString encoded = filter;
    encoded.Replace(wxS("%"), wxS("%25"));
    encoded.Replace(wxS(" "), wxS("%20"));
    return wxS("QueryString=$filter=") + encoded;
}

int LeadingInt(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    const long value = std::strtol(bytes.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

wxString FormatStorageTime(const std::tm& fields)
{
    return wxString::Format(wxS("%04d-%02d-%02dT%02d:%02d:%02dZ"), fields.tm_year + 1900, fields.tm_mon + 1,
                            fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
}

bool LocalTimeToUtc(const std::tm& local, std::tm& utc)
{
    std::tm copy = local;
    tzset();
    const std::time_t moment = std::mktime(&copy);
    if (moment == std::time_t(-1))
        return false;
    return gmtime_r(&moment, &utc) != nullptr;
}

void CurrentLocalAndUtc(std::tm& local, std::tm& utc)
{
    tzset();
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
    // The local reading is what the user's clock shows; UTC follows from it with the zone in force.
    if (!LocalTimeToUtc(local, utc))
        gmtime_r(&now, &utc);
}
