/**
 * @file textcodec.h
 * @brief 8-bit text from Windows workstations.
 *
 * Settings files and master cost files written on Windows arrive in the workstation's code page
 * or in UTF-8. A byte string that is valid UTF-8 is taken as UTF-8 (a leading byte-order mark is
 * dropped); any other is taken as Windows-1252, which decodes every byte.
 */
#pragma once

#include <string>
#include <string_view>

#include <wx/arrstr.h>
#include <wx/string.h>

/**
 * @brief Decodes 8-bit text as UTF-8 when it is valid UTF-8, otherwise as Windows-1252.
 * @param[in] bytes the raw text
 * @return the decoded text
 */
wxString DecodeWindowsText(std::string_view bytes);

/**
 * @brief The UTF-8 form of 8-bit text as DecodeWindowsText decodes it, without making a wxString:
 *        valid UTF-8 is taken as it is (less a leading byte-order mark), other text is converted
 *        from Windows-1252.
 * @param[in] bytes the raw text
 * @param[out] converted where a converted text is kept
 * @return the UTF-8 text: a part of @p bytes, or @p converted
 */
std::string_view WindowsTextAsUtf8(std::string_view bytes, std::string& converted);

/**
 * @brief Decodes 8-bit text as DecodeWindowsText does and splits it into lines.
 *
 * Lines end at LF, CR LF or a lone CR; the line ends are not kept. A final line end does not
 * start another line.
 * @param[in] bytes the raw text
 * @return the lines
 */
wxArrayString SplitWindowsTextLines(std::string_view bytes);

/**
 * @brief Reads a text file as SplitWindowsTextLines splits its bytes.
 *
 * Lines end at LF, CR LF or a lone CR; the line ends are not kept. A final line end does not
 * start another line.
 * @param[in] path the file
 * @param[out] lines the lines, replaced
 * @return false when the file cannot be read (then @p lines is emptied)
 */
bool ReadWindowsTextLines(const wxString& path, wxArrayString& lines);
