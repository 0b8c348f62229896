#include "costdata/costdatabase.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include <wx/datetime.h>
#include <wx/file.h>
#include <wx/filename.h>

#include "core/filereplacement.h"
#include "core/messagebox.h"
#include "db/command.h"
#include "db/connectionstring.h"
#include "db/dynamicaccessor.h"
#include "db/errorinfo.h"
#include "db/transaction.h"

const wchar_t* const kJetProvider = L"Microsoft.JET.OLEDB.4.0";

namespace
{
// Room of the error-box text, terminator included.
constexpr size_t kErrorTextCapacity = 2048;
// Bytes of a file that tell a text file or a database without a password from other files.
constexpr size_t kSniffBytes = 4096;
// The first bytes of every SQLite file that has no password.
constexpr char kSqliteHeader[] = "SQLite format 3";

/// The reason of a failure of one of the kinds that a user can act on; empty for the others.
wxString FailureText(DBFailure failure)
{
    switch (failure)
    {
    case DBFailure::Busy:
        return wxS("Another program holds the database locked: close it there (or let it finish) and try again.");
    case DBFailure::ReadOnly:
        return wxS("The database file is read-only, so nothing can be written to it.");
    case DBFailure::DiskFull:
        return wxS("The disk is full.");
    default:
        return wxString();
    }
}

/// The first bytes of a file; empty when it cannot be read.
std::string FirstBytes(const wxString& path)
{
    wxFile file;
    if (!wxFile::Exists(path) || !file.Open(path))
        return std::string();
    std::string bytes(kSniffBytes, '\0');
    const ssize_t read = file.Read(bytes.data(), bytes.size());
    bytes.resize(read > 0 ? static_cast<size_t>(read) : 0);
    return bytes;
}

/// Bytes that read as text: no NUL, and no control character but tab and line ends.
bool LooksLikeText(const std::string& bytes)
{
    if (bytes.empty())
        return false;
    for (const unsigned char c : bytes)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            return false;
    return true;
}

// Today's local date as the version tables keep it: day/month/year.
wxString TodayText()
{
    const wxDateTime now = wxDateTime::Now();
    return wxString::Format(wxS("%02d/%02d/%04d"), now.GetDay(), static_cast<int>(now.GetMonth()) + 1, now.GetYear());
}

wxString ReadFirstText(const CSession& session, const wxString& query, bool& opened)
{
    CCommand<CDynamicAccessor> command;
    opened = SUCCEEDED(command.Open(session, query));
    if (!opened)
        return wxString();
    command.MoveFirst();
    return command.GetValueText(1);
}
} // namespace

wxString CCostDatabase::BuildConnectionString(const wxString& path, const wxString& provider, const wxString& password)
{
    wxString text = wxS("Provider=") + CConnectionString::QuoteValue(provider) + wxS(";Data Source=") +
                    CConnectionString::QuoteValue(path);
    if (!password.empty())
        text += wxS(";Jet OLEDB:Database Password=") + CConnectionString::QuoteValue(password);
    return text;
}

bool CCostDatabase::OpenDataSource(const wxString& path, const wxString& provider, const wxString& password)
{
    const wxString providerName = provider.empty() ? wxString(kJetProvider) : provider;
    HRESULT hr;
    if (path.find(wxS(".udl")) == wxString::npos)
        hr = m_dataSource.OpenFromInitializationString(BuildConnectionString(path, providerName, password));
    else
        hr = m_dataSource.OpenFromFileName(path);
    return SUCCEEDED(hr);
}

bool CCostDatabase::Open(const wxString& path, const wxString& password)
{
    Close();
    if (!OpenDataSource(path, kJetProvider, password))
        return false;
    return SUCCEEDED(m_session.Open(m_dataSource));
}

void CCostDatabase::Close()
{
    m_session.Close();
    m_dataSource.Close();
}

wxString CCostDatabase::GetDbVersion()
{
    bool opened = false;
    const wxString version = ReadFirstText(m_session, wxS("SELECT Versione FROM [VERSIONE]"), opened);
    return opened ? version : wxString(wxS("-"));
}

