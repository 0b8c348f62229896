#include "costdata/workbooktransfer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/filereplacement.h"
#include "costdata/backupretention.h"
#include "costdata/costdatabase.h"
#include "costdata/costworkbook.h"
#include "db/errorinfo.h"
#include "db/transaction.h"
#include "xlsx/book.h"

namespace
{
/// A workbook whose book is released on every way out of the call.
class CScopedWorkbook : public CCostWorkbook
{
public:
    ~CScopedWorkbook() { ReleaseBook(); }
};

/// Keeps the thread's error records of a failed start or commit in the result: the database's own
/// words and the reason in the user's words.
void TakeDatabaseFailure(CCostImportResult& result)
{
    std::vector<CDBErrorRecord> records;
    if (!CDBErrorInfo::Get(records))
        return;
    result.databaseError = records.front().description;
    for (const CDBErrorRecord& record : records)
        CDBErrorInfo::Add(record);
    result.reason = TakeDatabaseFailureReason();
}

CCostImportResult Outcome(CostImport outcome, const wxString& path = wxString())
{
    CCostImportResult result;
    result.outcome = outcome;
    result.path = path;
    return result;
}

/// Backs the database up to @p backupPath; the answer is NotBackedUp with the reason, or Imported.
CCostImportResult BackUp(const CCostDatabase& db, const wxString& backupPath)
{
    CCostImportResult result = Outcome(CostImport::Imported);
    if (!db.Backup(backupPath, result.reason))
        result.outcome = CostImport::NotBackedUp;
    else
        RemoveOldBackups(backupPath, GetBackupsKept());
    return result;
}

/// NotOpened for a workbook that @p book could not open: the file named by @p name and the cause.
CCostImportResult NotOpened(const Book* book, const wxString& path, const wxString& name)
{
    CCostImportResult result = Outcome(CostImport::NotOpened, path);
    result.reason = name + " could not be read";
    if (book != nullptr && !book->errorMessage().empty())
        result.reason += ": " + book->errorMessage();
    return result;
}

/// Checks a loaded workbook and reads it into @p arrays; false when it was refused (told).
bool Read(CCostWorkbook& workbook, CCostDatabase& db, const CCostArrays& arrays)
{
    return workbook.ReadWorkbook(db, arrays.prices, arrays.componentPrices, arrays.mixtureChambersPrices,
                                 arrays.lamierati, arrays.fori, arrays.lenSezioni, arrays.pressureDrops,
                                 arrays.attenuations, arrays.eurovent);
}

/// Writes the records that @p workbook read inside the running transaction; false when a
/// statement failed (told).
bool Update(CCostWorkbook& workbook, CCostDatabase& db, const CCostArrays& arrays)
{
    return workbook.UpdateDatabase(db, arrays.prices, arrays.componentPrices, db.m_session,
                                   arrays.mixtureChambersPrices, arrays.lamierati, arrays.fori, arrays.lenSezioni,
                                   arrays.pressureDrops, arrays.attenuations, arrays.eurovent);
}

/// Commits @p transaction: Imported, or NotCommitted with the database's reason.
CCostImportResult Commit(CTransaction& transaction)
{
    if (SUCCEEDED(transaction.Commit()))
        return Outcome(CostImport::Imported);
    CCostImportResult result = Outcome(CostImport::NotCommitted);
    TakeDatabaseFailure(result);
    return result;
}

/// Starts the import's transaction; NotStarted with the database's words when it cannot.
bool Started(const CTransaction& transaction, CCostImportResult& result)
{
    if (SUCCEEDED(transaction.StartResult()))
        return true;
    result = Outcome(CostImport::NotStarted);
    TakeDatabaseFailure(result);
    return false;
}
} // namespace

