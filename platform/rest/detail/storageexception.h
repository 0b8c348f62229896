/**
 * @file storageexception.h
 * @brief The one exception type inside the storage layer; the clients turn it into a CStorageResult.
 */
#pragma once

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "rest/storageresult.h"

namespace vh::rest::detail
{
/// Code of an answer whose body passed the transport's size bound.
inline constexpr char ResponseTooLargeCode[] = "ResponseTooLarge";
/// Code of an answer whose JSON nests deeper than the parse accepts.
inline constexpr char ResponseTooDeepCode[] = "ResponseTooDeep";

/// A request could not be made or sent. Never carries the account key.
class CStorageException : public std::runtime_error
{
public:
    /**
     * @param[in] errorCode short code, e.g. "TransportError" or "ClientError"
     * @param[in] message readable description
     * @param[in] kind why no answer came
     */
    CStorageException(std::string errorCode, const std::string& message,
                      StorageFailureKind kind = StorageFailureKind::Other)
        : std::runtime_error(message), m_errorCode(std::move(errorCode)), m_kind(kind)
    {
    }

    /// @return the short code of the failure
    const std::string& ErrorCode() const { return m_errorCode; }
    /// @return why no answer came
    StorageFailureKind Kind() const { return m_kind; }

private:
    std::string m_errorCode;
    StorageFailureKind m_kind;
};

/// @return the message of an answer refused for its size: "the storage sent more than 32 MiB"
inline std::string TooLargeMessage(std::uint64_t limitBytes)
{
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    return "the storage sent more than " + (limitBytes % mebibyte == 0
                                                ? std::to_string(limitBytes / mebibyte) + " MiB"
                                                : std::to_string(limitBytes) + " bytes");
}

/// @return the kind of a failed local write with the system's error number @p errorNumber
inline StorageFailureKind LocalWriteFailure(int errorNumber)
{
    return errorNumber == ENOSPC || errorNumber == EDQUOT ? StorageFailureKind::DiskFull
                                                          : StorageFailureKind::LocalFile;
}
} // namespace vh::rest::detail
