// Main dialog: export of the loaded table to a workbook and import of a workbook.
#include "app/varnholtdlg.h"

#include <wx/checkbox.h>

#include "core/filereplacement.h"
#include "core/messagebox.h"
#include "costdata/costworkbook.h"
#include "xlsx/book.h"

namespace
{
/// "./Backup/<file name>--Y-M-D--h-m-s.mdb"; the file name is what follows the last "/".
wxString BuildBackupPath(const wxString& dbPath, const wxDateTime& when)
{
    const int slash = dbPath.Find('/', true);
    const wxString fileName = slash == wxNOT_FOUND ? dbPath : dbPath.Mid(static_cast<size_t>(slash) + 1);
    return wxString::Format("./Backup/%s--%d-%d-%d--%d-%d-%d.mdb", fileName, when.GetYear(),
                            static_cast<int>(when.GetMonth()) + 1, when.GetDay(), when.GetHour(), when.GetMinute(),
                            when.GetSecond());
}
} // namespace

void CVarnholtDlg::OnBnClickedExportToExcel()
{
    if (m_nTableType >= ctPrezzi && m_nTableType <= ctPrezziCameraDiMiscela && m_nCategory1 == -1)
    {
        AfxMessageBox("Select a category to export.", MB_OK);
        return;
    }
    CCostWorkbook workbook;
    const bool append = m_btnAppend != nullptr && m_btnAppend->GetValue();
    if (!workbook.PrepareFile(!append, m_nTableType))
    {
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
        workbook.ExportTable(m_costDb.GetDbVersion(), m_nTableType, m_arPrices, m_arComponentPrices,
                             m_arMixtureChambersPrices, m_arLamierati, m_arFori, m_arLenSezioni, m_arPCarico, m_arAtt,
                             m_arEurovent);
        workbook.Save(false);
    }
    workbook.ReleaseBook();
}

bool CVarnholtDlg::ImportFromExcel(bool silent)
{
    CCostWorkbook workbook;
    if (m_strExcelPath.empty())
    {
        AfxMessageBox("Path not found.", MB_ICONEXCLAMATION);
        workbook.ReleaseBook();
        return false;
    }
    if (workbook.m_pBook == nullptr || !workbook.m_pBook->load(m_strExcelPath))
    {
        AfxMessageBox("An error occured while opening the file \"AHU_Costs.xlsx\", make sure that the path to the "
                      "file is correct!",
                      MB_ICONERROR);
        workbook.ReleaseBook();
        return false;
    }
    // The copy comes before the checks, so even a refused workbook leaves one behind.
    if (m_importBackup != ImportBackup::TakenForCommand)
    {
        const wxString backupPath = BuildBackupPath(m_strDbPath, m_backupClock());
        if (!ReplaceFileWithCopyOf(m_strDbPath.utf8_string(), backupPath.utf8_string()))
        {
            AfxMessageBox("An error occured while generating the backup file for the database, the importing of the "
                          "data has stopped.",
                          MB_ICONERROR);
            workbook.ReleaseBook();
            return false;
        }
        if (m_importBackup == ImportBackup::FirstOfCommand)
            m_importBackup = ImportBackup::TakenForCommand;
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
    if (SUCCEEDED(session.StartTransaction(ISOLATIONLEVEL_READCOMMITTED)))
    {
        workbook.UpdateDatabase(m_costDb, m_arPrices, m_arComponentPrices, session, m_arMixtureChambersPrices,
                                m_arLamierati, m_arFori, m_arLenSezioni, m_arPCarico, m_arAtt, m_arEurovent);
        // A failed update has aborted the transaction, so the commit fails too.
        committed = session.InTransaction() && SUCCEEDED(session.Commit(false, XACTTC_SYNC, 0));
    }
    if (committed)
    {
        if (!silent)
            AfxMessageBox(workbook.ImportResultMessage(), MB_ICONINFORMATION);
        m_arPrices.RemoveAll();
        workbook.ReleaseBook();
        return true;
    }
    AfxMessageBox("An error occurred during the committing of AHU_Costs.xlsx", MB_ICONEXCLAMATION);
    m_arPrices.RemoveAll();
    m_arComponentPrices.RemoveAll();
    m_arMixtureChambersPrices.RemoveAll();
    workbook.ReleaseBook();
    if (session.InTransaction())
        session.Abort();
    return false;
}

void CVarnholtDlg::OnBnClickedImportFromExcel()
{
    ImportFromExcel(false);
    OnCbnSelchangeCategory1();
}
