/*
 * Implements the OLE date-time value: a double whose whole part counts days from 1899-12-30 and
 * whose fraction is the time of day. Fields become a day number through DaysFromCivil minus
 * kEpochDays in SetDateTime, and Split reverses this through SplitOle and CivilFromDays. The
 * getters, both Format overloads, GetDayOfWeek and operator< all go through SplitOle, which rounds
 * the fraction to whole seconds, so times are read, printed and compared at one-second resolution.
 * ParseIsoText checks the text shape and leaves range checks to SetDateTime, while GetCurrentTime
 * keeps a per-thread cache of the local time.
 */
#include "core/coledatetime.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
/// The day before 0100-01-01; times of 0100-01-01 lie between -657434.0 and this (exclusive).
constexpr double kBeforeMinOleDate = -657435.0;
/// The day after 9999-12-31; every valid OLE date lies below it.
constexpr double kEndOleDate = 2958466.0;
constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts the year from March so the leap day falls at its end; January and February belong to
    // the year before. For 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and
    // 4*146097+135080-719468 gives 0.
    y -= m <= 2;
    // Floors the division for negative years so era stays a whole 400-year cycle below y.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: from days since 1970-01-01 it recovers the year, month and day, again
// using March-based years that m <= 2 moves back to the civil year.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Day count of 1899-12-30 since 1970-01-01 (-25569), so OLE day n is civil day n + kEpochDays.
const std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Calendar day number (days since day 0) and seconds into that day of an OLE date.
void SplitOle(double dt, std::int64_t& nDay, std::int64_t& nSeconds)
{
    // Truncation rounds toward zero, so a negative date such as -1.25 gives day -1 and the
    // fraction's magnitude, 0.25, as six hours forward into that day.
    const double whole = std::trunc(dt);
    nDay = static_cast<std::int64_t>(whole);
    nSeconds = std::llround(std::fabs(dt - whole) * kSecondsPerDay);
    // A fraction that rounds to 86400 seconds becomes midnight of the following day; -1.9999999
    // gives day 0, 0 seconds.
    if (nSeconds >= kSecondsPerDay)
    {
        nSeconds -= kSecondsPerDay;
        ++nDay;
    }
}

// Reads exactly n decimal digits at pos.
bool ReadDigits(const wxString& s, size_t& pos, size_t n, int& value)
{
    // Fails without moving pos when fewer than n characters remain or any one is not an ASCII
    // digit.
    if (pos + n > s.length())
        return false;
    value = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const wxUniChar c = s[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
    }
    pos += n;
    return true;
}

bool Expect(const wxString& s, size_t& pos, char c)
{
    if (pos >= s.length() || s[pos] != c)
        return false;
    ++pos;
    return true;
}
} // namespace

COleDateTime::COleDateTime(double dtSrc) noexcept : m_dt(dtSrc)
{
    // Accepts only finite values strictly between the day before 0100-01-01 and the day after
    // 9999-12-31; NaN and infinities fail isfinite.
    m_status = (std::isfinite(dtSrc) && dtSrc > kBeforeMinOleDate && dtSrc < kEndOleDate) ? valid : invalid;
}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

namespace
{
/// The zone that local-time conversions use, as the last tzset() left it.
struct CZoneState
{
    long offset;
    int daylight;
    const char* standardName;
    const char* summerName;
    bool operator==(const CZoneState&) const = default;
};

CZoneState CurrentZone() noexcept
{
    return {timezone, daylight, tzname[0], tzname[1]};
}
} // namespace

