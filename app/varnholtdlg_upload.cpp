// Main dialog: upload of a new version of the signed-in database.
#include "app/varnholtdlg.h"

#include <string_view>
#include <vector>

#include <wx/button.h>

#include "app/varnholtapp.h"
#include "cloud/supportaddress.h"
#include "core/messagebox.h"
#include "costdata/costtables.h"
#include "costdata/costworkbook.h"

namespace
{
/// The result of a slot that is not handed to the cloud: its table or workbook could not be made.
constexpr int kSlotNotWritten = -100;
/// UploadExchange's answer when the lock refuses a slot.
constexpr int kSlotLocked = -300;

wxString UploadWorkbookPath(int slot)
{
    return wxString::Format(wxS("Download/AHU_Costs%d.xlsx"), slot);
}

/// The tables of one database file, in slot order.
std::vector<const CostTableInfo*> TablesOfDatabase(std::string_view databaseFile)
{
    std::vector<const CostTableInfo*> tables;
    for (const CostTableInfo& table : kCostTables)
        if (databaseFile == table.databaseFile)
            tables.push_back(&table);
    return tables;
}

/// Ends the read transaction that a machine loader started; false when it could not be committed.
bool EndLoadTransaction(CSession& session)
{
    if (!session.InTransaction())
        return true;
    if (SUCCEEDED(session.Commit(false, XACTTC_SYNC, 0)))
        return true;
    if (session.InTransaction())
        session.Abort();
    return false;
}
} // namespace

bool CVarnholtDlg::WriteUploadWorkbook(int slot)
{
    CCostWorkbook workbook;
    workbook.m_strOutputPath = UploadWorkbookPath(slot);
    bool written = workbook.m_pBook != nullptr && workbook.PrepareFile(true, m_nTableType);
    if (written)
        written = workbook.LoadOutput();
    if (written)
    {
        workbook.ExportTable(m_costDb.GetDbVersion(), m_nTableType, m_arPrices, m_arComponentPrices,
                             m_arMixtureChambersPrices, m_arLamierati, m_arFori, m_arLenSezioni, m_arPCarico, m_arAtt,
                             m_arEurovent);
        written = workbook.Save(true);
    }
    workbook.ReleaseBook();
    return written;
}

void CVarnholtDlg::OnBnClickedUploadNewVersion()
{
    CVarnholtApp& app = RequireApp();
    const int shownType = m_nTableType;
    const CostTableInfo* shown = CostTableOf(shownType);
    const char* databaseFile = shown != nullptr ? shown->databaseFile : kCostTables[ctLamierati].databaseFile;
    const wxString dbName = wxString::FromUTF8(databaseFile);
    const bool priceDatabase = std::string_view(databaseFile) == kCostTables[ctPrezzi].databaseFile;
    const std::vector<const CostTableInfo*> tables = TablesOfDatabase(databaseFile);

    if (m_btnSignOut != nullptr)
        m_btnSignOut->Enable(false);
    // Whatever happens below, the database can be signed out of again and the buttons follow the
    // state the storage holds now.
    auto finish = [this] {
        if (m_btnSignOut != nullptr)
            m_btnSignOut->Enable(true);
        RefreshCloudState();
    };
    try
    {
        // Writing: each table whole into its slot's workbook. A slot whose table or workbook could
        // not be made is not uploaded, so neither an older array nor a file left at its path from
        // before goes to the cloud in its place.
        std::vector<bool> written;
        for (const CostTableInfo* table : tables)
        {
            m_nTableType = table->type;
            if (m_list != nullptr)
                m_list->DeleteAllItems();
            bool loaded = false;
            try
            {
                loaded = LoadTable(table->type, true);
            }
            catch (...)
            {
                EndLoadTransaction(m_costDb.m_session);
                throw;
            }
            // A machine loader starts a read transaction of its own; it ends with its load.
            loaded = EndLoadTransaction(m_costDb.m_session) && loaded;
            written.push_back(loaded && WriteUploadWorkbook(table->cloudSlot));
        }
        // The list goes back to what the user chose; the loads above filled it with whole tables.
        m_nTableType = shownType;
        if (m_list != nullptr)
            m_list->DeleteAllItems();
        if (priceDatabase)
            ReloadList();
        else
        {
            LoadCurrentTable();
            if (!EndLoadTransaction(m_costDb.m_session))
                AfxMessageBox(wxS("An error occurred during the committing of AHU_Costs.xlsx"), MB_ICONEXCLAMATION);
        }

        const wxString question =
            priceDatabase ? wxS("Files will be uploaded. Are you sure to share files?") : wxS("Files will be uploaded");
        if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        {
            if (priceDatabase)
                AfxMessageBox(wxS("Operation cancelled"), MB_ICONINFORMATION);
            finish();
            return;
        }

        // Uploading: every slot is attempted; the last one that failed decides what is shown.
        int result = 0;
        for (std::size_t i = 0; i < tables.size(); ++i)
        {
            const CostTableInfo& table = *tables[i];
            const wxString label = wxString::FromUTF8(table.cloudLabel);
            int slotResult = kSlotNotWritten;
            if (written[i])
            {
                const wxString version = wxString::Format(wxS("%d"), app.m_cloudManager.GetTableVersion(label, false));
                slotResult = app.m_cloudManager.UploadExchange(
                    dbName, label, table.cloudSlot, UploadWorkbookPath(table.cloudSlot), version, app.m_bAdmin);
            }
            if (slotResult != 0)
                result = slotResult;
        }

        if (result == kSlotLocked)
            AfxMessageBox(wxS("Unable to complete the operation"), MB_OK);
        else if (result != 0)
            AfxMessageBox(wxS("Error!!"), MB_ICONEXCLAMATION);
        else
        {
            if (!app.m_bAdmin)
                app.m_cloudManager.SendMail(GetSupportMailAddress(), wxEmptyString,
                                            app.m_strCompanyName + wxS(" ha pubblicato una nuova versione di ") +
                                                dbName,
                                            wxS("Nuova versione db ") + app.m_strCompanyName, wxEmptyString);
            AfxMessageBox(wxS("Export completed!"), MB_ICONINFORMATION);
        }
        finish();
    }
    catch (...)
    {
        m_nTableType = shownType;
        try
        {
            finish();
        }
        catch (...)
        {
            // The first failure is the one the user is told of.
        }
        throw;
    }
}
