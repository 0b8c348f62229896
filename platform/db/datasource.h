/**
 * @file datasource.h
 * @brief A data source: one database file opened through SQLCipher.
 *
 * A data source is made from an initialisation string (the keys Provider, Data Source and
 * "Jet OLEDB:Database Password") or from a data link file that holds one. The provider must be
 * "Microsoft.Jet.OLEDB.4.0" (any case). The data source is the database file, a SQLite file; the
 * database password is its SQLCipher key, and an empty or missing password opens a plain file.
 * A missing file, a file that is not a database, a wrong password or an unknown provider make
 * the open fail with an error record; nothing is created and nothing is written.
 *
 * Ownership: the data source holds one SQLite connection, shared with the sessions made on it;
 * the connection closes when the data source and its last session are gone.
 * Thread rule: one thread at a time, like the connection it holds.
 */
#pragma once

#include <memory>

#include <wx/string.h>

#include "db/oledbtypes.h"

namespace vh::db::detail
{
class CConnection;
}

/// An initialised data source, or an empty one.
class CDataSource
{
public:
    CDataSource() = default;
    ~CDataSource() = default;
    CDataSource(const CDataSource&) = delete;
    CDataSource& operator=(const CDataSource&) = delete;
    CDataSource(CDataSource&&) noexcept = default;
    CDataSource& operator=(CDataSource&&) noexcept = default;

    /**
     * @brief Opens the database that an initialisation string names (releases what was held).
     * @param[in] initString e.g. "Provider=Microsoft.JET.OLEDB.4.0;Data Source=Prezzi.mdb"
     * @return S_OK, or a failure with error records
     */
    HRESULT OpenFromInitializationString(const wxString& initString);

    /**
     * @brief Opens the database that a data link file names (releases what was held).
     * @param[in] path the ".udl" file
     * @return S_OK, or a failure with error records
     */
    HRESULT OpenFromFileName(const wxString& path);

    /// @brief Releases the data source; sessions made on it keep the connection alive.
    void Close();

    /// @return true when initialised.
    bool IsOpen() const { return static_cast<bool>(m_connection); }

    /// @return the path of the database file, empty when closed.
    wxString GetDatabasePath() const;

    /**
     * @brief Copies the database into a file as one committed state, with the database's key
     *        and page size (SQLite's online backup on this data source's connection: commits of
     *        other programs wait while it reads, or it waits for theirs).
     * @param[in] path an existing empty file, or none
     * @return S_OK; XACT_E_XTIONEXISTS while a transaction runs on the data source; otherwise a
     *         failure with an error record whose native error is SQLite's code (SQLITE_FULL for a
     *         full disk). After a failure the file may hold part of a copy.
     */
    HRESULT BackupTo(const wxString& path) const;

private:
    friend class CSession;
    std::shared_ptr<vh::db::detail::CConnection> m_connection;
};
