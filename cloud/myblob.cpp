/*
 * Wraps the Blob service client for the uploads, downloads, conditional writes and deletes of one
 * container. The account, key, HTTPS and settings setters store their value and drop the cached
 * client, so the next CheckReady builds a new client from the current values; the container name
 * and local file do not touch the client. Each operation calls the service through CallStorage and
 * records its outcome through Succeed, Fail or FailWith, so m_lastError, m_lastCause and
 * m_lastFailureKind describe only the most recent call. A refused condition is returned as
 * kStorageBlobChanged rather than as the service's code.
 */
#include "cloud/myblob.h"

#include "cloud/mytable.h"
#include "cloud/serviceclientfactory.h"
#include "cloud/storagefailure.h"
#include "cloud/storageresultcode.h"
#include "cloud/detail/storagecall.h"
#include "rest/blobserviceclient.h"

using vh::cloud::detail::CallStorage;

namespace
{
/// Longest container name the Blob service accepts.
constexpr std::size_t kMaxContainerNameChars = 63;
/// Shortest container name the Blob service accepts.
constexpr std::size_t kMinContainerNameChars = 3;

bool IsValidContainerName(const wxString& name)
{
    // The name must have 3 to 63 characters, checked before the per-character loop.
    if (name.length() < kMinContainerNameChars || name.length() > kMaxContainerNameChars)
        return false;
    // previous starts as '-', so a leading hyphen is refused by the same rule as a doubled one:
    // "-ab" and "a--b" both fail, while "my-box" passes.
    wxUniChar previous = '-';
    for (wxString::const_iterator it = name.begin(); it != name.end(); ++it)
    {
        const wxUniChar c = *it;
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && !(c == '-' && previous != '-'))
            return false;
        previous = c;
    }
    // A trailing hyphen is refused here, because the loop only looks backward.
    return name.Last() != '-';
}

int CodeOf(const CStorageResult& result)
{
    return StorageErrorCode(result, kStorageLocalFile);
}

constexpr long kStorageHttpNotFound = 404;
constexpr long kStorageHttpConflict = 409;
constexpr long kStorageHttpPreconditionFailed = 412;

/// Whether a conditional upload was refused because the blob is no longer the one seen: the
/// service answers 412 for a changed or missing blob under If-Match, 409 "BlobAlreadyExists" for
/// one that appeared under If-None-Match "*" (and may say 404 "BlobNotFound" for one removed).
bool IsConditionFailure(const CStorageResult& result)
{
    return result.HttpStatus == kStorageHttpPreconditionFailed ||
           (result.HttpStatus == kStorageHttpConflict && result.ErrorCode == "BlobAlreadyExists") ||
           (result.HttpStatus == kStorageHttpNotFound && result.ErrorCode == "BlobNotFound");
}

const wxString kUnstorableBlobName = wxS("an empty blob name, one with \\ or one too long");
} // namespace

bool IsStorableBlobName(const wxString& blobName)
{
    // The length limit counts UTF-8 bytes, not characters, so a name with non-ASCII characters can
    // exceed it with fewer characters.
    return !blobName.empty() && blobName.utf8_string().size() <= kMaxBlobNameBytes &&
           blobName.Find('\\') == wxNOT_FOUND;
}

struct MyBlob::Impl
{
    // Null until CheckReady builds it, and reset to null by each setter that changes the
    // connection.
    std::unique_ptr<CBlobServiceClient> client;
};

MyBlob::MyBlob() : m_impl(std::make_unique<Impl>()) {}

MyBlob::~MyBlob() = default;

int MyBlob::Fail(int code, const wxString& text)
{
    m_lastError = text;
    // A local failure has no service detail, so the error text and the cause text are the same.
    m_lastCause = text;
    m_lastFailureKind = StorageFailureKind::Other;
    return code;
}

int MyBlob::FailWith(const CStorageResult& result)
{
    m_lastError = StorageErrorText(result);
    m_lastCause = DescribeStorageFailure(result, true);
    m_lastFailureKind = result.Failure;
    return CodeOf(result);
}

int MyBlob::SetAccount(const wxString& account)
{
    m_account = account;
    // Dropping the client makes the next operation rebuild it with the new account.
    m_impl->client.reset();
    return kStorageOk;
}

int MyBlob::SetAccessKey(const wxString& accessKey)
{
    m_accessKey = accessKey;
    m_impl->client.reset();
    return kStorageOk;
}

int MyBlob::SetUseHttps(int useHttps)
{
    // Any non-zero value turns HTTPS on.
    m_useHttps = useHttps != 0;
    m_impl->client.reset();
    return kStorageOk;
}

int MyBlob::SetSettings(const CStorageSettings& settings)
{
    m_settings = settings;
    m_impl->client.reset();
    return kStorageOk;
}

int MyBlob::GetUseHttps() const
{
    return m_useHttps ? 1 : 0;
}

int MyBlob::SetContainerName(const wxString& containerName)
{
    // An invalid name is refused and the previous container name is kept.
    if (!IsValidContainerName(containerName))
        return Fail(kStorageBadArgument, wxS("invalid container name"));
    m_containerName = containerName;
    return kStorageOk;
}

int MyBlob::SetLocalFile(const wxString& localFile)
{
    m_localFile = localFile;
    return kStorageOk;
}

int MyBlob::SetOverwrite(int overwrite)
{
    m_overwrite = overwrite != 0;
    return kStorageOk;
}

int MyBlob::Succeed()
{
    m_lastError.clear();
    m_lastCause.clear();
    m_lastFailureKind = StorageFailureKind::None;
    return kStorageOk;
}

