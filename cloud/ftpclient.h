/**
 * @file ftpclient.h
 * @brief The FTP client of one master cost import run, configured by "ftpserver.cfg".
 *
 * "ftpserver.cfg" holds one key=value line per setting; only the line's position counts (0 host
 * as "host" or "host:port", 1 user, 2 password, 9 remote folder of the master cost files, 10
 * folder for processed files). Only LF ends a line (a CR before it is dropped). Reading stops at
 * the first empty line. Values go to the server as the file's own bytes.
 *
 * Ownership: owns its MyFTP session, which it logs off when destroyed (also when an exception
 * leaves the import). Thread rule: user-interface thread.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "cloud/myftp.h"

/// The company whose workstation has the master cost import.
constexpr int kMasterCostCompany = 426;

/**
 * @brief Whether the master cost import is offered after a sign-in: the company code's integer
 *        value is kMasterCostCompany and the database path, in upper case, holds "PREZZI".
 * @param[in] companyCode the cloud manager's company code
 * @param[in] dbPath the signed-in database's path
 */
bool HasMasterCostImport(const wxString& companyCode, const wxString& dbPath);

/// One logon to the master cost server and the entry found by the last search.
class CFtpClient
{
public:
    /// Result of LogonFromFile when the settings file cannot be opened.
    static constexpr int kSettingsFileUnreadable = -1;
    /// A logon result that counts as logged on after a pause of kLogonPendingPauseMs.
    static constexpr int kLogonPending = 102;
    /// Pause before a pending logon is taken as done.
    static constexpr int kLogonPendingPauseMs = 1000;
    /// Lines the settings file must have (host, user, password).
    static constexpr size_t kRequiredSettingsLines = 3;

    CFtpClient() = default;
    /// Logs off.
    ~CFtpClient();
    CFtpClient(const CFtpClient&) = delete;
    CFtpClient& operator=(const CFtpClient&) = delete;

    /**
     * @brief Reads the settings file and logs on with its host, user and password.
     * @param[in] path the settings file ("ftpserver.cfg" in the current directory)
     * @return 0 when logged on; -1 when the file cannot be opened; otherwise the session's code
     *         (the FTP reply code of a refusal, e.g. 530, or a connection failure code)
     * @throw CInvalidArgException when the file has fewer than three lines; no connection is
     *        made then
     */
    int LogonFromFile(const wxString& path);

    /**
     * @brief The values of a settings file's lines, in file order, as the file's own bytes.
     * @param[in] bytes the file's content (a UTF-8 byte-order mark at its start is skipped)
     * @return one value per line up to the end or the first empty line: the text after the
     *         line's first "=" (the whole line without one), white space trimmed at both ends
     */
    static std::vector<std::string> ParseSettings(std::string_view bytes);

    /**
     * @brief Lists a remote folder and finds its first file whose name begins with @p prefix.
     *
     * Case-sensitive; folders never match. A folder the server refuses gives an empty name at
     * once; a failed listing shows its code in a message box (OK, no icon) and gives an empty name.
     * @param[in] remoteFolder the folder to list, as the bytes that go to the server (e.g.
     *            GetRawLine(9))
     * @param[in] prefix the leading characters a name must have
     * @return the name found (its index in m_ftp.m_dirList is then m_nFound), or an empty name
     */
    wxString FindRemoteFile(const std::string& remoteFolder, const wxString& prefix);

    /**
     * @brief One value of the settings file.
     * @param[in] index the line's position, from 0
     * @return the value, or m_strEmpty when the file had no such line
     */
    const wxString& GetLine(size_t index) const;

    /**
     * @brief One value of the settings file as the file's own bytes, which is what the server
     *        gets for host, user, password and folders.
     * @param[in] index the line's position, from 0
     * @return the value's bytes, or an empty text when the file had no such line
     */
    const std::string& GetRawLine(size_t index) const;

    MyFTP m_ftp;                         ///< the session
    int m_nFound = -1;                   ///< index in m_ftp.m_dirList of the last entry found; -1 when none
    wxArrayString m_lines;               ///< the values of the settings file's lines, in file order, as text
    std::vector<std::string> m_rawLines; ///< the same values as the file's own bytes
    const wxString m_strEmpty;           ///< stands for a line the settings file does not have
};