COleDateTime COleDateTime::GetCurrentTime() noexcept
{
    // Every new price record reads the clock, so a table load asks many times per second;
    // the local-time conversion is done once per second, zone and thread. localtime_r takes a
    // new TZ only after tzset(), which sets the zone globals compared here (far cheaper than
    // looking TZ up in the environment on every call).
    thread_local std::time_t s_lastSecond = -1;
    thread_local CZoneState s_lastZone{};
    thread_local COleDateTime s_lastValue;
    const std::time_t now = std::time(nullptr);
    // Converts again when the second changes or another thread's or this thread's tzset() moved
    // the zone globals; otherwise the cached value from the same second is returned.
    if (now != s_lastSecond || !(CurrentZone() == s_lastZone))
    {
        std::tm local{};
        localtime_r(&now, &local);
        // Read after the conversion, whose first call may have set the zone up.
        s_lastZone = CurrentZone();
        s_lastValue = COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                   local.tm_sec);
        s_lastSecond = now;
    }
    return s_lastValue;
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept
{
    // Only years 100 to 9999 and real calendar days are accepted, with seconds up to 59 and no
    // leap second; on failure the value becomes 0.0, invalid, and 1 is returned.
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > DaysInMonth(nYear, nMonth) ||
        nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59)
    {
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    const std::int64_t days =
        DaysFromCivil(nYear, static_cast<unsigned>(nMonth), static_cast<unsigned>(nDay)) - kEpochDays;
    const double frac = static_cast<double>(nHour * 3600 + nMin * 60 + nSec) / kSecondsPerDay;
    // Before day 0 the time still counts forward, so it moves the double away from zero.
    m_dt = days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
    m_status = valid;
    return 0;
}

bool COleDateTime::Split(int& nYear, int& nMonth, int& nDay, int& nHour, int& nMin, int& nSec) const noexcept
{
    if (m_status != valid)
        return false;
    std::int64_t day = 0;
    std::int64_t seconds = 0;
    SplitOle(m_dt, day, seconds);
    // Moves the OLE day number onto the Unix-based day count that CivilFromDays expects.
    CivilFromDays(day + kEpochDays, nYear, nMonth, nDay);
    nHour = static_cast<int>(seconds / 3600);
    nMin = static_cast<int>(seconds / 60 % 60);
    nSec = static_cast<int>(seconds % 60);
    return true;
}

// Each getter does a full Split and returns -1 when the status is not valid.
int COleDateTime::GetYear() const noexcept
{
    int y, mo, d, h, mi, s;
    return Split(y, mo, d, h, mi, s) ? y : -1;
}

int COleDateTime::GetMonth() const noexcept
{
    int y, mo, d, h, mi, s;
    return Split(y, mo, d, h, mi, s) ? mo : -1;
}

int COleDateTime::GetDay() const noexcept
{
    int y, mo, d, h, mi, s;
    return Split(y, mo, d, h, mi, s) ? d : -1;
}

int COleDateTime::GetHour() const noexcept
{
    int y, mo, d, h, mi, s;
    return Split(y, mo, d, h, mi, s) ? h : -1;
}

int COleDateTime::GetMinute() const noexcept
{
    int y, mo, d, h, mi, s;
    return Split(y, mo, d, h, mi, s) ? mi : -1;
}

int COleDateTime::GetSecond() const noexcept
{
    int y, mo, d, h, mi, s;
    return Split(y, mo, d, h, mi, s) ? s : -1;
}

