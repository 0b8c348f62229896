/*
 * Builds and parses a company's exchange RowKeys. Both functions derive the same five-digit
 * company prefix, so a key made by ExchangeRowKey is read back by SlotOfExchangeRowKey.
 */
#include "cloud/exchangeslots.h"

#include "cloud/storagetext.h"

namespace
{
/// The company part of every exchange RowKey of a company.
wxString CompanyPrefix(const wxString& companyCode)
{
    return wxString::Format(wxS("%05ld"), static_cast<long>(LeadingInt(companyCode)));
}
} // namespace

wxString ExchangeRowKey(const wxString& companyCode, int slot)
{
    return CompanyPrefix(companyCode) + wxString::Format(wxS("%03ld"), static_cast<long>(slot));
}

int SlotOfExchangeRowKey(const wxString& rowKey, const wxString& companyCode)
{
    const wxString prefix = CompanyPrefix(companyCode);
    // The key must be exactly the prefix plus three characters: for company 426 and slot 1 that is
    // "00426" + "001" = "00426001", which gives back slot 1.
    if (rowKey.length() != prefix.length() + 3 || !rowKey.StartsWith(prefix))
        return 0;
    long slot = 0;
    // A suffix that is not a number, or is "000", gives 0, the same result as a key of another
    // company.
    return rowKey.Mid(prefix.length()).ToLong(&slot) && slot > 0 ? static_cast<int>(slot) : 0;
}
