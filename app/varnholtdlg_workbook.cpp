// Main dialog: export of the loaded table to a workbook and import of a workbook.
#include "app/varnholtdlg.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "app/resource.h"
#include "core/filereplacement.h"
#include "db/errorinfo.h"
#include "core/messagebox.h"
#include "costdata/costworkbook.h"
#include "xlsx/book.h"

namespace
{
/// "./Backup/<file name>--Y-M-D--h-m-s.<extension>"; the file name is what follows the last "/".
wxString BuildBackupPath(const wxString& path, const wxDateTime& when, const char* extension = "mdb")
{
    const int slash = path.Find('/', true);
    const wxString fileName = slash == wxNOT_FOUND ? path : path.Mid(static_cast<size_t>(slash) + 1);
    return wxString::Format("./Backup/%s--%d-%d-%d--%d-%d-%d.%s", fileName, when.GetYear(),
                            static_cast<int>(when.GetMonth()) + 1, when.GetDay(), when.GetHour(), when.GetMinute(),
                            when.GetSecond(), extension);
}

/**
 * Keeps a copy of the workbook that a fresh export is about to replace in "Backup", so that edits
 * not yet imported survive the export. An earlier backup of the same second is never replaced.
 * @param[out] keptAs the backup's path when a workbook was copied, empty when there was none
 * @return false, after telling the user, when the workbook is there and could not be kept
 */
bool KeepReplacedWorkbook(const wxString& outputPath, const wxDateTime& when, wxString& keptAs)
{
    keptAs.clear();
    std::error_code error;
    // Only a file is kept; anything else at the path makes the template copy fail as it is.
    if (!std::filesystem::is_regular_file(std::filesystem::path(outputPath.utf8_string()), error))
        return true;
    const wxString backupPath = BuildBackupPath(outputPath, when, "xlsx");
    int errorNumber = 0;
    if (CopyFileAsNew(outputPath.utf8_string(), backupPath.utf8_string(), errorNumber))
    {
        keptAs = backupPath;
        return true;
    }
    const wxString cause = errorNumber == EEXIST ? wxString(wxS("A backup of that name exists already."))
                           : errorNumber == ENOSPC || errorNumber == EDQUOT
                               ? wxString(wxS("The disk is full."))
                               : wxString::FromUTF8(std::strerror(errorNumber)) + wxS(".");
    AfxMessageBox(
        "An error occured while generating the file " + outputPath +
            ", the exporting of the file has stopped.\nThe workbook it would replace could not be copied to " +
            backupPath + ": " + cause,
        MB_ICONERROR);
    return false;
}
/// ": " and the data-access layer's first error record of the last failed call; empty when none.
wxString LastDatabaseError()
{
    std::vector<CDBErrorRecord> records;
    if (!CDBErrorInfo::Get(records) || records.empty() || records.front().description.empty())
        return wxString();
    return wxS(": ") + records.front().description;
}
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
    CCostWorkbook workbook;
    const bool append = m_btnAppend != nullptr && m_btnAppend->GetValue();
    // A fresh export is refused before the template replaces the last export; an append is
    // checked against the workbook's own rows once it is loaded.
    const CCostArrays arrays{m_arPrices, m_arComponentPrices, m_arMixtureChambersPrices, m_arLamierati, m_arFori,
                             m_arLenSezioni, m_arPCarico, m_arAtt, m_arEurovent};
    if (!append && !CCostWorkbook::CheckRowLimit(CostTableSize(m_nTableType, arrays), CCostWorkbook::kFirstDataRow))
    {
        workbook.ReleaseBook();
        return;
    }
    wxString keptAs;
    if (!append && !KeepReplacedWorkbook(workbook.m_strOutputPath, m_backupClock(), keptAs))
    {
        workbook.ReleaseBook();
        return;
    }
    if (!workbook.PrepareFile(!append, m_nTableType))
    {
        // The workbook was not replaced, so its copy is no backup of anything.
        std::error_code ignored;
        if (!keptAs.empty())
            std::filesystem::remove(std::filesystem::path(keptAs.utf8_string()), ignored);
        workbook.ReleaseBook();
        return;
    }
    workbook.LoadOutput();
    if (append && workbook.GetTableType() != m_nTableType)
    {
        AfxMessageBox("An error occured while generating the file", MB_ICONEXCLAMATION);
        workbook.Save(true);
    }
    else
    {
        if (workbook.ExportTable(m_costDb.GetDbVersion(), m_nTableType, m_arPrices, m_arComponentPrices,
                                 m_arMixtureChambersPrices, m_arLamierati, m_arFori, m_arLenSezioni, m_arPCarico,
                                 m_arAtt, m_arEurovent))
            workbook.Save(false);
    }
    workbook.ReleaseBook();
}

