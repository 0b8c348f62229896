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

/// Result of reading the user-mode settings.
enum class ConfigReadResult
{
    Read,       ///< "config.cfg" was decrypted and its settings read
    FirstStart, ///< "config.cfg" did not decrypt; the plain "config.txt" became the new "config.cfg"
    Missing,    ///< neither could be used: the program must stop
};

/**
 * @brief The user-mode settings of the current directory.
 *
 * "config.cfg" is decrypted in memory, so its plain form never reaches a file. When it cannot be
 * read, a plain "config.txt" that the administrator placed for the first start is encrypted into
 * a complete new "config.cfg" (the old one is replaced only when the new one is whole); its
 * settings are read at the next start. "config.txt" is deleted in every case, so no password
 * stays in the clear in the working folder.
 * @param[out] settings filled from "config.cfg" when the result is Read; untouched otherwise
 * @return what happened
 */
ConfigReadResult ReadUserModeSettings(CConfigSettings& settings);
