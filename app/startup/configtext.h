/**
 * @file configtext.h
 * @brief The workstation settings "config.txt" (plain form of "config.cfg") and how user mode
 *        reads them.
 *
 * "config.txt" is a text file of KEY=value lines. The keys MACCHINE, PREZZI, COMPANYNAME and
 * COMPANY= are searched anywhere in a line, case-sensitively, in that order; the text in front of
 * "=" is never compared with the key. A later line overwrites what an earlier one set.
 */
#pragma once

#include <string_view>

#include <wx/arrstr.h>
#include <wx/string.h>

/// What "config.txt" sets. A key that no line names leaves its field empty (or the company unset).
struct CConfigSettings
{
    wxString m_strMacchinePassword; ///< MACCHINE: password of "Macchine.mdb"
    wxString m_strPrezziPassword;   ///< PREZZI: password of "Prezzi.mdb"
    wxString m_strCompanyName;      ///< COMPANYNAME: the company's name
    bool m_bHasCompany = false;     ///< true once a COMPANY= line was read
    int m_nCompany = 0;             ///< COMPANY=: the company number (0 when not a number)
    bool m_bHasMacchine = false;    ///< true once a MACCHINE line was read
    bool m_bHasPrezzi = false;      ///< true once a PREZZI line was read
    bool m_bHasCompanyName = false; ///< true once a COMPANYNAME line was read
};

/**
 * @brief The C runtime's _wtoi: leading blanks, a sign, then digits up to the first other
 *        character; 0 when there is no digit; out-of-range values are clamped to the int range.
 */
int WtoiValue(const wxString& text);

/**
 * @brief Applies the lines of "config.txt" to @p settings.
 * @param[in] lines the file's lines without their line ends
 * @param[in,out] settings the fields that the lines set are overwritten; others keep their values
 */
void ParseConfigLines(const wxArrayString& lines, CConfigSettings& settings);

/**
 * @brief Applies the bytes of "config.txt": UTF-8 when valid, else Windows-1252; lines end at
 *        LF, CR LF or CR.
 * @param[in] bytes the file's content
 * @param[in,out] settings as for ParseConfigLines
 */
void ParseConfigText(std::string_view bytes, CConfigSettings& settings);

/// What the user-mode start-up made of its settings files.
struct CUserModeSettings
{
    /// false: the program must stop, and m_strStopReason says why
    bool m_bCanStart = false;
    /// the settings the program runs with (empty when no file could be read)
    CConfigSettings m_settings;
    /// why the program cannot start: the text below "Configuration file not found or not valid."
    wxString m_strStopReason;
    /// what the user is told at start: each settings file that is wrong, and how
    wxArrayString m_problems;
};

/**
 * @brief The user-mode settings of the current directory.
 *
 * A plain "config.txt" is the administrator's new settings (this program never writes one): it
 * is read, encrypted into a new "config.cfg" (written beside it, flushed, then renamed over the
 * old one), which is read back, and it is deleted only when the new file holds the same bytes;
 * the program runs with its settings. When it cannot be made safe, it stays and the program
 * cannot start. A "config.txt" that cannot be used (unreadable, UTF-16, no settings) stays and is
 * reported; "config.cfg" is then read as usual.
 *
 * "config.cfg" is decrypted in memory, so its plain form never reaches a file, and it is never
 * rewritten from its own content. An empty or damaged one (or one written with another pass
 * phrase) gives no settings and a truncated one gives what it holds; each is reported, and the
 * program runs. With neither file, or a "config.cfg" that cannot be read at all, it cannot start.
 */
CUserModeSettings ReadUserModeSettings();
