/**
 * @file storageresponse.h
 * @brief Turns responses and layer exceptions into CStorageResult (shared by the two clients).
 */
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include "rest/detail/httpresponse.h"
#include "rest/detail/storageexception.h"
#include "rest/storageresult.h"

namespace vh::rest::detail
{
/**
 * @brief The result of a response: Ok when its status is one of @p expected; otherwise the
 *        service's error code (x-ms-error-code, or the JSON or XML error body) and message.
 */
CStorageResult MakeStorageResult(const CHttpResponse& response, std::initializer_list<long> expected);

/// @return a failed result carrying the exception's code, message and kind (no HTTP status)
CStorageResult MakeStorageResult(const CStorageException& error);

/**
 * @brief Reads an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
 * @return seconds since the epoch, or nothing when the text is not such a date
 */
std::optional<long long> ParseHttpDate(const std::string& text);
} // namespace vh::rest::detail
