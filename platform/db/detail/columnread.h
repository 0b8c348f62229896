/**
 * @file columnread.h
 * @brief Internal to the data-access layer: reads one column of the current row in a bound type.
 */
#pragma once

#include <cstddef>

#include "db/detail/connection.h"
#include "db/oledbtypes.h"

namespace vh::db::detail
{
/**
 * @brief Reads column @p column (0-based) of the statement's current row into @p value.
 *
 * A number's destination is already zero-filled, a text's starts with a terminator. DBTYPE_WSTR
 * writes at most @p width characters with the terminator.
 * @return the column's status
 */
DBSTATUS ReadColumn(sqlite3_stmt* statement, int column, DBTYPE type, std::size_t width, void* value);
} // namespace vh::db::detail
