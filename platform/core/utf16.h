/**
 * @file utf16.h
 * @brief The one UTF-16 codec of the program: record texts, the data-access layer's buffers and
 *        storage values all convert through it.
 *
 * Rules shared by every function:
 * - A high surrogate followed by a low one is one code point; any other surrogate unit (a lone
 *   high or low half) becomes U+FFFD. Malformed UTF-8 gives U+FFFD for each byte that starts no
 *   valid sequence.
 * - Views are converted whole, a zero unit (U+0000) included; the functions that take a
 *   terminated string stop at its terminator.
 * - A text cut to fit a buffer is cut at a whole code point: a surrogate pair is never split.
 * - Runs of ASCII take a fast path; the result is the same either way.
 *
 * wxString holds wide characters. A wide character of U+10000 or more is one code point; a
 * wide character in the surrogate range is taken as a UTF-16 unit, so a pair stored as two
 * wide characters still forms one code point, as it would in UTF-16.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <wx/string.h>

#include "core/simdtext.h"
#include "core/utf8.h"

/// @return true for the first half of a surrogate pair (U+D800 to U+DBFF)
constexpr bool IsHighSurrogate(char32_t unit) noexcept
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
/// @return true for the second half of a surrogate pair (U+DC00 to U+DFFF)
constexpr bool IsLowSurrogate(char32_t unit) noexcept
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

/**
 * @brief The length of a terminated text held in a buffer, found without reading past it
 *        (eight units tested at once).
 * @param[in] units the buffer
 * @param[in] capacity its size in units
 * @return the units before the first zero unit, or @p capacity when the buffer holds none
 */
inline std::size_t Utf16Length(const char16_t* units, std::size_t capacity) noexcept
{
    return vh::core::FindZeroUnit(units, capacity);
}

/// @brief Appends the UTF-8 form of a UTF-16 text to @p out.
void AppendUtf16AsUtf8(std::u16string_view text, std::string& out);

/// @return the UTF-8 form of a UTF-16 text
std::string Utf16ToUtf8String(std::u16string_view text);

/// @return the UTF-8 form of a terminated UTF-16 text (null gives the empty text)
std::string Utf16ToUtf8String(const char16_t* text);

/// @return the number of bytes of the UTF-8 form of a UTF-16 text
std::size_t Utf8LengthOfUtf16(std::u16string_view text) noexcept;

/// @brief Appends the UTF-8 form of wide text (a wxString's characters) to @p out.
void AppendWideAsUtf8(std::wstring_view text, std::string& out);

/// @brief Replaces @p out with the UTF-16 form of a UTF-8 text (reusing its storage).
void Utf8ToUtf16(std::string_view utf8, std::u16string& out);

namespace vh::core::detail
{
/// Utf8ToUtf16 into a fixed buffer, for every text (the inline function takes the short ones).
bool Utf8ToUtf16AnyText(std::string_view utf8, char16_t* buffer, std::size_t capacity) noexcept;
} // namespace vh::core::detail

/**
 * @brief Writes the UTF-16 form of a UTF-8 text into a fixed buffer, terminated.
 *
 * Inline for a short ASCII text of 4 to 32 bytes that fits (most texts of the cost tables): the
 * data-access layer reads every text column of every row through here.
 * @param[in] utf8 the text; a zero byte ends it, as its unit would end it in the buffer
 * @param[out] buffer room for @p capacity units; a unit after the terminator is left as it was
 *             or set to zero, so an empty field stays zero after its text
 * @param[in] capacity the buffer's size in units, the terminator included
 * @return false when the text was cut to fit (or nothing fits a buffer of capacity 0)
 */
inline bool Utf8ToUtf16(std::string_view utf8, char16_t* buffer, std::size_t capacity) noexcept
{
    const std::size_t n = utf8.size();
    if (n >= 4 && n <= 32 && n < capacity && vh::core::WidenShortAscii(utf8.data(), n, buffer))
    {
        buffer[n] = 0;
        return true;
    }
    return vh::core::detail::Utf8ToUtf16AnyText(utf8, buffer, capacity);
}

/// @return a UTF-16 text as a wxString
wxString Utf16ToString(std::u16string_view text);

/// @return a terminated UTF-16 text as a wxString (null gives the empty text)
wxString Utf16ToString(const char16_t* text);

/**
 * @brief Writes the UTF-16 form of a wxString into a buffer, cut to fit; no terminator is added.
 * @param[in] text the text
 * @param[out] buffer room for @p maxUnits units
 * @param[in] maxUnits the most units to write
 * @return the number of units written
 */
std::size_t StringToUtf16(const wxString& text, char16_t* buffer, std::size_t maxUnits) noexcept;

/// @return the UTF-16 form of a wxString
std::u16string StringToUtf16(const wxString& text);
