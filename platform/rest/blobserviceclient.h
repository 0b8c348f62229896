/**
 * @file blobserviceclient.h
 * @brief Client of the Blob service: containers and block blobs moved to and from files.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rest/storageclientoptions.h"
#include "rest/storageresult.h"

class CStorageSharedKeyCredential;
namespace vh::rest::detail
{
class CHttpPipeline;
}

/// Options of CBlobServiceClient::GetBlobToFile.
struct CGetBlobOptions
{
    /// replace the local file when it exists; when false an existing file fails the call
    bool Overwrite = true;
};

/**
 * Conditions of a blob write or delete, checked by the service when it commits the change (for
 * an upload: once the whole body has arrived), so that a slow request never replaces what
 * another writer stored while it was on its way. Empty texts are no condition.
 */
struct CBlobConditions
{
    /// an ETag: only while the blob has it (a missing blob fails too)
    std::string IfMatch;
    /// "*": only where no blob of that name exists
    std::string IfNoneMatch;
};

/// What CBlobServiceClient::GetBlobProperties reads.
struct CBlobProperties
{
    /// the blob's current ETag, as the service sends it (with its quotes)
    std::string ETag;
    /// the blob's size in bytes
    std::uint64_t Size = 0;
};

/**
 * @brief The Blob service of one storage account.
 *
 * Thread rule: a client may be used from several threads at once; it holds no per-call state.
 * Not copyable (it owns its request pipeline); movable.
 */
class CBlobServiceClient
{
public:
    /**
     * @param[in] credential the account name and key that sign every request
     * @param[in] options scheme and transport; see CStorageClientOptions
     */
    explicit CBlobServiceClient(std::shared_ptr<CStorageSharedKeyCredential> credential,
                                CStorageClientOptions options = {});
    ~CBlobServiceClient();
    CBlobServiceClient(CBlobServiceClient&&) noexcept;
    CBlobServiceClient& operator=(CBlobServiceClient&&) noexcept;

    /// @brief Creates a container; fails with "ContainerAlreadyExists" when it exists.
    CStorageResult CreateContainer(const std::string& containerName) const;

    /// @brief Deletes a container and its blobs.
    CStorageResult DeleteContainer(const std::string& containerName) const;

    /**
     * @brief Stores a local file's bytes as a block blob, replacing a blob of that name.
     * @param[in] containerName the container (must exist)
     * @param[in] blobName the blob's name
     * @param[in] localPath the file to upload; a missing file fails with "ClientError" before any request
     * @param[in] conditions when they do not hold, nothing is stored: HTTP 412 "ConditionNotMet"
     *            (If-Match), or 409 "BlobAlreadyExists" (If-None-Match "*")
     * @return the stored blob's ETag
     */
    CStorageValueResult<std::string> PutBlockBlobFromFile(const std::string& containerName, const std::string& blobName,
                                                          const std::string& localPath,
                                                          const CBlobConditions& conditions = {}) const;

    /**
     * @brief Reads a blob's properties without its bytes (HEAD).
     * @return its ETag and size; a missing blob fails with HTTP 404 (the service sends no body,
     *         so the error code is the x-ms-error-code header's, "BlobNotFound", when it sends one)
     */
    CStorageValueResult<CBlobProperties> GetBlobProperties(const std::string& containerName,
                                                           const std::string& blobName) const;

    /**
     * @brief Deletes a blob.
     * @param[in] conditions when they do not hold, nothing is deleted (HTTP 412 "ConditionNotMet")
     * @return fails with HTTP 404 "BlobNotFound" when there is no such blob
     */
    CStorageResult DeleteBlob(const std::string& containerName, const std::string& blobName,
                              const CBlobConditions& conditions = {}) const;

    /**
     * @brief Fetches a blob into a local file. The bytes go to a sibling temporary file first and
     *        replace @p localPath only when the whole blob has arrived; a failure leaves
     *        @p localPath as it was. A missing blob fails with HTTP 404 "BlobNotFound".
     * @param[in] containerName the container
     * @param[in] blobName the blob's name
     * @param[in] localPath the file to write
     * @param[in] options see CGetBlobOptions
     */
    CStorageResult GetBlobToFile(const std::string& containerName, const std::string& blobName,
                                 const std::string& localPath, const CGetBlobOptions& options = {}) const;

private:
    std::shared_ptr<CStorageSharedKeyCredential> m_credential;
    std::string m_serviceUrl;
    std::unique_ptr<vh::rest::detail::CHttpPipeline> m_pipeline;
};
