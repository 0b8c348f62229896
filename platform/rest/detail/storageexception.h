/**
 * @file storageexception.h
 * @brief The one exception type inside the storage layer; the clients turn it into a CStorageResult.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace vh::rest::detail
{
/// A request could not be made or sent. Never carries the account key.
class CStorageException : public std::runtime_error
{
public:
    /**
     * @param[in] errorCode short code, e.g. "TransportError" or "ClientError"
     * @param[in] message readable description
     */
    CStorageException(std::string errorCode, const std::string& message)
        : std::runtime_error(message), m_errorCode(std::move(errorCode))
    {
    }

    /// @return the short code of the failure
    const std::string& ErrorCode() const { return m_errorCode; }

private:
    std::string m_errorCode;
};
} // namespace vh::rest::detail
