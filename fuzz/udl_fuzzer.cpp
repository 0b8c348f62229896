// Fuzzes the reader of data link (".udl") files and the initialisation string they hold.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "db/connectionstring.h"
#include "db/datalinkfile.h"
#include "fuzz_assert.h"

namespace
{
const wchar_t* const kKeys[] = {L"Provider", L"Data Source", L"Jet OLEDB:Database Password", L"Password"};
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    AbortOnWxAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    wxString initString;
    if (!CDataLinkFile::FindInitString(bytes, initString))
        return 0;
    FuzzCheck(!initString.empty(), "an empty initialisation string found");
    CConnectionString parsed;
    if (!parsed.Parse(initString))
        return 0;
    // A value written back with QuoteValue parses to the same value.
    for (const wchar_t* key : kKeys)
    {
        if (!parsed.Has(key))
            continue;
        const wxString value = parsed.Get(key);
        CConnectionString again;
        FuzzCheck(again.Parse(wxString(key) + "=" + CConnectionString::QuoteValue(value)),
                  "a quoted value does not parse");
        FuzzCheck(again.Get(key) == value, "a quoted value changes");
    }
    return 0;
}
