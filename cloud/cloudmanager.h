/**
 * @file cloudmanager.h
 * @brief The system's one client of the storage account.
 *
 * `CCloudManager` keeps the account's credentials (read at start from the encrypted file
 * "azure.cfg"), the company code that partitions every storage table, the main table client,
 * whose connected flag records whether the storage answered at start, and the blob client.
 *
 * Its operations never show a message and never throw: each answers with a result and the
 * calling command tells the user. Operations that refuse because no company code is set or the
 * storage did not answer at start send no request.
 *
 * Ownership and threads: the application object holds one manager for the whole run; every
 * operation runs on the user-interface thread, and the operations on the main table client must
 * not overlap.
 */
#pragma once

#include <chrono>

#include <wx/string.h>

#include "cloud/exchangeslots.h"
#include "cloud/myblob.h"
#include "cloud/mytable.h"
#include "cloud/remotestatusmessage.h"
#include "cloud/storagesettings.h"

/**
 * @brief Client of the storage account: exchange, version and status tables and blob transfers.
 */
class CCloudManager
{
public:
    /// Company code, account and key empty; clients created, not configured; not connected.
    CCloudManager();
    ~CCloudManager();
    CCloudManager(const CCloudManager&) = delete;
    CCloudManager& operator=(const CCloudManager&) = delete;

    /**
     * @brief Reads the credentials from "azure.cfg" (current directory), configures the clients
     *        and probes the storage. Only a successful probe makes the manager connected.
     *
     * The probe goes over HTTPS. Plain HTTP is used only when the settings ask for it
     * (VARNHOLT_STORAGE_USE_HTTPS=0); there is no fall-back, not even for an endpoint on this
     * machine, whose port any local process could hold: a peer that does not answer in TLS
     * leaves the manager not connected ("the storage does not answer over HTTPS").
     * The credentials are decrypted in memory; no file holds them. The storage settings
     * (endpoints, scheme, trust, network limits) are read here, once, and handed to every client
     * the manager makes. GetConnectionProblem then says why the manager is not connected.
     */
    void Init();

    /**
     * @brief Sets the company code to @p company formatted "%05d".
     * @param[in] company the company number
     */
    void SetCompany(int company);

    /**
     * @brief Moves a local file to the run's staging file "request.cfg" and stores it as a
     *        block blob. Once moved, the file is no longer at its local path whatever the result.
     * @param[in] localPath the file to upload
     * @param[in] blobName the blob's name
     * @param[in] container the container
     * @return true when the blob was stored
     */
    bool UploadBlob(const wxString& localPath, const wxString& blobName, const wxString& container);

    /**
     * @brief Fetches a blob into a staging file and then replaces the local file with it.
     * @param[in] localPath the file to replace ("\" and "/" both separate folders)
     * @param[in] blobName the blob's name
     * @param[in] container the container
     * @return true when the blob was fetched and the local file replaced; false leaves the local
     *         file untouched
     */
    bool DownloadBlob(const wxString& localPath, const wxString& blobName, const wxString& container);

    /**
     * @brief Records the shared version of a database in "VERSIONIDB".
     * @return true when the version entity was written
     */
    bool PublishDbVersion(const wxString& db, const wxString& versione, const wxString& blobCS,
                          const wxString& blobCamereM, const wxString& blobPrezzi);

    /**
     * @brief The shared version of a database.
     * @return the `versione` text of the database's current entity, or "-" when there is none
     */
    wxString ReadDbVersion(const wxString& db);

    /**
     * @brief Writes one status message into "STATUSIDREMOTEOFFER", creating or overwriting the
     *        entity of its RowKey. Every "&" of the message's texts becomes "-".
     * @return true when the entity and every property were written
     */
    bool WriteOfferStatus(RemoteStatusMessage& message);

