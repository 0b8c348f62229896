/*
 * Converts between the text SQLite stores and the bound date, currency and double types.
 * ParseIsoParts splits an ISO date-time into fields without any calendar knowledge, and the public
 * parsers pass those fields to COleDateTime, whose status decides whether the text is a date.
 * ParseCurrency reads a decimal text digit by digit into an exact count of ten-thousandths. It
 * uses ParseDouble only for exponent forms.
 */
#include "db/detail/valueconvert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/colecurrency.h"
#include "core/coledatetime.h"

namespace vh::db::detail
{
namespace
{
/// Two decimal digits, or -1.
int TwoDigits(const char* p)
{
    // The unsigned subtraction wraps for characters below '0', so a single < 10 test rejects both
    // sides: "07" gives 7, while "7a" or " 7" gives -1.
    const unsigned tens = static_cast<unsigned char>(p[0]) - unsigned{'0'};
    const unsigned ones = static_cast<unsigned char>(p[1]) - unsigned{'0'};
    return tens < 10 && ones < 10 ? static_cast<int>(tens * 10 + ones) : -1;
}

/// A date and time as written, before the calendar check; -1 for a field that is no number.
struct CIsoParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "YYYY-MM-DD", then optionally " " or "T" and "HH:MM" or "HH:MM:SS" (a fraction after "." is
// ignored), trailing blanks allowed. A field that is no number stays -1 for the calendar check.
bool ParseIsoParts(std::string_view text, CIsoParts& parts)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return false;
    const char* p = text.data();
    // The year is read as two digit pairs, so "2024" gives 20 * 100 + 24, and a non-digit in
    // either pair rejects the text at once; month and day stay -1 instead and are left to the
    // calendar check.
    const int century = TwoDigits(p);
    const int year = TwoDigits(p + 2);
    if (century < 0 || year < 0)
        return false;
    parts.year = century * 100 + year;
    parts.month = TwoDigits(p + 5);
    parts.day = TwoDigits(p + 8);
    if (text.size() == 10)
        return true;
    if ((p[10] != ' ' && p[10] != 'T') || text.size() < 16 || p[13] != ':')
        return false;
    parts.hour = TwoDigits(p + 11);
    parts.minute = TwoDigits(p + 14);
    if (text.size() == 16)
        return true;
    if (p[16] != ':')
        return false;
    // Lengths 17 and 18 leave a half-written seconds field, and -1 lets the calendar check reject
    // it; a text longer than 19 characters passes only when a '.' follows the seconds.
    parts.second = text.size() >= 19 ? TwoDigits(p + 17) : -1;
    return text.size() <= 19 || p[19] == '.';
}

} // namespace

DATE OleDateFromTimestamp(const DBTIMESTAMP& t)
{
    return COleDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second).GetOleDate();
}

DBTIMESTAMP TimestampFromOleDate(DATE date)
{
    DBTIMESTAMP t;
    const COleDateTime value(date);
    if (value.GetStatus() != COleDateTime::valid)
        return t;
    t.year = static_cast<std::int16_t>(value.GetYear());
    t.month = static_cast<std::uint16_t>(value.GetMonth());
    t.day = static_cast<std::uint16_t>(value.GetDay());
    t.hour = static_cast<std::uint16_t>(value.GetHour());
    t.minute = static_cast<std::uint16_t>(value.GetMinute());
    t.second = static_cast<std::uint16_t>(value.GetSecond());
    return t;
}

bool ParseIsoDateTime(std::string_view text, DBTIMESTAMP& t)
{
    DATE date = 0;
    return ParseIsoDateTime(text, t, date);
}

