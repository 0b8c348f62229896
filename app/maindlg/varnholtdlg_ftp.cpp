// Main dialog: master cost import by FTP.
#include "app/maindlg/varnholtdlg.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/utils.h>

#include "app/maindlg/mastercostfile.h"
#include "app/startup/varnholtapp.h"
#include "cloud/ftpclient.h"
#include "core/messagebox.h"
#include "core/runtempdir.h"
#include "costdata/costdatabase.h"
#include "db/transaction.h"

namespace
{
/// Reads a file's bytes whole; false when it cannot be read.
bool ReadWholeFile(const wxString& path, std::string& bytes)
{
    std::ifstream in(path.utf8_string(), std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(bytes.data(), size));
}

const wxString kMasterCostPrefix = wxS("AHU_MAT_SAPTOBRENVIK");
const char* const kMasterCostUpdate = "UPDATE PREZZI SET PREZZO = ?, DATA = DATE() WHERE CODART = ?";

/// What a failed FTP step comes down to, in the user's words, with the session's own description.
wxString FtpFailureReason(int code, const wxString& description)
{
    if (code == CFtpSession::kHostNotFound)
        return wxString::Format("The name of the FTP server is not known (error %d: %s).", code, description);
    if (code == CFtpSession::kCannotConnect)
        return wxString::Format("The FTP server cannot be reached: nothing answers on its port, or its host is out "
                                "of reach (error %d: %s).",
                                code, description);
    if (code == CFtpSession::kTimedOut)
        return wxString::Format("The FTP server did not answer in time (error %d).", code);
    if (code == CFtpSession::kLocalDiskFull)
        return "The disk of the temporary folder " + GetRunTempDir() + " is full.";
    if (code == CFtpSession::kLocalFileError)
        return "The file could not be written to the temporary folder " + GetRunTempDir() + ": " + description + ".";
    return wxString::Format("Error %d: %s.", code, description);
}

/// A listed name that is a file of the folder, so that it can name the local copy too.
bool IsPlainFileName(const wxString& name)
{
    return !name.Contains("/");
}

/**
 * Moves an applied file from the remote folder into the processed folder: a copy of an earlier
 * run there is replaced, and the file leaves the remote folder only once the copy is whole.
 * @return 0 when moved, otherwise the code of the step that failed
 */
int MoveToProcessedFolder(MyFTP& ftp, const wxString& localPath, const std::string& name,
                          const std::string& processedFolder)
{
    const std::string destination = processedFolder + name;
    const int deleted = ftp.DeleteFileBytes(destination);
    if (CFtpSession::IsConnectionFailure(deleted))
        return deleted;
    const int uploaded = ftp.UploadBytes(localPath, destination, FtpTransferMode::Binary);
    if (uploaded != 0)
        return uploaded;
    return ftp.DeleteFileBytes(name);
}
} // namespace

bool CVarnholtDlg::ApplyMasterCostFile(const wxString& path, CMasterCostTally* tally)
{
    CMasterCostTally counted;
    const wxString fileName = wxFileName(path).GetFullName();
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
    {
        AfxMessageBox("Unable to open file:" + path, MB_OK);
        return false;
    }
    // A line the database refused is told with the database's reason (read-only, full, busy).
    const auto refuse = [&](int lineNumber, const wxString& reason = wxString()) {
        AfxMessageBox(wxString::Format("The master cost file %s was not imported: line %d could not be applied. "
                                       "Nothing of the file was written; it stays on the server for the next run.",
                                       fileName, lineNumber) +
                          (reason.empty() ? wxString() : "\n" + reason),
                      MB_ICONEXCLAMATION);
        return false;
    };

    wxBusyCursor wait;
    std::vector<CMasterCostRecord> records;
    const int failedLine = ParseMasterCostText(bytes, records);
    std::string().swap(bytes);
    if (failedLine != 0)
        return refuse(failedLine);

    // The bar is redrawn whenever its filled part has grown by a pixel of its width, so a file of
    // any length costs at most one redraw per pixel, however many lines it has.
    const std::size_t total = records.size();
    const std::size_t pixels = m_progress != nullptr ? static_cast<std::size_t>(std::max(1, m_progress->GetSize().x)) : 1;
    if (m_progress != nullptr)
    {
        m_progress->SetRange(static_cast<int>(total));
        m_progress->SetValue(0);
    }
    const CSession session = m_costDb.m_session;
    // All or nothing: leaving before the commit rolls the file's lines back.
    CTransaction transaction(session);
    if (FAILED(transaction.StartResult()))
        return refuse(records.empty() ? 1 : records.front().lineNumber, TakeDatabaseFailureReason());
    const wxString sql(kMasterCostUpdate);
    std::vector<CDBValue> params(2);
    for (std::size_t i = 0; i < total; ++i)
    {
        params[0] = CDBValue(records[i].price);
        params[1] = CDBValue::Utf8(records[i].code);
        // A code that reaches no row runs without an error: only the rows changed tell it.
        std::int64_t changed = 0;
        if (!ExecuteSql(session, sql, params, changed))
        {
            const wxString reason = TakeDatabaseFailureReason();
            // Ended before the message, so the database is free while the box is open.
            transaction.Abort();
            return refuse(records[i].lineNumber, reason);
        }
        counted.Count(records[i].code, changed);
        const std::size_t done = i + 1;
        if (m_progress != nullptr && (done == total || done * pixels / total != i * pixels / total))
        {
            m_progress->SetValue(static_cast<int>(done));
            m_progress->Refresh(true);
            m_progress->Update();
        }
    }
    if (FAILED(transaction.Commit()))
        return refuse(records.empty() ? 1 : records.back().lineNumber, TakeDatabaseFailureReason());
    if (tally != nullptr)
        *tally = std::move(counted);
    return true;
}

