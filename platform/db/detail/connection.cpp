#include "db/detail/connection.h"

#include <cstring>
#include <filesystem>
#include <string>

#include <wx/filename.h>

#include "core/utf16.h"
#include "db/errorinfo.h"
#include "db/jetdialect.h"
#include "db/pagecache.h"
#include "db/detail/valueconvert.h"

namespace vh::db::detail
{
const wchar_t* const kGuidIDBInitialize = L"{0C733A8B-2A1C-11CE-ADE5-00AA0044773D}";
const wchar_t* const kGuidIDataInitialize = L"{2206CCB1-19C1-11D1-89E0-00C04FD7A829}";
const wchar_t* const kGuidICommand = L"{0C733A63-2A1C-11CE-ADE5-00AA0044773D}";
const wchar_t* const kGuidIRowset = L"{0C733A7C-2A1C-11CE-ADE5-00AA0044773D}";
const wchar_t* const kGuidITransaction = L"{0FB15084-AF41-11CE-BD2B-204C4F4F5020}";
const wchar_t* const kGuidITransactionLocal = L"{0C733A5F-2A1C-11CE-ADE5-00AA0044773D}";
const wchar_t* const kGuidIOpenRowset = L"{0C733A69-2A1C-11CE-ADE5-00AA0044773D}";
const wchar_t* const kErrorSource = L"SQLCipher";

HRESULT HresultFromSqlite(int rc)
{
    switch (rc & 0xFF)
    {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return S_OK;
    case SQLITE_ERROR:
    case SQLITE_RANGE:
        return DB_E_ERRORSINCOMMAND;
    case SQLITE_CONSTRAINT:
        return DB_E_INTEGRITYVIOLATION;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DB_E_TABLEINUSE;
    case SQLITE_NOTADB:
        return DB_SEC_E_AUTH_FAILED;
    case SQLITE_NOMEM:
        return E_OUTOFMEMORY;
    case SQLITE_FULL:
        return STG_E_MEDIUMFULL;
    default:
        return E_FAIL;
    }
}

HRESULT RecordError(HRESULT hr, const wxString& description, const wchar_t* guid, int nativeError)
{
    CDBErrorRecord record;
    record.hr = hr;
    record.source = kErrorSource;
    record.description = description;
    record.guid = guid;
    record.nativeError = nativeError;
    CDBErrorInfo::Add(record);
    return hr;
}

HRESULT RecordSqliteError(sqlite3* db, int rc, const wchar_t* guid)
{
    const HRESULT hr = HresultFromSqlite(rc);
    CDBErrorRecord record;
    record.hr = hr;
    record.source = kErrorSource;
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // The connection's message can be stale when the failure came from elsewhere.
    if (!message || sqlite3_errcode(db) == SQLITE_OK)
        message = sqlite3_errstr(rc);
    record.description = wxString::FromUTF8(message);
    record.guid = guid;
    record.nativeError = rc;
    CDBErrorInfo::Add(record);
    return hr;
}

namespace
{
/// Keys a connection before its first read; an empty key leaves a plain file.
int ApplyKey(sqlite3* db, const std::string& key)
{
    if (key.empty())
        return SQLITE_OK;
    int rc = sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    // The page size belongs to the file's format and must be set before the first read.
    const std::string pageSize = "PRAGMA cipher_page_size = " + std::to_string(kPageSizeBytes);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, pageSize.c_str(), nullptr, nullptr, nullptr);
    return rc;
}
} // namespace

