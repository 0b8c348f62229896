#include "dbtestutil.h"

#include <stdexcept>

#include "db/errorinfo.h"
#include "db/transaction.h"

namespace
{
using TransactionTest = CDbTest;

const char* const kDescr = "SELECT DESCR FROM PREZZI WHERE IdPrezzo = 1";

HRESULT Write(const CSession& session, const wchar_t* text)
{
    return session.Execute(wxString(L"UPDATE PREZZI SET DESCR = '") + text + L"' WHERE IdPrezzo = 1");
}

TEST_F(TransactionTest, CommitKeepsTheChanges)
{
    {
        CTransaction transaction(m_session);
        ASSERT_EQ(transaction.StartResult(), S_OK);
        EXPECT_TRUE(transaction.IsActive());
        ASSERT_EQ(Write(m_session, L"kept"), S_OK);
        EXPECT_EQ(Fixture().QueryText(kDescr), "DESCR-0") << "not visible before the commit";
        EXPECT_EQ(transaction.Commit(), S_OK);
        EXPECT_FALSE(transaction.IsActive());
        EXPECT_FALSE(m_session.InTransaction());
        EXPECT_EQ(transaction.Commit(), XACT_E_NOTRANSACTION) << "a transaction commits once";
    }
    EXPECT_EQ(Fixture().QueryText(kDescr), "kept");
}

// Every way out of the scope without a commit undoes the writes and leaves no transaction open.
TEST_F(TransactionTest, LeavingTheScopeWithoutCommitRollsBack)
{
    struct Case
    {
        const char* name;
        void (*leave)(const CSession&);
    };
    const Case cases[] = {
        {"scope end", [](const CSession& session) {
             CTransaction transaction(session);
             ASSERT_EQ(Write(session, L"dropped"), S_OK);
         }},
        {"exception", [](const CSession& session) {
             try
             {
                 CTransaction transaction(session);
                 ASSERT_EQ(Write(session, L"dropped"), S_OK);
                 throw std::runtime_error("stop");
             }
             catch (const std::runtime_error&)
             {
             }
         }},
        {"explicit abort", [](const CSession& session) {
             CTransaction transaction(session);
             ASSERT_EQ(Write(session, L"dropped"), S_OK);
             EXPECT_EQ(transaction.Abort(), S_OK);
             EXPECT_FALSE(session.InTransaction());
             EXPECT_EQ(transaction.Commit(), XACT_E_NOTRANSACTION) << "nothing left to commit";
         }},
    };
    for (const Case& c : cases)
    {
        c.leave(m_session);
        EXPECT_FALSE(m_session.InTransaction()) << c.name;
        EXPECT_EQ(Fixture().QueryText(kDescr), "DESCR-0") << c.name;
        // The connection takes a new transaction at once.
        CTransaction next(m_session);
        EXPECT_EQ(next.StartResult(), S_OK) << c.name;
    }
}

// A commit that cannot write (another program reads) reports the failure and leaves nothing of
// the transaction, neither in the file nor open on the connection.
TEST_F(TransactionTest, AFailedCommitLeavesNothingHalfWritten)
{
    {
        CTransaction transaction(m_session);
        ASSERT_EQ(Write(m_session, L"blocked"), S_OK);
        ASSERT_EQ(m_session.Execute(L"UPDATE PREZZI SET DESCR = 'blocked too' WHERE IdPrezzo = 2"), S_OK);
        Fixture().Exec("BEGIN; SELECT count(*) FROM PREZZI;");
        const HRESULT hr = transaction.Commit();
        Fixture().Exec("COMMIT");
        EXPECT_EQ(hr, DB_E_TABLEINUSE);
        EXPECT_TRUE(CDBErrorInfo::Has()) << "the reason stays for the caller";
        EXPECT_FALSE(transaction.IsActive());
        EXPECT_FALSE(m_session.InTransaction());
    }
    EXPECT_EQ(Fixture().QueryText(kDescr), "DESCR-0");
    EXPECT_EQ(Fixture().QueryText("SELECT DESCR FROM PREZZI WHERE IdPrezzo = 2"), "DESCR-1");
}

// A start that is refused is reported by the start and by the commit, and the transaction that
// runs already is neither committed nor rolled back by the refused one.
TEST_F(TransactionTest, ARefusedStartLeavesTheRunningTransactionAlone)
{
    CTransaction outer(m_session);
    ASSERT_EQ(Write(m_session, L"outer"), S_OK);
    {
        CTransaction inner(m_session);
        EXPECT_EQ(inner.StartResult(), XACT_E_XTIONEXISTS);
        EXPECT_FALSE(inner.IsActive());
        EXPECT_EQ(inner.Commit(), XACT_E_XTIONEXISTS);
    }
    EXPECT_TRUE(m_session.InTransaction());
    EXPECT_EQ(outer.Commit(), S_OK);
    EXPECT_EQ(Fixture().QueryText(kDescr), "outer");

    CSession closed;
    CTransaction none(closed);
    EXPECT_EQ(none.StartResult(), E_UNEXPECTED);
    EXPECT_EQ(none.Commit(), E_UNEXPECTED);
}

// The rollback at the end of the scope keeps the error records of the failure that ended it, so
// the caller can still tell the user why.
TEST_F(TransactionTest, TheRollbackKeepsTheFailuresErrorRecords)
{
    {
        CTransaction transaction(m_session);
        ASSERT_EQ(Write(m_session, L"dropped"), S_OK);
        ASSERT_TRUE(FAILED(m_session.Execute(L"UPDATE NO_SUCH_TABLE SET X = 1")));
    }
    EXPECT_FALSE(m_session.InTransaction());
    std::vector<CDBErrorRecord> records;
    ASSERT_TRUE(CDBErrorInfo::Get(records));
    EXPECT_NE(records.front().description.Find("NO_SUCH_TABLE"), wxNOT_FOUND) << records.front().description;
    EXPECT_EQ(Fixture().QueryText(kDescr), "DESCR-0");
}
} // namespace
