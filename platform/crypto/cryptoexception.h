/**
 * @file cryptoexception.h
 * @brief The one exception type of the crypto layer.
 */
#pragma once

#include <stdexcept>
#include <string>

/// A cryptographic operation could not run; the message names the step and OpenSSL's reason.
class CCryptoException : public std::runtime_error
{
public:
    explicit CCryptoException(const std::string& message) : std::runtime_error(message) {}
};
