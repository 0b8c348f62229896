#include "core/utf16.h"

#include <cstdint>
#include <cstring>

#include "core/simdtext.h"
#include "core/utf8.h"

namespace
{
/// Units tested at once for ASCII by the word-wide fast paths.
constexpr std::size_t kUnitsPerWord16 = 4;
constexpr std::size_t kBytesPerWord = 8;
constexpr std::uint64_t kNonAscii16 = 0xFF80FF80FF80FF80ull;
constexpr std::uint64_t kNonAscii8 = 0x8080808080808080ull;

/// Length of the ASCII run at the start of @p units (at most @p n).
template <typename Unit>
std::size_t AsciiRun(const Unit* units, std::size_t n) noexcept
{
    std::size_t i = 0;
    if constexpr (sizeof(Unit) == 2)
    {
        for (; i + kUnitsPerWord16 <= n; i += kUnitsPerWord16)
        {
            std::uint64_t word;
            std::memcpy(&word, units + i, sizeof word);
            if (word & kNonAscii16)
                break;
        }
    }
    while (i < n && static_cast<std::uint32_t>(units[i]) < 0x80)
        ++i;
    return i;
}

/// The code point at units[i] (a pair takes two units), advancing i past it.
template <typename Unit>
char32_t NextCodePoint(const Unit* units, std::size_t n, std::size_t& i) noexcept
{
    const auto unit = static_cast<char32_t>(units[i++]);
    if (IsHighSurrogate(unit))
    {
        if (i < n && IsLowSurrogate(static_cast<char32_t>(units[i])))
            return 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(units[i++]) - 0xDC00);
        return kReplacementCharacter;
    }
    if (IsLowSurrogate(unit) || unit > 0x10FFFF)
        return kReplacementCharacter;
    return unit;
}

/// Appends the UTF-8 form of UTF-16 or wide units; at most three bytes a unit (a pair gives four).
template <typename Unit>
void AppendAsUtf8(const Unit* units, std::size_t n, std::string& out)
{
    const std::size_t start = out.size();
    const std::size_t worst = sizeof(Unit) == 2 ? 3 * n : 4 * n;
    out.resize(start + worst);
    char* p = out.data() + start;
    std::size_t i = 0;
    while (i < n)
    {
        const std::size_t run = AsciiRun(units + i, n - i);
        for (std::size_t k = 0; k < run; ++k)
            p[k] = static_cast<char>(units[i + k]);
        p += run;
        i += run;
        if (i < n)
            p += EncodeUtf8(NextCodePoint(units, n, i), p);
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

/// DecodeUtf8, with the two-byte sequences of accented Latin letters taken first.
inline char32_t DecodeUtf8Fast(std::string_view text, std::size_t& i) noexcept
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < text.size())
    {
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        if ((b1 & 0xC0) == 0x80)
        {
            i += 2;
            return (static_cast<char32_t>(b0 & 0x1F) << 6) | (b1 & 0x3F);
        }
    }
    return DecodeUtf8(text, i);
}

/// Length of the ASCII run at the start of @p text.
std::size_t AsciiRun(std::string_view text) noexcept
{
    std::size_t i = 0;
    for (; i + kBytesPerWord <= text.size(); i += kBytesPerWord)
    {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & kNonAscii8)
            break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i;
}

