/**
 * @file columnread.h
 * @brief Internal to the data-access layer: reads one column of the current row in a bound type.
 */
#pragma once

#include <cstddef>
#include <string_view>

#include "core/utf16.h"
#include "db/detail/connection.h"
#include "db/oledbtypes.h"

namespace vh::db::detail
{
/**
 * @brief Reads a column into a DBTYPE_WSTR buffer of @p width characters with the terminator
 *        (the buffer starts with a terminator). Inline: most bound columns are texts.
 * @return DBSTATUS_S_OK, DBSTATUS_S_TRUNCATED or DBSTATUS_S_ISNULL
 */
inline DBSTATUS ReadText(sqlite3_value* column, char16_t* buffer, std::size_t width)
{
    // Every stored value has a text form; only NULL has none (one call less per text).
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(column));
    if (!text && sqlite3_value_type(column) == SQLITE_NULL)
        return DBSTATUS_S_ISNULL;
    const std::string_view utf8 =
        text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(column))) : std::string_view();
    return Utf8ToUtf16(utf8, buffer, width) ? DBSTATUS_S_OK : DBSTATUS_S_TRUNCATED;
}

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