int COleDateTime::GetDayOfWeek() const noexcept
{
    if (m_status != valid)
        return -1;
    std::int64_t day = 0;
    std::int64_t seconds = 0;
    SplitOle(m_dt, day, seconds);
    // Day 0 was a Saturday (7).
    return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

// Compares split day and seconds, not the doubles, because before day 0 larger magnitudes mean
// later times: -1.25 is 06:00 and -1.75 is 18:00 of the same day, so -1.25 sorts first. Status is
// not consulted.
bool COleDateTime::operator<(const COleDateTime& other) const noexcept
{
    std::int64_t d1, s1, d2, s2;
    SplitOle(m_dt, d1, s1);
    SplitOle(other.m_dt, d2, s2);
    return d1 != d2 ? d1 < d2 : s1 < s2;
}

wxString COleDateTime::FormatIsoText(bool withTime) const
{
    if (m_status != valid)
        return wxString();
    return withTime ? Format(wxS("%Y-%m-%d %H:%M:%S")) : Format(wxS("%Y-%m-%d"));
}

bool COleDateTime::ParseIsoText(const wxString& text)
{
    wxString s = text;
    s.Trim(true).Trim(false);
    // Blank text yields a null value and false, not invalid.
    if (s.empty())
    {
        m_dt = 0.0;
        m_status = null;
        return false;
    }
    size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    bool ok = ReadDigits(s, pos, 4, y) && Expect(s, pos, '-') && ReadDigits(s, pos, 2, mo) && Expect(s, pos, '-') &&
              ReadDigits(s, pos, 2, d);
    if (ok && pos < s.length())
    {
        // The date may be followed by a space or 'T' and then a full HH:MM:SS; the comma
        // expression steps past the separator only after it matched.
        ok = (s[pos] == ' ' || s[pos] == 'T') && (++pos, true) && ReadDigits(s, pos, 2, h) && Expect(s, pos, ':') &&
             ReadDigits(s, pos, 2, mi) && Expect(s, pos, ':') && ReadDigits(s, pos, 2, sec);
        // Fractions of a second are dropped.
        if (ok && pos < s.length() && s[pos] == '.')
        {
            ++pos;
            while (pos < s.length() && s[pos] >= '0' && s[pos] <= '9')
                ++pos;
        }
        // Any text left after the time, or after digits following a '.', rejects the whole string.
        ok = ok && pos == s.length();
    }
    if (!ok)
    {
        m_dt = 0.0;
        m_status = invalid;
        return false;
    }
    // Field ranges are checked only here, so 2023-02-30 parses in shape but SetDateTime marks it
    // invalid and false is returned.
    return SetDateTime(y, mo, d, h, mi, sec) == 0;
}

wxString COleDateTime::Format(const wxString& format) const
{
    // A null value prints as empty text, while an invalid one prints the fixed message below
    // whatever the format.
    if (m_status == null)
        return wxString();
    int y, mo, d, h, mi, s;
    if (!Split(y, mo, d, h, mi, s))
        return wxS("Invalid DateTime");
    wxString out;
    for (size_t i = 0; i < format.length(); ++i)
    {
        const wxUniChar c = format[i];
        // A '%' at the very end of the format has no specifier and is copied as it stands.
        if (c != '%' || i + 1 == format.length())
        {
            out += c;
            continue;
        }
        const wxUniChar f = format[++i];
        switch (f.GetValue())
        {
        case 'Y':
            out += wxString::Format(wxS("%04d"), y);
            break;
        case 'y':
            out += wxString::Format(wxS("%02d"), y % 100);
            break;
        case 'm':
            out += wxString::Format(wxS("%02d"), mo);
            break;
        case 'd':
            out += wxString::Format(wxS("%02d"), d);
            break;
        case 'H':
            out += wxString::Format(wxS("%02d"), h);
            break;
        case 'M':
            out += wxString::Format(wxS("%02d"), mi);
            break;
        case 'S':
            out += wxString::Format(wxS("%02d"), s);
            break;
        case 'j': {
            // Day of the year, counted from 1 for January 1st, as the difference of two civil day
            // counts.
            const std::int64_t doy =
                DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - DaysFromCivil(y, 1, 1) + 1;
            out += wxString::Format(wxS("%03d"), static_cast<int>(doy));
            break;
        }
        case '%':
            out += '%';
            break;
        // Unknown specifiers are copied through with their '%', so "%Q" prints as "%Q".
        default:
            out += '%';
            out += f;
            break;
        }
    }
    return out;
}

// Chooses the layout from the value: date only when the time is exactly midnight, time only on day
// 0 (1899-12-30) when it has a time, and both otherwise; non-valid values go through Format with
// an empty format for its empty or invalid text.
wxString COleDateTime::Format() const
{
    if (m_status != valid)
        return Format(wxString());
    std::int64_t day = 0;
    std::int64_t seconds = 0;
    SplitOle(m_dt, day, seconds);
    if (seconds == 0)
        return Format(wxS("%Y-%m-%d"));
    if (day == 0)
        return Format(wxS("%H:%M:%S"));
    return Format(wxS("%Y-%m-%d %H:%M:%S"));
}
