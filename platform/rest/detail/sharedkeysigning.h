/**
 * @file sharedkeysigning.h
 * @brief Shared Key authorization: the canonical string-to-sign of a request, a pure function of it.
 *
 * Table service: VERB, Content-MD5, Content-Type, date (x-ms-date), then the canonical resource
 * "/<account><path>" with "?comp=<value>" when the URL has a comp parameter.
 * Blob service: VERB and the eleven standard headers (Content-Length empty when 0), the x-ms-*
 * headers in lower case, sorted, then "/<account><path>" and each query parameter as
 * "\n<name>:<values>" sorted by name. On a path-style URL the path starts with the account, so
 * the account appears twice, as the service expects.
 */
#pragma once

#include <string>
#include <string_view>

#include "rest/storageendpoint.h"

namespace vh::rest::detail
{
class CHttpRequest;

/**
 * @brief The text that a Shared Key signature covers.
 * @param[in] service Table or Blob (their canonical forms differ)
 * @param[in] request the request with all its headers set
 * @param[in] accountName the signing account
 */
std::string GetSharedKeyStringToSign(StorageService service, const CHttpRequest& request, std::string_view accountName);

/**
 * @brief Base64(HMAC-SHA256(key, message)).
 * @param[in] key the raw (decoded) key bytes
 * @param[in] message the text to sign
 */
std::string HmacSha256Base64(std::string_view key, std::string_view message);

/// @return the Base64 text of @p bytes
std::string EncodeBase64(std::string_view bytes);

/**
 * @brief Decodes Base64 text.
 * @throw CStorageException ("ClientError") when @p text is not valid Base64; the message does not quote it
 */
std::string DecodeBase64(std::string_view text);
} // namespace vh::rest::detail
