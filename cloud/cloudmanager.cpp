#include "cloud/cloudmanager.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include <wx/file.h>
#include <wx/filefn.h>

#include "cloud/configfilecrypt.h"
#include "cloud/storagetext.h"
#include "core/filereplacement.h"
#include "core/onlinecheck.h"
#include "core/operationdeadline.h"
#include "core/runtempdir.h"
#include "core/textcodec.h"
#include "rest/storageendpoint.h"

namespace
{
/// The encrypted credentials, in the current directory.
const wxString kCredentialsFile = wxS("azure.cfg");
/// Name of the upload staging file inside the run's private folder.
const wxString kUploadStagingName = wxS("request.cfg");

/// Why a local file could not be written, for the user.
wxString LocalWriteCause(const CFileReplacement& replacement, const wxString& path)
{
    if (replacement.ErrorNumber() == ENOSPC || replacement.ErrorNumber() == EDQUOT)
        return wxS("the disk is full");
    return path + wxS(" cannot be written: ") + wxString::FromUTF8(replacement.Error());
}

/// Takes a path of the callers, where "\" separates folders as "/" does.
wxString LocalPath(const wxString& path)
{
    wxString local = path;
    local.Replace(wxS("\\"), wxS("/"));
    return local;
}

/// Splits the plain credentials into account (line 1) and key (line 2). Only LF ends a line
/// (a CR right before it is dropped), so a stray CR cannot shift the key to another line.
void ReadCredentialLines(const std::string& plain, wxString& account, wxString& accessKey)
{
    std::string_view rest(plain);
    wxString* const targets[] = {&account, &accessKey};
    for (wxString* target : targets)
    {
        if (rest.empty())
            break;
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        *target = DecodeWindowsText(line);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
}

} // namespace

/// An account name as the file holds it: printable ASCII without blanks. A file decrypted with
/// another pass phrase gives bytes that are not.
bool IsPlausibleAccount(const wxString& account)
{
    for (wxString::const_iterator it = account.begin(); it != account.end(); ++it)
        if (*it <= 0x20 || *it >= 0x7F)
            return false;
    return true;
}

/// Base64 text, as the storage service issues its keys.
bool IsBase64(const wxString& text)
{
    if (text.empty() || text.length() % 4 != 0)
        return false;
    std::size_t padding = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c == '=')
            ++padding;
        else if (padding != 0 ||
                 !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return false;
    }
    return padding <= 2;
}

CCloudManager::CCloudManager() = default;

CCloudManager::~CCloudManager() = default;

void CCloudManager::Init()
{
    StartProcessGuard();
    m_settings = CStorageSettings::FromEnvironment();
    m_table.SetSettings(m_settings);
    m_blob.SetSettings(m_settings);
    m_credentialsProblem.clear();
    m_connectionProblem.clear();
    const auto credentialsWrong = [this](const wxString& problem) {
        m_credentialsProblem = problem;
        m_connectionProblem = problem;
    };
    if (!wxFileExists(kCredentialsFile))
        return credentialsWrong(wxS("azure.cfg was not found"));
    if (!wxFile::Access(kCredentialsFile, wxFile::read))
        return credentialsWrong(wxS("azure.cfg cannot be read"));

    // The plain credentials stay in memory: no file holds them, not even for a moment.
    wxString account;
    wxString accessKey;
    std::string plain;
    const bool decrypted =
        DecryptFileToMemory(kCredentialsFile.utf8_str().data(), GetAzureFilePassPhrase().c_str(), plain) == 1;
    if (decrypted)
        ReadCredentialLines(plain, account, accessKey);
    WipeSecret(plain);
    if (!decrypted)
        return credentialsWrong(wxS("azure.cfg cannot be read"));
    m_strAccount = account;
    m_strAccessKey = accessKey;
    if (!IsPlausibleAccount(account) || (!accessKey.empty() && !IsBase64(accessKey)))
        return credentialsWrong(wxS("azure.cfg is damaged or has another pass phrase"));
    if (account.empty())
        return credentialsWrong(wxS("azure.cfg names no storage account"));
    if (accessKey.empty())
        return credentialsWrong(wxS("azure.cfg holds no access key"));
    m_table.SetUseHttps(m_settings.PlainHttp ? 0 : 1);
    m_table.SetAccount(m_strAccount);
    m_table.SetAccessKey(m_strAccessKey);

    if (!IsStorageEndpointLoopback(m_settings.TableEndpoint) && !IsNetworkInterfaceUp())
    {
        m_connectionProblem = wxS("this computer has no network");
        return;
    }

    const COperationDeadline deadline(OperationBudget());
    // No fall-back to plain HTTP: any process could listen on the endpoint's port and would get
    // the signed requests and hand out workbooks; only the user's setting turns TLS off.
    const int probe = m_table.QueryTables();
    if (probe != 0)
    {
        m_connectionProblem = m_table.GetLastCause();
        return;
    }
    if (m_table.SetTableName(MyTable::kProbeTableName) != 0)
    {
        m_connectionProblem = m_table.GetLastCause();
        return;
    }
    m_table.m_bConnected = true;
    m_blob.SetUseHttps(m_table.GetUseHttps());
    m_blob.SetAccount(m_strAccount);
    m_blob.SetAccessKey(m_strAccessKey);
}

