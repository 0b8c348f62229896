/**
 * @file session.h
 * @brief A session on a data source: where commands run and transactions are kept.
 *
 * A session is a reference-counted handle: copies share the session, as copies of an OLE DB
 * session pointer do. All sessions of one data source share its SQLite connection, so a
 * transaction is the connection's: while one runs, a second start on any session of the same
 * data source is refused with XACT_E_XTIONEXISTS and never nested, so no transaction stays
 * open after the caller's commit.
 *
 * Thread rule: one thread at a time.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "db/dbvalue.h"
#include "db/oledbtypes.h"

class CDataSource;

namespace vh::db::detail
{
class CConnection;
}

/// A session, or an empty handle.
class CSession
{
public:
    /**
     * @brief Makes a session on an open data source (releases what was held).
     * @param[in] dataSource the data source
     * @return S_OK, or E_UNEXPECTED with an error record when the data source is not open
     */
    HRESULT Open(const CDataSource& dataSource);

    /// @brief Releases this handle; other copies keep the session.
    void Close();

    /// @return true when the handle holds a session.
    bool IsOpen() const { return static_cast<bool>(m_connection); }

    /**
     * @brief Starts a transaction.
     *
     * Every isolation level runs as SQLite's deferred transaction, which reads committed data.
     * @param[in] isoLevel the isolation level (ISOLATIONLEVEL_READCOMMITTED in the system)
     * @param[in] isoFlags must be 0
     * @param[in] otherOptions unused, kept so calls read as written
     * @param[out] transactionLevel when not null, receives 1
     * @return S_OK; XACT_E_XTIONEXISTS when a transaction runs already; a failure otherwise
     */
    HRESULT StartTransaction(ISOLEVEL isoLevel = ISOLATIONLEVEL_READCOMMITTED, std::uint32_t isoFlags = 0,
                             void* otherOptions = nullptr, std::uint32_t* transactionLevel = nullptr) const;

    /**
     * @brief Commits the running transaction.
     *
     * When the commit itself fails (e.g. the file stays locked), the transaction is rolled back,
     * so that nothing stays half-written and no transaction stays open.
     * @param[in] retaining true starts a new transaction after the commit
     * @param[in] grfTC XACTTC_SYNC; commits are always synchronous here
     * @param[in] grfRM must be 0
     * @return S_OK; XACT_E_NOTRANSACTION when none runs (or the session is empty); a failure
     */
    HRESULT Commit(bool retaining = false, std::uint32_t grfTC = XACTTC_SYNC, std::uint32_t grfRM = 0) const;

    /**
     * @brief Aborts the running transaction: every change since its start is undone.
     * @param[in] reason unused
     * @param[in] retaining true starts a new transaction after the abort
     * @param[in] async unused; aborts are synchronous
     * @return S_OK; XACT_E_NOTRANSACTION when none runs (or the session is empty)
     */
    HRESULT Abort(void* reason = nullptr, bool retaining = false, bool async = false) const;

    /// @return true while a transaction runs on the session's connection.
    bool InTransaction() const;

    /**
     * @brief Runs one statement that returns no rows, keeping it prepared for the next call
     *        with the same text (only the bound values change).
     * @param[in] text the statement in the Jet dialect, "?" for each bound value
     * @param[in] params the values, in marker order
     * @param[out] rowsAffected when not null, receives the number of rows the statement inserted,
     *             changed or deleted (0 when it failed)
     * @return S_OK, or a failure with error records
     */
    HRESULT Execute(const wxString& text, const std::vector<CDBValue>& params = {},
                    std::int64_t* rowsAffected = nullptr) const;

private:
    friend class CRowset;
    std::shared_ptr<vh::db::detail::CConnection> m_connection;
};
