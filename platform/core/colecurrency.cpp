#include "core/colecurrency.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace
{
/// Room for the shortest scientific text of any double ("-d.dddddddddddddddde-308").
constexpr int kShortestTextChars = 32;
/// Decimal places of a currency amount.
constexpr int kCurrencyPlaces = 4;
/// Most digits a shortest text holds (17), so its digits always fit in 64 bits.
constexpr int kMostDigits = std::numeric_limits<double>::max_digits10;
} // namespace

bool COleCurrency::RoundShortestDecimal(double dValue, std::int64_t& tenThousandths) noexcept
{
    if (!std::isfinite(dValue))
        return false;
    char text[kShortestTextChars];
    const std::to_chars_result printed = std::to_chars(text, text + sizeof text, dValue, std::chars_format::scientific);
    if (printed.ec != std::errc())
        return false;
    // "[-]d[.ddd]e±xx": the digits and the power of ten of the last one.
    const char* at = text;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    char digits[kMostDigits];
    int count = 0;
    for (; at < printed.ptr && *at != 'e'; ++at)
        if (*at != '.' && count < kMostDigits)
            digits[count++] = *at;
    int exponent = 0;
    if (at < printed.ptr)
        std::from_chars(at + (at[1] == '+' ? 2 : 1), printed.ptr, exponent);
    // The value is digits × 10^(exponent - count + 1); in ten-thousandths, shift by four more.
    const int shift = exponent - count + 1 + kCurrencyPlaces;
    // Digits kept (at most 17, so no overflow while reading them), then the first dropped one
    // and whether anything after it is not zero.
    const int kept = shift >= 0 ? count : count + shift;
    std::int64_t amount = 0;
    for (int i = 0; i < kept; ++i)
        amount = amount * 10 + (digits[i] - '0');
    if (kept >= 0 && kept < count)
    {
        const int first = digits[kept] - '0';
        bool beyond = false;
        for (int i = kept + 1; i < count; ++i)
            beyond = beyond || digits[i] != '0';
        if (first > 5 || (first == 5 && (beyond || amount % 2 != 0)))
            ++amount;
    }
    // Digits all dropped beyond the first: at most 0.0999… of a ten-thousandth, which rounds to 0.
    for (int i = 0; i < shift; ++i)
    {
        if (amount > std::numeric_limits<std::int64_t>::max() / 10)
            return false;
        amount *= 10;
    }
    tenThousandths = negative ? -amount : amount;
    return true;
}