wxString BuildBackupPath(const wxString& path, const wxDateTime& when, const char* extension)
{
    const int slash = path.Find('/', true);
    const wxString fileName = slash == wxNOT_FOUND ? path : path.Mid(static_cast<size_t>(slash) + 1);
    return wxString::Format("./Backup/%s--%d-%d-%d--%d-%d-%d.%s", fileName, when.GetYear(),
                            static_cast<int>(when.GetMonth()) + 1, when.GetDay(), when.GetHour(), when.GetMinute(),
                            when.GetSecond(), extension);
}

CCostImportResult ImportCostWorkbook(CCostDatabase& db, const wxString& workbookPath, const wxString& backupPath,
                                     const CCostArrays& arrays)
{
    CScopedWorkbook workbook;
    // The workbook is read once from top to bottom, its sheet never held whole.
    if (workbook.m_pBook == nullptr || !workbook.m_pBook->loadForReading(workbookPath))
        return NotOpened(workbook.m_pBook, workbookPath, workbookPath);
    // The backup comes before the checks, so even a refused workbook leaves one behind.
    if (CCostImportResult backup = BackUp(db, backupPath); !backup.Imported())
        return backup;
    if (!Read(workbook, db, arrays))
        return Outcome(CostImport::Refused, workbookPath);
    // Without a transaction of its own the update would not be all or nothing: refuse it then.
    CTransaction transaction(db.m_session);
    CCostImportResult result;
    if (!Started(transaction, result))
        return result;
    if (!Update(workbook, db, arrays))
        return Outcome(CostImport::NotWritten, workbookPath);
    result = Commit(transaction);
    result.path = workbookPath;
    if (result.Imported())
        result.message = workbook.ImportResultMessage();
    return result;
}

namespace
{
/// How the messages name a workbook of a version: its table's label and its file.
wxString VersionWorkbookName(const CVersionWorkbook& workbook)
{
    const CostTableInfo* table = CostTableOf(workbook.tableType);
    return table != nullptr ? wxString::FromUTF8(table->cloudLabel) + " (" + workbook.path + ")" : workbook.path;
}

/// A failure of one workbook of a version, with its reason.
CCostImportResult VersionFailure(CostImport outcome, const wxString& path, const wxString& reason)
{
    CCostImportResult result = Outcome(outcome, path);
    result.reason = reason;
    return result;
}
} // namespace

CCostImportResult ImportCostWorkbooks(CCostDatabase& db, const std::vector<CVersionWorkbook>& workbooks,
                                      const wxString& backupPath, const CCostArrays& arrays,
                                      const HeldVersions& heldVersions)
{
    // One backup before anything is written, so it holds the database as it was before the version.
    if (CCostImportResult backup = BackUp(db, backupPath); !backup.Imported())
        return backup;
    CTransaction transaction(db.m_session);
    CCostImportResult result;
    if (!Started(transaction, result))
        return result;
    for (const CVersionWorkbook& version : workbooks)
    {
        const wxString& path = version.path;
        const wxString name = VersionWorkbookName(version);
        CScopedWorkbook workbook;
        // The whole version was accepted with the download's question: its stamp differs by design.
        workbook.m_bAskVersion = false;
        workbook.m_strSourceName = name;
        // Read as "Import from Excel" reads, so that every version that could be uploaded comes back.
        if (workbook.m_pBook == nullptr || !workbook.m_pBook->loadForReading(path))
            return NotOpened(workbook.m_pBook, path, name);
        if (!Read(workbook, db, arrays))
            return VersionFailure(CostImport::Refused, path,
                                  workbook.m_strSheetFault.empty()
                                      ? name + " was refused by the import's checks"
                                      : name + " could not be read: " + workbook.m_strSheetFault);
        if (!Update(workbook, db, arrays))
            return VersionFailure(CostImport::NotWritten, path, "a row of " + name + " could not be written");
        result.message = workbook.ImportResultMessage();
        // Written records are not needed again: the next table is read without them.
        ForEachCostTable([&](auto table) { decltype(table)::ArrayOf(arrays).RemoveAll(); });
    }
    // The database says which version it holds exactly when it holds it.
    if (wxString reason; !heldVersions.empty() && !RecordHeldVersions(db.m_session, heldVersions, reason))
    {
        result.outcome = CostImport::NotCommitted;
        result.databaseError = reason;
        return result;
    }
    const wxString message = result.message;
    result = Commit(transaction);
    if (result.Imported())
        result.message = message;
    return result;
}

