/**
 * @file mytable.h
 * @brief The stateful table client of the cloud manager.
 *
 * `MyTable` keeps the settings of one storage table client (account, key, scheme, table name,
 * query setting) and the state of its last request: the entities that the last listing or fetch
 * returned and the current entity, to which properties are added before it is written back.
 * Every operation is one request of the platform's table client and answers 0 or an error code
 * (an HTTP status when the service answered, otherwise one of the codes below); the last error's
 * text is kept for diagnostics and never holds the access key.
 *
 * Ownership and threads: one object per client, used on one thread; not copyable.
 */
#pragma once

#include <memory>
#include <string>

#include <wx/string.h>

#include "cloud/storagesettings.h"
#include "rest/storageresult.h"

/// Edm types of AddProperty, with the values the storage operations use.
enum MyTableEdmType
{
    kEdmDateTime = 2,
    kEdmInt32 = 5,
    kEdmString = 7,
};

/// Error codes of MyTable and MyBlob that are not HTTP statuses.
enum MyStorageError
{
    kStorageOk = 0,
    kStorageNotConfigured = 1001,   ///< no account or no key set
    kStorageNoCurrentEntity = 1002, ///< the operation needs a current entity and there is none
    kStorageBadArgument = 1003,     ///< an argument the service would refuse (empty name, bad index, type)
    kStorageValueTooLong = 1004,    ///< a string value whose UTF-8 form exceeds the value buffer
    kStorageTransport = 1005,       ///< no answer from the service (offline, refused, TLS failure)
    kStorageLocalFile = 1006,       ///< a local file could not be read or written
    kStorageTlsVerification = 1007, ///< the service's certificate or host name did not verify
};

/// The service's answer when a conditional write found the entity changed since it was read.
constexpr int kStorageEntityChanged = 412;

/**
 * @brief Table client of one storage account: a table, the entities a query or list found, and
 *        the current one of them, whose properties are read, set and written back.
 */
class MyTable
{
public:
    /// A client with nothing configured: no account, no key, HTTPS.
    MyTable();
    /**
     * @brief A short-lived client over HTTPS with the given credentials.
     * @param[in] account the storage account name
     * @param[in] accessKey the account's key (Base64 text)
     * @param[in] settings endpoints, trust and limits, as the manager read them at start
     */
    MyTable(const wxString& account, const wxString& accessKey, const CStorageSettings& settings);
    virtual ~MyTable();
    MyTable(const MyTable&) = delete;
    MyTable& operator=(const MyTable&) = delete;

    /// The table whose listing at start-up proves that the account answers; the start-up leaves
    /// it named on the main client, which never uses it for entity operations.
    static constexpr const char* kProbeTableName = "REMOTEOFFERKRV";

    /// @name Settings
    /// @{
    /// @brief Sets the storage account name. @return 0
    int SetAccount(const wxString& account);
    /// @brief Sets the account's access key (Base64 text); it never shows in an error text. @return 0
    int SetAccessKey(const wxString& accessKey);
    /// @brief Sets the scheme. @param[in] useHttps 1 HTTPS, 0 HTTP @return 0
    int SetUseHttps(int useHttps);
    /// @brief Sets endpoints, trust and limits (the defaults: public endpoints, system store). @return 0
    int SetSettings(const CStorageSettings& settings);
    /// @return 1 for HTTPS, 0 for HTTP
    int GetUseHttps() const;
    /// @return 0, or kStorageBadArgument for an empty name
    int SetTableName(const wxString& tableName);
    /// @return the table of the entity operations
    const wxString& GetTableName() const { return m_tableName; }
    /**
     * @brief Takes a configuration setting "Name=value"; only "QueryString=" is known.
     *
     * The query string is kept as given ("$filter=" followed by the filter with blanks as
     * "%20") and used by the next ListEntities.
     * @return 0, or kStorageBadArgument for an unknown setting
     */
    int Config(const wxString& setting);
    /// @return the query string the next ListEntities sends
    const wxString& GetQueryString() const { return m_queryString; }
    /// @}

