/*
 * Ties one transaction to a scope over a copy of the session. The constructor starts the
 * transaction and records the result, Commit or Abort can end it once, and the destructor rolls
 * back whatever is still open.
 */
#include "db/transaction.h"

#include <vector>

#include "db/errorinfo.h"

CTransaction::CTransaction(const CSession& session, ISOLEVEL isoLevel) : m_session(session)
{
    m_startResult = m_session.StartTransaction(isoLevel);
    m_active = SUCCEEDED(m_startResult);
}

CTransaction::~CTransaction()
{
    if (!m_active || !m_session.InTransaction())
        return;
    // The records tell the failure that left the scope; the rollback must not wipe them.
    std::vector<CDBErrorRecord> records;
    CDBErrorInfo::Get(records);
    m_session.Abort();
    CDBErrorInfo::Clear();
    for (const CDBErrorRecord& record : records)
        CDBErrorInfo::Add(record);
}

HRESULT CTransaction::Commit()
{
    if (!m_active)
        return FAILED(m_startResult) ? m_startResult : XACT_E_NOTRANSACTION;
    // This is cleared before the call, so a commit that fails still leaves the destructor nothing
    // to roll back.
    m_active = false;
    return m_session.Commit(false, XACTTC_SYNC, 0);
}

HRESULT CTransaction::Abort()
{
    if (!m_active)
        return XACT_E_NOTRANSACTION;
    m_active = false;
    return m_session.Abort();
}
