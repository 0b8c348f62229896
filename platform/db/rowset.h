/**
 * @file rowset.h
 * @brief The statement under a command: prepared once, executed, moved row by row.
 *
 * Opening runs the text through the Jet dialect adaptation (CJetDialect), prepares it, binds the
 * given values to its "?" markers and executes it (the first step). A statement that returns no
 * rows is then done; one that returns rows holds its first row for MoveFirst.
 *
 * Moves answer S_OK for a row, DB_S_ENDOFROWSET at the end, and a failure (with error records)
 * when the provider fails.
 *
 * Ownership: owns its prepared statement and keeps the session's connection alive.
 * Thread rule: one thread at a time.
 */
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

#include "db/dbvalue.h"
#include "db/oledbtypes.h"
#include "db/session.h"

struct sqlite3_stmt;

namespace vh::db::detail
{
/// Finalises a prepared statement.
struct CStatementDeleter
{
    void operator()(sqlite3_stmt* statement) const noexcept;
};
} // namespace vh::db::detail

/// A prepared and executed statement.
class CRowset
{
public:
    CRowset() = default;
    ~CRowset() = default;
    CRowset(const CRowset&) = delete;
    CRowset& operator=(const CRowset&) = delete;
    CRowset(CRowset&&) noexcept = default;
    CRowset& operator=(CRowset&&) noexcept = default;

    /**
     * @brief Prepares, binds and executes a statement (closes what was open).
     * @param[in] session an open session
     * @param[in] text the statement in the Jet dialect, with "?" for each bound value
     * @param[in] params the values, in marker order
     * @return S_OK, or a failure with error records
     */
    HRESULT Open(const CSession& session, const wxString& text, const std::vector<CDBValue>& params = {});

    /// @brief Releases the statement (and with it any read lock it held).
    void Close();

    /// @return true while a statement is open.
    bool IsOpen() const { return static_cast<bool>(m_statement); }

    /// @return S_OK on the first row, DB_S_ENDOFROWSET when there is none, or a failure.
    HRESULT MoveFirst();

    /// @return S_OK on the next row, DB_S_ENDOFROWSET at the end, or a failure.
    HRESULT MoveNext();

    /// @return true while the rowset stands on a row.
    bool HasRow() const { return m_onRow; }

    /// @return true when the execution produced a first row that no move has read yet.
    bool IsFirstRowPending() const { return m_firstRowPending && m_firstStepGaveRow; }

    /// @return the number of result columns (0 for a statement without rows).
    DBORDINAL GetColumnCount() const;

    /// @return the statement handle, for the accessors' column reads.
    sqlite3_stmt* GetHandle() const { return m_statement.get(); }

private:
    HRESULT Step();

    std::shared_ptr<vh::db::detail::CConnection> m_connection;
    std::unique_ptr<sqlite3_stmt, vh::db::detail::CStatementDeleter> m_statement;
    bool m_firstRowPending = false; ///< the execution's first step is still unread
    bool m_onRow = false;
    bool m_atEnd = false;            ///< the last step reached the end; no further step runs
    bool m_firstStepGaveRow = false; ///< the execution's first step found a row
};
