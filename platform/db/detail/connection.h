/**
 * @file connection.h
 * @brief Internal to the data-access layer: the SQLite connection shared by a data source and
 *        its sessions, the statement cache and the error-record helpers. Not for use elsewhere.
 */
#pragma once

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "db/dbvalue.h"
#include "db/oledbtypes.h"
#include "db/rowset.h"

namespace vh::db::detail
{
/// Closes a connection; statements must be finalised first.
struct CDatabaseCloser
{
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using unique_sqlite3 = std::unique_ptr<sqlite3, CDatabaseCloser>;
/// A prepared statement, finalised by its owner.
using unique_stmt = std::unique_ptr<sqlite3_stmt, CStatementDeleter>;

/// How long a statement waits for another connection's lock before it fails.
constexpr int kBusyTimeoutMilliseconds = 2000;

/// Most statements kept prepared for ExecuteSql; the cache is emptied when full.
constexpr std::size_t kStatementCacheSize = 32;

/// The cost databases' page size; a keyed file is opened with the same cipher page size.
constexpr int kPageSizeBytes = 4096;

/// @name Interface ids named in error records (registry form)
/// @{
extern const wchar_t* const kGuidIDBInitialize;
extern const wchar_t* const kGuidIDataInitialize;
extern const wchar_t* const kGuidICommand;
extern const wchar_t* const kGuidIRowset;
extern const wchar_t* const kGuidITransaction;
extern const wchar_t* const kGuidITransactionLocal;
extern const wchar_t* const kGuidIOpenRowset;
/// @}

/// Source named in the layer's error records.
extern const wchar_t* const kErrorSource;

/**
 * @brief Leaves an error record for a failed SQLite call.
 * @param[in] db the connection (for its message); may be null
 * @param[in] rc the SQLite result code
 * @param[in] guid the interface that failed
 * @return the HRESULT that stands for @p rc
 */
HRESULT RecordSqliteError(sqlite3* db, int rc, const wchar_t* guid);

/**
 * @brief Leaves an error record with the layer's own text.
 * @param[in] nativeError the SQLite code the failure comes down to, 0 when none
 * @return @p hr
 */
HRESULT RecordError(HRESULT hr, const wxString& description, const wchar_t* guid, int nativeError = 0);

/// @return the HRESULT that stands for a SQLite result code.
HRESULT HresultFromSqlite(int rc);

/// One open database file.
class CConnection
{
public:
    /**
     * @brief Opens and checks a database file.
     * @param[in] path the file (backslashes are taken as separators)
     * @param[in] password the SQLCipher key; empty for a plain file
     * @param[out] connection the connection when it opened
     * @return S_OK, or a failure with an error record
     */
    static HRESULT Open(const wxString& path, const wxString& password, std::shared_ptr<CConnection>& connection);

    ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    /// @return the SQLite handle.
    sqlite3* Handle() const { return m_db.get(); }

    /// @return the database file's path.
    const wxString& Path() const { return m_path; }

    /**
     * @brief Writes one committed state of the database into a file through SQLite's online
     *        backup, keyed and paged as the database is, so the copy opens as the database does.
     * @param[in] path an existing empty file, or none (backslashes are taken as separators)
     * @return S_OK; XACT_E_XTIONEXISTS while a transaction runs on this connection; a failure with
     *         an error record otherwise (the file may then hold part of a copy)
     */
    HRESULT Backup(const wxString& path);

    /**
     * @brief The statement kept prepared for a text, reset and without bindings.
     * @param[in] key the statement's text as the system wrote it (not converted, so a repeated
     *            statement costs no conversion)
     * @return the statement, which stays in the cache; null when none is kept
     */
    sqlite3_stmt* FindCachedStatement(std::wstring_view key);

    /// @brief Keeps a statement prepared for its text (finalised with the connection).
    /// @return the statement, still owned by the cache
    sqlite3_stmt* CacheStatement(std::wstring_view key, unique_stmt statement);

private:
    /// Looks texts up without making a key string of them.
    struct CKeyHash
    {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view key) const noexcept { return std::hash<std::wstring_view>()(key); }
    };

    CConnection() = default;
    // Statements are declared after the connection, so they are finalised before it closes.
    unique_sqlite3 m_db;
    wxString m_path;
    // The key again, for the backup's connection: SQLCipher cannot copy between keys.
    std::string m_key;
    std::unordered_map<std::wstring, unique_stmt, CKeyHash, std::equal_to<>> m_cache;
};

/**
 * @brief Prepares exactly one statement of the Jet dialect.
 * @return S_OK, or a failure with an error record (also for an empty text or a second statement)
 */
HRESULT PrepareJet(sqlite3* db, const wxString& text, sqlite3_stmt*& statement);

/**
 * @brief Binds values to the "?" markers of a statement.
 * @return S_OK, or DB_E_PARAMNOTOPTIONAL / a failure with an error record
 */
HRESULT BindValues(sqlite3* db, sqlite3_stmt* statement, const std::vector<CDBValue>& params);
} // namespace vh::db::detail
