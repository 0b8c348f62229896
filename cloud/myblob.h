/**
 * @file myblob.h
 * @brief The blob client of the cloud manager.
 *
 * `MyBlob` keeps the settings of one Blob service client (account, key, scheme, container,
 * local file, overwrite) and moves one file per call. Calls answer 0 or an error code of MyStorageError / an HTTP status.
 *
 * Ownership and threads: one object per client, used on one thread; not copyable.
 */
#pragma once

#include <cstddef>
#include <memory>

#include <wx/string.h>

#include "cloud/storagesettings.h"
#include "rest/storageresult.h"

/// The answer of a conditional blob write or delete whose blob is no longer the one seen.
constexpr int kStorageBlobChanged = 412;

/// Longest blob name, in UTF-8 bytes, that the transfers accept.
constexpr std::size_t kMaxBlobNameBytes = 1023;

/**
 * @brief Whether a blob name can be sent and stored as it stands: not empty, at most
 *        kMaxBlobNameBytes in UTF-8, and without "\", which the service stores as "/" (so "a\b"
 *        would overwrite the blob "a/b"). The exchange's names (RowKey and version) pass.
 */
bool IsStorableBlobName(const wxString& blobName);

/**
 * @brief Blob client that uploads LocalFile as a block blob and fetches a blob into LocalFile.
 */
class MyBlob
{
public:
    MyBlob();
    ~MyBlob();
    MyBlob(const MyBlob&) = delete;
    MyBlob& operator=(const MyBlob&) = delete;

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
    /**
     * @brief Sets the container of the next calls.
     * @return 0, or kStorageBadArgument for a name the service cannot accept (3 to 63 lower-case
     *         letters, digits and single hyphens, beginning with a letter or digit)
     */
    int SetContainerName(const wxString& containerName);
    /// @return the container of the next calls
    const wxString& GetContainerName() const { return m_containerName; }
    /// @brief Sets the local file that PutBlob reads and GetBlob writes. @return 0
    int SetLocalFile(const wxString& localFile);
    /// @return the local file of the next calls
    const wxString& GetLocalFile() const { return m_localFile; }
    /// @brief @param[in] overwrite 1: GetBlob replaces an existing LocalFile; 0: it fails instead @return 0
    int SetOverwrite(int overwrite);

    /**
     * @brief Uploads LocalFile as the block blob @p blobName of the container.
     * @return 0 or an error code; kStorageBadArgument, with no request, for a name that
     *         IsStorableBlobName refuses
     */
    int PutBlob(const wxString& blobName);
    /**
     * @brief Uploads LocalFile as PutBlob does, but only while the blob is as it was seen: no
     *        blob of that name when @p seenETag is empty, otherwise the blob with that ETag. The
     *        service checks this when it commits the blob, after the whole file has arrived.
     * @return 0 (GetLastETag then gives the stored blob's ETag); kStorageBlobChanged when another
     *         writer stored or removed the blob meanwhile (nothing stored); or another error code
     */
    int PutBlobIfUnchanged(const wxString& blobName, const wxString& seenETag);
    /**
     * @brief Reads the current ETag of the blob @p blobName (no bytes move; LocalFile is not used).
     * @param[out] etag its ETag, or empty when no blob of that name exists
     * @return 0, or an error code
     */
    int GetBlobETag(const wxString& blobName, wxString& etag);
    /**
     * @brief Deletes the blob @p blobName, but only while it has the ETag @p etag, so a blob that
     *        another writer stored over it stays (LocalFile is not used).
     * @return 0; kStorageBlobChanged when the blob has another ETag; 404 when there is none; or
     *         another error code
     */
    int DeleteBlobIfUnchanged(const wxString& blobName, const wxString& etag);
    /**
     * @brief Fetches the blob @p blobName into LocalFile; LocalFile is untouched unless the whole
     *        blob arrived.
     * @return 0 or an error code; kStorageBadArgument, with no request, for a name that
     *         IsStorableBlobName refuses
     */
    int GetBlob(const wxString& blobName);

    /// @return the ETag of the blob that the last successful PutBlobIfUnchanged stored
    const wxString& GetLastETag() const { return m_lastETag; }
    /// @return the text of the last error, empty after a success; never holds the key
    const wxString& GetLastError() const { return m_lastError; }
    /// @return the cause of the last failure in a short text for the user, empty after a success
    const wxString& GetLastCause() const { return m_lastCause; }
    /// @return why the last request got no answer (None after a success or a service's answer)
    StorageFailureKind GetLastFailureKind() const { return m_lastFailureKind; }

private:
    struct Impl;

    int Fail(int code, const wxString& text);
    int FailWith(const CStorageResult& result);
    int CheckReady(bool needsLocalFile = true);
    int Succeed();

    std::unique_ptr<Impl> m_impl;
    wxString m_account;
    wxString m_accessKey;
    bool m_useHttps = true;
    CStorageSettings m_settings;
    bool m_overwrite = false;
    wxString m_containerName;
    wxString m_localFile;
    wxString m_lastETag;
    wxString m_lastError;
    wxString m_lastCause;
    StorageFailureKind m_lastFailureKind = StorageFailureKind::None;
};
