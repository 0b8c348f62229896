/**
 * @file coledatetime.h
 * @brief OLE date and time value (MFC's `COleDateTime`).
 *
 * An OLE date is a double: the whole part counts days since 1899-12-30 (day 0), the fraction is
 * the time of day. Before day 0 the whole part is negative while the fraction still counts
 * forward from midnight, so -1.25 is 1899-12-29 06:00. The value carries a status: valid,
 * invalid (a calendar value or text that names no date) or null (no value, e.g. a NULL column).
 * Valid dates span 0100-01-01 to 9999-12-31; times resolve to the second.
 *
 * The data layer stores dates as ISO text ("YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS");
 * ParseIsoText and FormatIsoText convert to and from it.
 */
#pragma once

#include <wx/string.h>

/**
 * @brief An OLE date with its status. A small value type; copy freely.
 */
class COleDateTime
{
public:
    /// @brief Status of the value (MFC's numbering).
    enum DateTimeStatus
    {
        valid = 0,   ///< holds a date
        invalid = 1, ///< the last assignment or parse named no date
        null = 2,    ///< holds no value
    };

    /// @brief Day 0 (1899-12-30 00:00:00), valid.
    COleDateTime() noexcept = default;
    /**
     * @brief From an OLE date. Valid when it lies in the supported range, else invalid.
     * @param[in] dtSrc days since 1899-12-30 in OLE encoding
     */
    explicit COleDateTime(double dtSrc) noexcept;
    /**
     * @brief From calendar fields; invalid when any field is out of range.
     * @param[in] nYear 100..9999
     * @param[in] nMonth 1..12
     * @param[in] nDay 1..days of the month
     * @param[in] nHour 0..23
     * @param[in] nMin 0..59
     * @param[in] nSec 0..59
     */
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept;

    /// @return the local date and time now, to the second
    static COleDateTime GetCurrentTime() noexcept;

    /**
     * @brief Sets date and time; on bad fields the value becomes invalid (and day 0).
     * @return 0 when the value is valid, 1 otherwise (MFC's convention)
     */
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept;
    /// @brief SetDateTime with time 00:00:00. @return 0 when valid, 1 otherwise
    int SetDate(int nYear, int nMonth, int nDay) noexcept { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }

    /// @return the status
    DateTimeStatus GetStatus() const noexcept { return m_status; }
    /// @brief Sets the status; the date itself is kept.
    void SetStatus(DateTimeStatus status) noexcept { m_status = status; }

    /// @return the OLE date (meaningful only when the status is valid)
    double GetOleDate() const noexcept { return m_dt; }
    /// @return the OLE date, as MFC's conversion to DATE
    explicit operator double() const noexcept { return m_dt; }

    /// @return year 100..9999, or -1 when not valid
    int GetYear() const noexcept;
    /// @return month 1..12, or -1 when not valid
    int GetMonth() const noexcept;
    /// @return day of month 1..31, or -1 when not valid
    int GetDay() const noexcept;
    /// @return hour 0..23, or -1 when not valid
    int GetHour() const noexcept;
    /// @return minute 0..59, or -1 when not valid
    int GetMinute() const noexcept;
    /// @return second 0..59, or -1 when not valid
    int GetSecond() const noexcept;
    /// @return day of week 1 (Sunday) .. 7 (Saturday), or -1 when not valid
    int GetDayOfWeek() const noexcept;

    /**
     * @brief ISO text as the data layer stores it.
     * @param[in] withTime true for "YYYY-MM-DD HH:MM:SS", false for "YYYY-MM-DD"
     * @return the text; empty for a null or invalid value
     */
    wxString FormatIsoText(bool withTime = true) const;
    /**
     * @brief Reads "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" (a 'T' in place of the blank is also
     *        taken). Empty text makes the value null; anything else unreadable makes it invalid.
     * @return true when the value is now valid
     */
    bool ParseIsoText(const wxString& text);

    /**
     * @brief Formats with strftime-style fields: %Y %m %d %H %M %S %y %j %%, others copied.
     * @return the text; "" for null, "Invalid DateTime" for invalid (as MFC does)
     */
    wxString Format(const wxString& format) const;
    /**
     * @brief Default text: the date alone when the time is midnight, the time alone on day 0,
     *        otherwise both, in ISO form ("YYYY-MM-DD", "HH:MM:SS", "YYYY-MM-DD HH:MM:SS").
     * @return the text; "" for null, "Invalid DateTime" for invalid
     */
    wxString Format() const;

    /// @brief Equal when status and date are equal (compares the OLE doubles).
    bool operator==(const COleDateTime& other) const noexcept
    {
        return m_status == other.m_status && m_dt == other.m_dt;
    }
    bool operator!=(const COleDateTime& other) const noexcept { return !(*this == other); }
    /// @brief Orders by point in time (the OLE encoding before day 0 is not monotonic).
    bool operator<(const COleDateTime& other) const noexcept;
    bool operator>(const COleDateTime& other) const noexcept { return other < *this; }
    bool operator<=(const COleDateTime& other) const noexcept { return !(other < *this); }
    bool operator>=(const COleDateTime& other) const noexcept { return !(*this < other); }

private:
    /// Calendar fields of a valid value; false when not valid.
    bool Split(int& nYear, int& nMonth, int& nDay, int& nHour, int& nMin, int& nSec) const noexcept;

    double m_dt = 0.0;               ///< OLE date
    DateTimeStatus m_status = valid; ///< status of m_dt
};
