/*
 * Computes an MD5 digest in one pass, fetching the algorithm by name on each call. The unique_ptr
 * deleters free the fetched digest and the context on every path, throws included.
 */
#include "crypto/md5digest.h"

#include <memory>

#include <openssl/evp.h>

#include "crypto/cryptoexception.h"

namespace
{
struct MdCtxDeleter
{
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using unique_EVP_MD_CTX = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

struct MdDeleter
{
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
using unique_EVP_MD = std::unique_ptr<EVP_MD, MdDeleter>;
} // namespace

std::array<unsigned char, Md5DigestBytes> Md5Digest(std::string_view data)
{
    unique_EVP_MD md(EVP_MD_fetch(nullptr, "MD5", nullptr));
    unique_EVP_MD_CTX ctx(EVP_MD_CTX_new());
    if (!md || !ctx)
        throw CCryptoException("MD5 is not available");
    std::array<unsigned char, Md5DigestBytes> digest{};
    unsigned int length = 0;
    // Any length other than 16 counts as failure, so a returned array is always fully written.
    if (EVP_DigestInit_ex(ctx.get(), md.get(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size())
        throw CCryptoException("MD5 digest failed");
    return digest;
}