void CVarnholtDlg::OnBnClickedImportFromFtp()
{
    CFtpClient client;
    const int logon = client.LogonFromFile("ftpserver.cfg");
    if (logon == CFtpClient::kSettingsFileUnreadable)
    {
        AfxMessageBox("The master cost import cannot start: there is no FTP settings file \"ftpserver.cfg\" in the "
                      "working folder " +
                          GetWorkingFolder() + ".\nThe import runs on the workstation that has the file.",
                      MB_ICONEXCLAMATION);
        return;
    }
    if (logon != 0)
    {
        const wxString reason = logon >= 400 && logon < 600
                                    ? wxString::Format("The server refused the logon (reply %d: %s). Check the user "
                                                       "name and password in \"ftpserver.cfg\".",
                                                       logon, client.m_ftp.m_strLastError)
                                    : FtpFailureReason(logon, client.m_ftp.m_strLastError);
        AfxMessageBox("The master cost import could not log on to the FTP server.\n" + reason, MB_ICONEXCLAMATION);
        return;
    }
    wxString name = client.FindRemoteFile(client.GetRawLine(9), kMasterCostPrefix);
    // Folders and names go back to the server as the bytes that came from the settings file and
    // the listing, so that names in the workstation's code page reach the same entries.
    std::string processedFolder = client.GetRawLine(10);
    if (processedFolder.empty() || processedFolder.back() != '/')
        processedFolder += '/';
    const wxString localFolder = GetRunTempDir() + "/BRENVIK/";
    if (name.empty())
    {
        AfxMessageBox("Remote master cost file not found", MB_OK);
        return;
    }
    MyFTP& ftp = client.m_ftp;
    bool applied = false;
    while (!name.empty())
    {
        const std::string rawName = ftp.m_rawDirList[static_cast<size_t>(client.m_nFound)];
        const wxString localPath = localFolder + name;
        int failure = 0;
        if (IsPlainFileName(name))
        {
            if (wxFileExists(localPath))
                wxRemoveFile(localPath);
            if (name.Contains(".csv") || name.Contains(".CSV"))
            {
                failure = ftp.DownloadBytes(rawName, localPath, FtpTransferMode::Ascii);
                if (failure != 0 && !CFtpSession::IsConnectionFailure(failure))
                    AfxMessageBox(wxString::Format("The master cost file %s could not be downloaded.\n", name) +
                                      FtpFailureReason(failure, ftp.m_strLastError) +
                                      "\nIt stays on the server for the next run.",
                                  MB_ICONEXCLAMATION);
                // A file that was not applied whole stays where it is, for the next run.
                CMasterCostTally tally;
                if (failure == 0 && ApplyMasterCostFile(localPath, &tally))
                {
                    applied = true;
                    failure = MoveToProcessedFolder(ftp, localPath, rawName, processedFolder);
                    // A file whose codes this database lacks (another company's, or a stale one)
                    // changes nothing: the counts and the codes say so.
                    if (failure == 0)
                        AfxMessageBox("Costs import from SAP completed\n" +
                                          wxString::FromUTF8(tally.Summary(name.utf8_string())),
                                      MB_OK);
                    else
                        AfxMessageBox(wxString::Format("The master cost file %s was applied to the database, but it "
                                                       "could not be moved to the processed folder (error %d). It is "
                                                       "still in the remote folder, so the next import would apply it "
                                                       "again: move or delete it on the server first.",
                                                       name, failure),
                                      MB_ICONEXCLAMATION);
                }
                if (wxFileExists(localPath))
                    wxRemoveFile(localPath);
            }
        }
        // Once the server is gone or stops answering, every further step would wait out its time.
        if (CFtpSession::IsConnectionFailure(failure))
        {
            AfxMessageBox(wxString::Format("The master cost import stopped: the connection to the FTP server failed "
                                           "(error %d). The files not imported stay on the server for the next run.",
                                           failure) +
                              "\n" + FtpFailureReason(failure, ftp.m_strLastError),
                          MB_ICONEXCLAMATION);
            break;
        }

        name.clear();
        if (client.m_nFound != -1)
        {
            const int found = client.m_nFound;
            client.m_nFound = -1;
            for (size_t i = static_cast<size_t>(found) + 1; i < ftp.m_dirList.size(); ++i)
            {
                if (ftp.m_dirList[i].StartsWith(kMasterCostPrefix))
                {
                    name = ftp.m_dirList[i];
                    client.m_nFound = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    ftp.Logoff();
    // The list shows the prices as the import left them.
    if (applied && m_costDb.IsOpen())
        ReloadList();
}
