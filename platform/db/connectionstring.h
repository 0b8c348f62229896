/**
 * @file connectionstring.h
 * @brief An OLE DB initialisation string: "Key=value;Key=value".
 *
 * Keys are case-insensitive and trimmed. A value may stand between double or single quotes, in
 * which the quote character is written twice to stand for itself; an unquoted value ends at the
 * next ";" and is trimmed. Later keys replace earlier ones.
 */
#pragma once

#include <utility>
#include <vector>

#include <wx/string.h>

/// The parsed pairs of an initialisation string. A plain value class.
class CConnectionString
{
public:
    /**
     * @brief Parses an initialisation string.
     * @param[in] text the string
     * @return false when the text is malformed (a quoted value without its closing quote, or a
     *         part without "=")
     */
    bool Parse(const wxString& text);

    /// @return true when @p key is present (case-insensitive).
    bool Has(const wxString& key) const;

    /// @return the value of @p key, or the empty text when it is missing.
    wxString Get(const wxString& key) const;

    /**
     * @brief Writes a value so that Parse gives it back unchanged.
     *
     * A value without ";", quotes and outer blanks is returned as it is; any other is put
     * between double quotes with its double quotes doubled.
     * @param[in] value the raw value
     * @return the value as it goes after "Key="
     */
    static wxString QuoteValue(const wxString& value);

private:
    std::vector<std::pair<wxString, wxString>> m_pairs;
};
