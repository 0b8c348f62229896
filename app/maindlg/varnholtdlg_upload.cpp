// Main dialog: upload of a new version of the signed-in database.
#include "app/maindlg/varnholtdlg.h"

#include <string_view>
#include <vector>

#include <wx/button.h>

#include "app/maindlg/disabledwhilerunning.h"
#include "app/maindlg/exchangestate.h"
#include "app/startup/varnholtapp.h"
#include "cloud/exchangeworkbooks.h"
#include "cloud/supportaddress.h"
#include "core/messagebox.h"
#include "costdata/costtables.h"
#include "costdata/costworkbook.h"
#include "xlsx/sheet.h"

namespace
{
/// UploadExchange's answer when the lock refuses a slot.
constexpr int kSlotLocked = -300;
} // namespace

bool CVarnholtDlg::WriteUploadWorkbook(int slot, wxString* reason)
{
    CCostWorkbook workbook;
    workbook.m_strOutputPath = UploadWorkbookPath(slot);
    wxString why;
    if (workbook.m_pBook == nullptr)
        why = wxS("no workbook could be made");
    else if (!workbook.PrepareFile(true, m_nTableType))
        why = wxS("its template could not be copied to ") + workbook.m_strOutputPath;
    else if (!workbook.LoadOutput())
        why = wxS("the copy of its template could not be loaded");
    else
    {
        if (!workbook.ExportTable(m_costDb.GetDbVersion(), m_nTableType, m_arPrices, m_arComponentPrices,
                                  m_arMixtureChambersPrices, m_arLamierati, m_arFori, m_arLenSezioni, m_arPCarico,
                                  m_arAtt, m_arEurovent))
            why = wxString::Format("its %lld records do not fit in a worksheet of %d rows",
                                   static_cast<long long>(CostTableSize(
                                       m_nTableType, {m_arPrices, m_arComponentPrices, m_arMixtureChambersPrices,
                                                      m_arLamierati, m_arFori, m_arLenSezioni, m_arPCarico, m_arAtt,
                                                      m_arEurovent})),
                                   kMaxRows);
        else if (!workbook.Save(true))
            why = wxS("its workbook could not be saved to ") + workbook.m_strOutputPath;
    }
    workbook.ReleaseBook();
    if (reason != nullptr)
        *reason = why;
    return why.empty();
}

