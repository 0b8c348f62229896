/**
 * @file backupretention.h
 * @brief How many backups "Backup" keeps: the newest of each file, by the time in their names.
 *
 * Backups are named "<file name>--Y-M-D--h-m-s.<extension>" (BuildBackupPath): the database's
 * before each import ("Prezzi.mdb--2024-3-7--14-5-9.mdb"), the export's workbook before a fresh
 * export ("AHU_Costs.xlsx--2024-3-7--14-5-9.xlsx"). After each new backup only the newest of the
 * same file and extension are kept, ranked by the time their names spell (not by the files'
 * times, which a copy or a restore changes), and the one just made always stays, even when the
 * clock was set back and its name is older than the others. Only names of exactly that form
 * count: a file the program did not name so is never removed.
 *
 * Thread rule: any thread; the folder is read and changed without a lock.
 */
#pragma once

#include <wx/string.h>

/// Backups of each file kept when the setting BACKUPS_KEPT is not set or not a whole number from 1.
constexpr int kDefaultBackupsKept = 10;

/// @return the setting BACKUPS_KEPT (how many backups of each file are kept), or kDefaultBackupsKept
int GetBackupsKept();

/**
 * @brief Removes the older backups of the file that @p madePath is a backup of.
 * @param[in] madePath the backup just made, "<folder>/<file name>--Y-M-D--h-m-s.<extension>"
 * @param[in] kept how many of that file's backups to keep (values below 1 count as 1)
 * @return how many were removed; 0 when @p madePath is not named as a backup
 */
int RemoveOldBackups(const wxString& madePath, int kept);
