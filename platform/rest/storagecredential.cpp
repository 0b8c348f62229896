/*
 * Keeps an account key behind a mutex and signs texts with it. Update replaces the key under the
 * lock. Sign copies the key under the same lock and computes the HMAC outside it, so signing never
 * holds the lock that Update waits for.
 */
#include "rest/storagecredential.h"

#include "rest/detail/sharedkeysigning.h"
#include "rest/detail/storageexception.h"

using vh::rest::detail::CStorageException;
using vh::rest::detail::DecodeBase64;
using vh::rest::detail::HmacSha256Base64;

CStorageSharedKeyCredential::CStorageSharedKeyCredential(std::string accountName, std::string accountKey)
    : m_accountName(std::move(accountName)), m_accountKey(std::move(accountKey))
{
}

void CStorageSharedKeyCredential::Update(std::string accountKey)
{
    std::lock_guard<std::mutex> lock(m_keyMutex);
    m_accountKey = std::move(accountKey);
}

std::string CStorageSharedKeyCredential::Sign(std::string_view stringToSign) const
{
    std::string key;
    {
        std::lock_guard<std::mutex> lock(m_keyMutex);
        key = m_accountKey;
    }
    // An empty key is refused before decoding, with a message that holds no key.
    if (key.empty())
        throw CStorageException("ClientError", "the storage account key is empty");
    return HmacSha256Base64(DecodeBase64(key), stringToSign);
}
