/*
 * Exercises CSession over the shared SQLite test fixture: transactions, closed sessions, and
 * Execute with Jet-style text and bound values. Each test writes through m_session and reads back
 * through Fixture(), a second connection, so a change becomes visible there only once it reaches
 * the file. Rows of PREZZI are compared against their starting DESCR values, such as DESCR-0 for
 * IdPrezzo 1 and DESCR-3 for IdPrezzo 4, to show that a rolled-back or refused write left nothing
 * behind.
 */
#include "dbtestutil.h"

#include <ostream>

#include "core/utf16.h"
#include "db/command.h"
#include "db/dynamicaccessor.h"
#include "db/errorinfo.h"

namespace
{
using SessionTest = CDbTest;

// The fixture reads on its own connection, so the uncommitted update still shows DESCR-0 until
// Commit; the aborted update in the second half must leave the committed 'kept' in place.
TEST_F(SessionTest, CommitKeepsTheChangesAndAbortUndoesThem)
{
    // The isolation level and the remaining arguments are spelled out here, while the later calls
    // rely on the defaults.
    ASSERT_EQ(m_session.StartTransaction(ISOLATIONLEVEL_READCOMMITTED, 0, nullptr, nullptr), S_OK);
    ASSERT_EQ(m_session.Execute(L"UPDATE PREZZI SET DESCR = 'kept' WHERE IdPrezzo = 1"), S_OK);
    EXPECT_EQ(Fixture().QueryText("SELECT DESCR FROM PREZZI WHERE IdPrezzo = 1"), "DESCR-0");
    ASSERT_EQ(m_session.Commit(false, XACTTC_SYNC, 0), S_OK);
    EXPECT_EQ(Fixture().QueryText("SELECT DESCR FROM PREZZI WHERE IdPrezzo = 1"), "kept");

    ASSERT_EQ(m_session.StartTransaction(), S_OK);
    ASSERT_EQ(m_session.Execute(L"UPDATE PREZZI SET DESCR = 'dropped' WHERE IdPrezzo = 1"), S_OK);
    ASSERT_EQ(m_session.Abort(nullptr, false, false), S_OK);
    EXPECT_FALSE(m_session.InTransaction());
    EXPECT_EQ(Fixture().QueryText("SELECT DESCR FROM PREZZI WHERE IdPrezzo = 1"), "kept");
}

// Commit and Abort without a running transaction both answer XACT_E_NOTRANSACTION, and the failed
// Commit also leaves error info that the caller can read.
TEST_F(SessionTest, CommitOrAbortWithoutTransactionFails)
{
    EXPECT_EQ(m_session.Commit(), XACT_E_NOTRANSACTION);
    EXPECT_TRUE(CDBErrorInfo::Has());
    EXPECT_EQ(m_session.Abort(), XACT_E_NOTRANSACTION);
    // After an abort, the caller's commit finds nothing to commit.
    ASSERT_EQ(m_session.StartTransaction(), S_OK);
    ASSERT_EQ(m_session.Abort(), S_OK);
    EXPECT_EQ(m_session.Commit(), XACT_E_NOTRANSACTION);
}

// Two sessions opened on the same data source share one transaction. The second session's start is
// refused as well, and one Commit ends the transaction for both.
TEST_F(SessionTest, ASecondStartIsRefusedAndOneCommitEndsAll)
{
    CSession other;
    ASSERT_EQ(other.Open(m_source), S_OK);
    ASSERT_EQ(m_session.StartTransaction(), S_OK);
    EXPECT_EQ(m_session.StartTransaction(), XACT_E_XTIONEXISTS);
    EXPECT_EQ(other.StartTransaction(), XACT_E_XTIONEXISTS);
    ASSERT_EQ(m_session.Execute(L"UPDATE PREZZI SET DESCR = 'one' WHERE IdPrezzo = 2"), S_OK);
    ASSERT_EQ(m_session.Commit(), S_OK);
    EXPECT_FALSE(m_session.InTransaction());
    EXPECT_FALSE(other.InTransaction());
    EXPECT_EQ(Fixture().QueryText("SELECT DESCR FROM PREZZI WHERE IdPrezzo = 2"), "one");
}

// A rowset left positioned on its first row must not block the commit, and it must still be able
// to step forward afterwards.
TEST_F(SessionTest, CommitsWhileARowsetIsStillOpen)
{
    CCommand<CDynamicAccessor> reader;
    ASSERT_EQ(reader.Open(m_session, L"SELECT IDCAT FROM CATEGORIA1"), S_OK);
    ASSERT_EQ(reader.MoveFirst(), S_OK);
    ASSERT_EQ(m_session.StartTransaction(), S_OK);
    ASSERT_EQ(m_session.Execute(L"UPDATE PREZZI SET DESCR = 'while reading' WHERE IdPrezzo = 3"), S_OK);
    EXPECT_EQ(m_session.Commit(), S_OK);
    EXPECT_EQ(Fixture().QueryText("SELECT DESCR FROM PREZZI WHERE IdPrezzo = 3"), "while reading");
    EXPECT_EQ(reader.MoveNext(), S_OK);
}

// The fixture begins a read transaction and reads, so it holds a lock while the session commits.
// The commit answers DB_E_TABLEINUSE and undoes the transaction, so row 4 keeps DESCR-3 and no
// transaction stays open.
TEST_F(SessionTest, ACommitThatCannotFinishUndoesTheTransaction)
{
    ASSERT_EQ(m_session.StartTransaction(), S_OK);
    ASSERT_EQ(m_session.Execute(L"UPDATE PREZZI SET DESCR = 'blocked' WHERE IdPrezzo = 4"), S_OK);
    // Another connection reading keeps its lock, so the commit cannot write the file.
    Fixture().Exec("BEGIN; SELECT count(*) FROM PREZZI;");
    Fixture().QueryInt("SELECT count(*) FROM PREZZI");
    const HRESULT hr = m_session.Commit();
    // The reader's transaction is ended only after the result is captured, so that the fixture
    // connection is free again for the checks below.
    Fixture().Exec("COMMIT");
    EXPECT_EQ(hr, DB_E_TABLEINUSE);
    EXPECT_FALSE(m_session.InTransaction());
    EXPECT_EQ(Fixture().QueryText("SELECT DESCR FROM PREZZI WHERE IdPrezzo = 4"), "DESCR-3");
}

// A default-constructed session answers E_UNEXPECTED for StartTransaction and Execute, and
// XACT_E_NOTRANSACTION for Commit. Opening it on a data source that was never opened is refused as
// well.
TEST_F(SessionTest, AClosedSessionRefusesWork)
{
    CSession closed;
    EXPECT_EQ(closed.StartTransaction(), E_UNEXPECTED);
    EXPECT_EQ(closed.Commit(), XACT_E_NOTRANSACTION);
    EXPECT_EQ(closed.Execute(L"UPDATE PREZZI SET DESCR = 'x'"), E_UNEXPECTED);
    CDataSource empty;
    EXPECT_EQ(closed.Open(empty), E_UNEXPECTED);
}

// The copy keeps the database open on its own: closing the original session and the data source
// must not stop the copy from writing.
TEST_F(SessionTest, KeepsTheDatabaseOpenAfterTheDataSourceIsReleased)
{
    CSession copy = m_session;
    m_session.Close();
    m_source.Close();
    ASSERT_EQ(copy.Execute(L"UPDATE PREZZI SET DESCR = 'late' WHERE IdPrezzo = 5"), S_OK);
    EXPECT_EQ(Fixture().QueryText("SELECT DESCR FROM PREZZI WHERE IdPrezzo = 5"), "late");
}

// One Execute case: a name that becomes the generated test's name, the statement text, and the
// HRESULT it must return.
struct ExecuteCase
{
    const char* name;
    const wchar_t* sql;
    HRESULT expected;
};

void PrintTo(const ExecuteCase& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the database fixture with parameters, so each case runs on a fresh CDbTest.
class SessionExecute : public CDbTest, public testing::WithParamInterface<ExecuteCase>
{
};

TEST_P(SessionExecute, AnswersAndLeavesFailedStatementsWithoutEffect)
{
    // A snapshot of every row's id, DESCR and CodInterno joined into one string; after a failure
    // it must be unchanged, which shows the statement had no effect.
    const std::string before = Fixture().QueryText("SELECT group_concat(IdPrezzo || DESCR || CodInterno) FROM PREZZI");
    const HRESULT hr = m_session.Execute(GetParam().sql);
    EXPECT_EQ(hr, GetParam().expected);
    if (FAILED(hr))
    {
        EXPECT_TRUE(CDBErrorInfo::Has());
        EXPECT_EQ(Fixture().QueryText("SELECT group_concat(IdPrezzo || DESCR || CodInterno) FROM PREZZI"), before);
    }
}

// A Jet-style update that matches no row still succeeds. A key clash maps to
// DB_E_INTEGRITYVIOLATION. A syntax error, a missing column or table, a broken double-quoted text,
// two statements in one text, blank text and a SELECT without columns all map to
// DB_E_ERRORSINCOMMAND.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionExecute,
    testing::Values(
        ExecuteCase{"NoMatchingRow", L"UPDATE [PREZZI] SET [PREZZI].DESCR = \"x\" WHERE [PREZZI].IdPrezzo = 999", S_OK},
        ExecuteCase{"SyntaxError", L"UPDATE [PREZZI] SETT DESCR = 1", DB_E_ERRORSINCOMMAND},
        ExecuteCase{"MissingColumn", L"UPDATE [PREZZI] SET NOPE = 1", DB_E_ERRORSINCOMMAND},
        ExecuteCase{"MissingTable", L"UPDATE [PREZZO] SET DESCR = 1", DB_E_ERRORSINCOMMAND},
        ExecuteCase{"KeyViolation", L"UPDATE PREZZI SET IdPrezzo = 2 WHERE IdPrezzo = 1", DB_E_INTEGRITYVIOLATION},
        ExecuteCase{"QuoteInsideDoubleQuotedText", L"UPDATE PREZZI SET DESCR = \"a\"b\" WHERE IdPrezzo = 1",
                    DB_E_ERRORSINCOMMAND},
        ExecuteCase{"TwoStatements", L"UPDATE PREZZI SET DESCR = 'a'; DELETE FROM PREZZI", DB_E_ERRORSINCOMMAND},
        ExecuteCase{"EmptyText", L"  ", DB_E_ERRORSINCOMMAND},
        ExecuteCase{"ColumnlessSelect", L"SELECT FROM [PREZZI] WHERE CATEGORIA1 IS NULL", DB_E_ERRORSINCOMMAND}),
    [](const testing::TestParamInfo<ExecuteCase>& info) { return std::string(info.param.name); });

// Texts full of SQL quote, bracket and comment characters, non-ASCII letters, a character outside
// the BMP, and a lone ? are bound as values. Each must read back byte for byte as its UTF-8 and is
// never parsed as SQL; the final count shows that no row was added or removed.
TEST_F(SessionTest, BoundValuesAreStoredExactly)
{
    const wxString texts[] = {L"it's \"quoted\"", L"[bracket] ]x[", L"a;b -- c /* d */", L"Città über 5€ 𝄞", L"?"};
    int id = 1;
    for (const wxString& text : texts)
    {
        ASSERT_EQ(m_session.Execute(L"UPDATE [PREZZI] SET [PREZZI].DESCR = ? WHERE [PREZZI].IdPrezzo = ?", {text, id}),
                  S_OK);
        const wxScopedCharBuffer utf8 = text.utf8_str();
        EXPECT_EQ(Fixture().QueryText("SELECT DESCR FROM PREZZI WHERE IdPrezzo = " + std::to_string(id)),
                  std::string(utf8.data(), utf8.length()));
        ++id;
    }
    EXPECT_EQ(Fixture().QueryInt("SELECT count(*) FROM PREZZI"), 5);
}

// CDBValue::Utf16 must store UTF-8, turning each unpaired surrogate into U+FFFD, and must agree
// with a CDBValue built from the same text converted to a wxString.
TEST_F(SessionTest, TextsGivenAsUtf16AreStoredAsTheSameTextGivenAsAString)
{
    struct Case
    {
        std::u16string utf16;
        std::string stored;
    };
    const Case cases[] = {
        {u"", ""},
        {u"A-7", "A-7"},
        {u"Città 5€", "Citt\xC3\xA0 5\xE2\x82\xAC"},
        {u"\U0001D11E", "\xF0\x9D\x84\x9E"}, // a pair: one character
        {std::u16string(u"a\xD800"
                        u"b"),
         "a\xEF\xBF\xBD"
         "b"}, // an unpaired half: U+FFFD
        {std::u16string(u"\xDC00"), "\xEF\xBF\xBD"},
        {std::u16string(40, u'x'), std::string(40, 'x')}, // longer than a short string's own room
    };
    int id = 1;
    for (const Case& c : cases)
    {
        ASSERT_EQ(m_session.Execute(L"UPDATE PREZZI SET CODART = ? WHERE IdPrezzo = ?", {CDBValue::Utf16(c.utf16), id}),
                  S_OK);
        EXPECT_EQ(Fixture().QueryText("SELECT CODART FROM PREZZI WHERE IdPrezzo = " + std::to_string(id)), c.stored)
            << id;
        // The same text as a wxString is bound the same.
        const CDBValue value = CDBValue::Utf16(c.utf16);
        EXPECT_EQ(value.GetUtf8(), CDBValue(Utf16ToString(c.utf16)).GetUtf8()) << id;
        // Cycles id through 1 to 5, so the seven cases reuse the five existing rows in the order
        // 1, 2, 3, 4, 5, 1, 2.
        id = id % 5 + 1;
    }
}

// Each kind of value binds to its own storage. Currency(125000) counts ten-thousandths, so it
// reads back as the real 12.5. A date with a half-day fraction is stored as text ending in
// 12:00:00, Null is stored as NULL, and 42 and 2.5 are stored as numbers. The second update shows
// that a date without a fraction is stored as the date alone.
TEST_F(SessionTest, BindsEveryKindOfValue)
{
    // 45,356 is 2024-03-05.
    ASSERT_EQ(
        m_session.Execute(
            L"UPDATE PREZZI SET Prezzo = ?, Data = ?, CODART = ?, CATEGORIA1 = ?, CATEGORIA2 = ? WHERE IdPrezzo = 1",
            {CDBValue::Currency(125000), CDBValue::Date(45356.5), CDBValue::Null(), 42, 2.5}),
        S_OK);
    const auto rows = Fixture().QueryRows(
        "SELECT Prezzo, typeof(Prezzo), Data, CODART, CATEGORIA1, CATEGORIA2 FROM PREZZI WHERE IdPrezzo = 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"12.5", "real", "2024-03-05 12:00:00", "<null>", "42", "2.5"}));
    ASSERT_EQ(m_session.Execute(L"UPDATE PREZZI SET Data = ? WHERE IdPrezzo = 1", {CDBValue::Date(45356.0)}), S_OK);
    EXPECT_EQ(Fixture().QueryText("SELECT Data FROM PREZZI WHERE IdPrezzo = 1"), "2024-03-05");
}

// Both fewer values than ? markers and more values than markers are refused with
// DB_E_PARAMNOTOPTIONAL, and row 1 keeps DESCR-0.
TEST_F(SessionTest, RefusesAMismatchOfMarkersAndValues)
{
    EXPECT_EQ(m_session.Execute(L"UPDATE PREZZI SET DESCR = ? WHERE IdPrezzo = ?", {L"x"}), DB_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(m_session.Execute(L"UPDATE PREZZI SET DESCR = ? WHERE IdPrezzo = 1", {L"x", 1}), DB_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(Fixture().QueryText("SELECT DESCR FROM PREZZI WHERE IdPrezzo = 1"), "DESCR-0");
}

// The same text runs five times inside one transaction with new values. Prices are id * 1.5,
// giving 1.5, 3, 4.5, 6 and 7.5, and Date() becomes today's local date on every row.
TEST_F(SessionTest, RunsTheSameTextAgainWithNewValues)
{
    ASSERT_EQ(m_session.StartTransaction(), S_OK);
    for (int id = 1; id <= 5; ++id)
        ASSERT_EQ(m_session.Execute(
                      L"UPDATE [PREZZI] SET [PREZZI].Prezzo = ?,[PREZZI].Data = Date() WHERE [PREZZI].IdPrezzo = ?",
                      {id * 1.5, id}),
                  S_OK);
    ASSERT_EQ(m_session.Commit(), S_OK);
    EXPECT_EQ(Fixture().QueryText("SELECT group_concat(Prezzo, ' ') FROM PREZZI"), "1.5 3 4.5 6 7.5");
    EXPECT_EQ(Fixture().QueryInt("SELECT count(*) FROM PREZZI WHERE Data = date('now', 'localtime')"), 5);
}

// Forty distinct texts run first, then another connection adds a column, and an update after that
// schema change must still succeed. Pass id writes row id % 5 + 1, so the last writer of each row
// wins: row 1 gets 40, rows 3 to 5 get 37 to 39, and row 2's value of 36 is overwritten by the
// final update to 1.
TEST_F(SessionTest, KeptStatementsFollowSchemaChangesAndManyTexts)
{
    for (int id = 1; id <= 40; ++id)
        ASSERT_EQ(m_session.Execute(wxString::Format(L"UPDATE PREZZI SET CATEGORIA3 = %d WHERE IdPrezzo = ?", id),
                                    {id % 5 + 1}),
                  S_OK);
    Fixture().Exec("ALTER TABLE PREZZI ADD COLUMN NOTE VARCHAR(20)");
    ASSERT_EQ(m_session.Execute(L"UPDATE PREZZI SET CATEGORIA3 = 1 WHERE IdPrezzo = ?", {2}), S_OK);
    EXPECT_EQ(
        Fixture().QueryText("SELECT group_concat(c, ',') FROM (SELECT CATEGORIA3 AS c FROM PREZZI ORDER BY IdPrezzo)"),
        "40,1,37,38,39");
}
} // namespace
