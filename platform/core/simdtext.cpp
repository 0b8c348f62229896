#include "core/simdtext.h"

std::size_t vh::core::WidenAsciiPrefix(const char* in, std::size_t n, char16_t* out) noexcept
{
    std::size_t i = 0;
#ifdef __SSE2__
    // Record texts are mostly short and ASCII: 16 bytes are tested and widened at once, and the
    // rest of the text is taken by loads that end with it (overlapping what was done), never
    // past it, instead of byte by byte.
    const __m128i zero = _mm_setzero_si128();
    const auto widen16 = [&](std::size_t at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        if (_mm_movemask_epi8(bytes) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(bytes, zero));
        return true;
    };
    for (; i + 16 <= n; i += 16)
    {
        if (!widen16(i))
            break;
    }
    if (i == n)
        return n;
    if (n >= 16 && i + 16 > n)
    {
        if (widen16(n - 16))
            return n;
    }
    else if (n - i >= 4 && n - i < 16 && WidenShortAscii(in + i, n - i, out + i))
    {
        return n;
    }
    if (i + 8 <= n)
    {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(bytes) == 0)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
            i += 8;
        }
    }
#endif
    for (; i < n && static_cast<unsigned char>(in[i]) < 0x80; ++i)
        out[i] = static_cast<unsigned char>(in[i]);
    return i;
}