/// Writes a code point as one or two units; the caller has made room for two.
std::size_t PutUtf16(char32_t cp, char16_t* out) noexcept
{
    if (cp < 0x10000)
    {
        out[0] = static_cast<char16_t>(cp);
        return 1;
    }
    const char32_t v = cp - 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (v >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    return 2;
}

/// Units of the wide character @p c in UTF-16 (a character beyond U+10FFFF becomes U+FFFD).
std::size_t PutWide(wchar_t c, char16_t* out) noexcept
{
    const auto cp = static_cast<char32_t>(c);
    return PutUtf16(cp > 0x10FFFF ? kReplacementCharacter : cp, out);
}

std::size_t TerminatedLength(const char16_t* text) noexcept
{
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

} // namespace

void AppendUtf16AsUtf8(std::u16string_view text, std::string& out)
{
    AppendAsUtf8(text.data(), text.size(), out);
}

std::string Utf16ToUtf8String(std::u16string_view text)
{
    std::string out;
    AppendUtf16AsUtf8(text, out);
    return out;
}

std::string Utf16ToUtf8String(const char16_t* text)
{
    return Utf16ToUtf8String(std::u16string_view(text, TerminatedLength(text)));
}

std::size_t Utf8LengthOfUtf16(std::u16string_view text) noexcept
{
    std::size_t length = 0;
    std::size_t i = 0;
    while (i < text.size())
    {
        const std::size_t run = AsciiRun(text.data() + i, text.size() - i);
        length += run;
        i += run;
        if (i < text.size())
        {
            const char32_t cp = NextCodePoint(text.data(), text.size(), i);
            length += cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        }
    }
    return length;
}

void AppendWideAsUtf8(std::wstring_view text, std::string& out)
{
    AppendAsUtf8(text.data(), text.size(), out);
}

void Utf8ToUtf16(std::string_view utf8, std::u16string& out)
{
    // Never more units than bytes.
    out.resize(utf8.size());
    char16_t* p = out.data();
    std::size_t i = 0;
    while (i < utf8.size())
    {
        const std::size_t run = AsciiRun(utf8.substr(i));
        for (std::size_t k = 0; k < run; ++k)
            p[k] = static_cast<unsigned char>(utf8[i + k]);
        p += run;
        i += run;
        if (i < utf8.size())
            p += PutUtf16(DecodeUtf8(utf8, i), p);
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

bool vh::core::detail::Utf8ToUtf16AnyText(std::string_view utf8, char16_t* buffer, std::size_t capacity) noexcept
{
    if (capacity == 0)
        return utf8.empty();
    const std::size_t limit = capacity - 1;
    std::size_t out = 0;
    std::size_t i = 0;
    // The widening may write past the run it finds; how far it reached, so that nothing it wrote
    // stays after the terminator.
    std::size_t reached = 0;
    bool complete = true;
    while (complete && i < utf8.size())
    {
        const std::size_t room = limit - out;
        const std::size_t left = utf8.size() - i;
        const std::size_t span = left < room ? left : room;
        reached = out + span > reached ? out + span : reached;
        const std::size_t run = vh::core::WidenAsciiPrefix(utf8.data() + i, span, buffer + out);
        out += run;
        i += run;
        // A zero byte ends the text, as its unit would end it in the buffer.
        if (i == utf8.size() || utf8[i] == 0)
            break;
        // Sequences that follow one another (an accented word) are decoded in turn.
        do
        {
            std::size_t next = i;
            const char32_t cp = DecodeUtf8Fast(utf8, next);
            const std::size_t units = cp < 0x10000 ? 1 : 2;
            if (out + units > limit)
            {
                complete = false;
                break;
            }
            out += PutUtf16(cp, buffer + out);
            i = next;
        } while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) >= 0x80);
    }
    buffer[out] = 0;
    for (std::size_t k = out + 1; k < reached; ++k)
        buffer[k] = 0;
    return complete;
}

wxString Utf16ToString(std::u16string_view text)
{
    wxString out;
    if (text.empty())
        return out;
    {
        // Never more wide characters than units; the buffer hands its length back when it goes.
        wxStringBufferLength buffer(out, text.size());
        wchar_t* p = buffer;
        std::size_t n = 0;
        std::size_t i = 0;
        while (i < text.size())
        {
            const char16_t unit = text[i];
            if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit))
            {
                p[n++] = static_cast<wchar_t>(unit);
                ++i;
            }
            else
                p[n++] = static_cast<wchar_t>(NextCodePoint(text.data(), text.size(), i));
        }
        buffer.SetLength(n);
    }
    return out;
}

wxString Utf16ToString(const char16_t* text)
{
    return Utf16ToString(std::u16string_view(text, TerminatedLength(text)));
}

std::size_t StringToUtf16(const wxString& text, char16_t* buffer, std::size_t maxUnits) noexcept
{
    const wchar_t* wide = text.wc_str();
    const std::size_t length = text.length();
    std::size_t out = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const wchar_t c = wide[i];
        if (static_cast<std::uint32_t>(c) < 0x10000)
        {
            if (out == maxUnits)
                break;
            buffer[out++] = static_cast<char16_t>(c);
        }
        else
        {
            char16_t units[2];
            const std::size_t n = PutWide(c, units);
            if (out + n > maxUnits)
                break;
            std::memcpy(buffer + out, units, n * sizeof(char16_t));
            out += n;
        }
    }
    return out;
}

std::u16string StringToUtf16(const wxString& text)
{
    // Never more than two units a character.
    std::u16string out(2 * text.length(), u'\0');
    out.resize(StringToUtf16(text, out.data(), out.size()));
    return out;
}
