#include "cloud/ftpclient.h"

#include <chrono>
#include <thread>

#include "core/cinvalidargexception.h"
#include "core/messagebox.h"
#include "core/textcodec.h"

CFtpClient::~CFtpClient()
{
    m_ftp.Logoff();
}

int CFtpClient::LogonFromFile(const wxString& path)
{
    wxArrayString raw;
    if (!ReadWindowsTextLines(path, raw))
        return kSettingsFileUnreadable;
    m_lines.clear();
    for (const wxString& line : raw)
    {
        if (line.empty())
            break;
        const int eq = line.Find('=');
        wxString value = eq == wxNOT_FOUND ? line : line.Mid(static_cast<size_t>(eq) + 1);
        m_lines.push_back(value.Trim(true).Trim(false));
    }
    if (m_lines.size() < kRequiredSettingsLines)
        throw CInvalidArgException("the FTP settings file needs host, user and password lines");

    int result = m_ftp.Logon(m_lines[0], m_lines[1], m_lines[2]);
    if (result == kLogonPending)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(kLogonPendingPauseMs));
        result = 0;
    }
    return result;
}

wxString CFtpClient::FindRemoteFile(const wxString& remoteFolder, const wxString& prefix)
{
    if (m_ftp.SetRemotePath(remoteFolder) != 0)
        return wxString();
    m_ftp.m_dirList.clear();
    const int listed = m_ftp.ListDirectory();
    if (listed != 0)
    {
        AfxMessageBox(wxString::Format("%d", listed), MB_OK);
        return wxString();
    }
    m_nFound = -1;
    for (size_t i = 0; i < m_ftp.m_dirList.size(); ++i)
    {
        if (m_ftp.m_dirList[i].StartsWith(prefix))
        {
            m_nFound = static_cast<int>(i);
            break;
        }
    }
    return m_nFound < 0 ? wxString() : m_ftp.m_dirList[static_cast<size_t>(m_nFound)];
}

const wxString& CFtpClient::GetLine(size_t index) const
{
    return index < m_lines.size() ? m_lines[index] : m_strEmpty;
}
