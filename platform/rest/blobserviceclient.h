/**
 * @file blobserviceclient.h
 * @brief Client of the Blob service: containers and block blobs moved to and from files.
 */
#pragma once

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
     */
    CStorageResult PutBlockBlobFromFile(const std::string& containerName, const std::string& blobName,
                                        const std::string& localPath) const;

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