wxString CCostDatabase::GetTablesVersion()
{
    bool opened = false;
    const wxString version =
        ReadFirstText(m_session, wxS("SELECT Versione FROM [VERSIONI TABELLE] ORDER BY ID DESC"), opened);
    return version.empty() ? wxString(wxS("-")) : version;
}

namespace
{
const wxString kDiskFull = wxS("The disk is full.");

/// Why a file could not be made, from the system's error number.
wxString FileReason(const wxString& path, int errorNumber, const std::string& detail)
{
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return kDiskFull;
    const wxString cause =
        errorNumber != 0 ? wxString::FromUTF8(std::strerror(errorNumber)) : wxString::FromUTF8(detail);
    return path + wxS(" cannot be written: ") + cause + wxS(".");
}
} // namespace

bool CCostDatabase::Backup(const wxString& path, wxString& reason) const
{
    reason.clear();
    // A backup holds the whole database: the user's alone, as the database's folder may not be.
    CFileReplacement replacement(path.utf8_string(), std::string(), 0600);
    if (!replacement.Create())
    {
        reason = FileReason(path, replacement.ErrorNumber(), replacement.Error());
        return false;
    }
    const HRESULT hr = m_dataSource.BackupTo(wxString::FromUTF8(replacement.PartialPath()));
    if (FAILED(hr))
    {
        std::vector<CDBErrorRecord> records;
        const wxString detail = CDBErrorInfo::Get(records) ? records.front().description : wxString();
        if (hr == STG_E_MEDIUMFULL)
            reason = kDiskFull;
        else if (hr == DB_E_TABLEINUSE)
            reason = wxS("Another program keeps the database locked.");
        else if (hr == XACT_E_XTIONEXISTS || hr == E_UNEXPECTED)
            reason = detail;
        else
            reason = path + wxS(" cannot be written: ") + detail + wxS(".");
        return false; // the replacement removes the partial copy
    }
    if (!replacement.Commit())
    {
        reason = FileReason(path, replacement.ErrorNumber(), replacement.Error());
        return false;
    }
    return true;
}

bool CCostDatabase::AddVersion(wxString version, wxString blobStruttura, wxString blobPrezzi, wxString blobCamera)
{
    const wxString today = TodayText();
    // Both statements or neither: a version row without the matching VERSIONE, or the reverse,
    // would tell the cloud a version that the database does not have. Inside a caller's
    // transaction the caller's commit or abort decides.
    std::optional<CTransaction> own;
    if (!m_session.InTransaction())
    {
        own.emplace(m_session);
        if (FAILED(own->StartResult()))
            own.reset();
    }
    // The texts come from the cloud: bound, so a quote in them is stored, not parsed. A version
    // shared again keeps its one row (the table holds one row per version).
    bool ok = ExecuteSql(m_session,
                         wxS("INSERT INTO [VERSIONI TABELLE] (DATA,VERSIONE, BLOBCSTRUTTURA,BLOBPREZZI,BLOBCAMERA ) "
                             "SELECT ?, ?, ?, ?, ? WHERE NOT EXISTS "
                             "(SELECT 1 FROM [VERSIONI TABELLE] WHERE VERSIONE = ?)"),
                         {today, version, blobStruttura, blobPrezzi, blobCamera, version});
    if (ok)
    {
        const wxString current = GetDbVersion();
        const size_t lastDot = current.rfind('.');
        const wxString head = lastDot == wxString::npos ? wxString() : current.Left(lastDot);
        const wxString newVersion = head + wxS(".") + version;
        ok = ExecuteSql(m_session, wxS("UPDATE [VERSIONE] SET DATA = ?, VERSIONE = ?"), {today, newVersion});
    }
    if (own && ok)
        ok = SUCCEEDED(own->Commit());
    return ok;
}

bool ExecuteSql(CSession session, const wxString& sql)
{
    return SUCCEEDED(session.Execute(sql));
}

bool ExecuteSql(CSession session, const wxString& sql, const std::vector<CDBValue>& params)
{
    return SUCCEEDED(session.Execute(sql, params));
}

bool ExecuteSql(CSession session, const wxString& sql, const std::vector<CDBValue>& params, std::int64_t& rowsAffected)
{
    return SUCCEEDED(session.Execute(sql, params, &rowsAffected));
}