HRESULT CConnection::Open(const wxString& path, const wxString& password, std::shared_ptr<CConnection>& connection)
{
    connection.reset();
    wxString filePath = path;
    filePath.Replace(wxS("\\"), wxS("/"));
    if (filePath.empty())
        return RecordError(E_FAIL, wxS("No database file is named."), kGuidIDBInitialize);

    // SQLite would take an empty file for an empty database; a cost database is never empty, so an
    // empty file is a damaged or foreign one.
    if (wxFileName::FileExists(filePath) && wxFileName::GetSize(filePath) == 0)
        return RecordError(DB_SEC_E_AUTH_FAILED, wxS("Not a valid password, or the file is not a database."),
                           kGuidIDBInitialize, SQLITE_NOTADB);

    sqlite3* raw = nullptr;
    // Never create a file: a missing database is an error (a mistyped path must not leave an empty
    // database behind). One thread at a time uses a connection, so SQLite need not lock it on
    // every call.
    int rc = sqlite3_open_v2(filePath.utf8_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    unique_sqlite3 db(raw);
    if (rc != SQLITE_OK)
    {
        // SQLite takes paths up to its file system's length (made absolute first) and says only
        // that it cannot open a longer one.
        const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        // Not wxFileName: its working folder lookup gives up (and logs) in a very deep folder.
        std::error_code absoluteError;
        const std::filesystem::path fullPath = std::filesystem::absolute(std::string(filePath.utf8_str()), absoluteError);
        const size_t fullLength = absoluteError ? 0 : fullPath.native().size();
        if (vfs != nullptr && (rc & 0xFF) == SQLITE_CANTOPEN && fullLength >= static_cast<size_t>(vfs->mxPathname))
            return RecordError(E_FAIL,
                               wxString::Format(wxS("The path is longer than SQLite accepts (%d bytes)."), vfs->mxPathname),
                               kGuidIDBInitialize, SQLITE_CANTOPEN_FULLPATH);
        RecordError(E_FAIL, wxString::Format(wxS("Could not find or open the file '%s'."), filePath),
                    kGuidIDBInitialize, raw != nullptr ? sqlite3_extended_errcode(raw) : rc);
        return E_FAIL;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    const wxScopedCharBuffer keyText = password.utf8_str();
    std::string key(keyText.data(), keyText.length());
    rc = ApplyKey(db.get(), key);
    if (rc != SQLITE_OK)
        return RecordSqliteError(db.get(), rc, kGuidIDBInitialize);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMilliseconds);
    // Sized once, to the file as it is now: a cost database keeps its size over a session.
    std::error_code sizeError;
    const std::uintmax_t fileBytes = std::filesystem::file_size(std::string(filePath.utf8_str()), sizeError);
    const std::string cacheSize = "PRAGMA cache_size = -" + std::to_string(PageCacheKiB(sizeError ? 0 : fileBytes));
    sqlite3_exec(db.get(), cacheSize.c_str(), nullptr, nullptr, nullptr);

    // Reading the schema proves the key: a wrong key or a non-database file fails here.
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK)
    {
        rc = sqlite3_step(probe);
        if (rc == SQLITE_ROW)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK)
    {
        if ((rc & 0xFF) == SQLITE_NOTADB)
            return RecordError(DB_SEC_E_AUTH_FAILED, wxS("Not a valid password, or the file is not a database."),
                               kGuidIDBInitialize, SQLITE_NOTADB);
        return RecordSqliteError(db.get(), rc, kGuidIDBInitialize);
    }

    connection.reset(new CConnection());
    connection->m_db = std::move(db);
    connection->m_path = filePath;
    connection->m_key = std::move(key);
    return S_OK;
}

CConnection::~CConnection()
{
    explicit_bzero(m_key.data(), m_key.size());
}

HRESULT CConnection::Backup(const wxString& path)
{
    CDBErrorInfo::Clear();
    sqlite3* source = m_db.get();
    // Inside a transaction the copy would hold changes that are not committed.
    if (!sqlite3_get_autocommit(source))
        return RecordError(XACT_E_XTIONEXISTS,
                           wxS("A transaction is running on the database; its changes are not committed."),
                           kGuidIDBInitialize);
    wxString filePath = path;
    filePath.Replace(wxS("\\"), wxS("/"));
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(filePath.utf8_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    unique_sqlite3 copy(raw);
    if (rc == SQLITE_OK)
        rc = sqlite3_extended_result_codes(copy.get(), 1);
    if (rc == SQLITE_OK)
        rc = ApplyKey(copy.get(), m_key);
    // A copy that is not whole is thrown away by the caller: no journal, and the caller flushes.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy.get(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return RecordSqliteError(copy.get(), rc, kGuidIDBInitialize);
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source, "main");
    if (backup == nullptr)
        return RecordSqliteError(copy.get(), sqlite3_errcode(copy.get()), kGuidIDBInitialize);
    // All pages in one step: the source's read lock is held throughout, so no other commit can
    // land in the middle of the copy (the source's busy timeout applies to taking it).
    const int stepped = sqlite3_backup_step(backup, -1);
    // The finish keeps an I/O error of the step in the copy's connection, but not a lock that
    // the step could not take.
    rc = sqlite3_backup_finish(backup);
    if (rc != SQLITE_OK)
        return RecordSqliteError(copy.get(), rc, kGuidIDBInitialize);
    if (stepped != SQLITE_DONE)
        return RecordSqliteError(nullptr, stepped, kGuidIDBInitialize);
    rc = sqlite3_close(copy.release());
    if (rc != SQLITE_OK)
        return RecordSqliteError(nullptr, rc, kGuidIDBInitialize);
    return S_OK;
}

