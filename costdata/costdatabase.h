/**
 * @file costdatabase.h
 * @brief One open cost database: a data source with one session, its version tables, statement
 *        execution and the error-record boxes.
 *
 * A database file is a SQLite file whose SQLCipher key is the database password (an empty
 * password opens a plain file). A path that contains ".udl" is a data link file that names the
 * database and its provider.
 *
 * Ownership: the connection owns its data source and session; closing releases the session,
 * then the data source. Thread rule: user-interface thread only.
 */
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "db/datasource.h"
#include "db/dbvalue.h"
#include "db/oledbtypes.h"
#include "db/session.h"

/// The one provider that the system names.
extern const wchar_t* const kJetProvider; // L"Microsoft.JET.OLEDB.4.0"

/// A connection to a cost database.
class CCostDatabase
{
public:
    /**
     * @brief Opens the data source and its session (releases what was held first).
     * @param[in] path the database file, or a ".udl" data link file
     * @param[in] password the database password; empty for a plain file
     * @return true when both are open; false, silently, otherwise
     */
    bool Open(const wxString& path, const wxString& password);

    /**
     * @brief Opens the data source only.
     * @param[in] path the database file, or a ".udl" data link file (provider and password unused)
     * @param[in] provider the provider; empty stands for "Microsoft.JET.OLEDB.4.0"
     * @param[in] password the database password
     * @return true when the data source is initialised
     */
    bool OpenDataSource(const wxString& path, const wxString& provider, const wxString& password);

    /// @brief Releases the session, then the data source.
    void Close();

    /// @return true when the data source and the session are open.
    bool IsOpen() const { return m_dataSource.IsOpen() && m_session.IsOpen(); }

    /// @return the database file that is open ("/" as separator; for a data link file, the
    ///         database that it names); empty when closed
    wxString GetDatabasePath() const { return m_dataSource.GetDatabasePath(); }

    /**
     * @brief Writes a backup of the open database: one committed state, with the database's key,
     *        written under a partial name beside @p path and renamed over it when whole (a file
     *        of that name is replaced), mode 0600. A failed backup leaves no file behind.
     * @param[in] path the backup file
     * @param[out] reason why it failed, for the user (e.g. "The disk is full.")
     * @return true when @p path holds the backup
     */
    bool Backup(const wxString& path, wxString& reason) const;

    /// @return the text of VERSIONE's Versione; "-" when it cannot be read; "" for no row or NULL.
    wxString GetDbVersion();

    /// @return the newest Versione of VERSIONI TABELLE; "-" when none, empty or unreadable.
    wxString GetTablesVersion();

    /**
     * @brief Records a shared version: inserts a VERSIONI TABELLE row, unless a row of the same
     *        VERSIONE text is there already (one row per version, which keeps its first texts),
     *        and sets VERSIONE to the current version with its last part replaced by @p version.
     *        Both statements run in one transaction of their own (all or nothing); when the
     *        caller holds a transaction already, they run inside it and the update is skipped
     *        when the insert failed.
     * @return true when both statements succeeded (and, in a transaction of its own, were committed)
     */
    bool AddVersion(wxString version, wxString blobStruttura, wxString blobPrezzi, wxString blobCamera);

    /**
     * @brief The initialisation string for a database file.
     *
     * "Provider=" + provider + ";Data Source=" + path, then ";Jet OLEDB:Database Password=" +
     * password when the password is not empty. A value with ";", quotes or outer blanks is put
     * between double quotes (CConnectionString::QuoteValue) so it cannot change another key.
     */
    static wxString BuildConnectionString(const wxString& path, const wxString& provider, const wxString& password);

    CDataSource m_dataSource; ///< the initialised data source
    CSession m_session;       ///< the one session on it
};

/**
 * @brief Runs one statement that returns no rows.
 * @param[in] session a copy of a connection's session
 * @param[in] sql the statement (Jet dialect)
 * @return true when it was prepared and executed (also when it changed no row)
 */
bool ExecuteSql(CSession session, const wxString& sql);

/**
 * @brief Runs one statement with values bound to its "?" markers.
 * @param[in] session a copy of a connection's session
 * @param[in] sql the statement (Jet dialect), one "?" per value
 * @param[in] params the values, in marker order
 * @return true when it was prepared and executed
 */
bool ExecuteSql(CSession session, const wxString& sql, const std::vector<CDBValue>& params);

/**
 * @brief Runs one statement with values bound to its "?" markers and tells how many rows it
 *        changed, so a caller can tell an UPDATE that found its row from one that found none.
 * @param[out] rowsAffected the rows inserted, changed or deleted (0 when it failed)
 * @return true when it was prepared and executed
 */
bool ExecuteSql(CSession session, const wxString& sql, const std::vector<CDBValue>& params, std::int64_t& rowsAffected);

/**
 * @brief Why a cost database did not open, in the user's words: from the thread's error records
 *        of the failed open (taken, so none is left) and from what the path holds.
 * @param[in] path the path that was opened
 * @param[in] password the password it was opened with
 * @return one sentence, e.g. "The file is empty (0 bytes), so it is not a database."
 */
wxString DescribeOpenFailure(const wxString& path, const wxString& password);

/**
 * @brief Why the last data-access call failed, in the user's words: a busy, read-only or full
 *        database is named as such, anything else by SQLite's message. The thread's error
 *        records are taken, so none is left.
 * @return one sentence; empty when the thread has no record
 */
wxString TakeDatabaseFailureReason();

/**
 * @brief Shows the thread's data-access error records, one message box per line group:
 *        the result, then one box per record ("No OLE DB Error Information found" without any).
 * @param[in] hr the failing result; 0 shows no result box
 */
void AtlTraceErrorRecords(HRESULT hr);

/**
 * @brief Shows one formatted text in a box captioned "OLE DB Error Message" (OK, no icon).
 *
 * The text is cut to 2,047 characters.
 * @param[in] format a printf-style format; "%s" takes a wide text (const wchar_t*)
 */
void ReportOleDbError(const wchar_t* format, ...);
