#include "cloud/cloudmanager.h"

#include <fcntl.h>
#include <unistd.h>

#include <wx/arrstr.h>
#include <wx/file.h>
#include <wx/filefn.h>

#include "cloud/configfilecrypt.h"
#include "cloud/storagetext.h"
#include "core/onlinecheck.h"
#include "core/runtempdir.h"
#include "core/textcodec.h"
#include "rest/storageendpoint.h"

namespace
{
/// The encrypted credentials, in the current directory.
const wxString kCredentialsFile = wxS("azure.cfg");
/// Name of the decrypted credentials inside the run's private folder.
const wxString kDecryptedCredentialsName = wxS("lte.dcr");
/// Name of the upload staging file inside the run's private folder.
const wxString kUploadStagingName = wxS("request.cfg");
/// The table name the start-up leaves on the main client; never used for entity operations.
const wxString kProbeTableName = wxS("REMOTEOFFERKRV");
/// Longest blob name, in UTF-8 bytes, that the transfers accept.
constexpr std::size_t kMaxBlobNameBytes = 1023;

/// Takes a path of the callers, where "\" separates folders as "/" does.
wxString LocalPath(const wxString& path)
{
    wxString local = path;
    local.Replace(wxS("\\"), wxS("/"));
    return local;
}

/// Creates (or truncates) a file that only the owner can read, before secrets go into it.
bool CreatePrivateFile(const wxString& path)
{
    const int fd = ::open(path.utf8_str().data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return MakeFilePrivate(path);
}

bool BlobNameFits(const wxString& blobName)
{
    return blobName.utf8_string().size() <= kMaxBlobNameBytes;
}
} // namespace

CCloudManager::CCloudManager() = default;

CCloudManager::~CCloudManager() = default;

void CCloudManager::Init()
{
    wxString decrypted;
    try
    {
        decrypted = GetRunTempPath(kDecryptedCredentialsName);
    }
    catch (const std::exception&)
    {
        return;
    }
    if (!wxFileExists(kCredentialsFile) || !wxFile::Access(kCredentialsFile, wxFile::read))
        return;

    wxString account;
    wxString accessKey;
    if (CreatePrivateFile(decrypted) &&
        DecryptFile(kCredentialsFile.utf8_str().data(), decrypted.utf8_str().data(), GetAzureFilePassPhrase().c_str()))
    {
        wxArrayString lines;
        if (ReadWindowsTextLines(decrypted, lines))
        {
            if (lines.size() > 0)
                account = lines[0];
            if (lines.size() > 1)
                accessKey = lines[1];
        }
    }
    if (wxFileExists(decrypted))
        wxRemoveFile(decrypted);
    if (account.empty())
        return;

    m_strAccount = account;
    m_strAccessKey = accessKey;
    m_table.SetUseHttps(1);
    m_table.SetAccount(m_strAccount);
    m_table.SetAccessKey(m_strAccessKey);

    if (!IsStorageEndpointLoopback(StorageService::Table) && !IsNetworkInterfaceUp())
        return;

    if (m_table.QueryTables() != 0)
    {
        m_table.SetUseHttps(0);
        if (m_table.QueryTables() != 0)
            return;
    }
    if (m_table.SetTableName(kProbeTableName) != 0)
        return;
    m_table.m_bConnected = true;
    m_blob.SetUseHttps(m_table.GetUseHttps());
    m_blob.SetAccount(m_strAccount);
    m_blob.SetAccessKey(m_strAccessKey);
}

void CCloudManager::SetCompany(int company)
{
    m_strCompanyCode = wxString::Format(wxS("%05d"), company);
}

bool CCloudManager::UploadBlob(const wxString& localPath, const wxString& blobName, const wxString& container)
{
    if (m_strCompanyCode.empty())
        return false;
    if (m_blob.SetContainerName(container) != 0)
        return false;
    if (!BlobNameFits(blobName))
        return false;
    wxString staging;
    try
    {
        staging = GetRunTempPath(kUploadStagingName);
    }
    catch (const std::exception&)
    {
        return false;
    }
    if (wxFileExists(staging))
        wxRemoveFile(staging);
    const wxString local = LocalPath(localPath);
    if (!wxFileExists(local) || !wxRenameFile(local, staging, false))
        return false;
    MakeFilePrivate(staging);
    m_blob.SetLocalFile(staging);
    return m_blob.PutBlob(blobName) == 0;
}

bool CCloudManager::DownloadBlob(const wxString& localPath, const wxString& blobName, const wxString& container)
{
    const wxString local = LocalPath(localPath);
    const wxString name = local.AfterLast('/');
    if (name.empty() || name == wxS(".") || name == wxS(".."))
        return false;
    if (!BlobNameFits(blobName))
        return false;
    wxString staging;
    try
    {
        staging = GetRunTempPath(name);
    }
    catch (const std::exception&)
    {
        return false;
    }
    if (m_blob.SetContainerName(container) != 0)
        return false;
    m_blob.SetOverwrite(1);
    m_blob.SetLocalFile(staging);
    if (m_blob.GetBlob(blobName) != 0)
        return false;
    // One rename replaces the local file, so a failure leaves the old file in place.
    return wxRenameFile(staging, local, true);
}
