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
 * @brief Reads one column of the statement's current row into @p value.
 *
 * A number's destination is already zero-filled, a text's starts with a terminator. DBTYPE_WSTR
 * writes at most @p width characters with the terminator.
 * @param[in] column the column's value, as sqlite3_column_value gives it: one lookup per column
 *            instead of one per call, valid until the statement moves (the connection serves
 *            one thread at a time, so the unprotected value is safe here)
 * @return the column's status
 */
DBSTATUS ReadColumn(sqlite3_value* column, DBTYPE type, std::size_t width, void* value);
} // namespace vh::db::detail
