/*
 * Reads the user-mode workstation settings. A usable config.txt is parsed, encrypted into
 * config.cfg and checked by decrypting it back, and only then deleted. Otherwise config.cfg is
 * decrypted in memory and parsed. Both paths check the bytes first (readable, not UTF-16, text
 * characters only), then ParseConfigText splits them into lines and ParseConfigLines matches each
 * line against the four keys. The m_bHas flags, read through MissingKeys, decide whether a file
 * holds any settings at all. Each failure becomes either a stop reason, which keeps the program
 * from starting, or a problem reported while it runs.
 */
#include "app/startup/configtext.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include <wx/filefn.h>

#include "cloud/configfilecrypt.h"
#include "core/textcodec.h"
#include "core/uniquefile.h"

namespace
{
/// The keys, in the order each line is tested.
enum ConfigKey
{
    keyMacchine,
    keyPrezzi,
    keyCompanyName,
    keyCompany,
};
// Indexed by ConfigKey, so both lists keep one order. COMPANY= carries its "=" so that a
// COMPANYNAME line, which contains COMPANY, does not match it too.
const wchar_t* const kConfigKeys[] = {L"MACCHINE", L"PREZZI", L"COMPANYNAME", L"COMPANY="};

/// The settings files, in the current directory.
const wxString kPlainFile = wxS("config.txt");
const wxString kEncryptedFile = wxS("config.cfg");
/// The keys as the user is told them.
const wxChar* const kKeyNames[] = {wxS("MACCHINE"), wxS("PREZZI"), wxS("COMPANYNAME"), wxS("COMPANY")};

wxString Quoted(const wxString& name)
{
    return wxS("\"") + name + wxS("\"");
}

wxString ErrorText(int errorNumber)
{
    // A full disk or an exhausted quota gets a plain phrase; every other code takes the C
    // library's text.
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return wxS("the disk is full");
    return wxString::FromUTF8(std::strerror(errorNumber));
}

wxString KeyList()
{
    wxArrayString names;
    for (const wxChar* name : kKeyNames)
        names.Add(name);
    return wxJoin(names, ',');
}

/// The keys that no line set.
wxArrayString MissingKeys(const CConfigSettings& settings)
{
    // Ordered as kKeyNames, so read[i] answers for kKeyNames[i]; the two lists must change
    // together.
    const bool read[] = {settings.m_bHasMacchine, settings.m_bHasPrezzi, settings.m_bHasCompanyName,
                         settings.m_bHasCompany};
    wxArrayString missing;
    for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
        if (!read[i])
            missing.Add(kKeyNames[i]);
    return missing;
}

bool ReadWholeFile(const wxString& path, std::string& bytes, int& errorNumber)
{
    const unique_FILE file = OpenFile(path.utf8_str().data(), "rb");
    if (!file)
    {
        errorNumber = errno;
        return false;
    }
    // Read in place, room made up front: a regrowth would leave copies of the passwords behind.
    std::error_code ignored;
    const auto size = std::filesystem::file_size(path.utf8_string(), ignored);
    // The extra byte lets a file of the known size end on the first fread, which comes back short.
    // When the size is unknown, reserve(1) leaves the loop to grow the buffer.
    bytes.reserve(static_cast<std::size_t>(ignored ? 0 : size) + 1);
    bool ok = true;
    for (;;)
    {
        const std::size_t used = bytes.size();
        // Once the buffer is full, the room is forced to 1, so the resize grows the buffer and
        // reading goes on.
        const std::size_t room = std::max<std::size_t>(bytes.capacity() - used, 1);
        bytes.resize(used + room);
        const std::size_t read = std::fread(bytes.data() + used, 1, room, file.get());
        bytes.resize(used + read);
        // A short read means either the end of the file or an error, and ferror tells which.
        if (read < room)
        {
            ok = !std::ferror(file.get());
            break;
        }
    }
    errorNumber = ok ? 0 : errno;
    return ok;
}

/// UTF-16 text: a byte-order mark, or ASCII whose every other byte is zero.
bool IsUtf16(const std::string& bytes)
{
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return true;
    // Looks at most at 64 bytes, cut to an even count, so a 5-byte file samples 4. Example: A, 0,
    // B, 0 has a zero at both odd places, so it counts as UTF-16.
    const std::size_t sample = std::min<std::size_t>(bytes.size(), 64) & ~std::size_t(1);
    if (sample == 0)
        return false;
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    for (std::size_t i = 0; i < sample; ++i)
        (i % 2 == 0 ? evenZeros : oddZeros) += bytes[i] == '\0';
    return evenZeros == sample / 2 || oddZeros == sample / 2;
}

/// Text of lines: no control character other than tab, CR and LF. A file decrypted with another
/// pass phrase, or damaged, is bytes of any value.
bool IsPlainText(const std::string& bytes)
{
    for (const char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F)
            return false;
    }
    return true;
}

