/**
 * @file datalinkfile.h
 * @brief Data link (".udl") files: a text file that holds one initialisation string.
 *
 * The file is UTF-16LE with a byte-order mark, as Windows writes it, or 8-bit text (UTF-8, with
 * or without a byte-order mark; other bytes are taken as Windows-1252). Its first line is
 * usually "[oledb]", followed by comment lines that begin with ";". The first other non-empty
 * line is the initialisation string, e.g.
 * "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Prezzi.mdb;Jet OLEDB:Database Password=x".
 */
#pragma once

#include <string_view>

#include <wx/string.h>

#include "db/oledbtypes.h"

/// Reads and writes data link files.
class CDataLinkFile
{
public:
    /**
     * @brief Loads the initialisation string of a data link file.
     * @param[in] path the file
     * @param[out] initString the string, trimmed
     * @return S_OK, or a failure (error record left) when the file cannot be read or holds none
     */
    static HRESULT LoadStringFromStorage(const wxString& path, wxString& initString);

    /**
     * @brief Finds the initialisation string in the content of a data link file.
     * @param[in] bytes the file's content
     * @param[out] initString the string, trimmed; empty when there is none
     * @return false when the content holds no initialisation string
     */
    static bool FindInitString(std::string_view bytes, wxString& initString);

    /**
     * @brief Writes a data link file as Windows does: UTF-16LE with a byte-order mark, CR LF.
     * @param[in] path the file, replaced
     * @param[in] initString the initialisation string
     * @return false when the file cannot be written
     */
    static bool Save(const wxString& path, const wxString& initString);
};
