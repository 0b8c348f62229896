/*
 * Reads the FTP settings file and drives one logon and one remote search for the master cost
 * import. ParseSettings splits the file into values by position. LogonFromFile keeps those values
 * both as the file's bytes (m_rawLines) and decoded as text (m_lines), then logs on with the first
 * three raw values. FindRemoteFile lists a folder through the same m_ftp session and records the
 * first match's index in m_nFound.
 */
#include "cloud/ftpclient.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "cloud/storagetext.h"
#include "core/cinvalidargexception.h"
#include "core/messagebox.h"
#include "core/textcodec.h"

namespace
{
const std::string kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool ReadFileBytes(const wxString& path, std::string& bytes)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching end of file does not set badbit, so only a real stream error returns false. An
    // empty file gives empty bytes and true.
    return !in.bad();
}

/// The value without blanks, tabs and line-end characters at either end.
std::string TrimWhiteSpace(const std::string& text)
{
    static const char kWhiteSpace[] = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos)
        return std::string();
    // For "  host \r", first is 2 and the last non-blank is at 5, so the length is 4 and the
    // result is "host".
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}
} // namespace

bool HasMasterCostImport(const wxString& companyCode, const wxString& dbPath)
{
    // For example, a code that LeadingInt reads as 426 together with a path containing "prezzi" in
    // any case qualifies, because the path is upper-cased before the search.
    return LeadingInt(companyCode) == kMasterCostCompany && dbPath.Upper().Contains(wxS("PREZZI"));
}

CFtpClient::~CFtpClient()
{
    // Logoff is called unconditionally, whether or not LogonFromFile ever succeeded.
    m_ftp.Logoff();
}

std::vector<std::string> CFtpClient::ParseSettings(std::string_view bytes)
{
    // The byte-order mark is skipped only at the very start; anywhere else it stays part of a
    // value.
    if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    std::vector<std::string> values;
    // Only LF ends a line (a CR right before it is dropped); a lone CR stays in its line, so it
    // cannot shift the positions of the settings after it.
    std::size_t start = 0;
    while (start < bytes.size())
    {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        // A CR is dropped only when a real LF follows it (end < size). In "a=1\r\n" the line is
        // "a=1"; a CR closing a file without a final LF stays.
        if (end > start && bytes[end - 1] == '\r' && end < bytes.size())
            --end;
        const std::string line(bytes.substr(start, end - start));
        start = next;
        // A blank line ends parsing, so any settings after it are lost. A line holding only spaces
        // is not empty here, so it yields an empty value and keeps the positions.
        if (line.empty())
            break;
        const std::size_t eq = line.find('=');
        // Only the first "=" splits the line, so "pw=a=b" gives "a=b". A line without "=" keeps
        // its whole trimmed text, so every line keeps its position.
        values.push_back(TrimWhiteSpace(eq == std::string::npos ? line : line.substr(eq + 1)));
    }
    return values;
}

int CFtpClient::LogonFromFile(const wxString& path)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return kSettingsFileUnreadable;
    m_rawLines = ParseSettings(bytes);
    m_lines.clear();
    for (const std::string& value : m_rawLines)
        m_lines.push_back(DecodeWindowsText(value));
    // The count comes from the parsed values, so a blank line among the first three lines throws
    // here even when more lines follow it.
    if (m_lines.size() < kRequiredSettingsLines)
        throw CInvalidArgException("the FTP settings file needs host, user and password lines");

    // The server gets the file's own bytes: a password or folder written in the workstation's
    // code page must reach it unchanged.
    int result = m_ftp.LogonBytes(m_rawLines[0], m_rawLines[1], m_rawLines[2]);
    // A pending result counts as success after a fixed pause. Any other non-zero code is returned
    // unchanged.
    if (result == kLogonPending)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(kLogonPendingPauseMs));
        result = 0;
    }
    return result;
}

wxString CFtpClient::FindRemoteFile(const std::string& remoteFolder, const wxString& prefix)
{
    if (m_ftp.SetRemotePathBytes(remoteFolder) != 0)
        return wxString();
    // Both lists are emptied first, so entries of an earlier listing cannot be matched.
    m_ftp.m_dirList.clear();
    m_ftp.m_rawDirList.clear();
    const int listed = m_ftp.ListDirectory();
    if (listed != 0)
    {
        // A failed listing shows only its numeric code.
        AfxMessageBox(wxString::Format("%d", listed), MB_OK);
        return wxString();
    }
    // m_nFound is reset only after a successful listing. The early returns above leave the
    // previous index in place.
    m_nFound = -1;
    for (size_t i = 0; i < m_ftp.m_dirList.size(); ++i)
    {
        // The match is case-sensitive, and the first match in the server's listing order wins.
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
    // A missing line returns the member m_strEmpty, so the reference stays valid as long as the
    // client does.
    return index < m_lines.size() ? m_lines[index] : m_strEmpty;
}

const std::string& CFtpClient::GetRawLine(size_t index) const
{
    // A function-local static gives the raw form a lasting empty string to return by reference.
    static const std::string empty;
    return index < m_rawLines.size() ? m_rawLines[index] : empty;
}
