/*
 * Reads the workstation settings. ReadUserModeSettings decrypts "config.cfg" into a memory buffer.
 * ParseConfigText decodes those bytes and SplitLines cuts them into lines. ParseConfigLines then
 * tests each trimmed line against the four keys in enum order and stores the text after an "=" in
 * the matching CConfigSettings field. When decryption fails, the result of EncryptConfigFile
 * decides between FirstStart and Missing. In every outcome, a plain "config.txt" left in the
 * working folder is removed.
 */
#include "app/configtext.h"

#include <climits>
#include <string>

#include <wx/filefn.h>

#include "cloud/configfilecrypt.h"
#include "core/textcodec.h"

namespace
{
/// The keys, in the order each line is tested.
enum ConfigKey
{
    // The enumerators index kConfigKeys, and ParseConfigLines loops from keyMacchine to
    // keyCompany, so a new key must be added before keyCompany or the loop bound must change.
    keyMacchine,
    keyPrezzi,
    keyCompanyName,
    keyCompany,
};
// The trailing "=" of the last key stops a "COMPANYNAME=..." line from also matching COMPANY,
// because that line contains "COMPANY" but not "COMPANY=".
const wchar_t* const kConfigKeys[] = {L"MACCHINE", L"PREZZI", L"COMPANYNAME", L"COMPANY="};

/// Splits decoded text at LF, CR LF or a lone CR; a final line end starts no further line.
wxArrayString SplitLines(const wxString& text)
{
    wxArrayString lines;
    wxString line;
    const size_t length = text.length();
    for (size_t i = 0; i < length; ++i)
    {
        const wxUniChar c = text[i];
        if (c == '\r' || c == '\n')
        {
            lines.Add(line);
            line.clear();
            // A CR followed by LF ends a single line. For example, "A\r\nB\r" gives {"A","B"},
            // while "A\n\nB" gives {"A","","B"}.
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n')
                ++i;
        }
        else
        {
            line += c;
        }
    }
    // An unterminated last line is kept, but no empty line is added after a final line end.
    if (!line.empty())
        lines.Add(line);
    return lines;
}

/// The value behind the next "=" at or after @p p; moves @p p as the settings format says.
wxString TakeValue(const wxString& line, size_t& p)
{
    if (p >= line.length())
        return wxString();
    const size_t equals = line.find('=', p);
    if (equals == wxString::npos)
    {
        // Moving p past the end makes every later TakeValue call on this line return empty at
        // once, without searching.
        p = line.length() + 1;
        return wxString();
    }
    p = equals + 1;
    // The value is the whole rest of the line, including any further "=". Because p moves past
    // this "=", a second key on the same line takes the next "=". For example, "MACCHINE=a
    // PREZZI=b" sets MACCHINE to "a PREZZI=b" and PREZZI to "b".
    wxString value = line.Mid(p);
    value.Trim(true).Trim(false);
    return value;
}
} // namespace

int WtoiValue(const wxString& text)
{
    size_t i = 0;
    const size_t length = text.length();
    // The skipped blanks are the space plus '\t' through '\r' (tab, LF, VT, FF, CR), the same set
    // that isspace accepts in the C locale.
    while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        // Clamping at INT_MAX + 1 keeps a long digit run from overflowing long long, and still
        // lets "-2147483648" reach INT_MIN exactly. For example, "99999999999" gives INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

void ParseConfigLines(const wxArrayString& lines, CConfigSettings& settings)
{
    for (wxString line : lines)
    {
        line.Trim(true).Trim(false);
        size_t p = 0;
        for (int key = keyMacchine; key <= keyCompany; ++key)
        {
            if (line.find(kConfigKeys[key]) == wxString::npos)
                continue;
            // Tabs are removed only after a key has matched. This strips them from the value, and
            // the keys tested after this one on the same line are searched in the tab-free text.
            line.Replace(wxS("\t"), wxEmptyString);
            const wxString value = TakeValue(line, p);
            switch (key)
            {
            case keyMacchine:
                settings.m_strMacchinePassword = value;
                break;
            case keyPrezzi:
                settings.m_strPrezziPassword = value;
                break;
            case keyCompanyName:
                settings.m_strCompanyName = value;
                break;
            case keyCompany:
                // The flag is set even when the value has no digits; in that case WtoiValue makes
                // the number 0.
                settings.m_bHasCompany = true;
                settings.m_nCompany = WtoiValue(value);
                break;
            }
        }
    }
}

void ParseConfigText(std::string_view bytes, CConfigSettings& settings)
{
    ParseConfigLines(SplitLines(DecodeWindowsText(bytes)), settings);
}

ConfigReadResult ReadUserModeSettings(CConfigSettings& settings)
{
    std::string plain;
    // Only a return value of 1 counts as success. The settings stay untouched on any other result.
    const bool decrypted = DecryptFileToMemory("config.cfg", GetConfigFilePassPhrase().c_str(), plain) == 1;
    if (decrypted)
        ParseConfigText(plain, settings);
    // The buffer is wiped on both paths. The parsed fields already hold their own wxString copies,
    // so wiping it does not affect them.
    WipeSecret(plain);

    ConfigReadResult result = ConfigReadResult::Read;
    if (!decrypted)
        result = EncryptConfigFile() == 1 ? ConfigReadResult::FirstStart : ConfigReadResult::Missing;
    // A plain copy never stays beside the encrypted one, whichever way the settings came.
    if (wxFileExists(wxS("config.txt")))
        wxRemoveFile(wxS("config.txt"));
    return result;
}