bool ParseIsoDateTime(std::string_view text, DBTIMESTAMP& t, DATE& date)
{
    CIsoParts parts;
    if (!ParseIsoParts(text, parts))
        return false;
    // The calendar check (2024-02-30, hour 25) is the date type's own.
    const COleDateTime value(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
    if (value.GetStatus() != COleDateTime::valid)
        return false;
    date = value.GetOleDate();
    // The timestamp is written only after the calendar check passed, so a false result leaves it
    // untouched; it is cleared first so any field not set below reads 0.
    t = DBTIMESTAMP{};
    t.year = static_cast<std::int16_t>(parts.year);
    t.month = static_cast<std::uint16_t>(parts.month);
    t.day = static_cast<std::uint16_t>(parts.day);
    t.hour = static_cast<std::uint16_t>(parts.hour);
    t.minute = static_cast<std::uint16_t>(parts.minute);
    t.second = static_cast<std::uint16_t>(parts.second);
    return true;
}

bool ParseIsoOleDate(std::string_view text, DATE& date)
{
    CIsoParts parts;
    COleDateTime value;
    // A nonzero result from SetDateTime is taken as a failed check.
    if (!ParseIsoParts(text, parts) ||
        value.SetDateTime(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second) != 0)
        return false;
    date = value.GetOleDate();
    return true;
}

std::string FormatIsoDateTime(DATE date)
{
    const COleDateTime value(date);
    // A time of exactly 00:00:00 makes the text the date alone.
    const bool midnight = value.GetHour() == 0 && value.GetMinute() == 0 && value.GetSecond() == 0;
    return std::string(value.FormatIsoText(!midnight).utf8_str());
}

bool ParseCurrency(std::string_view text, std::int64_t& result)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    // Exponent forms are rare; let the double parser take them.
    if (text.find_first_of("eE") != std::string_view::npos)
    {
        double value = 0;
        // The bound 9.2e18 keeps the amount scaled to ten-thousandths below the int64 limit of
        // about 9.22e18.
        if (!ParseDouble(text, value) || std::fabs(value) * 10000.0 >= 9.2e18)
            return false;
        result = COleCurrency::FromDouble(negative ? -value : value).GetTenThousandths();
        return true;
    }
    // Largest whole amount whose ten-thousandths (plus a rounding step) still fit.
    constexpr std::int64_t kMaxUnits = std::numeric_limits<std::int64_t>::max() / 10000 - 1;
    std::int64_t units = 0;
    std::size_t i = 0;
    bool anyDigit = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        const int digit = text[i] - '0';
        // The check comes before the multiplication, so one digit too many rejects the text
        // instead of wrapping.
        if (units > (kMaxUnits - digit) / 10)
            return false;
        units = units * 10 + digit;
        anyDigit = true;
    }
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    int firstDropped = 0;     // the fifth decimal
    bool droppedPast = false; // a digit other than 0 after it
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        {
            anyDigit = true;
            // The first four decimals are kept and the fifth is held for rounding. Later digits
            // only record whether any of them is nonzero, and fractionDigits stops counting at 5.
            if (fractionDigits < 4)
                fraction = fraction * 10 + (text[i] - '0');
            else if (fractionDigits == 4)
                firstDropped = text[i] - '0';
            else
                droppedPast = droppedPast || text[i] != '0';
            if (fractionDigits <= 4)
                ++fractionDigits;
        }
    }
    if (!anyDigit || i != text.size())
        return false;
    // Short fractions are scaled to four places: "1.5" gives fraction 5, multiplied three times to
    // 5000, so value is 15000.
    for (int k = std::min(fractionDigits, 4); k < 4; ++k)
        fraction *= 10;
    // For "12.34575", value is 123457 with a dropped 5 and nothing after it; 123457 is odd, so it
    // becomes 123458. "12.34565" stays 123456 because that number is even.
    std::int64_t value = units * 10000 + fraction;
    // Halves to even, as every amount rounds to currency (COleCurrency::FromDouble).
    if (firstDropped > 5 || (firstDropped == 5 && (droppedPast || value % 2 != 0)))
        ++value;
    result = negative ? -value : value;
    return true;
}

bool ParseDouble(std::string_view text, double& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    // from_chars reads the C-locale form whatever the process locale; a value outside double's
    // range or any character left over makes the result false.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}
} // namespace vh::db::detail
