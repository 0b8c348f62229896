// Main dialog: export of the loaded table to a workbook and import of a workbook.
#include "app/maindlg/varnholtdlg.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "app/gui/resource.h"
#include "app/startup/varnholtapp.h"
#include "cloud/exchangeworkbooks.h"
#include "core/messagebox.h"
#include "costdata/costtables.h"
#include "costdata/workbooktransfer.h"

namespace
{
const char* const kOpenFailedText =
    "An error occured while opening the file \"AHU_Costs.xlsx\", make sure that the path to the file is correct!";
const char* const kCommitFailedText = "An error occurred during the committing of AHU_Costs.xlsx";
} // namespace

void CVarnholtDlg::OnBnClickedExportToExcel()
{
    const bool priceTable = IsPriceTable(m_nTableType);
    if (priceTable && m_nCategory1 == -1)
    {
        AfxMessageBox("Select a category to export.", MB_OK);
        return;
    }
    // Only rows that the list holds for what the boxes show now are written: after a failed load,
    // a load the database refused, or a new sign-in the array holds other rows or none.
    if (!m_listHolds || *m_listHolds != GetChosenSelection())
    {
        if (GetChosenSelection().category1 == -1)
            AfxMessageBox(priceTable ? "Select a category to export." : "Select a table to export.", MB_OK);
        else
            AfxMessageBox("Nothing was exported: the list does not hold the rows of the chosen selection.\n"
                          "Its loading failed or did not finish; choose the category or table again to load it.",
                          MB_ICONEXCLAMATION);
        return;
    }
    const bool append = m_btnAppend != nullptr && m_btnAppend->GetValue();
    const CCostExportResult result = ExportCostTable(m_costDb, m_nTableType, Arrays(), append, m_backupClock());
    if (result.outcome == CostExport::NotKept)
        AfxMessageBox("An error occured while generating the file AHU_Costs.xlsx, the exporting of the file has "
                      "stopped.\nThe workbook it would replace could not be copied to " +
                          result.path + ": " + result.reason,
                      MB_ICONERROR);
    else if (result.outcome == CostExport::OtherTable)
        AfxMessageBox("An error occured while generating the file", MB_ICONEXCLAMATION);
}

bool CVarnholtDlg::ImportFromExcel(bool silent)
{
    // The workbook's rows replace an array of the list, which then holds them no longer.
    m_listHolds.reset();
    if (m_strExcelPath.empty())
    {
        AfxMessageBox("Path not found.", MB_ICONEXCLAMATION);
        return false;
    }
    // The database that the connection opened: for a data link file, the file the link names.
    const CCostImportResult result =
        ImportCostWorkbook(m_costDb, m_strExcelPath, BuildBackupPath(m_costDb.GetDatabasePath(), m_backupClock()),
                           Arrays());
    switch (result.outcome)
    {
    case CostImport::Imported:
        if (!silent)
            AfxMessageBox(result.message, MB_ICONINFORMATION);
        m_arPrices.RemoveAll();
        return true;
    case CostImport::NotOpened:
        AfxMessageBox(kOpenFailedText, MB_ICONERROR);
        return false;
    case CostImport::NotBackedUp:
        ShowBackupFailure(result.reason);
        return false;
    case CostImport::Refused:
        return false;
    case CostImport::NotStarted:
    case CostImport::NotWritten:
    case CostImport::NotCommitted:
        break;
    }
    // Only a commit that failed by itself has a reason of its own; a failed statement was told.
    const wxString reason = result.outcome == CostImport::NotCommitted ? result.reason : wxString();
    AfxMessageBox(reason.empty() ? wxString(kCommitFailedText) : kCommitFailedText + ("\n" + reason),
                  MB_ICONEXCLAMATION);
    ForgetImportedPrices();
    return false;
}

void CVarnholtDlg::ShowBackupFailure(const wxString& reason)
{
    AfxMessageBox("An error occured while generating the backup file for the database, the importing of the "
                  "data has stopped.\n" +
                      reason,
                  MB_ICONERROR);
}

void CVarnholtDlg::ForgetImportedPrices()
{
    m_arPrices.RemoveAll();
    m_arComponentPrices.RemoveAll();
    m_arMixtureChambersPrices.RemoveAll();
}

bool CVarnholtDlg::ImportDownloadedWorkbooks(const std::vector<wxString>& paths, const HeldVersions& held,
                                             wxString& reason, wxString* unreadable)
{
    reason.clear();
    // The workbooks' rows replace arrays of the list, which then holds them no longer.
    m_listHolds.reset();
    // Each workbook is named by the table whose pending workbook it is.
    const CPendingDownload pending(RequireApp().m_cloudManager.m_strCompanyCode);
    std::vector<CVersionWorkbook> workbooks;
    for (const wxString& path : paths)
    {
        CVersionWorkbook workbook{-1, path};
        for (const CostTableInfo& table : kCostTables)
            if (pending.Path(table.cloudSlot) == path)
                workbook.tableType = table.type;
        workbooks.push_back(workbook);
    }
    const CCostImportResult result = ImportCostWorkbooks(
        m_costDb, workbooks, BuildBackupPath(m_costDb.GetDatabasePath(), m_backupClock()), Arrays(), held);
    const wxString databaseError = result.databaseError.empty() ? wxString() : ": " + result.databaseError;
    // A workbook that does not open or is refused has told the user why; a failed write or commit
    // is told as the import tells it.
    bool toldWhy = true;
    switch (result.outcome)
    {
    case CostImport::Imported:
        m_arPrices.RemoveAll();
        return true;
    case CostImport::NotBackedUp:
        ShowBackupFailure(result.reason);
        reason = "the database could not be backed up first";
        return false;
    case CostImport::NotOpened:
        AfxMessageBox(kOpenFailedText + ("\n" + result.reason), MB_ICONERROR);
        reason = result.reason;
        if (unreadable != nullptr)
            *unreadable = result.path;
        break;
    case CostImport::Refused:
        reason = result.reason;
        break;
    case CostImport::NotStarted:
        reason = "no transaction could be started on the database" + databaseError;
        toldWhy = false;
        break;
    case CostImport::NotWritten:
        reason = result.reason;
        toldWhy = false;
        break;
    case CostImport::NotCommitted:
        reason = "the changes could not be committed" + databaseError;
        toldWhy = false;
        break;
    }
    if (!toldWhy)
        AfxMessageBox(kCommitFailedText, MB_ICONEXCLAMATION);
    ForgetImportedPrices();
    return false;
}

void CVarnholtDlg::OnBnClickedImportFromExcel()
{
    // What is typed into the box is the workbook the user means, as with the database path.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_EXCEL_PATH)))
        m_strExcelPath = edit->GetValue();
    ImportFromExcel(false);
    OnCbnSelchangeCategory1();
}
