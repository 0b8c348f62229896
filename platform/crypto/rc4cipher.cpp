/*
 * Provides an RC4 key stream through OpenSSL. FetchRc4 loads the legacy provider into a private
 * library context once per process and fetches RC4 from it. Each CRc4Cipher keys its own cipher
 * context from that shared cipher, and Process advances the stream in place, so successive calls
 * continue where the last one ended.
 */
#include "crypto/rc4cipher.h"

#include <climits>
#include <mutex>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include "crypto/cryptoexception.h"

namespace
{
struct LibCtxDeleter
{
    void operator()(OSSL_LIB_CTX* ctx) const { OSSL_LIB_CTX_free(ctx); }
};
using unique_OSSL_LIB_CTX = std::unique_ptr<OSSL_LIB_CTX, LibCtxDeleter>;

struct ProviderDeleter
{
    void operator()(OSSL_PROVIDER* provider) const { OSSL_PROVIDER_unload(provider); }
};
using unique_OSSL_PROVIDER = std::unique_ptr<OSSL_PROVIDER, ProviderDeleter>;

struct CipherDeleter
{
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
using unique_EVP_CIPHER = std::unique_ptr<EVP_CIPHER, CipherDeleter>;

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using unique_EVP_CIPHER_CTX = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

/// The library context that holds the legacy provider, made once and kept for the process.
struct LegacyContext
{
    // Members are destroyed in reverse order, so the cipher is freed before the provider is
    // unloaded, and the provider before its library context.
    unique_OSSL_LIB_CTX libCtx;
    unique_OSSL_PROVIDER legacy;
    unique_EVP_CIPHER rc4;
};

// The set-up runs once even when it fails, because the lambda returns normally, so after a failure
// every call throws again without retrying.
const EVP_CIPHER* FetchRc4()
{
    static std::once_flag once;
    static LegacyContext context;
    std::call_once(once, [] {
        context.libCtx.reset(OSSL_LIB_CTX_new());
        if (!context.libCtx)
            return;
        context.legacy.reset(OSSL_PROVIDER_load(context.libCtx.get(), "legacy"));
        if (!context.legacy)
            return;
        context.rc4.reset(EVP_CIPHER_fetch(context.libCtx.get(), "RC4", nullptr));
    });
    if (!context.rc4)
        throw CCryptoException("RC4 is not available: OpenSSL's legacy provider could not be loaded");
    return context.rc4.get();
}
} // namespace

struct CRc4Cipher::Impl
{
    unique_EVP_CIPHER_CTX ctx;
};

CRc4Cipher::CRc4Cipher(std::string_view key) : m_impl(std::make_unique<Impl>())
{
    const EVP_CIPHER* rc4 = FetchRc4();
    m_impl->ctx.reset(EVP_CIPHER_CTX_new());
    if (!m_impl->ctx)
        throw CCryptoException("cannot create a cipher context");
    // The cipher is first set without a key so that its key length can be changed before the key
    // is applied; a 16-byte key gives a 128-bit key.
    if (EVP_EncryptInit_ex2(m_impl->ctx.get(), rc4, nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_key_length(m_impl->ctx.get(), static_cast<int>(key.size())) != 1 ||
        EVP_EncryptInit_ex2(m_impl->ctx.get(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                            nullptr) != 1)
        throw CCryptoException("cannot set the RC4 key");
}

CRc4Cipher::~CRc4Cipher() = default;
CRc4Cipher::CRc4Cipher(CRc4Cipher&&) noexcept = default;
CRc4Cipher& CRc4Cipher::operator=(CRc4Cipher&&) noexcept = default;

void CRc4Cipher::Process(unsigned char* data, std::size_t length)
{
    // EVP_EncryptUpdate takes an int length; a stream cipher may run in place.
    while (length > 0)
    {
        // A length over INT_MAX is fed in INT_MAX pieces: 3,000,000,000 bytes go as 2,147,483,647,
        // then 852,516,353.
        const int chunk = length > INT_MAX ? INT_MAX : static_cast<int>(length);
        int written = 0;
        // A stream cipher returns as many bytes as it takes, so any other count is treated as
        // failure.
        if (EVP_EncryptUpdate(m_impl->ctx.get(), data, &written, data, chunk) != 1 || written != chunk)
            throw CCryptoException("RC4 failed");
        data += chunk;
        length -= static_cast<std::size_t>(chunk);
    }
}
