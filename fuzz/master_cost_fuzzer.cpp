// Fuzzes the parser of the master cost CSV files.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/maindlg/mastercostfile.h"
#include "fuzz_assert.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    AbortOnWxAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<CMasterCostRecord> records;
    const int failedLine = ParseMasterCostText(bytes, records);
    int previous = 1; // the header
    // Records must come in strictly rising line order, each after the header line; afterwards
    // previous holds the last record's line.
    for (const auto& record : records)
    {
        FuzzCheck(std::isfinite(record.price), "a price that is not a finite number");
        // A price must survive rounding to four decimals: 1.2345 passes, while 1.23456 rounds to
        // 1.2346 and aborts.
        FuzzCheck(std::round(record.price * 10000.0) / 10000.0 == record.price, "a price finer than a currency");
        FuzzCheck(record.lineNumber > previous, "records out of file order");
        previous = record.lineNumber;
    }
    FuzzCheck(failedLine == 0 || failedLine > previous, "the failing line is not after the records read");
    return 0;
}