    /**
     * @brief Stores a table's workbook as a blob and hands the slot to the other side.
     * @param[in] nomeDB the database file the table belongs to
     * @param[in] tabella the table's label
     * @param[in] tipoTabella the cloud slot, 1 to 9
     * @param[in] nomefile the local workbook file; it is moved away
     * @param[in] versione the slot's current version as decimal text
     * @param[in] admin true on the maker's workstation
     * @param[out] uploadedVersion when not null and the upload succeeded: the slot's new version
     * The blob (the slot's RowKey and the new version) is stored only while it is as it was
     * before the call took the entity, so of two workstations that upload the slot at once the
     * one told 0 owns the blob's content: a slower one's transfer that lands later stores nothing.
     * Nothing is locked on the storage for the upload's sake, so a workstation that stops
     * half-way blocks nobody; a blob it left is replaced by the slot's next upload.
     * @return 0 done; -1 no company code; -2 not connected; -300 the lock refuses, the slot's
     *         entity holds a version other than @p versione (one this database never took), or
     *         another workstation changed the slot's entity or stored its blob during the call
     *         (nothing written to the entity, and a blob this call stored is removed unless the
     *         other stored over it); -100 the blob upload or an entity write failed: an entity
     *         that existed before stays as it was, one that the call made is removed (with the
     *         blob this call stored)
     */
    int UploadExchange(const wxString& nomeDB, const wxString& tabella, int tipoTabella, const wxString& nomefile,
                       const wxString& versione, bool admin, wxString* uploadedVersion = nullptr);

    /**
     * @brief Fetches a slot's workbook and locks the slot for this side.
     * @param[in] localPath the file the workbook replaces
     * @param[in] blobName the slot's RowKey followed by its version text
     * @param[in] admin true on the maker's workstation
     * @return 0 done; -1 blob not fetched, no company code, no entity with that blob name or
     *         update failed (also when the entity changed after it was listed: then nothing is
     *         written); -2 not connected (the workbook has been fetched); -404 the storage has no
     *         such blob (nothing written)
     */
    int DownloadExchange(const wxString& localPath, const wxString& blobName, bool admin);

    /**
     * @brief Hands a database back to the other side when the version it offered is gone from the
     *        storage: every slot of the database in this side's waiting or lock state goes to the
     *        other side's lock state (3 for the company, 2 for the maker), its version unchanged,
     *        so the other side, whose database holds that version, can upload it again. Each
     *        entity is written only while it is as read.
     * @return 0 done; -2 no company code or not connected; -300 another workstation changed a
     *         slot meanwhile; -100 a request failed (GetLastFailure says why); slots written
     *         before a failure stay written
     */
    int HandBackExchange(const wxString& dbName, bool admin);

    /**
     * @brief Whether a version waits for this workstation.
     * @param[in] rowKey the slot's RowKey (ignored when @p anyRow)
     * @param[in] anyRow true: any slot of the company
     * @param[in] admin true on the maker's workstation (waiting state 4, else 0)
     * @return anyRow: "-100" when one waits, else "0"; otherwise the waiting `versione` or "0"
     */
    wxString GetRemoteVersion(const wxString& rowKey, bool anyRow, bool admin);

    /**
     * @brief The exchange state of a database's first exchange entity.
     * @return its `bloccato`; -1 no company code, not connected or no `bloccato`; -100 no entity;
     *         0 when the entity could not be read back
     */
    int GetLockState(const wxString& dbName);

    /**
     * @brief The exchange entities of every slot of a database, read with one listing, so that
     *        the slots are judged together (display, download offer, start-up notice, upload retry).
     * @param[in] dbName the database file ("Prezzi.mdb" or "Macchine.mdb"), the entities' `NomeDB`
     * @return the slots that have an entity; `listed` false (no request when there is no company
     *         code or no connection) when nothing could be read: GetLastFailure says why
     */
    ExchangeSlots GetExchangeSlots(const wxString& dbName);

    /**
     * @brief The version of a table (by its label) or of a database (by its file name).
     * @return the first matching entity's `versione`; -1 no company code, not connected, no or
     *         empty `versione`; -100 no entity; 0 when the entity could not be read back
     */
    int GetTableVersion(const wxString& name, bool byDb);

