/*
 * Writes and reads RFC 1123 dates with fixed English name tables, through gmtime_r and timegm, so
 * neither the locale nor the local time zone enters.
 */
#include "core/rfc1123date.h"

#include <cstdio>
#include <ctime>

namespace
{
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
} // namespace

std::string FormatRfc1123Date(long long secondsSinceEpoch, ERfc1123Zone zone)
{
    const auto moment = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm utc{};
    gmtime_r(&moment, &utc);
    // Built by hand: strftime's names follow the locale.
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %s", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  zone == ERfc1123Zone::Gmt ? "GMT" : "+0000");
    return text;
}

std::optional<long long> ParseRfc1123Date(std::string_view text)
{
    // sscanf needs a terminated string, which a string_view does not promise.
    const std::string terminated(text);
    char day[4] = {};
    char month[4] = {};
    char zone[4] = {};
    std::tm fields{};
    // All eight fields must be read and the zone must be "GMT", so a "+0000" date gives nothing.
    if (std::sscanf(terminated.c_str(), "%3s, %d %3s %d %d:%d:%d %3s", day, &fields.tm_mday, month,
                    &fields.tm_year, &fields.tm_hour, &fields.tm_min, &fields.tm_sec, zone) != 8 ||
        std::string_view(zone) != "GMT")
        return std::nullopt;
    fields.tm_mon = -1;
    for (int i = 0; i < 12; ++i)
        if (std::string_view(month) == kMonths[i])
            fields.tm_mon = i;
    // A name not in the month table leaves tm_mon at -1 and fails; seconds up to 60 admit a leap
    // second.
    if (fields.tm_mon < 0 || fields.tm_mday < 1 || fields.tm_mday > 31 || fields.tm_hour > 23 || fields.tm_min > 59 ||
        fields.tm_sec > 60)
        return std::nullopt;
    // sscanf read the full year, e.g. 1994, while tm_year counts from 1900, giving 94.
    fields.tm_year -= 1900;
    return static_cast<long long>(timegm(&fields));
}
