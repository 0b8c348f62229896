/**
 * @file rc4cipher.h
 * @brief RC4 stream cipher over OpenSSL's legacy provider.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

/**
 * @brief One RC4 key stream. Encryption and decryption are the same operation; successive calls
 *        of Process continue the stream.
 *
 * RC4 lives in OpenSSL's legacy provider, which this class loads into a library context of its
 * own, so the process's default providers stay as they are. Owns its cipher context; not copyable,
 * movable. Not thread-safe; use one object per stream.
 */
class CRc4Cipher
{
public:
    /**
     * @param[in] key the key bytes (16 for a 128-bit key)
     * @throw CCryptoException when the legacy provider or RC4 is not available
     */
    explicit CRc4Cipher(std::string_view key);
    ~CRc4Cipher();
    CRc4Cipher(CRc4Cipher&&) noexcept;
    CRc4Cipher& operator=(CRc4Cipher&&) noexcept;

    /**
     * @brief XORs the next @p length bytes of the key stream into @p data, in place.
     * @throw CCryptoException when OpenSSL fails
     */
    void Process(unsigned char* data, std::size_t length);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
