/*
 * Keeps the single application object in a file-level pointer that AfxGetApp and RequireApp hand
 * to the dialogs. InitInstance creates the Backup and Download folders under the working folder
 * and then picks a mode: admin when the product database opens, after a login dialog; otherwise
 * user mode from the configuration settings. It then reports any database version waiting in the
 * exchange and runs the main dialog modally. It returns false on every path, including after the
 * dialog closes.
 */
#include "app/varnholtapp.h"

#include <cassert>
#include <stdexcept>

#include <wx/app.h>
#include <wx/filefn.h>

#include "app/admindlg.h"
#include "app/configtext.h"
#include "app/exchangestate.h"
#include "app/varnholtdlg.h"
#include "core/messagebox.h"

namespace
{
CVarnholtApp* g_app = nullptr;

/// The product database: it opens only on the maker's workstation.
const wchar_t* const kProductDbPath = L"./Archivi/VOVODIDO.mdb";
} // namespace

CVarnholtApp::CVarnholtApp()
{
    // In debug builds a second application object stops the program here.
    assert(g_app == nullptr && "one application object per process");
    g_app = this;
}

CVarnholtApp::~CVarnholtApp()
{
    m_productDb.Close();
    // The pointer is cleared only if it still names this object.
    if (g_app == this)
        g_app = nullptr;
}

bool CVarnholtApp::InitInstance()
{
    m_bAdmin = false;

    // Import backups and transfer workbooks go below the working folder.
    const wxString cwd = wxGetCwd();
    for (const wxChar* folder : {wxS("Backup"), wxS("Download")})
    {
        const wxString path = cwd + wxFILE_SEP_PATH + folder;
        if (!wxDirExists(path))
            wxMkdir(path);
    }

    m_nCompany = 0;
    m_cloudManager.Init();

    // The product database is only tested for opening and is closed at once; whether it opens
    // decides admin mode.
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
        CConfigSettings settings;
        const ConfigReadResult read = ReadUserModeSettings(settings);
        if (read == ConfigReadResult::Missing)
        {
            AfxMessageBox(wxS("Configuration file not found or not valid.\nProgram stops now."), MB_OK);
            return false;
        }
        // A result that is neither Missing nor Read leaves the passwords and company name at their
        // defaults.
        if (read == ConfigReadResult::Read)
        {
            m_strMacchinePassword = settings.m_strMacchinePassword;
            m_strPrezziPassword = settings.m_strPrezziPassword;
            m_strCompanyName = settings.m_strCompanyName;
            if (settings.m_bHasCompany)
                m_cloudManager.SetCompany(settings.m_nCompany);
        }
    }

    // A version is announced only when a database waits whole: part of one cannot be downloaded.
    bool waiting = false;
    for (const wxChar* database : {wxS("Prezzi.mdb"), wxS("Macchine.mdb")})
        waiting = waiting || ReadExchangeState(m_cloudManager, database, m_bAdmin).IsWholeVersionWaiting();
    if (waiting)
        AfxMessageBox(wxS("It's available a new database version"), MB_OK);

    CVarnholtDlg dlg;
    if (wxTheApp != nullptr)
        wxTheApp->SetTopWindow(&dlg);
    dlg.DoModal();
    // The dialog is a local that dies with this function, so the application stops pointing at it
    // only if it is still the top window.
    if (wxTheApp != nullptr && wxTheApp->GetTopWindow() == &dlg)
        wxTheApp->SetTopWindow(nullptr);
    return false;
}

CVarnholtApp* AfxGetApp()
{
    return g_app;
}

CVarnholtApp& RequireApp()
{
    if (g_app == nullptr)
        throw std::logic_error("the dialogs need the application object");
    return *g_app;
}
