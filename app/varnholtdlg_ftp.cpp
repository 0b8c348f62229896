// Main dialog: master cost import by FTP.
#include "app/varnholtdlg.h"

#include <cmath>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/utils.h>

#include "cloud/ftpclient.h"
#include "core/messagebox.h"
#include "core/runtempdir.h"
#include "core/textcodec.h"

namespace
{
// Remote names must start with this, both in the first search and when stepping through the
// directory listing.
const wxString kMasterCostPrefix = wxS("AHU_MAT_SAPTOBRENVIK");
// Parameters bind in order: price first, then article code, matching params[0] and params[1]
// below.
const char* const kMasterCostUpdate = "UPDATE PREZZI SET PREZZO = ?, DATA = DATE() WHERE CODART = ?";

/// One record of a master cost file.
struct MasterCostLine
{
    // lines[0] is the header, so lines[i] is reported as line i + 1.
    int lineNumber; ///< in the file, from 1 (the header is line 1)
    double price;
    wxString code;
};

/**
 * Parses one record: three unused fields, the price (decimal comma or point), then the article
 * code up to the end of the line, less one trailing separator.
 * @return false when the line has no price that is a number
 */
bool ParseMasterCostLine(const wxString& line, wxUniChar separator, double& price, wxString& code)
{
    size_t pos = 0;
    for (int field = 0; field < 3; ++field)
    {
        pos = line.find(separator, pos);
        if (pos == wxString::npos)
            return false;
        ++pos;
    }
    const size_t priceEnd = line.find(separator, pos);
    if (priceEnd == wxString::npos)
        return false;
    wxString priceText = line.substr(pos, priceEnd - pos);
    priceText.Replace(",", ".");
    priceText.Trim(true).Trim(false);
    // ToCDouble reads only a decimal point, which is why a comma is replaced first. For example,
    // "a;b;c;12,345678;ART01;" gives the price text "12.345678", rounded to 12.3457, and the code
    // "ART01".
    if (priceText.empty() || !priceText.ToCDouble(&price) || !std::isfinite(price))
        return false;
    // Prices go to a currency column, which holds ten-thousandths.
    price = std::round(price * 10000.0) / 10000.0;
    code = line.substr(priceEnd + 1);
    // Only one trailing separator is removed; any separators inside the code are kept.
    if (!code.empty() && code.Last() == separator)
        code.RemoveLast();
    return true;
}
} // namespace

bool CVarnholtDlg::ApplyMasterCostFile(const wxString& path)
{
    const wxString fileName = wxFileName(path).GetFullName();
    wxArrayString lines;
    if (!ReadWindowsTextLines(path, lines))
    {
        AfxMessageBox("Unable to open file:" + path, MB_OK);
        return false;
    }
    const auto refuse = [&](int lineNumber) {
        AfxMessageBox(wxString::Format("The master cost file %s was not imported: line %d could not be applied. "
                                       "Nothing of the file was written; it stays on the server for the next run.",
                                       fileName, lineNumber),
                      MB_ICONEXCLAMATION);
        return false;
    };

    wxBusyCursor wait;
    std::vector<MasterCostLine> records;
    // Each line picks its own separator, and ';' wins, so commas can be decimal marks in semicolon
    // files. Blank lines and lines with neither separator are skipped rather than refused.
    for (size_t i = 1; i < lines.size(); ++i)
    {
        const wxString& line = lines[i];
        if (line.empty())
            continue;
        wxUniChar separator;
        if (line.Contains(";"))
            separator = ';';
        else if (line.Contains(","))
            separator = ',';
        else
            continue;
        MasterCostLine record{static_cast<int>(i) + 1, 0.0, wxString()};
        if (!ParseMasterCostLine(line, separator, record.price, record.code))
            return refuse(record.lineNumber);
        records.push_back(std::move(record));
    }

    if (m_progress != nullptr)
    {
        m_progress->SetRange(static_cast<int>(records.size()));
        m_progress->SetValue(0);
    }
    // All updates run in one transaction, so a failed line, start or commit writes nothing from
    // the file.
    const CSession session = m_costDb.m_session;
    if (FAILED(session.StartTransaction(ISOLATIONLEVEL_READCOMMITTED)))
        return refuse(records.empty() ? 1 : records.front().lineNumber);
    const wxString sql(kMasterCostUpdate);
    std::vector<CDBValue> params(2);
    for (size_t i = 0; i < records.size(); ++i)
    {
        params[0] = CDBValue(records[i].price);
        params[1] = CDBValue(records[i].code);
        if (!ExecuteSql(session, sql, params))
        {
            session.Abort();
            return refuse(records[i].lineNumber);
        }
        // The bar is redrawn when its filled part can have grown by a pixel, not for every line.
        const size_t done = i + 1;
        // With 2048 records, done * 1024 / 2048 changes every second record, so the bar is redrawn
        // at most 1024 times.
        if (m_progress != nullptr &&
            (done == records.size() || done * 1024 / records.size() != i * 1024 / records.size()))
        {
            m_progress->SetValue(static_cast<int>(done));
            m_progress->Refresh(true);
            m_progress->Update();
        }
    }
    if (FAILED(session.Commit(false, XACTTC_SYNC, 0)))
        return refuse(records.empty() ? 1 : records.back().lineNumber);
    return true;
}

void CVarnholtDlg::OnBnClickedImportFromFtp()
{
    CFtpClient client;
    // A failed logon returns with no message.
    if (client.LogonFromFile("ftpserver.cfg") != 0)
        return;
    wxString name = client.FindRemoteFile(client.GetRawLine(9), kMasterCostPrefix);
    wxString processedFolder = client.GetLine(10);
    if (!processedFolder.EndsWith("/"))
        processedFolder += "/";
    const wxString localFolder = GetRunTempDir() + "/BRENVIK/";
    if (name.empty())
    {
        AfxMessageBox("Remote master cost file not found", MB_OK);
        return;
    }
    MyFTP& ftp = client.m_ftp;
    while (!name.empty())
    {
        const wxString localPath = localFolder + name;
        if (wxFileExists(localPath))
            wxRemoveFile(localPath);
        // Only names containing ".csv" or ".CSV" are downloaded; others are skipped, but the
        // search goes on.
        if ((name.Contains(".csv") || name.Contains(".CSV")) &&
            ftp.Download(name, localPath, FtpTransferMode::Ascii) == 0)
        {
            // A file that was not applied whole stays where it is, for the next run.
            if (ApplyMasterCostFile(localPath))
            {
                // Any copy already in the processed folder is deleted first. The server file is
                // deleted only after the upload succeeds, so it is never lost.
                ftp.DeleteFile(processedFolder + name);
                if (ftp.Upload(localPath, processedFolder + name, FtpTransferMode::Binary) == 0)
                    ftp.DeleteFile(name);
                AfxMessageBox("Costs import from SAP completed", MB_OK);
            }
            if (wxFileExists(localPath))
                wxRemoveFile(localPath);
        }

        name.clear();
        // m_nFound is the listing index of the last match. The search resumes after it, and the
        // loop ends when no later entry has the prefix.
        if (client.m_nFound != -1)
        {
            const int found = client.m_nFound;
            client.m_nFound = -1;
            for (size_t i = static_cast<size_t>(found) + 1; i < ftp.m_dirList.size(); ++i)
            {
                if (ftp.m_dirList[i].StartsWith(kMasterCostPrefix))
                {
                    name = ftp.m_dirList[i];
                    client.m_nFound = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    ftp.Logoff();
}