namespace
{
/**
 * Keeps a copy of the workbook that a fresh export is about to replace in "Backup", so that edits
 * not yet imported survive the export. An earlier backup of the same second is never replaced.
 * @param[out] keptAs the backup's path when a workbook was copied, empty when there was none
 * @return Exported, or NotKept when the workbook is there and could not be kept
 */
CCostExportResult KeepReplacedWorkbook(const wxString& outputPath, const wxDateTime& when, wxString& keptAs)
{
    keptAs.clear();
    CCostExportResult result;
    result.outcome = CostExport::Exported;
    std::error_code error;
    // Only a file is kept; anything else at the path makes the template copy fail as it is.
    if (!std::filesystem::is_regular_file(std::filesystem::path(outputPath.utf8_string()), error))
        return result;
    const wxString backupPath = BuildBackupPath(outputPath, when, "xlsx");
    int errorNumber = 0;
    // The workbook holds a whole table: its backup is the user's alone, as the export is.
    if (CopyFileAsNew(outputPath.utf8_string(), backupPath.utf8_string(), errorNumber, 0600))
    {
        keptAs = backupPath;
        return result;
    }
    result.outcome = CostExport::NotKept;
    result.path = backupPath;
    result.reason = errorNumber == EEXIST ? wxString(wxS("A backup of that name exists already."))
                    : errorNumber == ENOSPC || errorNumber == EDQUOT
                        ? wxString(wxS("The disk is full."))
                        : wxString::FromUTF8(std::strerror(errorNumber)) + wxS(".");
    return result;
}
} // namespace

CCostExportResult ExportCostTable(CCostDatabase& db, int tableType, const CCostArrays& arrays, bool append,
                                  const wxDateTime& when, const wxString& outputPath)
{
    CScopedWorkbook workbook;
    workbook.m_strOutputPath = outputPath;
    CCostExportResult stopped;
    // A fresh export is refused before the template replaces the last export; an append is
    // checked against the workbook's own rows once it is loaded.
    if (!append && !CCostWorkbook::CheckRowLimit(CostTableSize(tableType, arrays), CCostWorkbook::kFirstDataRow))
        return stopped;
    wxString keptAs;
    if (!append)
        if (CCostExportResult kept = KeepReplacedWorkbook(outputPath, when, keptAs);
            kept.outcome != CostExport::Exported)
            return kept;
    if (!workbook.PrepareFile(!append, tableType))
    {
        // The workbook was not replaced, so its copy is no backup of anything.
        std::error_code ignored;
        if (!keptAs.empty())
            std::filesystem::remove(std::filesystem::path(keptAs.utf8_string()), ignored);
        return stopped;
    }
    // Only now is the copy a backup of a replaced workbook, so older ones may go.
    if (!keptAs.empty())
        RemoveOldBackups(keptAs, GetBackupsKept());
    workbook.LoadOutput();
    CCostExportResult result;
    if (append && workbook.GetTableType() != tableType)
    {
        // The book goes back to disk unchanged.
        workbook.Save(true);
        result.outcome = CostExport::OtherTable;
        return result;
    }
    if (workbook.ExportTable(db.GetDbVersion(), tableType, arrays.prices, arrays.componentPrices,
                             arrays.mixtureChambersPrices, arrays.lamierati, arrays.fori, arrays.lenSezioni,
                             arrays.pressureDrops, arrays.attenuations, arrays.eurovent) &&
        workbook.Save(false))
        result.outcome = CostExport::Exported;
    return result;
}
