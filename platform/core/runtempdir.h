/**
 * @file runtempdir.h
 * @brief The run's private temporary folder.
 *
 * Decrypted settings, staged uploads and downloads never go to a fixed name in a shared folder:
 * they go into one folder made for the run (mode 0700) below the user's temporary folder
 * ($TMPDIR, else /tmp), removed with everything in it when the program ends.
 */
#pragma once

#include <wx/string.h>

/**
 * @brief The run's private temporary folder, made on first use.
 * @return its path, without a trailing separator
 * @throw std::runtime_error when the folder cannot be made
 */
wxString GetRunTempDir();

/**
 * @brief A path inside the run's private folder.
 * @param[in] name a plain file name (no separators)
 * @return the folder's path joined with @p name
 */
wxString GetRunTempPath(const wxString& name);

/**
 * @brief Restricts a file to its owner (mode 0600).
 * @param[in] path the file
 * @return false when the mode could not be set
 */
bool MakeFilePrivate(const wxString& path);
