/**
 * @file md5digest.h
 * @brief MD5 digest of a byte string.
 */
#pragma once

#include <array>
#include <string_view>

/// Length of an MD5 digest in bytes.
inline constexpr std::size_t Md5DigestBytes = 16;

/**
 * @brief Computes the MD5 digest of @p data.
 * @param[in] data the bytes to hash
 * @return the 16-byte digest
 * @throw CCryptoException when OpenSSL cannot provide MD5
 */
std::array<unsigned char, Md5DigestBytes> Md5Digest(std::string_view data);
