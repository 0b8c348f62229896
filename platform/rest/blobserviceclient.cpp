/*
 * Maps each Blob service operation onto one HTTP request sent through a pipeline that the
 * constructor assembles. The pipeline holds a headers policy carrying the service version, a
 * shared-key signing policy, and the transport from the options, or a curl transport when none is
 * given. Each method builds the URL from the service URL and the percent-encoded names, adds
 * conditions or file bodies, and sends. It then turns the response into a result, naming the
 * statuses that count as success. A CStorageException thrown by a local check or by the pipeline
 * is caught in the same method and returned as a failed result.
 */
#include "rest/blobserviceclient.h"

#include <charconv>
#include <filesystem>

#include "core/filereplacement.h"

#include "rest/detail/curltransport.h"
#include "rest/detail/httppipeline.h"
#include "rest/detail/sharedkeypolicy.h"
#include "rest/storagecredential.h"
#include "rest/storageendpoint.h"
#include "rest/detail/storageheaderspolicy.h"
#include "rest/detail/storageresponse.h"
#include "rest/detail/urlencoding.h"

using vh::rest::detail::CCurlTransport;
using vh::rest::detail::CHttpPipeline;
using vh::rest::detail::CHttpPolicy;
using vh::rest::detail::CHttpRequest;
using vh::rest::detail::CHttpResponse;
using vh::rest::detail::CHttpTransport;
using vh::rest::detail::CSharedKeyPolicy;
using vh::rest::detail::CStorageException;
using vh::rest::detail::CStorageHeadersPolicy;
using vh::rest::detail::LocalWriteFailure;
using vh::rest::detail::MakeStorageResult;
using vh::rest::detail::PercentEncode;

namespace
{
/// The Blob service version that the requests speak.
constexpr char BlobServiceVersion[] = "2021-08-06";

// The success status of each call: 200 for HEAD and GET, 201 for creating a container or storing a
// blob, 202 for both deletes.
constexpr long StatusOk = 200;
constexpr long StatusCreated = 201;
constexpr long StatusAccepted = 202;

// The container name is encoded whole, so a "/" in it cannot reach into a blob path.
std::string ContainerUrl(const std::string& serviceUrl, const std::string& container)
{
    return serviceUrl + "/" + PercentEncode(container);
}

// An empty field adds no header; both conditions may be sent together.
void SetConditions(CHttpRequest& request, const CBlobConditions& conditions)
{
    if (!conditions.IfMatch.empty())
        request.SetHeader("If-Match", conditions.IfMatch);
    if (!conditions.IfNoneMatch.empty())
        request.SetHeader("If-None-Match", conditions.IfNoneMatch);
}

// Copies only the status part of a result into a typed one, leaving Value default-constructed;
// callers fill Value only on success.
template <class T>
CStorageValueResult<T> Typed(const CStorageResult& result)
{
    CStorageValueResult<T> typed;
    static_cast<CStorageResult&>(typed) = result;
    return typed;
}

// Example: blob "dir/sub/file" in container "c" gives serviceUrl + "/c/dir/sub/file".
std::string BlobUrl(const std::string& serviceUrl, const std::string& container, const std::string& blob)
{
    // A blob name's slashes are its virtual folders and stay as they are.
    return ContainerUrl(serviceUrl, container) + "/" + PercentEncode(blob, "/");
}

} // namespace

// m_serviceUrl is built from m_credential, which works only because m_credential is declared first
// and so is initialized first. The credential must be non-null.
CBlobServiceClient::CBlobServiceClient(std::shared_ptr<CStorageSharedKeyCredential> credential,
                                       CStorageClientOptions options)
    : m_credential(std::move(credential)),
      m_serviceUrl(
          GetStorageServiceUrl(StorageService::Blob, m_credential->AccountName(), options.UseHttps, options.Endpoint))
{
    std::vector<std::unique_ptr<CHttpPolicy>> policies;
    policies.push_back(std::make_unique<CStorageHeadersPolicy>(BlobServiceVersion));
    policies.push_back(std::make_unique<CSharedKeyPolicy>(m_credential, StorageService::Blob));
    std::shared_ptr<CHttpTransport> transport = options.Transport;
    // Without a given transport, a curl transport is built from options.Curl.
    if (!transport)
        transport = std::make_shared<CCurlTransport>(options.Curl);
    m_pipeline = std::make_unique<CHttpPipeline>(std::move(policies), std::move(transport));
}

// Defaulted here, where CHttpPipeline is a complete type, as the unique_ptr's destructor requires;
// the header only declares it.
CBlobServiceClient::~CBlobServiceClient() = default;
CBlobServiceClient::CBlobServiceClient(CBlobServiceClient&&) noexcept = default;
CBlobServiceClient& CBlobServiceClient::operator=(CBlobServiceClient&&) noexcept = default;

CStorageResult CBlobServiceClient::CreateContainer(const std::string& containerName) const
{
    try
    {
        // The restype=container query addresses the container itself rather than a blob.
        CHttpRequest request("PUT", ContainerUrl(m_serviceUrl, containerName) + "?restype=container");
        return MakeStorageResult(m_pipeline->Send(request), {StatusCreated});
    }
    catch (const CStorageException& error)
    {
        return MakeStorageResult(error);
    }
}

