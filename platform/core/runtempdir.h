/**
 * @file runtempdir.h
 * @brief The run's private temporary folder, and the start-up guard of every program of ours.
 *
 * Decrypted settings, staged uploads and downloads never go to a fixed name in a shared folder:
 * they go into one folder made for the run (mode 0700) below the user's temporary folder
 * ($TMPDIR, else /tmp), named "varnholt-<pid>-XXXXXX". It is removed with everything in it when
 * the program ends: by a normal exit, on SIGTERM, SIGINT and SIGHUP (the signal then ends the
 * program as it would have) and on std::terminate. A run killed outright (SIGKILL) leaves its
 * folder, which the next run removes: at start, the folders of this user whose process is gone
 * are swept.
 */
#pragma once

#include <wx/string.h>

/**
 * @brief The start-up guard: makes the process non-dumpable (no core file, no ptrace by other
 *        processes of the user) and sweeps the private folders of dead runs. Runs once; every
 *        program calls it first (the cloud manager's start and the private folder call it too).
 */
void StartProcessGuard();

/**
 * @brief The run's private temporary folder, made on first use (after StartProcessGuard).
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

/**
 * @brief Takes every access of group and others from an existing file or folder of this user
 *        (what its owner may do stays as it is).
 * @param[in] path the file or folder (a symbolic link is followed)
 * @return true when it exists, is this user's and allows nothing to group and others now
 */
bool RestrictToOwner(const wxString& path);

/**
 * @brief Makes a folder that is the user's alone (mode 0700), or restricts an existing one to its
 *        owner (RestrictToOwner), so that folders made by earlier builds are tightened when used.
 * @param[in] path the folder; its parent must exist
 * @return false when it is not a folder afterwards or could not be restricted
 */
bool MakePrivateFolder(const wxString& path);
