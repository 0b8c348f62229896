/**
 * @file rfc1123date.h
 * @brief The RFC 1123 date of HTTP headers and mail headers, e.g. "Sun, 13 Dec 2026 14:05:09 GMT".
 *
 * Day and month names are always English, whatever the locale.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// How the zone of a date is written.
enum class ERfc1123Zone
{
    Gmt,        ///< "GMT", as HTTP dates (storage requests and replies) have it
    NumericUtc, ///< "+0000", as a mail's Date header has it
};

/**
 * @brief Formats a moment as an RFC 1123 date in UTC.
 * @param[in] secondsSinceEpoch UTC seconds since 1970-01-01
 * @param[in] zone how the zone is written
 * @return e.g. "Sun, 13 Dec 2026 14:05:09 GMT" or "Sun, 13 Dec 2026 14:05:09 +0000"
 */
std::string FormatRfc1123Date(long long secondsSinceEpoch, ERfc1123Zone zone);

/**
 * @brief Reads an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"), the one form the storage services
 *        send.
 * @param[in] text the header's value
 * @return UTC seconds since 1970-01-01, or nothing when the text is not such a date
 */
std::optional<long long> ParseRfc1123Date(std::string_view text);
