// Main dialog: upload of a new version, download, sharing with all users, change requests.
#include "app/maindlg/varnholtdlg.h"

#include <algorithm>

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

/// DownloadExchange's answer when the storage has no such blob.
constexpr int kBlobMissing = -404;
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

    const CExchangeState state =
        ReadExchangeState(cloud, dbName, app.m_bAdmin, ReadHeldVersions(m_costDb.m_session));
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
    // taken already by this side without the database holding it yet.
    const std::vector<int> blocking = state.SlotsBlockingDownload();
    const wxString noRights =
        wxString::Format(wxS("You do not have the rights to download latest version of %s"), dbName);
    const std::vector<int>& slots = state.Slots();
    const bool anyWaiting = std::any_of(slots.begin(), slots.end(), [&](int slot) { return state.IsWaiting(slot); });
    if (!anyWaiting && !state.IsDownloadPending())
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
    // whole version is imported, and the slot is locked for this side. A slot this side holds
    // already is fetched again unless its workbook is the one fetched before, whole.
    wxString notFetched;
    std::vector<int> gone;
    wxString goneText;
    const bool folderReady = pending.Prepare();
    for (int slot : state.Slots())
    {
        const wxString blobName = ExchangeRowKey(cloud.m_strCompanyCode, slot) + state.Version(slot);
        if (!state.IsWaiting(slot) && pending.IsFetched(slot, blobName))
            continue;
        if (!folderReady)
        {
            notFetched += wxS("\n") + GetSlotLabel(slot) + wxS(": the folder ") + pending.Folder() +
                          wxS(" cannot be made");
            continue;
        }
        const int fetched = cloud.DownloadExchange(pending.Path(slot), blobName, app.m_bAdmin);
        if (fetched == kBlobMissing)
        {
            gone.push_back(slot);
            goneText += wxS("\n") + GetSlotLabel(slot) + wxS(": version ") + state.Version(slot) + wxS(" (") +
                        cloud.GetLastFailure() + wxS(")");
        }
        else if (fetched != 0)
            notFetched += wxS("\n") + GetSlotLabel(slot) + wxS(": ") + cloud.GetLastFailure();
        else if (!pending.NoteFetched(slot, blobName))
            notFetched += wxS("\n") + GetSlotLabel(slot) + wxS(": the fetched workbook cannot be read back from ") +
                          pending.Path(slot);
    }
    if (!gone.empty())
    {
        OfferHandBack(state, goneText);
        return;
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

    // Importing: every table of the database in one transaction, or none; the database notes
    // the version it then holds in the same transaction.
    std::vector<wxString> paths;
    wxString tables;
    HeldVersions held;
    for (int slot : state.Slots())
    {
        paths.push_back(pending.Path(slot));
        tables += (paths.size() == 1 ? wxS("") : wxS(", ")) + GetSlotLabel(slot);
        held[slot] = state.Version(slot);
    }
    wxString reason;
    wxString unreadable;
    if (!ImportDownloadedWorkbooks(paths, held, reason, &unreadable))
    {
        // A workbook that matches what the storage sent and still cannot be read is damaged in the
        // storage: fetching it again cannot help.
        for (int slot : state.Slots())
            if (!unreadable.empty() && pending.Path(slot) == unreadable &&
                pending.IsFetched(slot, ExchangeRowKey(cloud.m_strCompanyCode, slot) + state.Version(slot)))
            {
                OfferHandBack(state, wxS("\n") + GetSlotLabel(slot) + wxS(": version ") + state.Version(slot) +
                                         wxS(" cannot be read (") + reason + wxS(")"));
                return;
            }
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

void CVarnholtDlg::OfferHandBack(const CExchangeState& state, const wxString& tables)
{
    CVarnholtApp& app = RequireApp();
    CCloudManager& cloud = app.m_cloudManager;
    const wxString dbName = state.DatabaseFile();
    // The other side's database still holds the version it uploaded; back in its hands it can
    // send it again, while this database stays as it is.
    const wxString otherSide = app.m_bAdmin ? wxString(wxS("the company")) : wxString(wxS("Brenvik"));
    const wxString question =
        wxString::Format(wxS("The latest version of %s cannot be downloaded: the storage no longer has it whole."),
                         dbName) +
        tables +
        wxString::Format(wxS("\n\nHand %s back to %s, so that it uploads its version again? This database stays as "
                             "it is."),
                         dbName, otherSide);
    if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    if (cloud.HandBackExchange(dbName, app.m_bAdmin) != 0)
    {
        AfxMessageBox(wxS("Unable to complete the operation") + ReasonLines(cloud.GetLastFailure()),
                      MB_ICONEXCLAMATION);
        return;
    }
    const CPendingDownload pending(cloud.m_strCompanyCode);
    for (int slot : state.Slots())
        pending.Remove(slot);
    pending.Tidy();
    AfxMessageBox(wxString::Format(wxS("%s was handed back to %s."), dbName, otherSide), MB_ICONINFORMATION);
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
