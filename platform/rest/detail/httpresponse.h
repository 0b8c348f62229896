/**
 * @file httpresponse.h
 * @brief The status, headers and body of one HTTP response.
 */
#pragma once

#include <map>
#include <string>

namespace vh::rest::detail
{
/// A response as the transport received it. Header names are in lower case.
struct CHttpResponse
{
    long Status = 0;
    std::map<std::string, std::string> Headers;
    /// the body, unless the request sent a success body to a file
    std::string Body;

    /// @return the header's value, or the empty text
    std::string Header(const std::string& name) const
    {
        const auto it = Headers.find(name);
        return it == Headers.end() ? std::string() : it->second;
    }
};
} // namespace vh::rest::detail
