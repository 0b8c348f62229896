#include <gtest/gtest.h>

#include <ostream>

// Makes the sqlite3 header declare the key functions, such as sqlite3_key, used below to open
// files directly.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/datalinkfile.h"
#include "db/command.h"
#include "db/datasource.h"
#include "db/dynamicaccessor.h"
#include "db/pagecache.h"
#include "db/session.h"
#include "db/errorinfo.h"
#include "db/session.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"

namespace
{
// Adds the password entry only when a password is given, so the empty default opens a plain file.
wxString Init(const std::string& path, const wxString& password = wxString(),
              const wxString& provider = L"Microsoft.JET.OLEDB.4.0")
{
    wxString text = L"Provider=" + provider + L";Data Source=" + wxString::FromUTF8(path);
    if (!password.empty())
        text += L";Jet OLEDB:Database Password=" + password;
    return text;
}

// Creates the database with three sample rows, plain when key is empty, and returns its path.
std::string MakeDatabase(const CScratchDir& dir, const std::string& name, const std::string& key)
{
    const std::string path = dir.File(name);
    CCostFixture fixture(path, CostSchema::Prezzi, key);
    fixture.AddSampleData(3);
    return path;
}

TEST(DataSource, OpensAKeyedDatabaseWithItsPassword)
{
    CScratchDir dir;
    const std::string path = MakeDatabase(dir, "Prezzi.mdb", "s3cret");
    CDataSource source;
    ASSERT_EQ(source.OpenFromInitializationString(Init(path, L"s3cret")), S_OK);
    EXPECT_TRUE(source.IsOpen());
    EXPECT_EQ(source.GetDatabasePath(), wxString::FromUTF8(path));
    EXPECT_FALSE(CDBErrorInfo::Has());
}

TEST(DataSource, OpensAPlainDatabaseWithoutPassword)
{
    CScratchDir dir;
    const std::string path = MakeDatabase(dir, "VOVODIDO.mdb", "");
    CDataSource source;
    EXPECT_EQ(source.OpenFromInitializationString(Init(path)), S_OK);
}

// One refused open: what to put at the path, which password and provider to give, and the HRESULT
// expected.
struct RefusalCase
{
    const char* name;
    const char* fileKey;     // key of the file made; null: no database file
    const char* fileBytes;   // with fileKey null: bytes of the file, null: no file at all
    const wchar_t* password; // given to the data source
    const wchar_t* provider;
    HRESULT expected;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataSourceRefuses : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(DataSourceRefuses, WithAnErrorRecordAndWithoutTouchingTheFile)
{
    const RefusalCase& c = GetParam();
    CScratchDir dir;
    const std::string path = dir.File("Prezzi.mdb");
    if (c.fileKey)
        MakeDatabase(dir, "Prezzi.mdb", c.fileKey);
    else if (c.fileBytes)
        WriteFileBytes(path, c.fileBytes);
    // Snapshot taken so the test can show the refused open wrote nothing.
    const std::string before = ReadFileBytes(path);

    CDataSource source;
    const HRESULT hr = source.OpenFromInitializationString(Init(path, c.password, c.provider));
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(hr, c.expected);
    EXPECT_FALSE(source.IsOpen());
    std::vector<CDBErrorRecord> records;
    ASSERT_TRUE(CDBErrorInfo::Get(records));
    // The first error record names the database engine as its source and carries a description.
    EXPECT_EQ(records.front().source, wxString(L"SQLCipher"));
    EXPECT_FALSE(records.front().description.empty());
    EXPECT_EQ(ReadFileBytes(path), before);
    // A failed open must not create a file that was missing.
    EXPECT_EQ(std::filesystem::exists(path), c.fileKey != nullptr || c.fileBytes != nullptr);
}

// A wrong or absent key, a key for a plain file and a file that is not a database all give
// DB_SEC_E_AUTH_FAILED. A missing file gives E_FAIL, and an unknown provider gives
// REGDB_E_CLASSNOTREG.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSourceRefuses,
    testing::Values(
        RefusalCase{"WrongPassword", "right", nullptr, L"wrong", L"Microsoft.JET.OLEDB.4.0", DB_SEC_E_AUTH_FAILED},
        RefusalCase{"NoPasswordForKeyedFile", "right", nullptr, L"", L"Microsoft.JET.OLEDB.4.0", DB_SEC_E_AUTH_FAILED},
        RefusalCase{"PasswordForPlainFile", "", nullptr, L"any", L"Microsoft.JET.OLEDB.4.0", DB_SEC_E_AUTH_FAILED},
        RefusalCase{"MissingFile", nullptr, nullptr, L"", L"Microsoft.JET.OLEDB.4.0", E_FAIL},
        RefusalCase{"TextFile", nullptr, "Standard Jet DB is what this claims to be, but it is text.\n", L"",
                    L"Microsoft.JET.OLEDB.4.0", DB_SEC_E_AUTH_FAILED},
        RefusalCase{"EmptyFileWithKey", nullptr, "", L"k", L"Microsoft.JET.OLEDB.4.0", DB_SEC_E_AUTH_FAILED},
        RefusalCase{"UnknownProvider", "", nullptr, L"", L"Microsoft.ACE.OLEDB.12.0", REGDB_E_CLASSNOTREG}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Opens a file with its cipher page size, as another program would; false when it cannot read it.
bool ReadableWithCipherPages(const std::string& path, const char* key, int pageSize)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(db, key, static_cast<int>(std::strlen(key)));
    const std::string pragma = "PRAGMA cipher_page_size = " + std::to_string(pageSize);
    // Set before the first statement that reads, so that statement tries the key with this page
    // size.
    sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
    // Any read error, whether from a wrong key or a wrong page size, counts as unreadable.
    const bool readable =
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return readable;
}

TEST(DataSource, CostDatabasesHaveFourKiBPages)
{
    CScratchDir dir;
    // The builders make 4 KiB pages, keyed or plain; a keyed file reads only with that page size.
    const std::string keyed = MakeDatabase(dir, "Prezzi.mdb", "k");
    EXPECT_EQ(ReadFileBytes(keyed).size() % 4096, 0u);
    EXPECT_TRUE(ReadableWithCipherPages(keyed, "k", 4096));
    EXPECT_FALSE(ReadableWithCipherPages(keyed, "k", 1024));
    const std::string plain = MakeDatabase(dir, "VOVODIDO.mdb", "");
    // Bytes 16 and 17 of the header hold the page size, and 0x1000 is 4096.
    const std::string header = ReadFileBytes(plain).substr(16, 2); // page size, big-endian
    EXPECT_EQ(header, std::string("\x10\x00", 2));

    // The layer opens the files with the same page size, so a file of SQLCipher's default
    // 1 KiB pages is not one of its cost databases.
    CDataSource source;
    EXPECT_EQ(source.OpenFromInitializationString(Init(keyed, L"k")), S_OK);
    const std::string old = dir.File("Old.mdb");
    {
        // Made directly through sqlite3 with only a key, so the file keeps the library's default
        // page size.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(old.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        sqlite3_key(db, "k", 1);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE VERSIONE (DATA TEXT, VERSIONE TEXT)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close_v2(db);
    }
    CDataSource oldSource;
    // Such a file fails like a wrong password, with DB_SEC_E_AUTH_FAILED.
    EXPECT_EQ(oldSource.OpenFromInitializationString(Init(old, L"k")), DB_SEC_E_AUTH_FAILED);
}

TEST(DataSource, RefusesACorruptDatabase)
{
    CScratchDir dir;
    const std::string path = MakeDatabase(dir, "Prezzi.mdb", "");
    std::string bytes = ReadFileBytes(path);
    // The file must reach past the first page, so data remains after the overwrite.
    ASSERT_GT(bytes.size(), 4096u);
    // Scramble the header and the first page (schema).
    for (size_t i = 0; i < 4096; ++i)
        bytes[i] = static_cast<char>(i * 31 + 7);
    WriteFileBytes(path, bytes);
    CDataSource source;
    EXPECT_TRUE(FAILED(source.OpenFromInitializationString(Init(path))));
    // The refused open leaves the scrambled bytes as they were.
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST(DataSource, ReportsAFileLockedByAnotherConnection)
{
    CScratchDir dir;
    const std::string path = MakeDatabase(dir, "Prezzi.mdb", "k");
    CCostFixture holder = CCostFixture::OpenExisting(path, "k");
    // An exclusive transaction with a pending write holds the file's lock until ROLLBACK.
    holder.Exec("BEGIN EXCLUSIVE; UPDATE PREZZI SET DESCR = 'held' WHERE IdPrezzo = 1;");
    CDataSource source;
    EXPECT_EQ(source.OpenFromInitializationString(Init(path, L"k")), DB_E_TABLEINUSE);
    holder.Exec("ROLLBACK");
    EXPECT_EQ(source.OpenFromInitializationString(Init(path, L"k")), S_OK);
}

TEST(DataSource, TakesBackslashesInThePathAsSeparators)
{
    CScratchDir dir(true);
    std::filesystem::create_directory("Archivi");
    // Built at a relative path, which resolves against the current directory, as does the
    // backslash path below.
    CCostFixture("Archivi/VOVODIDO.mdb", CostSchema::Vovodido, "");
    CDataSource source;
    EXPECT_EQ(
        source.OpenFromInitializationString(L"Provider=Microsoft.JET.OLEDB.4.0;Data Source=.\\Archivi\\VOVODIDO.mdb"),
        S_OK);
}

TEST(DataSource, ReopeningReleasesThePreviousDatabase)
{
    CScratchDir dir;
    const std::string first = MakeDatabase(dir, "a.mdb", "");
    CDataSource source;
    ASSERT_EQ(source.OpenFromInitializationString(Init(first)), S_OK);
    // A failed reopen leaves the source closed, not still on the first file.
    EXPECT_TRUE(FAILED(source.OpenFromInitializationString(Init(dir.File("missing.mdb")))));
    EXPECT_FALSE(source.IsOpen());
}

// How the link file is written: as UTF-16 through CDataLinkFile::Save, or as 8-bit text after
// prefix.
struct LinkFileCase
{
    const char* name;
    bool utf16;
    const char* prefix; // bytes before the text when 8-bit
};

void PrintTo(const LinkFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataLinkFile : public testing::TestWithParam<LinkFileCase>
{
};

TEST_P(DataLinkFile, NamesTheDatabaseAndItsPassword)
{
    CScratchDir dir;
    // A non-ASCII file name and password check that the text survives each encoding.
    const std::string path = MakeDatabase(dir, "Prezzi àè.mdb", "pässword");
    const wxString init = L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + wxString::FromUTF8(path) +
                          L";Jet OLEDB:Database Password=pässword;Persist Security Info=False";
    const std::string link = dir.File("costs.udl");
    if (GetParam().utf16)
    {
        ASSERT_TRUE(CDataLinkFile::Save(wxString::FromUTF8(link), init));
        const std::string bytes = ReadFileBytes(link);
        ASSERT_GE(bytes.size(), 2u);
        // Save starts the file with the UTF-16 little-endian byte order mark.
        EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    }
    else
    {
        const wxScopedCharBuffer utf8 = init.utf8_str();
        WriteFileBytes(link, std::string(GetParam().prefix) +
                                 "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" +
                                 std::string(utf8.data(), utf8.length()) + "\r\n");
    }
    wxString loaded;
    // The loaded string must equal the written one exactly, and opening through the file must also
    // succeed.
    ASSERT_EQ(CDataLinkFile::LoadStringFromStorage(wxString::FromUTF8(link), loaded), S_OK);
    EXPECT_EQ(loaded, init);
    CDataSource source;
    EXPECT_EQ(source.OpenFromFileName(wxString::FromUTF8(link)), S_OK);
}

// The UTF-8 case is tried with and without its byte order mark.
INSTANTIATE_TEST_SUITE_P(Encodings, DataLinkFile,
                         testing::Values(LinkFileCase{"Utf16WithBom", true, ""},
                                         LinkFileCase{"Utf8WithBom", false, "\xEF\xBB\xBF"},
                                         LinkFileCase{"Utf8", false, ""}),
                         [](const testing::TestParamInfo<LinkFileCase>& info) { return std::string(info.param.name); });

TEST(DataLinkFile, FailsWithoutFileOrInitializationString)
{
    CScratchDir dir;
    wxString loaded;
    EXPECT_TRUE(FAILED(CDataLinkFile::LoadStringFromStorage(wxString::FromUTF8(dir.File("none.udl")), loaded)));
    WriteFileBytes(dir.File("empty.udl"), "[oledb]\r\n; nothing here\r\n");
    // Loading fails both for an absent file and for one with nothing after the header.
    EXPECT_TRUE(FAILED(CDataLinkFile::LoadStringFromStorage(wxString::FromUTF8(dir.File("empty.udl")), loaded)));
    CDataSource source;
    EXPECT_TRUE(FAILED(source.OpenFromFileName(wxString::FromUTF8(dir.File("empty.udl")))));
    EXPECT_TRUE(CDBErrorInfo::Has());
}
} // namespace

namespace
{
/// Every row of the price database's tables, after its integrity check.
std::vector<std::vector<std::string>> Rows(const std::string& path, const std::string& key)
{
    auto db = CCostFixture::OpenExisting(path, key);
    // Row 0 is the integrity check result, so it is compared along with the table rows.
    std::vector<std::vector<std::string>> rows{{db.QueryText("PRAGMA integrity_check")}};
    // Each table is sorted by its first column, so storage order does not affect the comparison.
    for (const char* table : {"PREZZI", "VERSIONE", "CATEGORIA1", "PREZZI CAMERA DI MISCELA"})
        for (auto& row : db.QueryRows(std::string("SELECT * FROM [") + table + "] ORDER BY 1"))
            rows.push_back(std::move(row));
    return rows;
}

class DataSourceBackup : public testing::TestWithParam<const char*>
{
};
} // namespace

// The backup holds the database's rows with its key and page size: the layer opens it with the
// same password, and a keyed one does not open without it.
TEST_P(DataSourceBackup, CopiesTheDatabaseWithItsKey)
{
    const std::string key = GetParam();
    CScratchDir dir;
    const std::string path = MakeDatabase(dir, "Prezzi.mdb", key);
    const std::string copy = dir.File("copy.mdb");
    CDataSource source;
    ASSERT_EQ(source.OpenFromInitializationString(Init(path, wxString::FromUTF8(key))), S_OK);

    ASSERT_EQ(source.BackupTo(wxString::FromUTF8(copy)), S_OK);

    EXPECT_FALSE(CDBErrorInfo::Has());
    const auto rows = Rows(path, key);
    EXPECT_EQ(rows[0][0], "ok");
    // The copy holds the same rows and opens with the source's key.
    EXPECT_EQ(Rows(copy, key), rows);
    CDataSource reopened;
    EXPECT_EQ(reopened.OpenFromInitializationString(Init(copy, wxString::FromUTF8(key))), S_OK);
    EXPECT_EQ(CCostFixture::OpenExisting(copy, key).QueryInt("PRAGMA page_size"), 4096);
    if (!key.empty())
    {
        // Without the key the keyed copy cannot read its schema, and the fixture throws.
        EXPECT_THROW(CCostFixture::OpenExisting(copy).QueryText("SELECT count(*) FROM sqlite_master"), std::exception);
    }
}

INSTANTIATE_TEST_SUITE_P(KeyedAndPlain, DataSourceBackup, testing::Values("s3cret", ""),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The empty key names the plain case.
                             return std::string(*info.param ? "Keyed" : "Plain");
                         });

// Inside a transaction the copy would hold uncommitted changes: refused, nothing written.
TEST(DataSourceBackupRefuses, InsideATransactionWithoutADataSourceAndOutsideAFolder)
{
    CScratchDir dir;
    const std::string path = MakeDatabase(dir, "Prezzi.mdb", "s3cret");
    const std::string copy = dir.File("copy.mdb");
    CDataSource source;
    ASSERT_EQ(source.OpenFromInitializationString(Init(path, L"s3cret")), S_OK);
    CSession session;
    ASSERT_EQ(session.Open(source), S_OK);
    ASSERT_EQ(session.StartTransaction(), S_OK);
    ASSERT_EQ(session.Execute(L"UPDATE PREZZI SET DESCR = 'not committed'"), S_OK);
    // With an uncommitted update pending, BackupTo returns XACT_E_XTIONEXISTS, records an error
    // and writes no copy.
    EXPECT_EQ(source.BackupTo(wxString::FromUTF8(copy)), XACT_E_XTIONEXISTS);
    EXPECT_TRUE(CDBErrorInfo::Has());
    EXPECT_FALSE(std::filesystem::exists(copy));
    ASSERT_EQ(session.Abort(), S_OK);

    // A target inside a missing folder also fails with an error record.
    EXPECT_TRUE(FAILED(source.BackupTo(wxString::FromUTF8(dir.File("no folder/copy.mdb")))));
    EXPECT_TRUE(CDBErrorInfo::Has());

    CDataSource closed;
    // A source that was never opened gives E_UNEXPECTED.
    EXPECT_EQ(closed.BackupTo(wxString::FromUTF8(copy)), E_UNEXPECTED);
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// 64 MiB gives 64Ki KiB plus an eighth, 8Ki. 200 MiB gives 200Ki plus 25Ki. Small files get
// kMinPageCacheKiB, and files of 300 MiB or more get kMaxPageCacheKiB.
TEST(PageCache, HoldsTheWholeFileWithinItsBounds)
{
    struct Case
    {
        std::uint64_t fileBytes;
        std::int64_t kib;
    } cases[] = {
        {0, kMinPageCacheKiB},
        {1024 * 1024, kMinPageCacheKiB},
        {64ull << 20, (64 << 10) + (8 << 10)},
        {200ull << 20, (200 << 10) + (25 << 10)},
        {300ull << 20, kMaxPageCacheKiB},
        {40ull << 30, kMaxPageCacheKiB},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageCacheKiB(c.fileBytes), c.kib) << c.fileBytes;
}

TEST(DataSource, SizesThePageCacheToTheFile)
{
    CScratchDir dir;
    const std::string path = dir.File("Prezzi.mdb");
    {
        CCostFixture fixture(path, CostSchema::Prezzi, "k");
        // Enough rows to make the file larger than 2 MiB, which is checked below.
        fixture.AddSampleRows("PREZZI", 20000);
    }
    CDataSource source;
    ASSERT_EQ(source.OpenFromInitializationString(Init(path, L"k")), S_OK);
    CSession session;
    ASSERT_EQ(session.Open(source), S_OK);
    CCommand<CDynamicAccessor> pragma;
    ASSERT_EQ(pragma.Open(session, L"PRAGMA cache_size"), S_OK);
    ASSERT_EQ(pragma.MoveFirst(), S_OK);
    long long kib = 0;
    ASSERT_TRUE(pragma.GetValueText(1).ToLongLong(&kib));
    const auto fileBytes = std::filesystem::file_size(path);
    EXPECT_GT(fileBytes, 2u << 20);
    // A negative cache_size counts KiB rather than pages, so its negation must equal PageCacheKiB
    // of the file size.
    EXPECT_EQ(-kib, PageCacheKiB(fileBytes));
}