/// Why a file that exists could not be read.
wxString UnreadableReason(const wxString& path)
{
    if (wxDirExists(path))
        return wxS("it is a folder");
    std::string ignored;
    int errorNumber = 0;
    // The file is read again only to get errno. When the bytes do come, decryption failed for a
    // reason this cannot tell.
    if (!ReadWholeFile(path, ignored, errorNumber))
        return ErrorText(errorNumber);
    WipeSecret(ignored);
    return wxS("unknown error");
}

/**
 * @brief Encrypts "config.txt" into "config.cfg" and reads the new file back.
 * @param[in] plain the bytes of "config.txt" whose settings were read
 * @return empty when "config.cfg" now holds exactly these bytes; otherwise why not
 */
wxString SecurePlainSettings(const std::string& plain)
{
    std::string failure;
    if (EncryptConfigFile(failure) != 1)
        return wxS("The settings of ") + Quoted(kPlainFile) + wxS(" could not be stored: ") +
               wxString::FromUTF8(failure) + wxS(".");
    std::string stored;
    const bool readBack =
        DecryptFileToMemory(kEncryptedFile.utf8_str().data(), GetConfigFilePassPhrase().c_str(), stored) == 1;
    // The read-back is compared with the bytes that were parsed, so config.txt can go only when
    // config.cfg holds exactly those settings.
    const bool same = readBack && stored == plain;
    WipeSecret(stored);
    if (!same)
        return wxS("The settings of ") + Quoted(kPlainFile) + wxS(" could not be stored: ") + Quoted(kEncryptedFile) +
               wxS(" did not read back as it was written.");
    return wxString();
}

/// The value behind the next "=" at or after @p p; moves @p p as the settings format says.
wxString TakeValue(const wxString& line, size_t& p)
{
    // An earlier key on this line has already taken everything, so the value is empty.
    if (p >= line.length())
        return wxString();
    // Example: in "MACCHINE = ab=c" p becomes 10 and the value is "ab=c". The value is the rest of
    // the line after the first "=", trimmed, with later "=" signs kept.
    const size_t equals = line.find('=', p);
    if (equals == wxString::npos)
    {
        // Past the end, so every later key on this line gets an empty value.
        p = line.length() + 1;
        return wxString();
    }
    p = equals + 1;
    wxString value = line.Mid(p);
    value.Trim(true).Trim(false);
    return value;
}
} // namespace

int WtoiValue(const wxString& text)
{
    size_t i = 0;
    const size_t length = text.length();
    while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        // The running value stops at INT_MAX + 1. So "-2147483648" gives INT_MIN exactly,
        // "99999999999" returns INT_MAX, and the long long never overflows.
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
    // Taken by value, so trimming and tab removal change only this copy.
    for (wxString line : lines)
    {
        line.Trim(true).Trim(false);
        size_t p = 0;
        // p is shared by the keys of one line. In "MACCHINE=a PREZZI=b", MACCHINE takes "a
        // PREZZI=b", and PREZZI then takes the text after the next "=", which is "b".
        for (int key = keyMacchine; key <= keyCompany; ++key)
        {
            // The key may stand anywhere in the line, and case counts: "#MACCHINE=x" still sets
            // it, while "macchine=x" does not.
            if (line.find(kConfigKeys[key]) == wxString::npos)
                continue;
            // Tabs are dropped from the whole line once a key is found, so a tab inside a value is
            // lost too.
            line.Replace(wxS("\t"), wxEmptyString);
            const wxString value = TakeValue(line, p);
            switch (key)
            {
            case keyMacchine:
                settings.m_bHasMacchine = true;
                settings.m_strMacchinePassword = value;
                break;
            case keyPrezzi:
                settings.m_bHasPrezzi = true;
                settings.m_strPrezziPassword = value;
                break;
            case keyCompanyName:
                settings.m_bHasCompanyName = true;
                settings.m_strCompanyName = value;
                break;
            case keyCompany:
                settings.m_bHasCompany = true;
                settings.m_nCompany = WtoiValue(value);
                break;
            }
        }
    }
}

void ParseConfigText(std::string_view bytes, CConfigSettings& settings)
{
    ParseConfigLines(SplitWindowsTextLines(bytes), settings);
}

