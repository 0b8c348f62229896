/*
 * Quotes text as an OData literal, doubling each apostrophe inside it.
 */
#include "rest/odatafilter.h"

std::string QuoteODataString(std::string_view value)
{
    std::string quoted = "'";
    for (const char c : value)
    {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    quoted += '\'';
    return quoted;
}