wxString CCloudManager::GetConnectionProblem() const
{
    return m_table.m_bConnected ? wxString() : m_connectionProblem;
}

wxString CCloudManager::GetLastFailure() const
{
    return m_lastFailure;
}

std::chrono::milliseconds CCloudManager::OperationBudget() const
{
    return std::chrono::seconds(m_settings.Limits.OperationSeconds);
}

std::chrono::milliseconds CCloudManager::CleanupReserve() const
{
    // A clean-up is one request; give it the time a stalled transfer takes to be noticed.
    return std::chrono::seconds(std::min(m_settings.Limits.StallSeconds, m_settings.Limits.OperationSeconds / 2));
}

void CCloudManager::SetCompany(int company)
{
    m_strCompanyCode = wxString::Format(wxS("%05d"), company);
}

bool CCloudManager::UploadBlob(const wxString& localPath, const wxString& blobName, const wxString& container)
{
    BeginOperation();
    const COperationDeadline deadline(OperationBudget());
    if (m_strCompanyCode.empty())
        return Failed(false, wxS("no company code is set"));
    return PutStagedBlob(localPath, blobName, container, nullptr) == BlobPut::Stored;
}

CCloudManager::BlobPut CCloudManager::PutStagedBlob(const wxString& localPath, const wxString& blobName,
                                                    const wxString& container, const wxString* seenETag)
{
    if (m_blob.SetContainerName(container) != 0)
        return Failed(BlobPut::Failed, m_blob.GetLastCause());
    if (!IsStorableBlobName(blobName))
        return Failed(BlobPut::Failed, wxS("the blob name cannot be stored: ") + blobName);
    wxString staging;
    try
    {
        staging = GetRunTempPath(kUploadStagingName);
    }
    catch (const std::exception& error)
    {
        return Failed(BlobPut::Failed, wxS("the temporary folder cannot be made: ") + wxString::FromUTF8(error.what()));
    }
    if (wxFileExists(staging))
        wxRemoveFile(staging);
    const wxString local = LocalPath(localPath);
    if (!wxFileExists(local))
        return Failed(BlobPut::Failed, wxS("the file to upload is missing: ") + local);
    if (!wxRenameFile(local, staging, false))
        return Failed(BlobPut::Failed, wxS("the file to upload cannot be moved to the temporary folder: ") + local);
    MakeFilePrivate(staging);
    m_blob.SetLocalFile(staging);
    const int put = seenETag == nullptr ? m_blob.PutBlob(blobName) : m_blob.PutBlobIfUnchanged(blobName, *seenETag);
    if (put == kStorageBlobChanged && seenETag != nullptr)
        return Failed(BlobPut::Changed, m_blob.GetLastCause());
    if (put != 0)
        return Failed(BlobPut::Failed, m_blob.GetLastCause());
    return BlobPut::Stored;
}

bool CCloudManager::DownloadBlob(const wxString& localPath, const wxString& blobName, const wxString& container)
{
    BeginOperation();
    const COperationDeadline deadline(OperationBudget());
    const wxString local = LocalPath(localPath);
    const wxString name = local.AfterLast('/');
    if (name.empty() || name == wxS(".") || name == wxS(".."))
        return Failed(false, wxS("no file name to download to: ") + local);
    if (!IsStorableBlobName(blobName))
        return Failed(false, wxS("the blob name cannot be stored: ") + blobName);
    wxString stagingFolder;
    try
    {
        stagingFolder = GetRunTempDir();
    }
    catch (const std::exception& error)
    {
        return Failed(false, wxS("the temporary folder cannot be made: ") + wxString::FromUTF8(error.what()));
    }
    if (m_blob.SetContainerName(container) != 0)
        return Failed(false, m_blob.GetLastCause());
    // The blob is staged in the run's folder and replaces the local file in one step, so a
    // failure leaves the old file in place.
    CFileReplacement replacement(local.utf8_string(), stagingFolder.utf8_string(), 0600);
    if (!replacement.Create())
        return Failed(false, LocalWriteCause(replacement, local));
    m_blob.SetOverwrite(1);
    m_blob.SetLocalFile(wxString::FromUTF8(replacement.PartialPath()));
    m_lastBlobStatus = m_blob.GetBlob(blobName);
    if (m_lastBlobStatus != 0)
        return Failed(false, m_blob.GetLastCause());
    if (!replacement.Commit())
        return Failed(false, LocalWriteCause(replacement, local));
    return true;
}
