#include "db/utf16.h"

#include "db/valueconvert.h"

wxString Utf16ToString(const char16_t* text)
{
    if (!text)
        return wxString();
    return wxString::FromUTF8(detail::Utf16ToUtf8(text));
}

bool StringToUtf16(const wxString& text, char16_t* buffer, std::size_t capacity)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return detail::Utf8ToUtf16(std::string_view(utf8.data(), utf8.length()), buffer, capacity);
}
