/*
 * Drives CRowset's prepared SQLite statement. Open adapts, prepares and binds the text, then takes
 * the first step at once, so execution errors show at Open. That step's outcome is parked in
 * m_firstRowPending and m_firstStepGaveRow. The first MoveFirst or MoveNext consumes it instead of
 * stepping again, and any later MoveFirst resets the statement and runs it from the start. Step
 * alone advances, and m_atEnd stops every step after the end or an error.
 */
#include "db/rowset.h"

#include "db/detail/connection.h"
#include "db/errorinfo.h"

void vh::db::detail::CStatementDeleter::operator()(sqlite3_stmt* statement) const noexcept
{
    sqlite3_finalize(statement);
}

HRESULT CRowset::Open(const CSession& session, const wxString& text, const std::vector<CDBValue>& params)
{
    // Closing first means a failed Open leaves the rowset closed rather than holding the previous
    // statement.
    Close();
    CDBErrorInfo::Clear();
    if (!session.m_connection)
        return vh::db::detail::RecordError(E_UNEXPECTED, wxS("The session is not open."),
                                           vh::db::detail::kGuidICommand);
    sqlite3* db = session.m_connection->Handle();
    sqlite3_stmt* raw = nullptr;
    HRESULT hr = vh::db::detail::PrepareJet(db, text, raw);
    if (FAILED(hr))
        return hr;
    // Owned from here, so a bind or step failure below finalises the statement on return.
    std::unique_ptr<sqlite3_stmt, vh::db::detail::CStatementDeleter> statement(raw);
    hr = vh::db::detail::BindValues(db, raw, params);
    if (FAILED(hr))
        return hr;
    // Executing is the first step: a failure shows here, as it does when a command runs.
    const int rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return vh::db::detail::RecordSqliteError(db, rc, vh::db::detail::kGuidICommand);
    m_connection = session.m_connection;
    m_statement = std::move(statement);
    m_firstRowPending = true;
    m_firstStepGaveRow = rc == SQLITE_ROW;
    m_atEnd = rc == SQLITE_DONE;
    return S_OK;
}

void CRowset::Close()
{
    // The statement goes before the connection, so it is finalised while its handle is still
    // alive; the member order gives the same on destruction.
    m_statement.reset();
    m_connection.reset();
    m_firstRowPending = false;
    m_onRow = false;
    m_atEnd = false;
    m_firstStepGaveRow = false;
}

HRESULT CRowset::MoveFirst()
{
    CDBErrorInfo::Clear();
    if (!m_statement)
        return vh::db::detail::RecordError(E_UNEXPECTED, wxS("The command is not open."), vh::db::detail::kGuidIRowset);
    if (m_firstRowPending)
    {
        m_firstRowPending = false;
        m_onRow = m_firstStepGaveRow;
        return m_onRow ? S_OK : DB_S_ENDOFROWSET;
    }
    // Runs the query again from the start; sqlite3_reset keeps the bound values, so the same
    // parameters apply.
    sqlite3_reset(m_statement.get());
    m_atEnd = false;
    return Step();
}

HRESULT CRowset::MoveNext()
{
    CDBErrorInfo::Clear();
    if (!m_statement)
        return vh::db::detail::RecordError(E_UNEXPECTED, wxS("The command is not open."), vh::db::detail::kGuidIRowset);
    // A MoveNext straight after Open lands on the first row, as MoveFirst would.
    if (m_firstRowPending)
        return MoveFirst();
    return Step();
}

HRESULT CRowset::Step()
{
    m_onRow = false;
    if (m_atEnd)
        return DB_S_ENDOFROWSET;
    const int rc = sqlite3_step(m_statement.get());
    if (rc == SQLITE_ROW)
    {
        m_onRow = true;
        return S_OK;
    }
    if (rc == SQLITE_DONE)
    {
        m_atEnd = true;
        return DB_S_ENDOFROWSET;
    }
    // An error also counts as the end, so later moves answer DB_S_ENDOFROWSET without stepping a
    // failed statement again.
    m_atEnd = true;
    return vh::db::detail::RecordSqliteError(m_connection->Handle(), rc, vh::db::detail::kGuidIRowset);
}

DBORDINAL CRowset::GetColumnCount() const
{
    return m_statement ? static_cast<DBORDINAL>(sqlite3_column_count(m_statement.get())) : 0;
}