CStorageResult CBlobServiceClient::DeleteContainer(const std::string& containerName) const
{
    try
    {
        CHttpRequest request("DELETE", ContainerUrl(m_serviceUrl, containerName) + "?restype=container");
        return MakeStorageResult(m_pipeline->Send(request), {StatusAccepted});
    }
    catch (const CStorageException& error)
    {
        return MakeStorageResult(error);
    }
}

CStorageValueResult<std::string> CBlobServiceClient::PutBlockBlobFromFile(const std::string& containerName,
                                                                          const std::string& blobName,
                                                                          const std::string& localPath,
                                                                          const CBlobConditions& conditions) const
{
    try
    {
        std::error_code error;
        // A missing path or a directory fails here, before any request is sent.
        if (!std::filesystem::is_regular_file(localPath, error))
            throw CStorageException("ClientError", "the file to upload does not exist: " + localPath,
                                    StorageFailureKind::LocalFile);
        // The size is read once, up front, and becomes the upload's length through SetBodyFile.
        const auto size = std::filesystem::file_size(localPath, error);
        if (error)
            throw CStorageException("ClientError", "cannot read the size of the file to upload: " + localPath,
                                    StorageFailureKind::LocalFile);
        CHttpRequest request("PUT", BlobUrl(m_serviceUrl, containerName, blobName));
        request.SetHeader("x-ms-blob-type", "BlockBlob");
        request.SetHeader("Content-Type", "application/octet-stream");
        SetConditions(request, conditions);
        request.SetBodyFile(localPath, size);
        const CHttpResponse response = m_pipeline->Send(request);
        auto result = Typed<std::string>(MakeStorageResult(response, {StatusCreated}));
        // The ETag is read only after a 201; a failed result keeps an empty Value.
        if (result)
            result.Value = response.Header("etag");
        return result;
    }
    catch (const CStorageException& error)
    {
        return Typed<std::string>(MakeStorageResult(error));
    }
}

CStorageValueResult<CBlobProperties> CBlobServiceClient::GetBlobProperties(const std::string& containerName,
                                                                           const std::string& blobName) const
{
    try
    {
        CHttpRequest request("HEAD", BlobUrl(m_serviceUrl, containerName, blobName));
        const CHttpResponse response = m_pipeline->Send(request);
        auto result = Typed<CBlobProperties>(MakeStorageResult(response, {StatusOk}));
        if (result)
        {
            result.Value.ETag = response.Header("etag");
            const std::string length = response.Header("content-length");
            // Size keeps 0 when content-length is absent or does not start with digits, and the
            // result still counts as success.
            std::from_chars(length.data(), length.data() + length.size(), result.Value.Size);
        }
        return result;
    }
    catch (const CStorageException& error)
    {
        return Typed<CBlobProperties>(MakeStorageResult(error));
    }
}

CStorageResult CBlobServiceClient::DeleteBlob(const std::string& containerName, const std::string& blobName,
                                              const CBlobConditions& conditions) const
{
    try
    {
        CHttpRequest request("DELETE", BlobUrl(m_serviceUrl, containerName, blobName));
        SetConditions(request, conditions);
        return MakeStorageResult(m_pipeline->Send(request), {StatusAccepted});
    }
    catch (const CStorageException& error)
    {
        return MakeStorageResult(error);
    }
}

CStorageResult CBlobServiceClient::GetBlobToFile(const std::string& containerName, const std::string& blobName,
                                                 const std::string& localPath, const CGetBlobOptions& options) const
{
    try
    {
        std::error_code error;
        // With Overwrite false, an existing local file fails the call before any request.
        if (!options.Overwrite && std::filesystem::exists(localPath, error))
            throw CStorageException("ClientError", "the local file exists: " + localPath,
                                    StorageFailureKind::LocalFile);
        // The body is written to PartialPath and moved to localPath only by Commit.
        CFileReplacement replacement(localPath);
        if (!replacement.Create())
            throw CStorageException("ClientError", "cannot write the download file: " + replacement.Error(),
                                    LocalWriteFailure(replacement.ErrorNumber()));
        CHttpRequest request("GET", BlobUrl(m_serviceUrl, containerName, blobName));
        request.SetResponseBodyFile(replacement.PartialPath());
        CStorageResult result = MakeStorageResult(m_pipeline->Send(request), {StatusOk});
        // Commit runs only on success; when the move fails, the successful download becomes a
        // ClientError.
        if (result && !replacement.Commit())
            throw CStorageException("ClientError",
                                    "cannot move the download to " + localPath + ": " + replacement.Error(),
                                    LocalWriteFailure(replacement.ErrorNumber()));
        return result;
    }
    catch (const CStorageException& error)
    {
        // This catch, unlike those of the other methods, adds the container and blob name to the
        // result.
        return MakeStorageResult(error, "blob " + containerName + "/" + blobName);
    }
}
