/**
 * @file myftp.h
 * @brief The FTP client of the master cost import: listing names and console trail.
 *
 * Thread rule: user-interface thread; the events run inside the session's operations.
 */
#pragma once

#include <string>
#include <vector>

#include <wx/arrstr.h>

#include "net/ftpsession.h"

/// An FTP session that keeps the file names of the last listing and prints its trail.
class MyFTP : public CFtpSession
{
public:
    /// Verbose: the protocol trail goes to standard output. Takes the network limits from the settings.
    MyFTP();
    /// Empties the listing and logs off.
    ~MyFTP() override;

    int m_bVerbose = 1;      ///< non-zero: FirePITrail prints each trail line
    wxString m_strLastError; ///< the description of the last failed operation, for messages
    wxArrayString m_dirList; ///< names of the files (folders left out) of the last listing, in listing order
    /// the same names as the bytes the server sent (index for index), which is what goes back to it
    std::vector<std::string> m_rawDirList;

protected:
    /// @brief Appends the entry's name to m_dirList and m_rawDirList unless it is a folder. @return 0
    int FireDirList(const CFtpDirEntry& entry) override;
    /// @brief Keeps the description and writes "Error <code>: <description>" to standard output. @return 0
    int FireError(int code, const wxString& description) override;
    /// @brief Writes the trail line (password already masked) to standard output when verbose. @return 0
    int FirePITrail(FtpTrailDirection direction, const wxString& line) override;
};
