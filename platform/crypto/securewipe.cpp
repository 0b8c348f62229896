/*
 * Zeroes memory with OPENSSL_cleanse, skipping the call when size is zero.
 */
#include "crypto/securewipe.h"

#include <openssl/crypto.h>

void SecureWipe(void* data, std::size_t size) noexcept
{
    if (size != 0)
        OPENSSL_cleanse(data, size);
}