namespace
{
// The system's formats follow the Windows rule, where "%s" in a wide format takes a wide text;
// the C library wants "%ls" for that.
std::wstring WideFormat(const wchar_t* format)
{
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p)
    {
        out += *p;
        if (*p != L'%')
            continue;
        if (p[1] == L'%')
        {
            out += *++p;
            continue;
        }
        while (p[1] && wcschr(L"-+ #0123456789.*", p[1]))
            out += *++p;
        if (p[1] == L's' || p[1] == L'c')
            out += L'l';
    }
    return out;
}
} // namespace

void ReportOleDbError(const wchar_t* format, ...)
{
    const std::wstring wideFormat = WideFormat(format);
    std::vector<wchar_t> buffer(kErrorTextCapacity);
    for (;;)
    {
        va_list args;
        va_start(args, format);
        const int written = std::vswprintf(buffer.data(), buffer.size(), wideFormat.c_str(), args);
        va_end(args);
        if (written >= 0 && static_cast<size_t>(written) < buffer.size())
            break;
        if (buffer.size() >= kErrorTextCapacity * 64)
        {
            buffer[0] = L'\0';
            break;
        }
        buffer.resize(buffer.size() * 4);
    }
    wxString text(buffer.data());
    if (text.length() > kErrorTextCapacity - 1)
        text.Truncate(kErrorTextCapacity - 1);
    MessageBoxW(nullptr, text, wxS("OLE DB Error Message"), MB_OK);
}

wxString DescribeOpenFailure(const wxString& path, const wxString& password)
{
    std::vector<CDBErrorRecord> records;
    CDBErrorInfo::Get(records);
    const DBFailure failure = records.empty() ? DBFailure::Other : GetDBFailure(records.front());
    if (failure == DBFailure::PathTooLong)
        return records.front().description;
    if (wxFileName::DirExists(path))
        return wxS("The path names a folder, not a database file.");
    if (!wxFileName::FileExists(path))
        return wxS("The file does not exist.");
    if (failure == DBFailure::Busy)
        return FailureText(failure);
    if (wxFileName::GetSize(path) == 0)
        return wxS("The file is empty (0 bytes), so it is not a database.");
    const std::string head = FirstBytes(path);
    if (!password.empty() && head.compare(0, sizeof kSqliteHeader, kSqliteHeader, sizeof kSqliteHeader) == 0)
        return wxS("The file is a database without a password (a plain SQLite file), not the protected database "
                   "that this workstation's password opens.");
    if (LooksLikeText(head))
        return wxS("The file is a text file, not a database.");
    if (failure == DBFailure::NotADatabase)
        return wxS("The password of this workstation does not open the file: the password is wrong, or the "
                   "file is not a database.");
    if (!records.empty() && !records.front().description.empty())
        return records.front().description;
    return wxS("The file cannot be opened.");
}

wxString TakeDatabaseFailureReason()
{
    std::vector<CDBErrorRecord> records;
    if (!CDBErrorInfo::Get(records))
        return wxString();
    for (const CDBErrorRecord& record : records)
    {
        const wxString text = FailureText(GetDBFailure(record));
        if (!text.empty())
            return text;
    }
    return records.front().description;
}

void AtlTraceErrorRecords(HRESULT hr)
{
    if (hr != 0)
        ReportOleDbError(L"OLE DB Error Record dump for hr = 0x%x\n", static_cast<unsigned>(hr));
    std::vector<CDBErrorRecord> records;
    if (!CDBErrorInfo::Get(records))
    {
        ReportOleDbError(L"No OLE DB Error Information found: hr = 0x%x\n", static_cast<unsigned>(E_FAIL));
        return;
    }
    for (const CDBErrorRecord& record : records)
    {
        ReportOleDbError(L"Source:\"%s\"\nDescription:\"%s\"\nHelp File:\"%s\"\nHelp Context:%4d\nGUID:%s\n",
                         record.source.wc_str(), record.description.wc_str(), record.helpFile.wc_str(),
                         static_cast<int>(record.helpContext), record.guid.wc_str());
    }
}
