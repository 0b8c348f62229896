#include "rest/detail/storageheaderspolicy.h"

#include <ctime>

namespace vh::rest::detail
{
std::string FormatHttpDate(long long secondsSinceEpoch)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // Built by hand: strftime's names follow the locale.
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

CHttpResponse CStorageHeadersPolicy::Send(CHttpRequest& request, const CNextHttpPolicy& next) const
{
    request.SetHeader("x-ms-date", FormatHttpDate(static_cast<long long>(std::time(nullptr))));
    request.SetHeader("x-ms-version", m_serviceVersion);
    return next.Send(request);
}
} // namespace vh::rest::detail