void CVarnholtDlg::OnBnClickedUploadNewVersion()
{
    CVarnholtApp& app = RequireApp();
    const int shownType = m_nTableType;
    const char* databaseFile = CostDatabaseOf(shownType);
    const wxString dbName = wxString::FromUTF8(databaseFile);
    const bool priceDatabase = std::string_view(databaseFile) == kPriceDatabaseFile;

    // The database must stay signed in while its tables are written and sent.
    const CDisabledWhileRunning signOut(m_btnSignOut);
    // Whatever happens below, the buttons follow the state the storage holds now.
    try
    {
        const CExchangeState state =
            ReadExchangeState(app.m_cloudManager, dbName, app.m_bAdmin, ReadHeldVersions(m_costDb.m_session));
        // Publishing now would send tables older than the version this side took, and the other
        // side would lose its own changes.
        if (state.IsDownloadPending())
        {
            wxString versions;
            for (int slot : state.Slots())
                if (state.IsPending(slot))
                    versions += wxS("\n") + GetSlotLabel(slot) + wxS(": version ") + state.Version(slot) +
                                wxS(" (this database holds ") +
                                (state.HeldVersion(slot).empty() ? wxString(wxS("no version of the exchange"))
                                                                 : state.HeldVersion(slot)) +
                                wxS(")");
            AfxMessageBox(wxS("Unable to complete the operation") +
                              wxString::Format(wxS("\n\nThe exchange holds a newer version of %s than this database, so "
                                                   "nothing is uploaded. \"Download last version\" brings it first:"),
                                               dbName) +
                              versions,
                          MB_ICONEXCLAMATION);
            RefreshCloudState();
            return;
        }
        // After an upload that stopped part-way, the tables that went up stay as they are.
        std::vector<const CostTableInfo*> toSend;
        for (const CostTableInfo& table : CostTablesOfDatabase(databaseFile))
            if (!state.IsUploadedAlready(table.cloudSlot))
                toSend.push_back(&table);

        // Writing: each table whole into its slot's workbook. Nothing goes up unless every one
        // was written, so the other side never gets part of a version, nor an older array or a
        // file left at a workbook's path from before.
        wxString notWritten;
        for (const CostTableInfo* table : toSend)
        {
            m_nTableType = table->type;
            if (m_list != nullptr)
                m_list->DeleteAllItems();
            bool loaded = false;
            // Each table is read in a read transaction of its own, which ends with its load.
            const bool committed = LoadInReadTransaction([&] { loaded = LoadTable(table->type, true); });
            loaded = committed && loaded;
            wxString reason = wxS("the table could not be read from the database");
            if (!loaded || !WriteUploadWorkbook(table->cloudSlot, &reason))
                notWritten += wxS("\n") + wxString::FromUTF8(table->cloudLabel) + wxS(": ") + reason;
        }
        // The list goes back to what the user chose; the loads above filled it with whole tables.
        m_nTableType = shownType;
        if (m_list != nullptr)
            m_list->DeleteAllItems();
        if (priceDatabase)
            ReloadList();
        else
        {
            if (!LoadInReadTransaction([this] { LoadCurrentTable(); }))
                AfxMessageBox(wxS("An error occurred during the committing of AHU_Costs.xlsx"), MB_ICONEXCLAMATION);
        }
        if (!notWritten.empty())
        {
            AfxMessageBox(wxS("Error!!") +
                              wxString(wxS("\n\nNothing was uploaded: these tables could not be written:")) +
                              notWritten,
                          MB_ICONEXCLAMATION);
            RefreshCloudState();
            return;
        }

        const wxString question =
            priceDatabase ? wxS("Files will be uploaded. Are you sure to share files?") : wxS("Files will be uploaded");
        if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        {
            if (priceDatabase)
                AfxMessageBox(wxS("Operation cancelled"), MB_ICONINFORMATION);
            RefreshCloudState();
            return;
        }

        // Uploading: every slot is attempted; the last one that failed decides what is shown, and
        // each failed one is named with its cause.
        int result = 0;
        wxString failures;
        bool someWentUp = state.IsUploadRetry();
        HeldVersions sent;
        for (const CostTableInfo* table : toSend)
        {
            const wxString label = wxString::FromUTF8(table->cloudLabel);
            // The version this database holds is the one the upload replaces; the storage refuses
            // the upload when the slot holds another.
            const wxString version =
                IsExchangeVersion(state.Version(table->cloudSlot))
                    ? state.HeldVersion(table->cloudSlot)
                    : wxString::Format(wxS("%d"), app.m_cloudManager.GetTableVersion(label, false));
            wxString uploaded;
            const int slotResult =
                app.m_cloudManager.UploadExchange(dbName, label, table->cloudSlot, UploadWorkbookPath(table->cloudSlot),
                                                  version, app.m_bAdmin, &uploaded);
            if (slotResult == 0)
            {
                someWentUp = true;
                sent[table->cloudSlot] = uploaded;
                continue;
            }
            result = slotResult;
            const wxString cause = app.m_cloudManager.GetLastFailure();
            failures += wxS("\n") + label + wxS(": ") + (cause.empty() ? wxS("it could not be uploaded") : cause);
        }
        // The database now holds what it sent; without that note this workstation would have to
        // download its own version before its next upload.
        wxString notNoted;
        if (wxString reason; !sent.empty() && !RecordHeldVersions(m_costDb.m_session, sent, reason))
            notNoted = wxS("\n\nThis workstation could not note in the database which version it sent: ") + reason;
        if (!failures.empty())
        {
            failures = wxS("\n\nNot uploaded:") + failures;
            if (someWentUp)
                failures += wxS("\n\nThe other tables went up; \"Upload new version\" sends the rest.");
        }

        if (result == kSlotLocked)
            AfxMessageBox(wxS("Unable to complete the operation") + failures + notNoted, MB_OK);
        else if (result != 0)
            AfxMessageBox(wxS("Error!!") + failures + notNoted, MB_ICONEXCLAMATION);
        else
        {
            if (!app.m_bAdmin)
                app.m_cloudManager.SendMail(GetSupportMailAddress(), wxEmptyString,
                                            app.m_strCompanyName + wxS(" ha pubblicato una nuova versione di ") +
                                                dbName,
                                            wxS("Nuova versione db ") + app.m_strCompanyName, wxEmptyString);
            AfxMessageBox(wxS("Export completed!") + notNoted, MB_ICONINFORMATION);
        }
        RefreshCloudState();
    }
    catch (...)
    {
        m_nTableType = shownType;
        try
        {
            RefreshCloudState();
        }
        catch (...)
        {
            // The first failure is the one the user is told of.
        }
        throw;
    }
}
