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
 * @brief As above; an answer refused for its size or nesting names what was asked for.
 * @param[in] subject e.g. "table SCAMBIODB" or "blob scambiodb/004260013"
 */
CStorageResult MakeStorageResult(const CStorageException& error, const std::string& subject);
} // namespace vh::rest::detail
