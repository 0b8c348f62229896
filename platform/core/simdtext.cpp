#include "core/simdtext.h"

#ifdef __SSE2__
namespace
{
/// @return a bit for each byte that is not ASCII or is zero (the lowest for the first)
inline unsigned RunEnds(__m128i bytes, __m128i zero) noexcept
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, zero))));
}

/// Widens the 16 bytes at @p in into @p out.
/// @return a bit for each byte that ends an ASCII run (RunEnds)
inline unsigned Widen16(const char* in, char16_t* out) noexcept
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    return RunEnds(bytes, zero);
}

/// Widens the 8 bytes at @p in into @p out.
/// @return a bit for each byte that ends an ASCII run (RunEnds)
inline unsigned Widen8(const char* in, char16_t* out) noexcept
{
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
    return RunEnds(bytes, zero) & 0xFFu;
}

inline std::size_t FirstBit(unsigned mask) noexcept
{
    return static_cast<std::size_t>(__builtin_ctz(mask));
}
} // namespace
#endif

std::size_t vh::core::WidenAsciiPrefix(const char* in, std::size_t n, char16_t* out) noexcept
{
    std::size_t i = 0;
#ifdef __SSE2__
    // Sixteen bytes are widened at once and tested while they are; the first byte that is not
    // ASCII, or is zero, ends the run where it stands. The rest of a text is taken by a load that
    // ends with it (overlapping what was done), never past it.
    for (; i + 16 <= n; i += 16)
    {
        if (const unsigned mask = Widen16(in + i, out + i))
            return i + FirstBit(mask);
    }
    if (i == n)
        return n;
    if (n >= 16)
    {
        const unsigned mask = Widen16(in + n - 16, out + n - 16);
        return mask == 0 ? n : n - 16 + FirstBit(mask);
    }
    if (n >= 8)
    {
        if (const unsigned mask = Widen8(in, out))
            return FirstBit(mask);
        const unsigned mask = Widen8(in + n - 8, out + n - 8);
        return mask == 0 ? n : n - 8 + FirstBit(mask);
    }
#endif
    for (; i < n && in[i] != 0 && static_cast<unsigned char>(in[i]) < 0x80; ++i)
        out[i] = static_cast<unsigned char>(in[i]);
    return i;
}