    /// @name Requests
    /// @{
    /// Lists the account's tables, calling FireTable once per table name.
    int QueryTables();
    /// Lists the table's entities that the query string selects; the first becomes current.
    int ListEntities();
    /// Fetches one entity, which becomes the current one (and the only one of the result).
    int GetEntity(const wxString& partitionKey, const wxString& rowKey);
    /**
     * @brief Inserts an entity with these keys and the properties added since the current entity
     *        was loaded; fails when it exists. The new entity becomes the current one.
     */
    int InsertEntity(const wxString& partitionKey, const wxString& rowKey);
    /// Writes the current entity back: its properties replace those of the same name.
    int UpdateEntity();
    /**
     * @brief Writes the current entity back as UpdateEntity does, but only while the stored
     *        entity is still the one that was read (or last written through this client).
     * @return 0; kStorageEntityChanged when another writer changed it in between, 404 when it
     *         was deleted (nothing written either way); or another error code
     */
    int UpdateEntityIfUnchanged();
    /// Deletes the entity with these keys, whatever its version.
    int DeleteEntity(const wxString& partitionKey, const wxString& rowKey);
    /**
     * @brief Deletes the current entity, but only while the stored entity is still the one that
     *        was read (or last written through this client).
     * @return 0; kStorageEntityChanged when another writer changed it (nothing deleted); or
     *         another error code
     */
    int DeleteEntityIfUnchanged();
    /// @}

    /// @name The current entity and the last result
    /// @{
    /**
     * @brief Adds a property to the current entity, replacing one of the same name.
     * @param[in] name the property name
     * @param[in] edmType kEdmDateTime, kEdmInt32 or kEdmString
     * @param[in] value the value as text (UTF-8 on the wire)
     * @return 0, or kStorageBadArgument for an unknown type, an empty name or an Int32 that is
     *         not a number
     */
    int AddProperty(const wxString& name, int edmType, const wxString& value);
    /// @return the number of entities of the last listing or fetch
    int GetEntityCount() const;
    /// @return 0, or kStorageBadArgument when @p index is not an entity of the last result
    int SetEntityIndex(int index);
    /// @return the current entity's RowKey, empty when there is none
    wxString GetEntityRowKey() const;
    /// @return the number of the current entity's properties (keys and time stamp excluded)
    int GetEntityPropertyCount() const;
    /// @return the name of property @p index, empty when out of range
    wxString GetEntityPropertyName(int index) const;
    /// @return the value text of property @p index, empty when out of range
    wxString GetEntityPropertyValue(int index) const;
    /// @return the text of the last error, empty after a success
    const wxString& GetLastError() const { return m_lastError; }
    /// @return the cause of the last failure in a short text for the user, empty after a success
    const wxString& GetLastCause() const { return m_lastCause; }
    /// @return why the last request got no answer (None after a success or a service's answer)
    StorageFailureKind GetLastFailureKind() const { return m_lastFailureKind; }
    /// @}

    /**
     * @brief Adds an Int32 property formatted "%d".
     * @return 0 or the error code of AddProperty
     */
    int AddIntProperty(const char* name, int value);
    /**
     * @brief Adds a String property in UTF-8; an empty value adds nothing.
     *
     * Every "&" of @p value becomes "-", in the caller's text too.
     * @return 0, kStorageValueTooLong when the UTF-8 form does not fit the value buffer, or the
     *         error code of AddProperty
     */
    int AddStringProperty(const char* name, wxString& value);

    /**
     * @brief Called once per table name during QueryTables.
     *
     * Sets the connected flag when the listed table is kProbeTableName.
     * @param[in] tableName the listed table's name
     * @return 0
     */
    virtual int FireTable(const wxString& tableName);

    /// Whether the storage answered at start (set by the start-up probe and by FireTable).
    bool m_bConnected = false;

    /// @return the number of requests that this process's storage clients have sent
    static long RequestCount();

private:
    struct Impl;

    int Fail(int code, const wxString& text);
    int FailWith(const CStorageResult& result);
    int Succeed();
    int CheckReady();
    /// CheckReady, and a table named.
    int CheckTable();
    /// CheckTable, and a current entity (with the version it was read at when @p versioned).
    int CheckCurrent(bool versioned);
    /// Merges the properties added since the current entity was read into it, under @p ifMatch.
    int MergeCurrent(std::string ifMatch);

    std::unique_ptr<Impl> m_impl;
    wxString m_account;
    wxString m_accessKey;
    bool m_useHttps = true;
    CStorageSettings m_settings;
    wxString m_tableName;
    wxString m_queryString;
    wxString m_lastError;
    wxString m_lastCause;
    StorageFailureKind m_lastFailureKind = StorageFailureKind::None;
};
