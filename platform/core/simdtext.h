/**
 * @file simdtext.h
 * @brief The vector loops of the text code: ASCII bytes widened to UTF-16 units, the terminator
 *        of a unit buffer found, a field's tail cleared.
 *
 * Table loads pass every text of every row through these, so they work on sixteen bytes or
 * eight units at once (SSE2, which every x86-64 processor has); without SSE2 the same results
 * come from plain loops. Each function gives exactly what its plain loop gives and reads or
 * writes nothing outside the ranges it is given
 * (tests/platform/core/simdtext_test.cpp holds them to their loops).
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vh::core
{
/**
 * @brief The length of a terminated text held in a buffer, found without reading past it.
 * @param[in] units the buffer
 * @param[in] capacity its size in units
 * @return the units before the first zero unit, or @p capacity when the buffer holds none
 */
inline std::size_t FindZeroUnit(const char16_t* units, std::size_t capacity) noexcept
{
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= capacity; i += 8)
    {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, zero)));
        if (zeros != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(zeros)) / 2;
    }
#endif
    while (i < capacity && units[i] != 0)
        ++i;
    return i;
}

/**
 * @brief Widens a short text of ASCII bytes other than zero into as many units, all or nothing.
 *
 * Two loads that overlap take the whole text, so a text of 4 to 32 bytes costs no loop.
 * @param[in] text the bytes
 * @param[in] n their number, 4 to 32
 * @param[out] out room for @p n units
 * @return false, with nothing written, when a byte is not ASCII or is zero
 */
inline bool WidenShortAscii(const char* text, std::size_t n, char16_t* out) noexcept
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    // A lane of the two loads' minimum is zero where either load has a zero byte.
    const auto refused = [&](__m128i first, __m128i last) {
        return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(first, last),
                                              _mm_cmpeq_epi8(_mm_min_epu8(first, last), zero)));
    };
    if (n >= 16)
    {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16));
        if (refused(first, last) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(first, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(first, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), _mm_unpacklo_epi8(last, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 8), _mm_unpackhi_epi8(last, zero));
        return true;
    }
    if (n >= 8)
    {
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text));
        const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + n - 8));
        if ((refused(first, last) & 0xFF) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(first, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 8), _mm_unpacklo_epi8(last, zero));
        return true;
    }
    std::uint32_t first;
    std::uint32_t last;
    std::memcpy(&first, text, sizeof first);
    std::memcpy(&last, text + n - 4, sizeof last);
    const auto hasZeroByte = [](std::uint32_t x) { return ((x - 0x01010101u) & ~x & 0x80808080u) != 0; };
    if (((first | last) & 0x80808080u) != 0 || hasZeroByte(first) || hasZeroByte(last))
        return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(first)), zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n - 4),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(last)), zero));
    return true;
#else
    for (std::size_t i = 0; i < n; ++i)
        if (text[i] == 0 || static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    return true;
#endif
}

/**
 * @brief Widens the run of ASCII bytes other than zero at the start of a text into as many units.
 * @param[in] in the bytes
 * @param[in] n their number (any)
 * @param[out] out room for @p n units: the run's units are written, and the units after the run
 *             may be overwritten (never one past @p n)
 * @return the length of the run (@p n when the text is ASCII throughout and holds no zero byte)
 */
std::size_t WidenAsciiPrefix(const char* in, std::size_t n, char16_t* out) noexcept;

/**
 * @brief Sets units [@p from, @p total) of a field to zero.
 *
 * Texts are mostly far shorter than their fields: the tail is cleared eight units a store. A
 * compiler turns a memset, or a plain loop, of a field's size into a string instruction that
 * starts slowly; the empty asm keeps the loop a loop.
 * @param[in,out] units the field, @p total units
 * @param[in] from the first unit to clear (at most @p total)
 * @param[in] total the field's size in units
 */
inline void ClearUnitsFrom(char16_t* units, std::size_t from, std::size_t total) noexcept
{
    std::size_t i = from;
#ifdef __SSE2__
    if (total >= 8)
    {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= total; i += 8)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(units + i), zero);
            __asm__("" : "+r"(i));
        }
        if (i < total && i > from)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(units + total - 8), zero); // over units already cleared
            return;
        }
    }
#endif
    for (; i < total; ++i)
        units[i] = 0;
}
} // namespace vh::core
