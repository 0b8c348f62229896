#include "db/detail/valueconvert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/coledatetime.h"

namespace vh::db::detail
{
namespace
{
int Digits(std::string_view text, std::size_t pos, std::size_t count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (std::size_t k = 0; k < count; ++k)
    {
        const char c = text[pos + k];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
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
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const int year = Digits(text, 0, 4);
    if (year < 0 || text.size() < 10 || text[4] != '-' || text[7] != '-')
        return false;
    const int month = Digits(text, 5, 2);
    const int day = Digits(text, 8, 2);
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (text.size() > 10)
    {
        if ((text[10] != ' ' && text[10] != 'T') || text.size() < 16 || text[13] != ':')
            return false;
        hour = Digits(text, 11, 2);
        minute = Digits(text, 14, 2);
        if (text.size() > 16)
        {
            if (text[16] != ':')
                return false;
            second = Digits(text, 17, 2);
            if (text.size() > 19 && text[19] != '.')
                return false;
        }
    }
    // The calendar check (2024-02-30, hour 25) is the date type's own.
    const COleDateTime value(year, month, day, hour, minute, second);
    if (value.GetStatus() != COleDateTime::valid)
        return false;
    date = value.GetOleDate();
    t = DBTIMESTAMP{};
    t.year = static_cast<std::int16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    t.second = static_cast<std::uint16_t>(second);
    return true;
}

std::string FormatIsoDateTime(DATE date)
{
    const COleDateTime value(date);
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
        if (!ParseDouble(text, value) || std::fabs(value) * 10000.0 >= 9.2e18)
            return false;
        result = std::llround((negative ? -value : value) * 10000.0);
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
        if (units > (kMaxUnits - digit) / 10)
            return false;
        units = units * 10 + digit;
        anyDigit = true;
    }
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        {
            anyDigit = true;
            if (fractionDigits < 4)
            {
                fraction = fraction * 10 + (text[i] - '0');
                ++fractionDigits;
            }
            else if (fractionDigits == 4)
            {
                roundUp = text[i] >= '5';
                ++fractionDigits;
            }
        }
    }
    if (!anyDigit || i != text.size())
        return false;
    for (int k = std::min(fractionDigits, 4); k < 4; ++k)
        fraction *= 10;
    std::int64_t value = units * 10000 + fraction + (roundUp ? 1 : 0);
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
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}
} // namespace vh::db::detail
