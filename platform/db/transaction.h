/**
 * @file transaction.h
 * @brief A transaction that owns its scope: started when made, rolled back when it ends without
 *        a commit.
 *
 * Whoever makes the transaction ends it: Commit() keeps the changes; leaving the scope in any
 * other way (an early return, a failure, an exception) rolls them back. A commit that cannot
 * finish rolls back too (CSession::Commit), so nothing is ever left half-written or open.
 * A start that failed (a transaction runs already, the session is closed) is kept: the commit
 * then answers that failure, and the destructor touches nothing.
 *
 * Thread rule: the thread of the session.
 */
#pragma once

#include "db/oledbtypes.h"
#include "db/session.h"

/// One transaction on a session, for the length of a scope.
class CTransaction
{
public:
    /**
     * @brief Starts a transaction on the session's connection.
     * @param[in] session the session (the transaction is its data source's, see CSession)
     * @param[in] isoLevel the isolation level
     */
    explicit CTransaction(const CSession& session, ISOLEVEL isoLevel = ISOLATIONLEVEL_READCOMMITTED);

    /// @brief Rolls back unless Commit() or Abort() ended the transaction; the thread's error
    ///        records of the failure that ended the scope are kept.
    ~CTransaction();

    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;

    /// @return the start's result: S_OK, or why no transaction runs (e.g. XACT_E_XTIONEXISTS)
    HRESULT StartResult() const { return m_startResult; }

    /// @return true while this object's transaction runs (started, not yet committed or aborted)
    bool IsActive() const { return m_active; }

    /**
     * @brief Commits; afterwards the transaction is over, whatever the result.
     * @return S_OK; the start's failure when it never started; XACT_E_NOTRANSACTION when it was
     *         ended already (here or on the session); otherwise the failed commit's result, with
     *         the thread's error records, after which everything since the start is undone
     */
    HRESULT Commit();

    /**
     * @brief Rolls back now; afterwards the transaction is over.
     * @return S_OK; XACT_E_NOTRANSACTION when it did not run
     */
    HRESULT Abort();

private:
    CSession m_session;
    HRESULT m_startResult = E_FAIL;
    bool m_active = false;
};
