// Main dialog: upload of a new version, download, sharing with all users, change requests.
#include "app/varnholtdlg.h"

#include <wx/button.h>
#include <wx/filefn.h>

#include "app/configtext.h"
#include "app/resource.h"
#include "app/varnholtapp.h"
#include "cloud/supportaddress.h"
#include "core/messagebox.h"

namespace
{
/// The cloud slots and the file name of the signed-in database.
struct CloudDatabase
{
    int firstSlot;
    int lastSlot;
    wxString name;
};

CloudDatabase CloudDatabaseOf(int tableType)
{
    if (tableType >= ctPrezzi && tableType <= ctPrezziCameraDiMiscela)
        return {1, 3, wxS("Prezzi.mdb")};
    return {4, 9, wxS("Macchine.mdb")};
}

/// The exchange RowKey of a slot: the company number in five digits, the slot in three.
wxString ExchangeRowKey(const wxString& companyCode, int slot)
{
    return wxString::Format(wxS("%05ld%03ld"), static_cast<long>(WtoiValue(companyCode)), static_cast<long>(slot));
}

/// Where a slot's workbook lands before its import (the upload writes the same names).
wxString DownloadPath(int slot)
{
    return wxString::Format(wxS("Download/AHU_Costs%d.xlsx"), slot);
}

/// Disables a button for its lifetime and enables it again on every way out.
class CDisabledWhileRunning
{
public:
    explicit CDisabledWhileRunning(wxWindow* button) : m_button(button)
    {
        if (m_button != nullptr)
            m_button->Enable(false);
    }
    ~CDisabledWhileRunning()
    {
        if (m_button != nullptr)
            m_button->Enable(true);
    }
    CDisabledWhileRunning(const CDisabledWhileRunning&) = delete;
    CDisabledWhileRunning& operator=(const CDisabledWhileRunning&) = delete;

private:
    wxWindow* m_button;
};
} // namespace

void CVarnholtDlg::OnBnClickedDownloadLastVersion()
{
    // The database must stay signed in while its tables are replaced.
    CDisabledWhileRunning signOut(m_btnSignOut);
    DownloadLastVersion();
    RefreshCloudState();
    OnCbnSelchangeCategory1();
}

void CVarnholtDlg::DownloadLastVersion()
{
    CVarnholtApp& app = RequireApp();
    CCloudManager& cloud = app.m_cloudManager;
    const CloudDatabase db = CloudDatabaseOf(m_nTableType);
    const bool prices = db.firstSlot == 1;

    int answer = IDNO;
    int imported = 0;
    bool failed = false;
    // One backup for the whole download, taken by its first import.
    m_importBackup = ImportBackup::FirstOfCommand;
    const struct BackupModeReset
    {
        CVarnholtDlg& dlg;
        ~BackupModeReset() { dlg.m_importBackup = ImportBackup::EveryImport; }
    } backupModeReset{*this};
    for (int slot = db.firstSlot; slot <= db.lastSlot; ++slot)
    {
        const wxString rowKey = ExchangeRowKey(cloud.m_strCompanyCode, slot);
        const wxString version = cloud.GetRemoteVersion(rowKey, false, app.m_bAdmin);
        if (prices)
            m_nTableType = slot - 1;
        if (version.empty() || version == wxS("0"))
        {
            // The first slot stands for the whole database.
            if (slot == db.firstSlot)
                AfxMessageBox(
                    wxString::Format(wxS("You do not have the rights to download latest version of %s"), db.name),
                    MB_OK);
            continue;
        }
        if (slot == db.firstSlot)
            answer = AfxMessageBox(wxS("New version avaiable, download it ?"), MB_YESNO | MB_ICONEXCLAMATION);
        if (answer != IDYES)
            continue;

        m_strExcelPath = DownloadPath(slot);
        if (cloud.DownloadExchange(m_strExcelPath, rowKey + version, app.m_bAdmin) != 0)
        {
            AfxMessageBox(wxS("An error occurred"), MB_OK);
            // A slot that did not arrive leaves the version incomplete: no success message.
            failed = true;
            continue;
        }
        if (ImportFromExcel(true))
        {
            if (wxFileExists(m_strExcelPath))
                wxRemoveFile(m_strExcelPath);
            ++imported;
        }
        else
        {
            // The workbook stays in "Download" for another attempt.
            failed = true;
        }
    }
    if (imported > 0 && !failed)
        AfxMessageBox(wxS("New version succesfully imported on the database!"), MB_ICONINFORMATION);
    m_strExcelPath.clear();
}

void CVarnholtDlg::OnBnClickedShareVersion()
{
    CCloudManager& cloud = RequireApp().m_cloudManager;
    const wxString dbName = CloudDatabaseOf(m_nTableType).name;
    const int stored = cloud.GetTableVersion(dbName, true);
    const wxString version = wxString::Format(wxS("%d"), stored < 0 ? 0 : stored);
    // The published names are those of the price slots, whichever database is shared.
    const wxString blobPrezzi = ExchangeRowKey(cloud.m_strCompanyCode, 1) + version;
    const wxString blobStruttura = ExchangeRowKey(cloud.m_strCompanyCode, 2) + version;
    const wxString blobCamera = ExchangeRowKey(cloud.m_strCompanyCode, 3) + version;

    if (AfxMessageBox(wxS("At the end of the operation this version of") + dbName +
                          wxS(" will be available to all users. Do you want proceed?"),
                      MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        AfxMessageBox(wxS("Operation cancelled"), MB_ICONINFORMATION);
    else if (!cloud.PublishDbVersion(dbName, version, blobStruttura, blobCamera, blobPrezzi))
        AfxMessageBox(wxS("Unable to complete the operation!"), MB_ICONERROR);
    else
    {
        if (m_costDb.AddVersion(version, blobStruttura, blobPrezzi, blobCamera))
            AfxMessageBox(wxS("Export completed!"), MB_ICONINFORMATION);
        else
            AfxMessageBox(wxS("Unable to update local version !"), MB_ICONEXCLAMATION);

        // One status entity per shared version number: sharing a version again overwrites its
        // own entity, a new version adds one.
        RemoteStatusMessage message;
        message.RowKeyPrefix = wxS("01");
        message.Cliente = wxS("SCAMBIO");
        message.Riferimento = version;
        message.Messaggio = wxS(" - Prezzi.mdb - vers: ") + version;
        message.IdUnivoco = 999;
        message.RowKeyNumber = stored < 0 ? 0 : stored;
        cloud.WriteOfferStatus(message);
    }
    RefreshCloudState();
}

void CVarnholtDlg::OnBnClickedSendRequest()
{
    CVarnholtApp& app = RequireApp();
    wxWindow* button = FindWindow(IDC_SEND_REQUEST);
    if (app.m_bAdmin)
    {
        if (button != nullptr)
            button->Enable(false);
        return;
    }
    const wxString dbName = CloudDatabaseOf(m_nTableType).name;
    const int status = app.m_cloudManager.SendMail(GetSupportMailAddress(), wxEmptyString,
                                                   app.m_strCompanyName + wxS("Richiesta modifica db: Prezzi") + dbName,
                                                   wxS("Richiesta modifica db ") + app.m_strCompanyName, wxEmptyString);
    if (status != 0)
    {
        // The button stays enabled, so the user can try again.
        AfxMessageBox(wxS("Request not sent! The mail could not be delivered; please try again later."),
                      MB_ICONEXCLAMATION);
        return;
    }
    AfxMessageBox(wxS("Request sent!"), MB_ICONINFORMATION);
    if (button != nullptr)
        button->Enable(false);
}