bool CVarnholtDlg::ImportFromExcel(bool silent)
{
    // The workbook's rows replace an array of the list, which then holds them no longer.
    m_listHolds.reset();
    CCostWorkbook workbook;
    if (m_strExcelPath.empty())
    {
        AfxMessageBox("Path not found.", MB_ICONEXCLAMATION);
        workbook.ReleaseBook();
        return false;
    }
    // The workbook is read once from top to bottom, its sheet never held whole.
    if (workbook.m_pBook == nullptr || !workbook.m_pBook->loadForReading(m_strExcelPath))
    {
        AfxMessageBox("An error occured while opening the file \"AHU_Costs.xlsx\", make sure that the path to the "
                      "file is correct!",
                      MB_ICONERROR);
        workbook.ReleaseBook();
        return false;
    }
    // The backup comes before the checks, so even a refused workbook leaves one behind.
    if (!BackUpForImport())
    {
        workbook.ReleaseBook();
        return false;
    }
    if (!workbook.ReadWorkbook(m_costDb, m_arPrices, m_arComponentPrices, m_arMixtureChambersPrices, m_arLamierati,
                               m_arFori, m_arLenSezioni, m_arPCarico, m_arAtt, m_arEurovent))
    {
        workbook.ReleaseBook();
        return false;
    }

    const CSession session = m_costDb.m_session;
    // Without a transaction of its own the update would not be all or nothing: refuse it then.
    bool committed = false;
    wxString reason;
    if (SUCCEEDED(session.StartTransaction(ISOLATIONLEVEL_READCOMMITTED)))
    {
        workbook.UpdateDatabase(m_costDb, m_arPrices, m_arComponentPrices, session, m_arMixtureChambersPrices,
                                m_arLamierati, m_arFori, m_arLenSezioni, m_arPCarico, m_arAtt, m_arEurovent);
        // A failed update has aborted the transaction (and told why), so the commit fails too.
        const bool updated = session.InTransaction();
        committed = updated && SUCCEEDED(session.Commit(false, XACTTC_SYNC, 0));
        if (updated && !committed)
            reason = TakeDatabaseFailureReason();
    }
    if (committed)
    {
        if (!silent)
            AfxMessageBox(workbook.ImportResultMessage(), MB_ICONINFORMATION);
        m_arPrices.RemoveAll();
        workbook.ReleaseBook();
        return true;
    }
    AfxMessageBox(reason.empty() ? wxString("An error occurred during the committing of AHU_Costs.xlsx")
                                 : "An error occurred during the committing of AHU_Costs.xlsx\n" + reason,
                  MB_ICONEXCLAMATION);
    m_arPrices.RemoveAll();
    m_arComponentPrices.RemoveAll();
    m_arMixtureChambersPrices.RemoveAll();
    workbook.ReleaseBook();
    if (session.InTransaction())
        session.Abort();
    return false;
}

bool CVarnholtDlg::BackUpForImport()
{
    // The database that the connection opened: for a data link file, the file the link names.
    const wxString backupPath = BuildBackupPath(m_costDb.GetDatabasePath(), m_backupClock());
    wxString reason;
    if (m_costDb.Backup(backupPath, reason))
        return true;
    AfxMessageBox("An error occured while generating the backup file for the database, the importing of the "
                  "data has stopped.\n" +
                      reason,
                  MB_ICONERROR);
    return false;
}

bool CVarnholtDlg::ImportDownloadedWorkbooks(const std::vector<wxString>& paths, wxString& reason)
{
    reason.clear();
    // The workbooks' rows replace arrays of the list, which then holds them no longer.
    m_listHolds.reset();
    // One backup before anything is written, so it holds the database as it was before the version.
    if (!BackUpForImport())
    {
        reason = "the database could not be backed up first";
        return false;
    }
    const CSession session = m_costDb.m_session;
    // A workbook that does not open or is refused has told the user why; a failed write or commit
    // is told as the import tells it.
    bool toldWhy = false;
    if (FAILED(session.StartTransaction(ISOLATIONLEVEL_READCOMMITTED)))
        reason = "no transaction could be started on the database" + LastDatabaseError();
    for (std::size_t i = 0; i < paths.size() && reason.empty(); ++i)
    {
        CCostWorkbook workbook;
        // The whole version was accepted with the download's question: its stamp differs by design.
        workbook.m_bAskVersion = false;
        if (workbook.m_pBook == nullptr || !workbook.m_pBook->load(paths[i]))
        {
            AfxMessageBox("An error occured while opening the file \"AHU_Costs.xlsx\", make sure that the path to "
                          "the file is correct!",
                          MB_ICONERROR);
            reason = paths[i] + " could not be opened as a workbook";
            toldWhy = true;
        }
        else if (!workbook.ReadWorkbook(m_costDb, m_arPrices, m_arComponentPrices, m_arMixtureChambersPrices,
                                        m_arLamierati, m_arFori, m_arLenSezioni, m_arPCarico, m_arAtt, m_arEurovent))
        {
            reason = paths[i] + " was refused by the import's checks";
            toldWhy = true;
        }
        else
        {
            workbook.UpdateDatabase(m_costDb, m_arPrices, m_arComponentPrices, session, m_arMixtureChambersPrices,
                                    m_arLamierati, m_arFori, m_arLenSezioni, m_arPCarico, m_arAtt, m_arEurovent);
            // A failed update has aborted the transaction.
            if (!session.InTransaction())
                reason = "a row of " + paths[i] + " could not be written";
        }
        workbook.ReleaseBook();
    }
    if (reason.empty())
    {
        if (SUCCEEDED(session.Commit(false, XACTTC_SYNC, 0)))
        {
            m_arPrices.RemoveAll();
            return true;
        }
        reason = "the changes could not be committed" + LastDatabaseError();
    }
    if (!toldWhy)
        AfxMessageBox("An error occurred during the committing of AHU_Costs.xlsx", MB_ICONEXCLAMATION);
    m_arPrices.RemoveAll();
    m_arComponentPrices.RemoveAll();
    m_arMixtureChambersPrices.RemoveAll();
    if (session.InTransaction())
        session.Abort();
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
