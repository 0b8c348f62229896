/*
 * Implements the FTP session's event hooks: listing callbacks collect file names (folders skipped)
 * into two parallel lists, errors are kept and printed, and the protocol trail is printed only
 * when verbose.
 */
#include "cloud/myftp.h"

#include <cstdio>

MyFTP::MyFTP()
{
    SetLimits(CNetworkLimits::FromSettings());
}

MyFTP::~MyFTP()
{
    m_dirList.clear();
    m_rawDirList.clear();
    Logoff();
}

int MyFTP::FireDirList(const CFtpDirEntry& entry)
{
    if (!entry.isDirectory)
    {
        m_dirList.push_back(entry.name);
        // Both lists grow together, so each raw name stays at the same index as its display name.
        m_rawDirList.push_back(entry.rawName);
    }
    return 0;
}

int MyFTP::FireError(int code, const wxString& description)
{
    m_strLastError = description;
    std::printf("Error %i: %s\n", code, description.utf8_str().data());
    std::fflush(stdout);
    return 0;
}

int MyFTP::FirePITrail(FtpTrailDirection, const wxString& line)
{
    if (m_bVerbose)
    {
        std::printf("%s\n", line.utf8_str().data());
        std::fflush(stdout);
    }
    return 0;
}
