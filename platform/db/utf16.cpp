/*
 * Converts a terminated UTF-16 string to wxString by way of UTF-8.
 */
#include "db/utf16.h"

#include "db/valueconvert.h"

wxString Utf16ToString(const char16_t* text)
{
    if (!text)
        return wxString();
    return wxString::FromUTF8(detail::Utf16ToUtf8(text));
}