sqlite3_stmt* CConnection::FindCachedStatement(std::wstring_view key)
{
    auto found = m_cache.find(key);
    if (found == m_cache.end())
        return nullptr;
    sqlite3_stmt* statement = found->second.get();
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return statement;
}

sqlite3_stmt* CConnection::CacheStatement(std::wstring_view key, unique_stmt statement)
{
    sqlite3_reset(statement.get());
    if (m_cache.size() >= kStatementCacheSize)
        m_cache.clear();
    return m_cache.emplace(std::wstring(key), std::move(statement)).first->second.get();
}

HRESULT PrepareJet(sqlite3* db, const wxString& text, sqlite3_stmt*& statement)
{
    statement = nullptr;
    const std::string sql = CJetDialect::ToSqlite(text);
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, &statement, &tail);
    if (rc != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        statement = nullptr;
        return RecordSqliteError(db, rc, kGuidICommand);
    }
    if (!statement)
        return RecordError(DB_E_ERRORSINCOMMAND, wxS("The command text is empty."), kGuidICommand);
    // One statement per command, as Jet: text after it (other than a ";") is refused.
    for (; tail && *tail; ++tail)
    {
        if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';')
        {
            sqlite3_finalize(statement);
            statement = nullptr;
            return RecordError(DB_E_ERRORSINCOMMAND, wxS("Characters found after end of SQL statement."),
                               kGuidICommand);
        }
    }
    return S_OK;
}

HRESULT BindValues(sqlite3* db, sqlite3_stmt* statement, const std::vector<CDBValue>& params)
{
    const int markers = sqlite3_bind_parameter_count(statement);
    if (markers != static_cast<int>(params.size()))
        return RecordError(DB_E_PARAMNOTOPTIONAL,
                           wxString::Format(wxS("The statement has %d parameter markers but %d values were given."),
                                            markers, static_cast<int>(params.size())),
                           kGuidICommand);
    for (int i = 0; i < markers; ++i)
    {
        const CDBValue& value = params[static_cast<size_t>(i)];
        int rc = SQLITE_OK;
        switch (value.GetKind())
        {
        case CDBValue::Kind::Null:
            rc = sqlite3_bind_null(statement, i + 1);
            break;
        case CDBValue::Kind::Integer:
            rc = sqlite3_bind_int64(statement, i + 1, value.GetInteger());
            break;
        case CDBValue::Kind::Double:
            rc = sqlite3_bind_double(statement, i + 1, value.GetDouble());
            break;
        case CDBValue::Kind::Currency:
            rc = sqlite3_bind_double(statement, i + 1, static_cast<double>(value.GetInteger()) / 10000.0);
            break;
        case CDBValue::Kind::Date: {
            const std::string iso = FormatIsoDateTime(value.GetDouble());
            rc = sqlite3_bind_text(statement, i + 1, iso.c_str(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
            break;
        }
        case CDBValue::Kind::Text: {
            const std::string& utf8 = value.GetUtf8();
            rc = sqlite3_bind_text(statement, i + 1, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return RecordSqliteError(db, rc, kGuidICommand);
    }
    return S_OK;
}
} // namespace vh::db::detail
