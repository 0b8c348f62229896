// Main dialog: upload of a new version, download, sharing with all users, change requests.
#include "app/maindlg/varnholtdlg.h"

#include <wx/button.h>
#include <wx/filefn.h>

#include "app/gui/resource.h"
#include "app/maindlg/disabledwhilerunning.h"
#include "app/maindlg/exchangestate.h"
#include "app/startup/varnholtapp.h"
#include "cloud/exchangeslots.h"
#include "cloud/exchangeworkbooks.h"
#include "cloud/supportaddress.h"
#include "core/messagebox.h"
#include "costdata/costtables.h"

namespace
{
/// The lines that give a failure's cause below a message's first line; none without a cause.
wxString ReasonLines(const wxString& cause)
{
    return cause.empty() ? wxString() : wxS("\n") + cause;
}
} // namespace

void CVarnholtDlg::OnBnClickedDownloadLastVersion()
{
    // The database must stay signed in while its tables are replaced.
    const CDisabledWhileRunning signOut(m_btnSignOut);
    DownloadLastVersion();
    RefreshCloudState();
    OnCbnSelchangeCategory1();
}

void CVarnholtDlg::DownloadLastVersion()
{
    CVarnholtApp& app = RequireApp();
    CCloudManager& cloud = app.m_cloudManager;
    const wxString dbName = wxString::FromUTF8(CostDatabaseOf(m_nTableType));
    const CPendingDownload pending(cloud.m_strCompanyCode);
    // The download leaves no workbook path behind, whatever happens.
    const struct ExcelPathReset
    {
        wxString& path;
        ~ExcelPathReset() { path.clear(); }
    } excelPathReset{m_strExcelPath};

    const CExchangeState state = ReadExchangeState(cloud, dbName, app.m_bAdmin);
    if (state.State() == CExchangeState::kUnknown)
    {
        AfxMessageBox(wxString::Format(wxS("The latest version of %s cannot be downloaded: the exchange in the "
                                           "storage cannot be read."),
                                       dbName) +
                          ReasonLines(cloud.GetLastFailure()),
                      MB_ICONEXCLAMATION);
        return;
    }
    // The other side's version is taken whole or not at all: every slot must wait, or have been
    // fetched already by a download that is not finished.
    const std::vector<int> blocking = state.SlotsBlockingDownload();
    std::vector<int> toFetch;
    for (int slot : state.Slots())
        if (state.IsWaiting(slot))
            toFetch.push_back(slot);
    const wxString noRights =
        wxString::Format(wxS("You do not have the rights to download latest version of %s"), dbName);
    if (toFetch.empty() && !state.IsDownloadPending())
    {
        AfxMessageBox(noRights, MB_OK);
        return;
    }
    if (!blocking.empty())
    {
        wxString tables;
        for (int slot : blocking)
            tables += wxS("\n") + state.SlotText(slot);
        AfxMessageBox(noRights + wxS("\n\nNot every table of the database waits for this workstation, so nothing is "
                                     "downloaded. These tables do not wait:") +
                          tables,
                      MB_OK);
        return;
    }
    if (AfxMessageBox(wxS("New version avaiable, download it ?"), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;

    // Fetching: each waiting slot's workbook goes to the pending folder, where it stays until the
    // whole version is imported, and the slot is locked for this side.
    wxString notFetched;
    const bool folderReady = toFetch.empty() || pending.Prepare();
    for (int slot : toFetch)
    {
        const wxString rowKey = ExchangeRowKey(cloud.m_strCompanyCode, slot);
        if (!folderReady)
            notFetched += wxS("\n") + GetSlotLabel(slot) + wxS(": the folder ") + pending.Folder() +
                          wxS(" cannot be made");
        else if (cloud.DownloadExchange(pending.Path(slot), rowKey + state.Version(slot), app.m_bAdmin) != 0)
            notFetched += wxS("\n") + GetSlotLabel(slot) + wxS(": ") + cloud.GetLastFailure();
    }
    if (!notFetched.empty())
    {
        AfxMessageBox(wxS("An error occurred") + wxString(wxS("\n\nThe new version was not downloaded; nothing was "
                                                             "imported. Not fetched:")) +
                          notFetched + wxS("\n\n\"Download last version\" tries again."),
                      MB_OK);
        pending.Tidy();
        return;
    }

    // Importing: every table of the database in one transaction, or none.
    std::vector<wxString> paths;
    wxString tables;
    for (int slot : state.Slots())
    {
        paths.push_back(pending.Path(slot));
        tables += (paths.size() == 1 ? wxS("") : wxS(", ")) + GetSlotLabel(slot);
    }
    wxString reason;
    if (!ImportDownloadedWorkbooks(paths, reason))
    {
        AfxMessageBox(wxString::Format(wxS("The new version of %s was not imported.\nTables not imported: "), dbName) +
                          tables + wxS("\nWhy: ") + reason + wxS("\n\nThe downloaded workbooks wait in ") +
                          pending.Folder() +
                          wxS("; \"Download last version\" imports them, and \"Upload new version\" waits until it "
                              "has."),
                      MB_ICONEXCLAMATION);
        return;
    }
    for (int slot : state.Slots())
        pending.Remove(slot);
    pending.Tidy();
    AfxMessageBox(wxS("New version succesfully imported on the database!"), MB_ICONINFORMATION);
}

void CVarnholtDlg::OnBnClickedShareVersion()
{
    CCloudManager& cloud = RequireApp().m_cloudManager;
    const wxString dbName = wxString::FromUTF8(CostDatabaseOf(m_nTableType));
    const int stored = cloud.GetTableVersion(dbName, true);
    const wxString version = wxString::Format(wxS("%d"), stored < 0 ? 0 : stored);
    // The published names are those of the price slots, whichever database is shared.
    const auto blobOf = [&](CostTableType type) {
        return ExchangeRowKey(cloud.m_strCompanyCode, kCostTables[type].cloudSlot) + version;
    };
    const wxString blobPrezzi = blobOf(ctPrezzi);
    const wxString blobStruttura = blobOf(ctComponentiStruttura);
    const wxString blobCamera = blobOf(ctPrezziCameraDiMiscela);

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
    const wxString dbName = wxString::FromUTF8(CostDatabaseOf(m_nTableType));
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
