/*
 * Reads and writes data link files on disk. LoadStringFromStorage opens the file, bounds its size,
 * reads it whole and hands the bytes to FindInitString, which picks the encoding from a leading
 * byte-order mark and returns the first line that is not blank, not a ";" comment and not
 * "[oledb]". Save writes the reverse: a header and comment line that FindInitString skips, then
 * the string, as UTF-16LE behind a byte-order mark. Every load failure leaves an error record.
 */
#include "db/datalinkfile.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include "core/textcodec.h"
#include "db/detail/connection.h"
#include "db/errorinfo.h"
#include "core/utf16.h"

namespace
{
// Data link files are small; a bigger file is not one.
constexpr wxFileOffset kMaxDataLinkBytes = 64 * 1024;

// Pairs the bytes from start as little-endian code units, so bytes 41 00 give U+0041; an odd last
// byte is dropped.
wxString DecodeUtf16Le(std::string_view bytes, size_t start)
{
    std::u16string units;
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return Utf16ToString(units.c_str());
}
} // namespace

HRESULT CDataLinkFile::LoadStringFromStorage(const wxString& path, wxString& initString)
{
    initString.clear();
    wxFFile file;
    {
        wxLogNull quiet;
        if (!wxFileExists(path) || !file.Open(path, wxS("rb")))
            return vh::db::detail::RecordError(E_FAIL,
                                               wxString::Format(wxS("Could not open the data link file '%s'."), path),
                                               vh::db::detail::kGuidIDataInitialize);
    }
    const wxFileOffset length = file.Length();
    // A negative length, which wx gives when the size cannot be found, is refused along with
    // oversized files.
    if (length < 0 || length > kMaxDataLinkBytes)
        return vh::db::detail::RecordError(E_FAIL, wxS("The data link file is not valid."),
                                           vh::db::detail::kGuidIDataInitialize);
    std::string bytes(static_cast<size_t>(length), '\0');
    // With a zero length the read is skipped; the empty content then holds no string and fails
    // below.
    if (length > 0 && file.Read(bytes.data(), bytes.size()) != bytes.size())
        return vh::db::detail::RecordError(E_FAIL, wxS("Could not read the data link file."),
                                           vh::db::detail::kGuidIDataInitialize);

    if (FindInitString(bytes, initString))
        return S_OK;
    return vh::db::detail::RecordError(E_FAIL, wxS("The data link file holds no initialization string."),
                                       vh::db::detail::kGuidIDataInitialize);
}

bool CDataLinkFile::FindInitString(std::string_view bytes, wxString& initString)
{
    initString.clear();
    wxString text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        text = DecodeUtf16Le(bytes, 2);
    else
        text = DecodeWindowsText(bytes);

    // wxTOKEN_STRTOK treats CR and LF alike and drops empty tokens, so CR LF endings give no blank
    // lines.
    wxStringTokenizer lines(text, wxS("\r\n"), wxTOKEN_STRTOK);
    while (lines.HasMoreTokens())
    {
        wxString line = lines.GetNextToken();
        line.Trim(true).Trim(false);
        // Any other line, even another bracketed header, is taken as the string.
        if (line.empty() || line.StartsWith(wxS(";")) || line.CmpNoCase(wxS("[oledb]")) == 0)
            continue;
        initString = line;
        return true;
    }
    return false;
}

bool CDataLinkFile::Save(const wxString& path, const wxString& initString)
{
    const wxString text =
        wxS("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + initString + wxS("\r\n");
    std::string bytes = "\xFF\xFE";
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        char32_t cp = static_cast<char32_t>((*it).GetValue());
        auto put = [&bytes](char16_t unit) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        };
        // Code points above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, giving high
        // 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
        else
        {
            put(static_cast<char16_t>(cp));
        }
    }
    wxLogNull quiet;
    wxFFile file(path, wxS("wb"));
    // Close is checked too, so a failure when flushing on close also returns false.
    return file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close();
}