    /**
     * @brief Sends one mail with the company's SMTP settings from the table "MAILCONFIG".
     * @param[in] to recipient list; empty: nothing happens
     * @param[in] bcc blind-copy list
     * @param[in] body message text
     * @param[in] subject subject
     * @param[in] cc copy list
     * @return 0 when the server accepted the message; kSendMailNoRecipient when @p to is empty
     *         (nothing read, nothing sent); the table client's code when the settings entity
     *         could not be read (404 when there is none; nothing sent); otherwise the mailer's
     *         code (SMTPMail::SendMessage). The callers need not look at it.
     */
    int SendMail(const wxString& to, const wxString& bcc, const wxString& body, const wxString& subject,
                 const wxString& cc);

    /// Result of SendMail for an empty recipient list.
    static constexpr int kSendMailNoRecipient = -1;

    /// the company number as five zero-padded digits; empty until SetCompany
    wxString m_strCompanyCode;
    /// the main table client; its m_bConnected is the manager's connected flag
    MyTable m_table;
    /// the blob client of the transfers
    MyBlob m_blob;
    /// the storage account's name
    wxString m_strAccount;
    /// the account's access key; never shown or logged
    wxString m_strAccessKey;

    /**
     * @return empty when the start-up probe connected (or before Init); otherwise why the
     *         manager is not connected,
     *         in a short text for the user ("azure.cfg was not found", "the storage did not
     *         answer", "the storage refused the account key (403 AuthenticationFailed)", "this
     *         computer's clock is 62 minutes off the storage's time"...)
     */
    wxString GetConnectionProblem() const;

    /**
     * @return empty when "azure.cfg" gave an account and a key; otherwise what is wrong with that
     *         file (missing, unreadable, damaged or written with another pass phrase, no account,
     *         no key): the start-up tells the user at once
     */
    const wxString& GetCredentialsProblem() const { return m_credentialsProblem; }

    /**
     * @return the cause of the last failed operation of the manager, for the user ("the storage
     *         did not answer", "the transfer stalled", the service's status and error code, "the
     *         disk is full", …); empty after an operation that succeeded (every operation clears
     *         it when it starts). Never holds the access key.
     */
    wxString GetLastFailure() const;

    /// @return the storage settings read by Init (the defaults before it)
    const CStorageSettings& GetSettings() const { return m_settings; }

private:
    /// The three answers of reading one property of one entity.
    enum class PropertyRead
    {
        Found,
        Missing,
        EntityUnreadable,
        NoEntity, ///< the listing found nothing
    };

    /// The outcomes of storing a workbook as a blob.
    enum class BlobPut
    {
        Stored,
        Changed, ///< a conditional upload found the blob no longer as seen: nothing stored
        Failed,
    };

    /**
     * @brief UploadBlob's work: moves the file to the staging file and stores it.
     * @param[in] seenETag null: whatever the blob holds; otherwise only while the blob is as seen
     *            (empty: no blob of that name), see MyBlob::PutBlobIfUnchanged
     */
    BlobPut PutStagedBlob(const wxString& localPath, const wxString& blobName, const wxString& container,
                          const wxString* seenETag);

    /// @return the whole time one operation of the manager may take
    std::chrono::milliseconds OperationBudget() const;
    /// @return the part of an operation's time kept for cleaning up after a failure
    std::chrono::milliseconds CleanupReserve() const;

    /// IsReady, noting the cause as the last failure when it is not.
    bool CheckReady();
    /// @brief Starts an operation: no failure is known yet.
    void BeginOperation() { m_lastFailure.clear(); }
    bool IsReady() const;
    /// Notes @p cause as the last failure and answers @p result.
    template <class Result>
    Result Failed(Result result, const wxString& cause)
    {
        m_lastFailure = cause;
        return result;
    }
    int ListOnMainTable(const wxString& tableName, const wxString& filter);
    PropertyRead ReadEntityProperty(const wxString& rowKey, const wxString& name, wxString& value);
    /// Lists the exchange entities that @p filter selects and reads one property of the first.
    PropertyRead ReadFirstListedProperty(const wxString& filter, const wxString& name, wxString& value);

    CStorageSettings m_settings;
    wxString m_credentialsProblem;
    wxString m_connectionProblem;
    wxString m_lastFailure;
    /// the blob client's answer to the last blob fetch (0, the service's status, or its own code)
    int m_lastBlobStatus = 0;
};
