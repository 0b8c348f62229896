/**
 * @file workbooktransfer.h
 * @brief The import of workbooks into the signed-in cost database and the export of a table
 *        into a workbook, each one call.
 *
 * An import reads its workbook, backs the database up, checks the workbook, writes its records
 * and commits, in one transaction that it owns: whatever stops it, nothing of it stays in the
 * database. An export writes the records of one table into "AHU_Costs.xlsx" (or another output)
 * from the table's template, keeping the workbook it replaces.
 *
 * The messages of the workbook class (checks, rejected values, failed statements, template copy,
 * save, row limit) are told on the way, through the message-box seam; what the calls answer lets
 * the command tell the rest. The records pass through the arrays the caller hands over (the
 * import reads the workbook's rows into the array of its type).
 *
 * Thread rule: user-interface thread only.
 */
#pragma once

#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "costdata/costtables.h"
#include "costdata/heldversions.h"

class CCostDatabase;

/**
 * @brief The path of a backup made at @p when: "./Backup/<file name>--Y-M-D--h-m-s.<extension>",
 *        the file name being what follows the last "/" of @p path (the whole path without one).
 */
wxString BuildBackupPath(const wxString& path, const wxDateTime& when, const char* extension = "mdb");

/// How an import ended.
enum class CostImport
{
    Imported,     ///< every record was committed
    NotOpened,    ///< a workbook did not open (path, reason); nothing was written
    NotBackedUp,  ///< the database could not be backed up (reason); nothing was written
    Refused,      ///< the workbook's checks or a value refused it, already told; nothing was written
    NotStarted,   ///< no transaction could be started (databaseError); nothing was written
    NotWritten,   ///< a statement failed, already told (path); rolled back
    NotCommitted, ///< the commit failed (reason, databaseError); rolled back
};

/// What an import answers.
struct CCostImportResult
{
    CostImport outcome = CostImport::NotOpened;
    wxString path;          ///< the workbook the outcome is about
    /// Why, in the user's words (may be empty): NotBackedUp, NotCommitted; NotOpened (the file and
    /// the workbook's fault); from ImportCostWorkbooks also Refused and NotWritten, each naming
    /// the table and the file.
    wxString reason;
    wxString databaseError; ///< NotStarted, NotCommitted: the database's own words (may be empty)
    wxString message;       ///< Imported: the message that closes a successful import

    bool Imported() const { return outcome == CostImport::Imported; }
};

/**
 * @brief Imports one workbook: opens it for reading, backs the database up to @p backupPath
 *        (before the checks, so a refused workbook leaves one too), checks and reads it into the
 *        array of its type, and writes and commits its records in one transaction.
 * @param[in] db the signed-in database
 * @param[in] workbookPath the workbook
 * @param[in] backupPath where the backup goes (see BuildBackupPath)
 * @param[in] arrays the arrays the records are read into
 */
CCostImportResult ImportCostWorkbook(CCostDatabase& db, const wxString& workbookPath, const wxString& backupPath,
                                     const CCostArrays& arrays);

/// A workbook of a downloaded version and the table it was fetched for.
struct CVersionWorkbook
{
    int tableType = -1; ///< a CostTableType; another number names the workbook by its file alone
    wxString path;
};

/**
 * @brief Imports the workbooks of one version: one backup first, then every workbook in one
 *        transaction, so the database takes all of them or none. Each is read as
 *        ImportCostWorkbook reads (in pieces, never whole) and its records are let go once
 *        written, so the import holds one table at a time. The workbooks' stamped version is not
 *        asked about (the user took the version as a whole). Stops at the first failure; the
 *        reason then names the table's label, the file and the cause. A workbook that does not
 *        open is not told (the caller tells it); a fault found in its rows is told with the
 *        open message, the table and the file.
 * @param[in] heldVersions the exchange versions the database holds once the workbooks are in,
 *            recorded in the same transaction (see heldversions.h)
 */
CCostImportResult ImportCostWorkbooks(CCostDatabase& db, const std::vector<CVersionWorkbook>& workbooks,
                                      const wxString& backupPath, const CCostArrays& arrays,
                                      const HeldVersions& heldVersions = {});

/// How an export ended.
enum class CostExport
{
    Exported,    ///< written and saved (the save told the user)
    Stopped,     ///< refused or failed, already told; nothing was replaced
    NotKept,     ///< the workbook it would replace could not be copied (path, reason); nothing written
    OtherTable,  ///< an append to a workbook of another table: saved back unchanged
};

/// What an export answers.
struct CCostExportResult
{
    CostExport outcome = CostExport::Stopped;
    wxString path;   ///< NotKept: the backup that could not be written
    wxString reason; ///< NotKept: why, e.g. "The disk is full."
};

/**
 * @brief Exports the records of a table type into @p outputPath. A fresh export (not @p append)
 *        refuses a table that does not fit in a worksheet, keeps a copy of an existing output in
 *        "Backup" (named for @p when, never over an earlier one) and copies the template over the
 *        output; an append adds the rows below the output's own rows. The workbook is stamped with
 *        the database's version and saved, which tells the user it was exported.
 * @param[in] db the signed-in database (its version is stamped)
 * @param[in] tableType a CostTableType
 * @param[in] arrays the records
 * @param[in] append true to add to the existing output
 * @param[in] when the local time that names the kept copy
 * @param[in] outputPath the workbook written
 */
CCostExportResult ExportCostTable(CCostDatabase& db, int tableType, const CCostArrays& arrays, bool append,
                                  const wxDateTime& when, const wxString& outputPath = wxS("AHU_Costs.xlsx"));
