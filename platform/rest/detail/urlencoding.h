/**
 * @file urlencoding.h
 * @brief Percent-encoding of URL parts.
 */
#pragma once

#include <string>
#include <string_view>

namespace vh::rest::detail
{
/**
 * @brief Percent-encodes every byte except the unreserved characters and those in @p keep.
 * @param[in] text UTF-8 text
 * @param[in] keep further characters left as they are, e.g. "/" for a blob path
 */
std::string PercentEncode(std::string_view text, std::string_view keep = {});

/**
 * @brief Makes a caller's OData filter fit for a query string. Escapes already in the text
 *        ("%20" for a blank) stay; blanks and every other character a query value cannot carry
 *        are encoded; a "%" that starts no escape is encoded as "%25".
 */
std::string EncodeFilterForUrl(std::string_view filter);

/// @return @p text with each "%XX" escape decoded ("+" is not a blank here)
std::string PercentDecode(std::string_view text);
} // namespace vh::rest::detail
