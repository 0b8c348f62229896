/**
 * @file varnholtapp.h
 * @brief The application object: what every command reads for the whole run.
 *
 * One object exists while the program runs: main makes it before the GUI starts and it ends
 * after the GUI has gone, so it is destroyed last, after the main dialog. AfxGetApp reaches it
 * from anywhere, as the framework's application pointer does.
 *
 * Ownership: the object owns the cloud manager and the connection to the product database.
 * Thread rule: only the user-interface thread reads and writes the fields.
 */
#pragma once

#include <wx/string.h>

#include "cloud/cloudmanager.h"
#include "costdata/costdatabase.h"

/// The one application object.
class CVarnholtApp
{
public:
    /// The product database, relative to the working folder: it opens only on the maker's workstation.
    static constexpr const wchar_t* kProductDbPath = L"./Archivi/VOVODIDO.mdb";

    /// @brief Empty settings, user mode, cloud manager built but not started; becomes AfxGetApp().
    CVarnholtApp();

    /// @brief Closes the product database (session, then data source), then ends the rest.
    ~CVarnholtApp();

    CVarnholtApp(const CVarnholtApp&) = delete;
    CVarnholtApp& operator=(const CVarnholtApp&) = delete;

    /**
     * @brief The start-up: working folders, the cloud manager, administration mode (the product
     *        database opens: the company choice) or user mode (the settings of "config.cfg"),
     *        the waiting-version notice, then the main dialog, run modally.
     * @return false, so that the program ends when the main dialog has closed or start-up refused
     */
    bool InitInstance();

    CCloudManager m_cloudManager;   ///< the one client of the storage account
    bool m_bAdmin = false;          ///< the product database opened at start (the maker's workstation)
    int m_nCompany = 0;             ///< company number chosen in the company choice
    wxString m_strMacchinePassword; ///< database password of "Macchine.mdb"
    wxString m_strPrezziPassword;   ///< database password of "Prezzi.mdb"
    wxString m_strCompanyName;      ///< shown in the main dialog, used in mail subjects
    CCostDatabase m_productDb;      ///< the product database; open only during start-up and the company choice
};

/**
 * @brief The application object.
 * @return the one living CVarnholtApp, or nullptr before it is made and after it has ended
 */
CVarnholtApp* AfxGetApp();

/**
 * @brief The application object, for the dialogs that cannot work without it.
 * @throws std::logic_error when there is none (the handler boundary reports it)
 */
CVarnholtApp& RequireApp();

/**
 * @brief The working folder, however long its path (wxGetCwd gives up, and logs an error, at
 *        1,024 characters).
 * @param[out] why the system's reason when it cannot be resolved (the folder is gone)
 * @return its path, or an empty text when it cannot be resolved
 */
wxString GetWorkingFolder(wxString* why = nullptr);
