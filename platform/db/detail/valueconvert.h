/**
 * @file valueconvert.h
 * @brief Internal to the data-access layer: conversions between stored values and bound types.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/oledbtypes.h"

namespace vh::db::detail
{
/// @return the OLE date of a broken-down date and time (no range check).
DATE OleDateFromTimestamp(const DBTIMESTAMP& timestamp);

/// @return the broken-down date and time of an OLE date, to the second.
DBTIMESTAMP TimestampFromOleDate(DATE date);

/**
 * @brief Parses "YYYY-MM-DD", optionally followed by " " or "T" and "HH:MM" or "HH:MM:SS"
 *        (a fraction of seconds is ignored).
 * @return false when the text is not such a date
 */
bool ParseIsoDateTime(std::string_view text, DBTIMESTAMP& timestamp);

/// @brief As above, also giving the OLE date of the text (the value its calendar check made).
bool ParseIsoDateTime(std::string_view text, DBTIMESTAMP& timestamp, DATE& oleDate);

/// @brief As above, giving the OLE date alone (what a DBTYPE_DATE column needs of a row).
bool ParseIsoOleDate(std::string_view text, DATE& oleDate);

/// @return "YYYY-MM-DD" at midnight, else "YYYY-MM-DD HH:MM:SS".
std::string FormatIsoDateTime(DATE date);

/**
 * @brief Parses a decimal number exactly into ten-thousandths (rounded half away from zero).
 * @return false when the text is not a number or overflows
 */
bool ParseCurrency(std::string_view text, std::int64_t& tenThousandths);

/// @brief Parses a number in C-locale form. @return false when it is not one
bool ParseDouble(std::string_view text, double& value);
} // namespace vh::db::detail
