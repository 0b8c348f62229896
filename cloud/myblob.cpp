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
    if (name.length() < kMinContainerNameChars || name.length() > kMaxContainerNameChars)
        return false;
    wxUniChar previous = '-';
    for (wxString::const_iterator it = name.begin(); it != name.end(); ++it)
    {
        const wxUniChar c = *it;
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && !(c == '-' && previous != '-'))
            return false;
        previous = c;
    }
    return name.Last() != '-';
}

int CodeOf(const CStorageResult& result)
{
    return StorageErrorCode(result, kStorageLocalFile);
}

const wxString kUnstorableBlobName = wxS("an empty blob name, one with \\ or one too long");
} // namespace

bool IsStorableBlobName(const wxString& blobName)
{
    return !blobName.empty() && blobName.utf8_string().size() <= kMaxBlobNameBytes &&
           blobName.Find('\\') == wxNOT_FOUND;
}

struct MyBlob::Impl
{
    std::unique_ptr<CBlobServiceClient> client;
};

MyBlob::MyBlob() : m_impl(std::make_unique<Impl>()) {}

MyBlob::~MyBlob() = default;

int MyBlob::Fail(int code, const wxString& text)
{
    m_lastError = text;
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

int MyBlob::CheckReady()
{
    if (m_account.empty() || m_accessKey.empty())
        return Fail(kStorageNotConfigured, wxS("no storage account or key"));
    if (m_containerName.empty() || m_localFile.empty())
        return Fail(kStorageBadArgument, wxS("no container or local file"));
    if (!m_impl->client)
    {
        wxString error;
        m_impl->client = MakeServiceClient<CBlobServiceClient>(
            m_account, m_accessKey, m_settings.ClientOptions(StorageService::Blob, m_useHttps), error);
        if (!m_impl->client)
            return Fail(kStorageNotConfigured, error);
    }
    return kStorageOk;
}

int MyBlob::PutBlob(const wxString& blobName)
{
    if (const int code = CheckReady())
        return code;
    if (!IsStorableBlobName(blobName))
        return Fail(kStorageBadArgument, kUnstorableBlobName);
    const auto result = CallStorage([&] {
        return m_impl->client->PutBlockBlobFromFile(m_containerName.utf8_string(), blobName.utf8_string(),
                                                    m_localFile.utf8_string());
    });
    if (!result.Ok)
        return FailWith(result);
    m_lastError.clear();
    m_lastCause.clear();
    m_lastFailureKind = StorageFailureKind::None;
    return kStorageOk;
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
    m_lastError.clear();
    m_lastCause.clear();
    m_lastFailureKind = StorageFailureKind::None;
    return kStorageOk;
}
