/*
 * Computes a file's byte count and lower-case hex SHA-256 by streaming it through an OpenSSL
 * digest context. It answers nothing when the file cannot be opened or a read fails, and throws
 * only when OpenSSL itself fails.
 */
#include "crypto/filedigest.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "core/uniquefile.h"
#include "crypto/cryptoexception.h"

namespace
{
struct MdCtxDeleter
{
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
} // namespace

std::optional<FileDigest> DigestFile(const std::string& path)
{
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw CCryptoException("SHA-256 is not available");
    unique_FILE file = OpenFile(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    FileDigest digest;
    // Each read takes at most 1 << 20 = 1,048,576 bytes, so memory stays fixed whatever the file's
    // size.
    std::vector<unsigned char> buffer(1 << 20);
    for (;;)
    {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (got > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), got) != 1)
            throw CCryptoException("SHA-256 digest failed");
        digest.size += got;
        // A short read means end of file or an error, and ferror below tells them apart; a file of
        // exactly 2 MiB takes three reads, the last returning 0.
        if (got < buffer.size())
            break;
    }
    if (std::ferror(file.get()) != 0)
        return std::nullopt;
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), value, &length) != 1)
        throw CCryptoException("SHA-256 digest failed");
    static const char kHex[] = "0123456789abcdef";
    // Each byte becomes two hex digits, high nibble first: 0x3c gives "3c", so SHA-256's 32 bytes
    // make 64 characters.
    for (unsigned int i = 0; i < length; ++i)
    {
        digest.sha256 += kHex[value[i] >> 4];
        digest.sha256 += kHex[value[i] & 0x0f];
    }
    return digest;
}
