/*
 * Tests the cost database wrapper against a real encrypted file. The areas covered are opening
 * with a password or through a data-link file, closing, backups, version reads, AddVersion,
 * ExecuteSql and the OLE DB error boxes. Each fixture test builds its own Prezzi.mdb in a scratch
 * folder through CCostFixture with AddSampleData(4). The results are then checked through the
 * fixture's own connection, not through the wrapper. CMessageBoxScript captures message boxes, so
 * a test can assert what a user would have been shown, or that nothing was shown.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

#include <sys/stat.h>

#include <wx/datetime.h>

#include "costdata/costdatabase.h"
#include "db/command.h"
#include "db/datalinkfile.h"
#include "db/dynamicaccessor.h"
#include "db/transaction.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/scratchdir.h"

namespace
{
// Turns a UTF-8 std::string path into the wxString that the wrapper takes.
wxString Path(const std::string& path)
{
    return wxString::FromUTF8(path);
}

// Formats today's local date as dd/mm/yyyy, the form expected in the DATA columns. GetMonth counts
// from zero, hence the + 1, so the third month prints as 03.
std::string Today()
{
    const wxDateTime now = wxDateTime::Now();
    return wxString::Format(L"%02d/%02d/%04d", now.GetDay(), static_cast<int>(now.GetMonth()) + 1, now.GetYear())
        .ToStdString();
}

class CostDatabaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own file in its own scratch folder, so no two tests share a database.
        m_path = m_dir.File("Prezzi.mdb");
        m_fixture = std::make_unique<CCostFixture>(m_path, CostSchema::Prezzi, "pr3zzi");
        m_fixture->AddSampleData(4);
    }
    // ASSERT inside a void helper returns only from the helper, so a caller carries on after a
    // failed open.
    void OpenDatabase() { ASSERT_TRUE(m_db.Open(Path(m_path), L"pr3zzi")); }

    CScratchDir m_dir;
    std::string m_path;
    std::unique_ptr<CCostFixture> m_fixture;
    // Declared last, so it is destroyed before the fixture and the scratch folder.
    CCostDatabase m_db;
};

TEST(CostDatabaseConnectionString, IsBuiltAsTheSystemWritesIt)
{
    // The parts are joined with semicolons in the order provider, data source, password.
    EXPECT_EQ(
        CCostDatabase::BuildConnectionString(L"C:\\db\\Prezzi.mdb", L"Microsoft.JET.OLEDB.4.0", L"s3cret"),
        wxString(
            L"Provider=Microsoft.JET.OLEDB.4.0;Data Source=C:\\db\\Prezzi.mdb;Jet OLEDB:Database Password=s3cret"));
    // An empty password leaves out the password part entirely.
    EXPECT_EQ(CCostDatabase::BuildConnectionString(L"C:\\db\\Prezzi.mdb", L"Microsoft.JET.OLEDB.4.0", L""),
              wxString(L"Provider=Microsoft.JET.OLEDB.4.0;Data Source=C:\\db\\Prezzi.mdb"));
    // A value that would end its part early is quoted instead of cutting the string.
    EXPECT_EQ(
        CCostDatabase::BuildConnectionString(L"a.mdb", L"Microsoft.JET.OLEDB.4.0", L"x;Data Source=b.mdb"),
        wxString(
            L"Provider=Microsoft.JET.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=\"x;Data Source=b.mdb\""));
}

TEST_F(CostDatabaseTest, OpensWithItsPasswordAndClosesSessionAndDataSource)
{
    OpenDatabase();
    EXPECT_TRUE(m_db.IsOpen());
    m_db.Close();
    // Close must shut both the session and the data source, not only report the database closed.
    EXPECT_FALSE(m_db.m_session.IsOpen());
    EXPECT_FALSE(m_db.m_dataSource.IsOpen());
}

// A backup holds the whole database: the user's alone, whatever the umask, also where it replaces
// a backup of the same name that an earlier build wrote open to others.
TEST_F(CostDatabaseTest, ABackupIsReadableByItsOwnerAlone)
{
    OpenDatabase();
    // Under mask 022 a new file would get 0644; the backup must still come out 0600.
    const mode_t previousMask = ::umask(022);
    std::filesystem::create_directory(m_dir.File("Backup"));
    const std::string fresh = m_dir.File("Backup/Prezzi.mdb--2024-3-7--14-5-9.mdb");
    const std::string earlier = m_dir.File("Backup/Prezzi.mdb--2024-3-7--14-5-8.mdb");
    // A same-named file with mode 0644 is already in place for the second Backup call to replace.
    WriteFileBytes(earlier, "made by an earlier build");
    ::chmod(earlier.c_str(), 0644);
    wxString reason;
    const bool freshMade = m_db.Backup(Path(fresh), reason);
    // Backing up onto an existing name must succeed and replace that file.
    const bool earlierMade = m_db.Backup(Path(earlier), reason);
    ::umask(previousMask);
    // The mask was restored before these asserts, because a failing ASSERT returns from the test
    // and would otherwise leave 022 in place for later tests.
    ASSERT_TRUE(freshMade) << reason;
    ASSERT_TRUE(earlierMade) << reason;
    for (const std::string& backup : {fresh, earlier})
    {
        struct stat st = {};
        ASSERT_EQ(::stat(backup.c_str(), &st), 0);
        // Only the permission bits, including the set-id and sticky bits, are compared.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << backup;
        // The copy must open with the same password and pass the integrity check, so it is a whole
        // database.
        EXPECT_EQ(CCostFixture::OpenExisting(backup, "pr3zzi").QueryText("PRAGMA integrity_check"), "ok");
    }
}

TEST_F(CostDatabaseTest, APasswordWithSeparatorsOpensItsOwnFile)
{
    const std::string other = m_dir.File("Other.mdb");
    // This file's password itself names the scratch database as a data source, so an open that let
    // the password end its part early would reach the wrong file.
    CCostFixture(other, CostSchema::Prezzi, "x;Data Source=" + m_path);
    EXPECT_TRUE(m_db.Open(Path(other), Path("x;Data Source=" + m_path)));
    // The open must land on the file that was asked for.
    EXPECT_EQ(m_db.m_dataSource.GetDatabasePath(), Path(other));
}

TEST_F(CostDatabaseTest, FailsSilentlyAndLeavesTheFileAsItWas)
{
    // Set up first so that every box raised by the failed opens is captured; none may appear.
    CMessageBoxScript boxes;
    const std::string before = ReadFileBytes(m_path);
    EXPECT_FALSE(m_db.Open(Path(m_path), L"wrong"));
    EXPECT_FALSE(m_db.Open(Path(m_path), L""));
    EXPECT_FALSE(m_db.Open(Path(m_dir.File("missing.mdb")), L"pr3zzi"));
    WriteFileBytes(m_dir.File("notes.mdb"), "not a database at all, just some words in a file\n");
    EXPECT_FALSE(m_db.Open(Path(m_dir.File("notes.mdb")), L""));
    // OpenDataSource with another provider name must also fail quietly.
    EXPECT_FALSE(m_db.OpenDataSource(Path(m_path), L"Microsoft.ACE.OLEDB.12.0", L"pr3zzi"));
    EXPECT_FALSE(m_db.IsOpen());
    EXPECT_TRUE(boxes.Boxes().empty());
    // No attempt may change the file's bytes or create the missing file.
    EXPECT_EQ(ReadFileBytes(m_path), before);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing.mdb")));
}

TEST_F(CostDatabaseTest, AFailedOpenReleasesTheConnectionItHeld)
{
    OpenDatabase();
    // The second, failing open must drop the session and data source that the first open held.
    EXPECT_FALSE(m_db.Open(Path(m_path), L"wrong"));
    EXPECT_FALSE(m_db.m_dataSource.IsOpen());
    EXPECT_FALSE(m_db.m_session.IsOpen());
}

TEST_F(CostDatabaseTest, OpensThroughADataLinkFileWhateverPasswordIsGiven)
{
    const std::string link = m_dir.File("costs.udl");
    // The data-link file holds a full connection string, password included.
    ASSERT_TRUE(CDataLinkFile::Save(
        Path(link), CCostDatabase::BuildConnectionString(Path(m_path), L"Microsoft.Jet.OLEDB.4.0", L"pr3zzi")));
    // The password passed to Open goes unused when the path is a data-link file.
    ASSERT_TRUE(m_db.Open(Path(link), L"ignored"));
    // Reading the sample version shows that the link reached the scratch database.
    EXPECT_EQ(m_db.GetDbVersion(), wxString(L"2.7.11"));
    // ".udl" is looked for case-sensitively: this name is a database path.
    EXPECT_FALSE(m_db.Open(Path(m_dir.File("costs.UDL")), L"pr3zzi"));
}

TEST_F(CostDatabaseTest, ReadsTheDatabaseVersion)
{
    OpenDatabase();
    EXPECT_EQ(m_db.GetDbVersion(), wxString(L"2.7.11"));
    // An empty VERSIONE table reads as an empty version.
    m_fixture->Exec("DELETE FROM VERSIONE");
    EXPECT_EQ(m_db.GetDbVersion(), wxString(L""));
    m_fixture->Exec("INSERT INTO VERSIONE VALUES ('01/01/2020', NULL)");
    // A row whose VERSIONE is NULL also reads as empty.
    EXPECT_EQ(m_db.GetDbVersion(), wxString(L""));
    m_fixture->Exec("DROP TABLE VERSIONE");
    // Without the table the answer is a dash, not an empty string, so the two cases stay apart.
    EXPECT_EQ(m_db.GetDbVersion(), wxString(L"-"));
}

TEST_F(CostDatabaseTest, ReadsTheNewestSharedVersion)
{
    OpenDatabase();
    // The sample data holds no shared versions, which reads as a dash.
    EXPECT_EQ(m_db.GetTablesVersion(), wxString(L"-"));
    m_fixture->Exec(
        "INSERT INTO [VERSIONI TABELLE] (DATA, VERSIONE) VALUES ('01/01/2024', '10'), ('02/01/2024', '11')");
    // With two rows, the answer is 11, the version of the later one.
    EXPECT_EQ(m_db.GetTablesVersion(), wxString(L"11"));
    m_fixture->Exec("INSERT INTO [VERSIONI TABELLE] (DATA, VERSIONE) VALUES ('03/01/2024', NULL)");
    // Once a row with a NULL version is added, the answer becomes a dash instead of 11.
    EXPECT_EQ(m_db.GetTablesVersion(), wxString(L"-"));
    m_fixture->Exec("DROP TABLE [VERSIONI TABELLE]");
    EXPECT_EQ(m_db.GetTablesVersion(), wxString(L"-"));
}

// One case of the parameterized AddVersion test. It holds VERSIONE's value before the call (null
// for SQL NULL), the version shared, and VERSIONE's expected value afterwards.
struct AddVersionCase
{
    const char* current;
    const char* version;
    const char* expected;
};

// Lets gtest print a case readably, writing NULL where current is null instead of streaming a null
// pointer.
void PrintTo(const AddVersionCase& c, std::ostream* os)
{
    *os << (c.current ? c.current : "NULL") << " + " << c.version;
}

class CostDatabaseAddVersion : public CostDatabaseTest, public testing::WithParamInterface<AddVersionCase>
{
};

TEST_P(CostDatabaseAddVersion, InsertsTheSharedVersionAndReplacesTheLastPart)
{
    const AddVersionCase& c = GetParam();
    // The starting value is written before the wrapper opens the database; a null current becomes
    // SQL NULL.
    m_fixture->Exec(std::string("UPDATE VERSIONE SET VERSIONE = ") +
                    (c.current ? "'" + std::string(c.current) + "'" : "NULL"));
    OpenDatabase();
    ASSERT_TRUE(m_db.AddVersion(wxString::FromUTF8(c.version), L"strut", L"prezzi", L"camera"));
    const auto shared =
        m_fixture->QueryRows("SELECT DATA, VERSIONE, BLOBCSTRUTTURA, BLOBPREZZI, BLOBCAMERA FROM [VERSIONI TABELLE]");
    ASSERT_EQ(shared.size(), 1u);
    // The shared row gets today's date, the version as given, and the three blob texts in their
    // columns.
    EXPECT_EQ(shared[0], (std::vector<std::string>{Today(), c.version, "strut", "prezzi", "camera"}));
    // VERSIONE keeps a single row, dated today, whose last dot-separated part is now the shared
    // version.
    EXPECT_EQ(m_fixture->QueryRows("SELECT DATA, VERSIONE FROM VERSIONE"),
              (std::vector<std::vector<std::string>>{{Today(), c.expected}}));
    EXPECT_EQ(m_db.GetTablesVersion(), wxString::FromUTF8(c.version));
}

// For example, 2.7.11 with 12 gives 2.7.12. A value with no dot, such as 5, is replaced whole and
// gets a leading dot, giving .12. An empty or NULL value gives .3, and a trailing dot, as in 1.2.,
// is filled to 1.2.7. Quotes and brackets in the version are stored as plain text.
INSTANTIATE_TEST_SUITE_P(Cases, CostDatabaseAddVersion,
                         testing::Values(AddVersionCase{"2.7.11", "12", "2.7.12"}, AddVersionCase{"5", "12", ".12"},
                                         AddVersionCase{"", "3", ".3"}, AddVersionCase{nullptr, "3", ".3"},
                                         AddVersionCase{"1.2.", "7", "1.2.7"},
                                         AddVersionCase{"2.7.11", "it's \"13\" [x]", "2.7.it's \"13\" [x]"}));

// A version shared again keeps its one row, while VERSIONE is still set; a new version adds its row.
TEST_F(CostDatabaseTest, AddVersionRecordsEachVersionOnce)
{
    using Rows = std::vector<std::vector<std::string>>;
    // A row for version 10 is already present before the steps run.
    m_fixture->Exec("INSERT INTO [VERSIONI TABELLE] (DATA, VERSIONE, BLOBCSTRUTTURA, BLOBPREZZI, BLOBCAMERA) "
                    "VALUES ('01/02/2024', '10', 's10', 'p10', 'c10')");
    OpenDatabase();
    const char* const kVersionRows = "SELECT DATA, VERSIONE, BLOBCSTRUTTURA FROM [VERSIONI TABELLE] ORDER BY ID";
    struct Step
    {
        const wchar_t* version;
        const wchar_t* blob;
        Rows rows;
        const char* dbVersion;
    };
    const Step steps[] = {
        {L"12", L"s12", {{"01/02/2024", "10", "s10"}, {Today(), "12", "s12"}}, "2.7.12"},
        {L"12", L"s12", {{"01/02/2024", "10", "s10"}, {Today(), "12", "s12"}}, "2.7.12"},
        {L"13", L"s13", {{"01/02/2024", "10", "s10"}, {Today(), "12", "s12"}, {Today(), "13", "s13"}}, "2.7.13"},
        // An earlier version shared again: its row stays as it was, VERSIONE follows.
        {L"10", L"other", {{"01/02/2024", "10", "s10"}, {Today(), "12", "s12"}, {Today(), "13", "s13"}}, "2.7.10"},
        // Only the same text is the same version.
        {L"12 ", L"s12b",
         {{"01/02/2024", "10", "s10"}, {Today(), "12", "s12"}, {Today(), "13", "s13"}, {Today(), "12 ", "s12b"}},
         "2.7.12 "},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(wxString(step.version).utf8_string());
        // VERSIONE's date is set to an older value before each step, so finding today's date
        // proves that the step itself wrote it.
        m_fixture->Exec("UPDATE VERSIONE SET DATA = '05/03/2024'");
        ASSERT_TRUE(m_db.AddVersion(step.version, step.blob, L"p", L"c"));
        EXPECT_EQ(m_fixture->QueryRows(kVersionRows), step.rows);
        EXPECT_EQ(m_fixture->QueryRows("SELECT DATA, VERSIONE FROM VERSIONE"), (Rows{{Today(), step.dbVersion}}));
        // No transaction may be left running after the call.
        EXPECT_FALSE(m_db.m_session.InTransaction());
    }
}

// A failure of either statement leaves both tables as they were.
TEST_F(CostDatabaseTest, AddVersionWritesBothOrNeither)
{
    struct Case
    {
        const char* name;
        const char* sabotage;
    };
    const Case cases[] = {
        {"insert fails", "CREATE TRIGGER refuse BEFORE INSERT ON [VERSIONI TABELLE] "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"},
        {"update fails", "CREATE TRIGGER refuse BEFORE UPDATE ON VERSIONE BEGIN SELECT RAISE(ABORT, 'refused'); END;"},
    };
    for (const Case& c : cases)
    {
        m_db.Close();
        // Each case starts again with no trigger, an empty shared table and VERSIONE at 2.7.11.
        m_fixture->Exec("DROP TRIGGER IF EXISTS refuse; DELETE FROM [VERSIONI TABELLE]; "
                        "UPDATE VERSIONE SET DATA = '05/03/2024', VERSIONE = '2.7.11';");
        // The trigger makes one of the two statements fail.
        m_fixture->Exec(c.sabotage);
        OpenDatabase();
        // Whichever statement fails, AddVersion reports failure.
        EXPECT_FALSE(m_db.AddVersion(L"12", L"a", L"b", L"c")) << c.name;
        // VERSIONE still holds its old date and version.
        EXPECT_EQ(m_fixture->QueryRows("SELECT DATA, VERSIONE FROM VERSIONE"),
                  (std::vector<std::vector<std::string>>{{"05/03/2024", "2.7.11"}}))
            << c.name;
        // No shared row remains, even in the case where the insert itself succeeded before the
        // update failed.
        EXPECT_EQ(m_fixture->QueryInt("SELECT COUNT(*) FROM [VERSIONI TABELLE]"), 0) << c.name;
        EXPECT_FALSE(m_db.m_session.InTransaction()) << c.name;
    }
}

TEST_F(CostDatabaseTest, AddVersionWithoutVersionTableWritesNothing)
{
    // Without VERSIONE the call must fail and leave no shared row behind.
    m_fixture->Exec("DROP TABLE VERSIONE");
    OpenDatabase();
    EXPECT_FALSE(m_db.AddVersion(L"12", L"a", L"b", L"c"));
    EXPECT_EQ(m_fixture->QueryInt("SELECT COUNT(*) FROM [VERSIONI TABELLE]"), 0);
}

// Inside a caller's transaction the caller's abort takes both statements back.
TEST_F(CostDatabaseTest, AddVersionInsideCallersTransactionLeavesTheEndToTheCaller)
{
    OpenDatabase();
    // The caller's transaction is open before AddVersion runs, so AddVersion must not end it.
    CTransaction transaction(m_db.m_session);
    ASSERT_EQ(transaction.StartResult(), S_OK);
    EXPECT_TRUE(m_db.AddVersion(L"12", L"a", L"b", L"c"));
    // AddVersion returns with the caller's transaction still running.
    EXPECT_TRUE(m_db.m_session.InTransaction());
    transaction.Abort();
    // After the caller's abort, both the VERSIONE update and the shared row are gone.
    EXPECT_EQ(m_fixture->QueryText("SELECT VERSIONE FROM VERSIONE"), "2.7.11");
    EXPECT_EQ(m_fixture->QueryInt("SELECT COUNT(*) FROM [VERSIONI TABELLE]"), 0);
}

TEST_F(CostDatabaseTest, ExecuteSqlAnswersWhetherTheStatementRan)
{
    OpenDatabase();
    // The values are pasted into the statement text with double quotes, and Date() sets the date;
    // the statement updates row 1.
    EXPECT_TRUE(ExecuteSql(
        m_db.m_session, L"UPDATE [PREZZI] SET [PREZZI].Prezzo = 12.500000,[PREZZI].CODART = \"ART\","
                        L"[PREZZI].Data = Date() WHERE [PREZZI].IDPrezzo = 1 AND [PREZZI].CodInterno = \"CodInterno-0\""
                        L" AND ([PREZZI].Prezzo <> 12.500000 OR [PREZZI].CODART <> \"ART\" )"));
    // The third column compares Data with the local date and reads 1 when they match.
    EXPECT_EQ(
        m_fixture->QueryRows("SELECT Prezzo, CODART, Data = date('now','localtime') FROM PREZZI WHERE IdPrezzo = 1"),
        (std::vector<std::vector<std::string>>{{"12.5", "ART", "1"}}));
    // A statement that matches no row still ran, so the answer is true.
    EXPECT_TRUE(
        ExecuteSql(m_db.m_session, L"UPDATE [PREZZI] SET [PREZZI].DESCR = \"none\" WHERE [PREZZI].IDPrezzo = 99"));
    // Each of these three statements fails: one names an unknown column, one changes row 1's id to
    // 2, and one has a stray quote inside a value.
    EXPECT_FALSE(ExecuteSql(m_db.m_session, L"UPDATE [PREZZI] SET [PREZZI].NOPE = 1"));
    EXPECT_FALSE(ExecuteSql(m_db.m_session, L"UPDATE PREZZI SET IdPrezzo = 2 WHERE IdPrezzo = 1"));
    EXPECT_FALSE(ExecuteSql(m_db.m_session, L"UPDATE PREZZI SET CODART = \"A\"B\" WHERE IdPrezzo = 1"));
    // The failed statements leave row 1's CODART as the first update set it.
    EXPECT_EQ(m_fixture->QueryText("SELECT CODART FROM PREZZI WHERE IdPrezzo = 1"), "ART");
}

TEST_F(CostDatabaseTest, ExecuteSqlBindsValuesExactly)
{
    OpenDatabase();
    // An apostrophe, double quotes and brackets would break a statement built by pasting text;
    // bound as a parameter, they arrive unchanged.
    const wxString code = L"O'Brien \"[5]\"";
    ASSERT_TRUE(
        ExecuteSql(m_db.m_session, L"UPDATE [PREZZI] SET [PREZZI].CODART = ? WHERE [PREZZI].IDPrezzo = ?", {code, 2}));
    EXPECT_EQ(m_fixture->QueryText("SELECT CODART FROM PREZZI WHERE IdPrezzo = 2"), "O'Brien \"[5]\"");
    // One value for two placeholders makes the call fail.
    EXPECT_FALSE(
        ExecuteSql(m_db.m_session, L"UPDATE [PREZZI] SET [PREZZI].CODART = ? WHERE [PREZZI].IDPrezzo = ?", {code}));
}

TEST_F(CostDatabaseTest, ErrorRecordsShowTheResultThenEachRecord)
{
    OpenDatabase();
    CCommand<CDynamicAccessor> command;
    // The query names a table that the sample database lacks, so the command fails.
    const HRESULT hr =
        command.Open(m_db.m_session, L"SELECT IDSottoCat, Descrizione from [CATEGORIA9] where IDCat = 3");
    ASSERT_TRUE(FAILED(hr));
    // Set up after the failed open, so the count covers the dump alone.
    CMessageBoxScript boxes;
    AtlTraceErrorRecords(hr);
    // The dump shows one box for the header that names the result, then one box per error record,
    // here a single record.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, wxString(L"OLE DB Error Record dump for hr = 0x80040e14\n"));
    EXPECT_EQ(boxes.Boxes()[1].text,
              wxString(L"Source:\"SQLCipher\"\nDescription:\"no such table: CATEGORIA9\"\nHelp File:\"\"\n"
                       L"Help Context:   0\nGUID:{0C733A63-2A1C-11CE-ADE5-00AA0044773D}\n"));
    for (const MessageBoxRequest& box : boxes.Boxes())
    {
        EXPECT_EQ(box.caption, wxString(L"OLE DB Error Message"));
        // Every box has the same caption and only an OK button.
        EXPECT_EQ(box.flags, MB_OK);
    }
}

TEST(CostDatabaseErrorRecords, WithoutRecordsShowsThatNoneWereFound)
{
    CMessageBoxScript boxes;
    // With no records to read, a single box says that none were found.
    AtlTraceErrorRecords(0);
    EXPECT_EQ(boxes.Texts(), (std::vector<wxString>{L"No OLE DB Error Information found: hr = 0x80004005\n"}));
}

TEST(CostDatabaseErrorRecords, ALongTextIsCutToTheBox)
{
    CMessageBoxScript boxes;
    // 5000 characters plus the 14 of the format give 5014, well over what a box holds.
    const wxString longText(L'x', 5000);
    ReportOleDbError(L"Description:\"%s\"", longText.wc_str());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The text is cut to 2047 characters and keeps its start.
    EXPECT_EQ(boxes.Boxes()[0].text.length(), 2047u);
    EXPECT_TRUE(boxes.Boxes()[0].text.StartsWith(L"Description:\"xxx"));
}
} // namespace
