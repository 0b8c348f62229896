/**
 * @file accessor.h
 * @brief Accessors: how a command's rows reach the caller's members.
 *
 * CAccessor<T> reads each row into the members of T by T's static column map (columnmap.h).
 * CNoAccessor reads nothing, for statements without rows. The dynamic accessor is in
 * dynamicaccessor.h. A command (command.h) derives from its accessor, so the members of T are
 * the command's members.
 *
 * Type conversions from what the file holds to the bound type: integers are rounded from reals
 * (half to even) and parsed from numeric texts; currency is the amount in units times 10,000,
 * rounded; dates are read from ISO-8601 text ("YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS") or taken as
 * an OLE date when the file holds a number. A value that cannot be converted reads as 0 with the
 * status DBSTATUS_E_CANTCONVERTVALUE; the move then answers DB_S_ERRORSOCCURRED, as it does
 * for a truncated text, and the row still counts.
 */
#pragma once

#include <span>

#include "db/columnmap.h"
#include "db/oledbtypes.h"
#include "db/rowset.h"

namespace vh::db::detail
{
/**
 * @brief Checks a column map against an open rowset.
 * @return S_OK, or DB_E_BADORDINAL with an error record when an ordinal lies past the last column
 */
HRESULT CheckBindings(const CRowset& rowset, std::span<const DBBinding> bindings);

/**
 * @brief Clears every bound member (numbers to 0, texts to the empty text) and reads the current
 *        row into them, with their statuses.
 * @return S_OK, or DB_S_ERRORSOCCURRED when a column was truncated or could not be converted
 */
HRESULT FetchBoundRow(const CRowset& rowset, std::span<const DBBinding> bindings, void* accessor);
} // namespace vh::db::detail

/// Reads rows into the members of @p T by its column map.
template <class T>
class CAccessor : public T
{
public:
    /// @brief Zero-fills the members, as after binding.
    CAccessor() : T() {}

    /// @brief Checks the column map against the rowset (called by the command's Open).
    HRESULT BindColumns(CRowset& rowset) { return vh::db::detail::CheckBindings(rowset, T::GetColumnMap()); }

    /// @brief Reads the current row (called after each move onto a row).
    HRESULT GetData(CRowset& rowset)
    {
        return vh::db::detail::FetchBoundRow(rowset, T::GetColumnMap(), static_cast<T*>(this));
    }

    /// @brief Forgets the binding (nothing to do for a static map).
    void ReleaseAccessor() {}
};

/// For statements whose rows are not read.
class CNoAccessor
{
public:
    /// @brief Nothing to bind.
    HRESULT BindColumns(CRowset&) { return S_OK; }
    /// @brief Nothing to read.
    HRESULT GetData(CRowset&) { return S_OK; }
    /// @brief Nothing to release.
    void ReleaseAccessor() {}
};
