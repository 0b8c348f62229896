/*
 * Shares helpers among the storage operations: UTF-16 values are cut to a fixed UTF-8 buffer,
 * filter values are quoted and encoded for the table client's query string, integers are read as
 * atoi reads them, and time stamps are formatted and converted between local time and UTC.
 */
#include "cloud/storagetext.h"

#include "core/utf16.h"
#include "rest/odatafilter.h"

#include <climits>
#include <cstdlib>
#include <cstring>

int Utf16ToUtf8(std::u16string_view text, char (&output)[kUtf8ValueBufferBytes])
{
    const std::string utf8 = Utf16ToUtf8String(text.substr(0, text.find(u'\0')));
    std::size_t used = utf8.size();
    if (used > kUtf8ValueBufferBytes - 1)
    {
        // Cut before the character that would not fit whole.
        used = kUtf8ValueBufferBytes - 1;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte of the split character: a
        // three-byte character starting at 1022 is dropped whole and the text ends at 1022.
        while (used > 0 && (static_cast<unsigned char>(utf8[used]) & 0xC0) == 0x80)
            --used;
    }
    std::memcpy(output, utf8.data(), used);
    output[used] = '\0';
    return 0;
}

wxString QuoteFilterValue(const wxString& value)
{
    return wxString::FromUTF8(QuoteODataString(value.utf8_string()));
}

wxString MakeFilterSetting(const wxString& filter)
{
    wxString encoded = filter;
    // "%" is encoded before the blank; in the other order each "%20" would become "%2520".
    encoded.Replace(wxS("%"), wxS("%25"));
    encoded.Replace(wxS(" "), wxS("%20"));
    return wxS("QueryString=$filter=") + encoded;
}

int LeadingInt(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    const long value = std::strtol(bytes.c_str(), nullptr, 10);
    // Where long is wider than int, strtol's result can pass the int range, so it is held at
    // INT_MAX or INT_MIN.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

wxString FormatStorageTime(const std::tm& fields)
{
    return wxString::Format(wxS("%04d-%02d-%02dT%02d:%02d:%02dZ"), fields.tm_year + 1900, fields.tm_mon + 1,
                            fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
}

bool LocalTimeToUtc(const std::tm& local, std::tm& utc)
{
    std::tm copy = local;
    tzset();
    const std::time_t moment = std::mktime(&copy);
    if (moment == std::time_t(-1))
        return false;
    return gmtime_r(&moment, &utc) != nullptr;
}

void CurrentLocalAndUtc(std::tm& local, std::tm& utc)
{
    tzset();
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
    // The local reading is what the user's clock shows; UTC follows from it with the zone in force.
    if (!LocalTimeToUtc(local, utc))
        gmtime_r(&now, &utc);
}
