/**
 * @file filedigest.h
 * @brief SHA-256 digest of a file, read a piece at a time.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

/// What a file held when it was read whole.
struct FileDigest
{
    std::uint64_t size = 0; ///< bytes read
    std::string sha256;     ///< lower-case hexadecimal SHA-256 of those bytes

    bool operator==(const FileDigest&) const = default;
};

/**
 * @brief Reads a file to its end and digests it.
 * @return nothing when the file cannot be opened or read
 * @throw CCryptoException when OpenSSL cannot provide SHA-256
 */
std::optional<FileDigest> DigestFile(const std::string& path);
