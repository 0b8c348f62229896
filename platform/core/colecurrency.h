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
     * @brief From a double, rounded to the nearest ten-thousandth, halves away from zero; invalid
     *        when the value does not fit.
     *
     * The one rounding of an amount to currency: prices read from workbooks, master cost files
     * and real-valued database columns all go through here, so an amount rounds alike wherever
     * it comes from. Inline and without a library call: a price column pays it on every row.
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
        auto whole = static_cast<std::int64_t>(scaled); // toward zero; the rest is exact
        const double rest = scaled - static_cast<double>(whole);
        if (rest >= 0.5)
            ++whole;
        else if (rest <= -0.5)
            --whole;
        c.m_cur = whole;
        return c;
    }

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
