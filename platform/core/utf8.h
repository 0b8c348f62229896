/**
 * @file utf8.h
 * @brief The one UTF-8 decoder of the program, the UTF-8 form of a code point and hexadecimal
 *        digits, shared by the text codecs of the workbook, data-access, storage and URL layers.
 *
 * Decoding is strict: an overlong form, an encoded surrogate, a value past U+10FFFF, a byte that
 * starts no sequence and a sequence cut short or missing a continuation byte are not UTF-8.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The character that stands for an unpaired surrogate or a malformed UTF-8 sequence.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/**
 * @brief Decodes the UTF-8 sequence at the start of @p text.
 *
 * Inline: the workbook and data-access layers decode every non-ASCII character through here.
 * @param[in] text the bytes
 * @param[out] cp the code point, when the result is not 0
 * @return the sequence's length, 1 to 4; 0 when no valid sequence starts there (or @p text is empty)
 */
inline std::size_t DecodeUtf8Sequence(std::string_view text, char32_t& cp) noexcept
{
    if (text.empty())
        return 0;
    const auto b0 = static_cast<unsigned char>(text[0]);
    std::size_t extra = 0;
    char32_t value = 0;
    if (b0 < 0x80)
    {
        cp = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0)
    {
        extra = 1;
        value = b0 & 0x1F;
    }
    else if ((b0 & 0xF0) == 0xE0)
    {
        extra = 2;
        value = b0 & 0x0F;
    }
    else if ((b0 & 0xF8) == 0xF0)
    {
        extra = 3;
        value = b0 & 0x07;
    }
    else
    {
        return 0;
    }
    if (text.size() <= extra)
        return 0;
    for (std::size_t k = 1; k <= extra; ++k)
    {
        const auto b = static_cast<unsigned char>(text[k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (value < kMinimum[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    cp = value;
    return extra + 1;
}

/**
 * @brief Decodes the UTF-8 sequence at text[i] and advances @p i past it.
 * @param[in] text the bytes
 * @param[in,out] i where the sequence starts (less than text.size())
 * @return the code point, or U+FFFD (then @p i advances one byte) when no valid sequence starts there
 */
inline char32_t DecodeUtf8(std::string_view text, std::size_t& i) noexcept
{
    char32_t cp = 0;
    const std::size_t length = DecodeUtf8Sequence(text.substr(i), cp);
    if (length == 0)
    {
        ++i;
        return kReplacementCharacter;
    }
    i += length;
    return cp;
}

/// @return whether every byte of @p text belongs to a valid UTF-8 sequence
bool IsValidUtf8(std::string_view text) noexcept;

/**
 * @brief Writes the UTF-8 form of a code point.
 * @param[in] cp the code point (at most U+10FFFF; the caller replaces surrogates)
 * @param[out] out room for four bytes
 * @return the number of bytes written, 1 to 4
 */
std::size_t EncodeUtf8(char32_t cp, char* out) noexcept;

/// @brief Appends the UTF-8 form of @p cp to @p out.
void AppendCodePointUtf8(std::string& out, char32_t cp);

/// @return the value of a hexadecimal digit (either case), or -1 for any other character
int HexDigitValue(char c) noexcept;
