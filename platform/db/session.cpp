/*
 * Implements CSession over the data source's shared SQLite connection. Open only copies the
 * connection pointer, and transactions are plain BEGIN, COMMIT and ROLLBACK run on that
 * connection. SQLite's autocommit flag is the only record of whether a transaction runs. Execute
 * looks up a statement cached on the connection by its wide text, preparing and caching it through
 * the Jet adaptation on a miss, then binds, steps once and resets. Open, the transaction calls and
 * Execute clear the error records first, so the records left after them belong to that call.
 */
#include "db/session.h"

#include <string_view>
#include <type_traits>

#include "db/detail/connection.h"
#include "db/datasource.h"
#include "db/errorinfo.h"

namespace
{
HRESULT RunControl(sqlite3* db, const char* sql, const wchar_t* guid)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // The message text is freed unread; RecordSqliteError builds the record from the handle and
    // code.
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        return vh::db::detail::RecordSqliteError(db, rc, guid);
    return S_OK;
}
} // namespace

HRESULT CSession::Open(const CDataSource& dataSource)
{
    Close();
    CDBErrorInfo::Clear();
    if (!dataSource.m_connection)
        return vh::db::detail::RecordError(E_UNEXPECTED, wxS("The data source is not initialized."),
                                           vh::db::detail::kGuidIOpenRowset);
    m_connection = dataSource.m_connection;
    return S_OK;
}

void CSession::Close()
{
    m_connection.reset();
}

bool CSession::InTransaction() const
{
    // Autocommit off means a BEGIN is open on the shared connection, so this answers the same for
    // every session of the data source; an empty session answers false.
    return m_connection && !sqlite3_get_autocommit(m_connection->Handle());
}

HRESULT CSession::StartTransaction(ISOLEVEL isoLevel, std::uint32_t isoFlags, void* otherOptions,
                                   std::uint32_t* transactionLevel) const
{
    CDBErrorInfo::Clear();
    if (!m_connection)
        return vh::db::detail::RecordError(E_UNEXPECTED, wxS("The session is not open."),
                                           vh::db::detail::kGuidITransactionLocal);
    // isoLevel and otherOptions are not read: every accepted start runs the same BEGIN.
    if (isoFlags != 0)
        return vh::db::detail::RecordError(E_INVALIDARG, wxS("Isolation flags are not supported."),
                                           vh::db::detail::kGuidITransactionLocal);
    // Refused rather than nested: the caller's commit must end the one transaction that runs.
    if (InTransaction())
        return vh::db::detail::RecordError(XACT_E_XTIONEXISTS, wxS("A transaction is already running on this session."),
                                           vh::db::detail::kGuidITransactionLocal);
    const HRESULT hr = RunControl(m_connection->Handle(), "BEGIN", vh::db::detail::kGuidITransactionLocal);
    if (SUCCEEDED(hr) && transactionLevel)
        *transactionLevel = 1;
    return hr;
}

HRESULT CSession::Commit(bool retaining, std::uint32_t grfTC, std::uint32_t grfRM) const
{
    CDBErrorInfo::Clear();
    // This check also turns away an empty session, so m_connection is set from here on.
    if (!InTransaction())
        return vh::db::detail::RecordError(XACT_E_NOTRANSACTION, wxS("No transaction is running on this session."),
                                           vh::db::detail::kGuidITransaction);
    sqlite3* db = m_connection->Handle();
    HRESULT hr = RunControl(db, "COMMIT", vh::db::detail::kGuidITransaction);
    if (FAILED(hr))
    {
        // Nothing half-written and nothing left open: a commit that cannot finish undoes all.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return hr;
    }
    if (retaining)
        hr = RunControl(db, "BEGIN", vh::db::detail::kGuidITransaction);
    return hr;
}

HRESULT CSession::Abort(void* reason, bool retaining, bool async) const
{
    CDBErrorInfo::Clear();
    if (!InTransaction())
        return vh::db::detail::RecordError(XACT_E_NOTRANSACTION, wxS("No transaction is running on this session."),
                                           vh::db::detail::kGuidITransaction);
    sqlite3* db = m_connection->Handle();
    HRESULT hr = RunControl(db, "ROLLBACK", vh::db::detail::kGuidITransaction);
    if (SUCCEEDED(hr) && retaining)
        hr = RunControl(db, "BEGIN", vh::db::detail::kGuidITransaction);
    return hr;
}

HRESULT CSession::Execute(const wxString& text, const std::vector<CDBValue>& params, std::int64_t* rowsAffected) const
{
    // Zeroed first so every failure path leaves 0.
    if (rowsAffected != nullptr)
        *rowsAffected = 0;
    CDBErrorInfo::Clear();
    if (!m_connection)
        return vh::db::detail::RecordError(E_UNEXPECTED, wxS("The session is not open."),
                                           vh::db::detail::kGuidICommand);
    sqlite3* db = m_connection->Handle();
    // The text is its own key: a repeated statement is found without converting it.
    static_assert(std::is_same_v<wxStringCharType, wchar_t>, "wxString must keep wide characters");
    // The key views the wxString's own wide buffer, which the static_assert guarantees is wchar_t.
    const std::wstring_view key(text.wx_str(), text.length());
    sqlite3_stmt* statement = m_connection->FindCachedStatement(key);
    HRESULT hr = S_OK;
    if (!statement)
    {
        sqlite3_stmt* prepared = nullptr;
        hr = vh::db::detail::PrepareJet(db, text, prepared);
        if (FAILED(hr))
            return hr;
        // The connection takes ownership, so the statement stays prepared for the next call with
        // the same text.
        statement = m_connection->CacheStatement(key, vh::db::detail::unique_stmt(prepared));
    }
    hr = vh::db::detail::BindValues(db, statement, params);
    if (SUCCEEDED(hr))
    {
        // Rows past the first are never read; the reset below discards them.
        const int rc = sqlite3_step(statement);
        // A statement that yields rows has run once its first row is there.
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            hr = vh::db::detail::RecordSqliteError(db, rc, vh::db::detail::kGuidICommand);
        else if (rowsAffected != nullptr)
            *rowsAffected = sqlite3_changes(db);
    }
    // Reset at once, so the statement holds no lock between calls.
    sqlite3_reset(statement);
    return hr;
}
