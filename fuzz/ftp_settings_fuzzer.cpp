// Fuzzes the reader of "ftpserver.cfg".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/ftpclient.h"
#include "fuzz_assert.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    AbortOnWxAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto values = CFtpClient::ParseSettings(bytes);
    // The line feeds bound the values: n feeds make at most n + 1 lines, e.g. "a\nb" has one feed
    // and two lines, so at most two values.
    std::size_t lineFeeds = 0;
    for (const char c : bytes)
        lineFeeds += c == '\n' ? 1 : 0;
    FuzzCheck(values.size() <= lineFeeds + 1, "more values than lines");
    for (const auto& value : values)
    {
        FuzzCheck(value.find('\n') == std::string::npos, "a value spans a line feed");
        // Each value must come trimmed: no leading blank, and no trailing blank or carriage
        // return, which a file with CRLF line ends would otherwise leave behind.
        FuzzCheck(value.empty() || (value.front() != ' ' && value.back() != ' ' && value.back() != '\r'),
                  "a value keeps white space at its ends");
        FuzzCheck(value.size() <= bytes.size(), "a value longer than the file");
    }
    return 0;
}