CUserModeSettings ReadUserModeSettings()
{
    CUserModeSettings result;
    wxString plainProblem;
    if (wxFileExists(kPlainFile))
    {
        std::string plain;
        int readError = 0;
        if (!ReadWholeFile(kPlainFile, plain, readError))
            plainProblem = Quoted(kPlainFile) + wxS(" cannot be read: ") + ErrorText(readError) + wxS(".");
        else if (IsUtf16(plain))
            plainProblem = Quoted(kPlainFile) + wxS(" is written in UTF-16 (Unicode): save it as ANSI or UTF-8 text.");
        else if (!IsPlainText(plain))
            plainProblem = Quoted(kPlainFile) + wxS(" is not a text file.");
        else
        {
            CConfigSettings settings;
            ParseConfigText(plain, settings);
            // With all four keys missing there is nothing to store, so the file is left as it is
            // and not encrypted.
            if (MissingKeys(settings).size() == std::size(kKeyNames))
                plainProblem = Quoted(kPlainFile) + wxS(" holds none of the settings ") + KeyList() + wxS(".");
            else
            {
                const wxString failure = SecurePlainSettings(plain);
                WipeSecret(plain);
                if (!failure.empty())
                {
                    // Stopping here means settings are never taken from a config.txt that was not
                    // stored.
                    result.m_strStopReason = failure + wxS("\n") + Quoted(kPlainFile) + wxS(" was kept.");
                    return result;
                }
                // Only now is the plain copy of the passwords no longer the only one.
                if (!wxRemoveFile(kPlainFile))
                    result.m_problems.Add(Quoted(kPlainFile) +
                                          wxS(" could not be deleted: it still holds the passwords in the clear."));
                // Missing keys are reported but do not stop the start; their fields keep the
                // defaults of CConfigSettings.
                if (const wxArrayString missing = MissingKeys(settings); !missing.empty())
                    result.m_problems.Add(Quoted(kPlainFile) + wxS(" lacks the settings ") + wxJoin(missing, ',') +
                                          wxS("."));
                result.m_settings = settings;
                result.m_bCanStart = true;
                return result;
            }
        }
        WipeSecret(plain);
        plainProblem += wxS(" It was not used and stays in the folder.");
    }

    // A folder named config.cfg is let through, so that the decryption fails and UnreadableReason
    // can say it is a folder.
    if (!wxFileExists(kEncryptedFile) && !wxDirExists(kEncryptedFile))
    {
        result.m_strStopReason = plainProblem.empty() ? wxS("Neither ") + Quoted(kEncryptedFile) + wxS(" nor ") +
                                                            Quoted(kPlainFile) + wxS(" is in the working folder.")
                                                      : plainProblem;
        return result;
    }
    std::string plain;
    if (DecryptFileToMemory(kEncryptedFile.utf8_str().data(), GetConfigFilePassPhrase().c_str(), plain) != 1)
    {
        result.m_strStopReason =
            Quoted(kEncryptedFile) + wxS(" cannot be read: ") + UnreadableReason(kEncryptedFile) + wxS(".");
        if (!plainProblem.empty())
            result.m_strStopReason += wxS("\n") + plainProblem;
        return result;
    }
    if (!plainProblem.empty())
        result.m_problems.Add(plainProblem);
    const wxString noSettings = wxS(": no settings were read from it.");
    // An empty or undecipherable file is reported but does not stop the start, which then runs
    // with default settings.
    if (plain.empty())
        result.m_problems.Add(Quoted(kEncryptedFile) + wxS(" is empty") + noSettings);
    else if (!IsPlainText(plain))
        result.m_problems.Add(Quoted(kEncryptedFile) + wxS(" is damaged or was written with another pass phrase") +
                              noSettings);
    else
    {
        CConfigSettings settings;
        ParseConfigText(plain, settings);
        const wxArrayString missing = MissingKeys(settings);
        if (missing.size() == std::size(kKeyNames))
            result.m_problems.Add(Quoted(kEncryptedFile) + wxS(" holds none of the settings ") + KeyList() +
                                  noSettings);
        else
        {
            // A file cut short loses its last lines: say which settings are not there.
            if (!missing.empty())
                result.m_problems.Add(Quoted(kEncryptedFile) + wxS(" lacks the settings ") + wxJoin(missing, ',') +
                                      wxS("."));
            result.m_settings = settings;
        }
    }
    WipeSecret(plain);
    result.m_bCanStart = true;
    return result;
}
