#include "cloud/cloudmanager.h"

#include <algorithm>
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

/// A name the transfers can send: not too long, and without "\", which the service would store
/// as "/" (so "a\b" would overwrite the blob "a/b").
bool IsUsableBlobName(const wxString& blobName)
{
    return blobName.utf8_string().size() <= kMaxBlobNameBytes && blobName.Find('\\') == wxNOT_FOUND;
}
} // namespace

CCloudManager::CCloudManager() = default;

CCloudManager::~CCloudManager() = default;

void CCloudManager::Init()
{
    StartProcessGuard();
    m_settings = CStorageSettings::FromEnvironment();
    m_table.SetSettings(m_settings);
    m_blob.SetSettings(m_settings);
    m_connectionProblem = wxS("\"azure.cfg\" is missing or cannot be read");
    if (!wxFileExists(kCredentialsFile) || !wxFile::Access(kCredentialsFile, wxFile::read))
        return;

    // The plain credentials stay in memory: no file holds them, not even for a moment.
    wxString account;
    wxString accessKey;
    std::string plain;
    if (DecryptFileToMemory(kCredentialsFile.utf8_str().data(), GetAzureFilePassPhrase().c_str(), plain))
        ReadCredentialLines(plain, account, accessKey);
    WipeSecret(plain);
    m_connectionProblem = wxS("\"azure.cfg\" names no storage account");
    if (account.empty())
        return;

    m_strAccount = account;
    m_strAccessKey = accessKey;
    m_table.SetUseHttps(1);
    m_table.SetAccount(m_strAccount);
    m_table.SetAccessKey(m_strAccessKey);

    m_connectionProblem = wxS("the computer is not connected to a network");
    if (!IsStorageEndpointLoopback(m_settings.TableEndpoint) && !IsNetworkInterfaceUp())
        return;

    const COperationDeadline deadline(OperationBudget());
    if (const int https = m_table.QueryTables(); https != 0)
    {
        m_connectionProblem = DescribeStorageFailure(m_table.GetLastError());
        // Plain HTTP is only for an endpoint that does not speak TLS at all (the local emulator).
        // A certificate or host name that did not verify, or an answer over TLS, never leads to
        // sending the requests in the clear.
        if (https != kStorageTransport)
            return;
        m_table.SetUseHttps(0);
        if (m_table.QueryTables() != 0)
            return;
    }
    if (m_table.SetTableName(kProbeTableName) != 0)
        return;
    m_table.m_bConnected = true;
    m_connectionProblem.clear();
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
    const COperationDeadline deadline(OperationBudget());
    if (m_strCompanyCode.empty())
        return Failed(false, wxS("no company code is set"));
    if (m_blob.SetContainerName(container) != 0 || !IsUsableBlobName(blobName))
        return Failed(false, wxS("the storage would refuse the name ") + blobName);
    wxString staging;
    try
    {
        staging = GetRunTempPath(kUploadStagingName);
    }
    catch (const std::exception& e)
    {
        return Failed(false, wxS("the temporary folder cannot be used: ") + wxString::FromUTF8(e.what()));
    }
    if (wxFileExists(staging))
        wxRemoveFile(staging);
    const wxString local = LocalPath(localPath);
    if (!wxFileExists(local) || !wxRenameFile(local, staging, false))
        return Failed(false, wxS("the workbook ") + local + wxS(" could not be taken for the upload"));
    MakeFilePrivate(staging);
    m_blob.SetLocalFile(staging);
    if (m_blob.PutBlob(blobName) != 0)
        return Failed(false, DescribeStorageFailure(m_blob.GetLastError()));
    return true;
}

bool CCloudManager::DownloadBlob(const wxString& localPath, const wxString& blobName, const wxString& container)
{
    const COperationDeadline deadline(OperationBudget());
    const wxString local = LocalPath(localPath);
    const wxString name = local.AfterLast('/');
    if (name.empty() || name == wxS(".") || name == wxS(".."))
        return Failed(false, wxS("no file to download into"));
    if (!IsUsableBlobName(blobName) || m_blob.SetContainerName(container) != 0)
        return Failed(false, wxS("the storage would refuse the name ") + blobName);
    wxString stagingFolder;
    try
    {
        stagingFolder = GetRunTempDir();
    }
    catch (const std::exception& e)
    {
        return Failed(false, wxS("the temporary folder cannot be used: ") + wxString::FromUTF8(e.what()));
    }
    // The blob is staged in the run's folder and replaces the local file in one step, so a
    // failure leaves the old file in place.
    CFileReplacement replacement(local.utf8_string(), stagingFolder.utf8_string(), 0600);
    if (!replacement.Create())
        return Failed(false, wxS("the temporary folder cannot be written"));
    m_blob.SetOverwrite(1);
    m_blob.SetLocalFile(wxString::FromUTF8(replacement.PartialPath()));
    if (m_blob.GetBlob(blobName) != 0)
        return Failed(false, DescribeStorageFailure(m_blob.GetLastError()));
    if (!replacement.Commit())
        return Failed(false, wxS("the file ") + local + wxS(" could not be written"));
    return true;
}
