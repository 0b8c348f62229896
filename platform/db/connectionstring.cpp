/*
 * Parses a semicolon-separated key=value string into pairs kept in first-seen order, and quotes
 * values for writing one back. Keys match ignoring case, and a repeated key overwrites the earlier
 * value in place. Values may be in double or single quotes, where a doubled quote stands for one.
 */
#include "db/connectionstring.h"

#include <wx/wxcrt.h>

bool CConnectionString::Parse(const wxString& text)
{
    // Cleared first; a failed parse still keeps the pairs read before the error.
    m_pairs.clear();
    const size_t length = text.length();
    size_t i = 0;
    while (i < length)
    {
        // Skip separators and blanks between parts.
        while (i < length && (text[i] == ';' || wxIsspace(text[i])))
            ++i;
        if (i >= length)
            break;
        const size_t equals = text.find('=', i);
        const size_t semicolon = text.find(';', i);
        // A part with no '=' before its ';' is rejected: "a;b=1" fails on "a".
        if (equals == wxString::npos || (semicolon != wxString::npos && semicolon < equals))
            return false;
        wxString key = text.Mid(i, equals - i).Trim(true).Trim(false);
        i = equals + 1;
        while (i < length && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        wxString value;
        if (i < length && (text[i] == '"' || text[i] == '\''))
        {
            const wxUniChar quote = text[i++];
            bool closed = false;
            while (i < length)
            {
                if (text[i] == quote)
                {
                    // A doubled quote inside the value is one literal quote: 'it''s' gives it's.
                    if (i + 1 < length && text[i + 1] == quote)
                    {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                return false;
            while (i < length && (text[i] == ' ' || text[i] == '\t'))
                ++i;
            // Only blanks may follow the closing quote before ';' or the end, so 'a'b fails.
            if (i < length && text[i] != ';')
                return false;
        }
        else
        {
            const size_t end = text.find(';', i);
            // An unquoted value runs to the next ';' and is trimmed, so "Data Source = x.mdb ;"
            // gives "x.mdb".
            value = text.Mid(i, end == wxString::npos ? wxString::npos : end - i).Trim(true).Trim(false);
            i = end == wxString::npos ? length : end;
        }
        if (key.empty())
            return false;
        bool replaced = false;
        // "UID=a;uid=b" keeps one pair, keyed UID, with value b.
        for (auto& pair : m_pairs)
        {
            if (pair.first.CmpNoCase(key) == 0)
            {
                pair.second = value;
                replaced = true;
            }
        }
        if (!replaced)
            m_pairs.emplace_back(key, value);
    }
    return true;
}

bool CConnectionString::Has(const wxString& key) const
{
    for (const auto& pair : m_pairs)
        if (pair.first.CmpNoCase(key) == 0)
            return true;
    return false;
}

wxString CConnectionString::Get(const wxString& key) const
{
    for (const auto& pair : m_pairs)
        if (pair.first.CmpNoCase(key) == 0)
            return pair.second;
    return wxString();
}

wxString CConnectionString::QuoteValue(const wxString& value)
{
    // Quotes are needed for ';', either quote character, or white space at either end that Parse
    // would trim. Only double quotes are doubled, because the result is wrapped in double quotes.
    const bool plain = value.find_first_of(wxS(";\"'")) == wxString::npos &&
                       (value.empty() || (!wxIsspace(value[0]) && !wxIsspace(value.Last())));
    if (plain)
        return value;
    wxString quoted = value;
    quoted.Replace(wxS("\""), wxS("\"\""));
    return wxS("\"") + quoted + wxS("\"");
}
