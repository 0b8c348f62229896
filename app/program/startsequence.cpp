// The start-up: the working folder, the settings files or the company choice, the start-up notice,
// then the main dialog, whose modal loop is the program's loop.
#include "app/startup/varnholtapp.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <wx/app.h>
#include <wx/filefn.h>

#include "app/maindlg/exchangestate.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/admindlg.h"
#include "app/startup/configtext.h"
#include "cloud/exchangeworkbooks.h"
#include "core/filereplacement.h"
#include "core/messagebox.h"
#include "core/runtempdir.h"
#include "costdata/costtables.h"

namespace
{
/**
 * Backups, settings and exchange workbooks hold secrets and whole cost tables: their folders and
 * files become the user's alone, also when an earlier build made them open to others. Then the
 * partial copies that runs killed while writing left in those folders are removed (a copy that a
 * live process is writing stays).
 */
void KeepWorkFilesPrivate()
{
    for (const wxChar* folder : {wxS("Backup"), wxS("Download")})
        MakePrivateFolder(folder);
    for (const wxChar* file : {wxS("config.cfg"), wxS("azure.cfg")})
        RestrictToOwner(file);
    const std::string pending = CPendingDownload(wxString()).Folder().utf8_string();
    std::vector<std::string> folders = {".", "Backup", "Download"};
    std::vector<std::string> pendingFolders = {pending};
    std::error_code error;
    for (std::filesystem::directory_iterator entry(pending, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->is_directory(error) && !entry->is_symlink(error))
            pendingFolders.push_back(entry->path().string());
    for (const std::string& folder : pendingFolders)
    {
        RestrictToOwner(wxString::FromUTF8(folder));
        folders.push_back(folder);
    }
    for (const std::string& folder : folders)
        SweepPartialCopies(folder);
}
} // namespace

bool CVarnholtApp::InitInstance()
{
    m_bAdmin = false;

    // Import backups and transfer workbooks go below the working folder. Its path may be longer
    // than wxGetCwd takes; the folders are made by names relative to it, so they land inside it
    // whatever its length.
    wxString why;
    if (GetWorkingFolder(&why).empty())
    {
        AfxMessageBox(wxS("The working folder cannot be found: ") + why + wxS("\nProgram stops now."),
                      MB_OK | MB_ICONSTOP);
        return false;
    }
    KeepWorkFilesPrivate();

    m_nCompany = 0;
    m_cloudManager.Init();

    wxArrayString problems;
    if (m_productDb.Open(kProductDbPath, wxEmptyString))
    {
        m_productDb.Close();
        m_bAdmin = true;
        CAdminDlg admin;
        if (admin.DoModal() != IDOK)
        {
            AfxMessageBox(wxS("Errore durante l'accesso"), MB_OK);
            return false;
        }
    }
    else
    {
        const CUserModeSettings read = ReadUserModeSettings();
        if (!read.m_bCanStart)
        {
            AfxMessageBox(wxS("Configuration file not found or not valid.\nProgram stops now.\n\n") +
                              read.m_strStopReason,
                          MB_OK);
            return false;
        }
        m_strMacchinePassword = read.m_settings.m_strMacchinePassword;
        m_strPrezziPassword = read.m_settings.m_strPrezziPassword;
        m_strCompanyName = read.m_settings.m_strCompanyName;
        if (read.m_settings.m_bHasCompany)
            m_cloudManager.SetCompany(read.m_settings.m_nCompany);
        problems = read.m_problems;
    }

    // Every settings file that is wrong is named at once; the tool still opens what it can.
    if (const wxString credentials = m_cloudManager.GetCredentialsProblem(); !credentials.empty())
        problems.Add(credentials + wxS(": the cloud commands are not available."));
    if (!problems.empty())
        AfxMessageBox(wxS("Some settings could not be read:\n\n") + wxJoin(problems, '\n', 0),
                      MB_OK | MB_ICONEXCLAMATION);

    // A version is announced only when a database waits whole: part of one cannot be downloaded.
    bool waiting = false;
    for (const char* database : {kPriceDatabaseFile, kMachineDatabaseFile})
        waiting = waiting ||
                  ReadExchangeState(m_cloudManager, wxString::FromUTF8(database), m_bAdmin).IsWholeVersionWaiting();
    if (waiting)
        AfxMessageBox(wxS("It's available a new database version"), MB_OK);

    CVarnholtDlg dlg;
    if (wxTheApp != nullptr)
        wxTheApp->SetTopWindow(&dlg);
    dlg.DoModal();
    if (wxTheApp != nullptr && wxTheApp->GetTopWindow() == &dlg)
        wxTheApp->SetTopWindow(nullptr);
    return false;
}
