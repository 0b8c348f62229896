/*
 * Stores header names in lower case so that setting and reading a header ignores the case of its
 * name.
 */
#include "rest/detail/httprequest.h"

#include <algorithm>
#include <cctype>

namespace vh::rest::detail
{
namespace
{
std::string Lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
} // namespace

void CHttpRequest::SetHeader(const std::string& name, const std::string& value)
{
    m_headers[Lower(name)] = value;
}

std::string CHttpRequest::Header(const std::string& name) const
{
    const auto it = m_headers.find(Lower(name));
    return it == m_headers.end() ? std::string() : it->second;
}
} // namespace vh::rest::detail
