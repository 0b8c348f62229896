/**
 * @file colecurrency.h
 * @brief OLE currency value (MFC's `COleCurrency`): a signed 64-bit count of ten-thousandths.
 */
#pragma once

#include <cstdint>

/**
 * @brief A currency amount with its status. A small value type; copy freely.
 *
 * The amount is kept exactly as a count of ten-thousandths of a unit, so 12.3456 is 123456.
 */
class COleCurrency
{
public:
    /// @brief Status of the value (MFC's numbering).
    enum CurrencyStatus
    {
        valid = 0,   ///< holds an amount
        invalid = 1, ///< the last conversion did not fit
        null = 2,    ///< holds no value
    };

    /// Ten-thousandths per unit.
    static constexpr std::int64_t kScale = 10000;

    /// @brief Zero, valid.
    COleCurrency() noexcept = default;
    /**
     * @brief From whole units and ten-thousandths, added as they come (MFC's rule): the
     *        fraction is not made to take the sign of the units, so (-1, -1) is -1.0001 and
     *        (-1, 1) is -0.9999.
     * @param[in] nUnits whole units
     * @param[in] nFractionalUnits ten-thousandths
     */
    COleCurrency(long nUnits, long nFractionalUnits) noexcept
        : m_cur(static_cast<std::int64_t>(nUnits) * kScale + nFractionalUnits)
    {
    }

    /**
     * @brief From a count of ten-thousandths.
     * @param[in] nTenThousandths the amount times 10,000
     */
    static COleCurrency FromTenThousandths(std::int64_t nTenThousandths) noexcept
    {
        COleCurrency c;
        c.m_cur = nTenThousandths;
        return c;
    }

    /**
     * @brief From a double, rounded to the nearest ten-thousandth, halves to even (as the OLE
     *        conversion of the currency type rounds); invalid when the value does not fit.
     *
     * The value rounded is the decimal one that the double stands for: its shortest decimal text
     * that reads back as the same double (what a user typed into a workbook or a master cost
     * file), so 2.00025 is a half and gives 2.0002, although its binary product with 10,000
     * lies above the half. The one rounding of an amount to currency: prices read from
     * workbooks, master cost files and real-valued database columns all go through here, so an
     * amount rounds alike wherever it comes from. A price column pays it on every row, so the
     * decimal text is made only for values near a half or too large for the binary product to
     * decide.
     * @param[in] dValue the amount in units
     */
    static COleCurrency FromDouble(double dValue) noexcept
    {
        COleCurrency c;
        const double scaled = dValue * kScale;
        // 2^63 is exactly representable; anything at or beyond it does not fit (NaN fails too).
        constexpr double kLimit = 9223372036854775808.0;
        if (!(scaled < kLimit && scaled >= -kLimit))
        {
            c.m_status = invalid;
            return c;
        }
        // Below 2^50 the rest of the product is exact, and the product lies within 2^-51 of its
        // size from the decimal value times 10,000 (the shortest text and the product are each
        // within half a unit in the last place); at four times that distance from a half, both
        // round alike.
        constexpr double kBinaryDecides = 1125899906842624.0; // 2^50
        constexpr double kMargin = 1.0 / 562949953421312.0;   // 2^-49
        const double magnitude = scaled < 0 ? -scaled : scaled;
        if (magnitude < kBinaryDecides)
        {
            auto whole = static_cast<std::int64_t>(scaled); // toward zero
            const double rest = scaled - static_cast<double>(whole);
            const double fromHalf = (rest < 0 ? -rest : rest) - 0.5;
            if ((fromHalf < 0 ? -fromHalf : fromHalf) > magnitude * kMargin)
            {
                if (rest > 0.5)
                    ++whole;
                else if (rest < -0.5)
                    --whole;
                c.m_cur = whole;
                return c;
            }
        }
        if (!RoundShortestDecimal(dValue, c.m_cur))
            c.m_status = invalid;
        return c;
    }

    /**
     * @brief Rounds the shortest decimal text of a finite double (the text that reads back as
     *        the same double) to ten-thousandths, halves to even, in decimal arithmetic.
     * @param[in] dValue the amount in units
     * @param[out] tenThousandths the rounded amount
     * @return false when the value is not finite or the amount does not fit in 64 bits
     */
    static bool RoundShortestDecimal(double dValue, std::int64_t& tenThousandths) noexcept;

    /// @return the amount as a count of ten-thousandths
    std::int64_t GetTenThousandths() const noexcept { return m_cur; }
    /// @return the amount in units as a double
    double ToDouble() const noexcept { return static_cast<double>(m_cur) / kScale; }

    /// @return the status
    CurrencyStatus GetStatus() const noexcept { return m_status; }
    /// @brief Sets the status; the amount is kept.
    void SetStatus(CurrencyStatus status) noexcept { m_status = status; }

    /// @brief Equal when status and amount are equal.
    bool operator==(const COleCurrency& other) const noexcept
    {
        return m_status == other.m_status && m_cur == other.m_cur;
    }
    bool operator!=(const COleCurrency& other) const noexcept { return !(*this == other); }
    /// @brief Orders by amount.
    bool operator<(const COleCurrency& other) const noexcept { return m_cur < other.m_cur; }

private:
    std::int64_t m_cur = 0;          ///< ten-thousandths
    CurrencyStatus m_status = valid; ///< status of m_cur
};
