// Fuzzes the reader of the workstation settings "config.txt".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/startup/configtext.h"
#include "fuzz_assert.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    AbortOnWxAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CConfigSettings settings;
    ParseConfigText(bytes, settings);
    // A value is the trimmed text after "=": it never starts or ends with a blank.
    for (const wxString* value :
         {&settings.m_strMacchinePassword, &settings.m_strPrezziPassword, &settings.m_strCompanyName})
        FuzzCheck(value->empty() || (value->Last() != ' ' && (*value)[0] != ' '), "a value keeps outer blanks");
    FuzzCheck(settings.m_bHasCompany || settings.m_nCompany == 0, "a company number without a COMPANY= line");
    // The same text read twice sets the same values.
    CConfigSettings again;
    ParseConfigText(bytes, again);
    FuzzCheck(again.m_strPrezziPassword == settings.m_strPrezziPassword && again.m_nCompany == settings.m_nCompany,
              "two readings differ");
    return 0;
}