// Checks run in order: credentials, then container and file, then the client. Only the last step
// builds anything. GetBlobETag and DeleteBlobIfUnchanged pass false because they send no local
// file.
int MyBlob::CheckReady(bool needsLocalFile)
{
    if (m_account.empty() || m_accessKey.empty())
        return Fail(kStorageNotConfigured, wxS("no storage account or key"));
    if (m_containerName.empty() || (needsLocalFile && m_localFile.empty()))
        return Fail(kStorageBadArgument, wxS("no container or local file"));
    if (!m_impl->client)
    {
        wxString error;
        m_impl->client = MakeServiceClient<CBlobServiceClient>(
            m_account, m_accessKey, m_settings.ClientOptions(StorageService::Blob, m_useHttps), error);
        // A failed build leaves the client null, so the next call tries again.
        if (!m_impl->client)
            return Fail(kStorageNotConfigured, error);
    }
    return kStorageOk;
}

int MyBlob::PutBlob(const wxString& blobName)
{
    // The if-initializer treats any non-zero code as failure, which depends on kStorageOk being 0.
    if (const int code = CheckReady())
        return code;
    if (!IsStorableBlobName(blobName))
        return Fail(kStorageBadArgument, kUnstorableBlobName);
    // CallStorage counts the request and turns an escaped exception into a failed result, so this
    // never throws.
    const auto result = CallStorage([&] {
        return m_impl->client->PutBlockBlobFromFile(m_containerName.utf8_string(), blobName.utf8_string(),
                                                    m_localFile.utf8_string());
    });
    if (!result.Ok)
        return FailWith(result);
    return Succeed();
}

int MyBlob::PutBlobIfUnchanged(const wxString& blobName, const wxString& seenETag)
{
    // Cleared first, so a failed upload never leaves the ETag of an earlier one behind.
    m_lastETag.clear();
    if (const int code = CheckReady())
        return code;
    if (!IsStorableBlobName(blobName))
        return Fail(kStorageBadArgument, kUnstorableBlobName);
    CBlobConditions conditions;
    // An empty seen ETag means the blob was absent when it was looked up, so the upload may only
    // create it (If-None-Match "*"). Otherwise it may only replace exactly that version.
    if (seenETag.empty())
        conditions.IfNoneMatch = "*";
    else
        conditions.IfMatch = seenETag.utf8_string();
    const auto result = CallStorage([&] {
        return m_impl->client->PutBlockBlobFromFile(m_containerName.utf8_string(), blobName.utf8_string(),
                                                    m_localFile.utf8_string(), conditions);
    });
    if (!result.Ok)
    {
        const int code = FailWith(result);
        // FailWith still records the service's text, but a refused condition returns
        // kStorageBlobChanged in place of its code.
        return IsConditionFailure(result) ? kStorageBlobChanged : code;
    }
    // The new ETag is kept for the next conditional write or delete of the same blob.
    m_lastETag = wxString::FromUTF8(result.Value);
    return Succeed();
}

int MyBlob::GetBlobETag(const wxString& blobName, wxString& etag)
{
    // Cleared first, so a missing blob returns kStorageOk with an empty etag. PutBlobIfUnchanged
    // turns that empty etag into a create-only upload.
    etag.clear();
    if (const int code = CheckReady(false))
        return code;
    if (!IsStorableBlobName(blobName))
        return Fail(kStorageBadArgument, kUnstorableBlobName);
    const auto result = CallStorage(
        [&] { return m_impl->client->GetBlobProperties(m_containerName.utf8_string(), blobName.utf8_string()); });
    if (result.Ok)
    {
        etag = wxString::FromUTF8(result.Value.ETag);
        return Succeed();
    }
    // A HEAD answer has no body: a 404 without the container's error code is the blob's.
    if (result.HttpStatus == kStorageHttpNotFound && result.ErrorCode != "ContainerNotFound")
        return Succeed();
    return FailWith(result);
}

int MyBlob::DeleteBlobIfUnchanged(const wxString& blobName, const wxString& etag)
{
    if (const int code = CheckReady(false))
        return code;
    if (!IsStorableBlobName(blobName))
        return Fail(kStorageBadArgument, kUnstorableBlobName);
    // An empty etag is refused, because the delete is always made conditional on a known version.
    if (etag.empty())
        return Fail(kStorageBadArgument, wxS("no blob version to check"));
    CBlobConditions conditions;
    conditions.IfMatch = etag.utf8_string();
    const auto result = CallStorage(
        [&] { return m_impl->client->DeleteBlob(m_containerName.utf8_string(), blobName.utf8_string(), conditions); });
    if (!result.Ok)
    {
        const int code = FailWith(result);
        // Only 412 maps to kStorageBlobChanged here. A 404 for a blob already gone keeps the
        // service's code.
        return result.HttpStatus == kStorageHttpPreconditionFailed ? kStorageBlobChanged : code;
    }
    return Succeed();
}

int MyBlob::GetBlob(const wxString& blobName)
{
    if (const int code = CheckReady())
        return code;
    if (!IsStorableBlobName(blobName))
        return Fail(kStorageBadArgument, kUnstorableBlobName);
    CGetBlobOptions options;
    options.Overwrite = m_overwrite;
    const auto result = CallStorage([&] {
        return m_impl->client->GetBlobToFile(m_containerName.utf8_string(), blobName.utf8_string(),
                                             m_localFile.utf8_string(), options);
    });
    if (!result.Ok)
        return FailWith(result);
    return Succeed();
}
