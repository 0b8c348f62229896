/**
 * @file rowread.h
 * @brief Reads columns of a rowset's current row straight into a caller's fields, as a bound
 *        accessor member of the same type reads them, without the accessor's members in between.
 *
 * A table load of tens of thousands of wide rows pays for every copy of every text: read here,
 * a column goes from the statement into the record that keeps it.
 */
#pragma once

#include <string_view>

#include "db/detail/columnread.h"
#include "db/oledbtypes.h"
#include "db/rowset.h"

namespace vh::db
{
/**
 * @brief The text of a column of the current row as stored (UTF-8), the text a DBTYPE_WSTR
 *        member would be read from.
 * @param[in] ordinal the column, 1 for the first
 * @return the text; empty for NULL. Valid until the rowset moves.
 */
inline std::string_view RowText(const CRowset& rowset, DBORDINAL ordinal) noexcept
{
    sqlite3_value* column = sqlite3_column_value(rowset.GetHandle(), static_cast<int>(ordinal - 1));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(column))) : std::string_view();
}

/**
 * @brief Reads a column of the current row into @p value as a bound member of @p type is read.
 * @param[in] ordinal the column, 1 for the first
 * @param[in] type a number or date type (not DBTYPE_WSTR)
 * @param[out] value zero-filled room of the type's size; left so for NULL and for a value that
 *             does not convert
 * @return the column's status
 */
inline DBSTATUS RowValue(const CRowset& rowset, DBORDINAL ordinal, DBTYPE type, void* value)
{
    return detail::ReadColumn(sqlite3_column_value(rowset.GetHandle(), static_cast<int>(ordinal - 1)), type, 0, value);
}
} // namespace vh::db
