/**
 * @file storagecredential.h
 * @brief The account name and access key that sign storage requests (Shared Key authorization).
 */
#pragma once

#include <mutex>
#include <string>
#include <string_view>

/**
 * @brief Holds a storage account's name and its access key.
 *
 * The key never leaves the object: it signs texts with Sign() and can be replaced with Update().
 * Thread-safe: the key is read and replaced under a mutex. Not copyable; share it by shared_ptr.
 */
class CStorageSharedKeyCredential
{
public:
    /**
     * @param[in] accountName the storage account's name
     * @param[in] accountKey the account's access key as the service issues it (Base64 text)
     */
    CStorageSharedKeyCredential(std::string accountName, std::string accountKey);
    CStorageSharedKeyCredential(const CStorageSharedKeyCredential&) = delete;
    CStorageSharedKeyCredential& operator=(const CStorageSharedKeyCredential&) = delete;

    /// @return the account's name
    const std::string& AccountName() const { return m_accountName; }

    /// @brief Replaces the access key.
    void Update(std::string accountKey);

    /**
     * @brief Signs a string-to-sign with the key: Base64(HMAC-SHA256(Base64Decode(key), text)).
     * @param[in] stringToSign the canonical text of a request
     * @return the signature in Base64
     * @throw CStorageException when the key is not valid Base64 (the message does not hold the key)
     */
    std::string Sign(std::string_view stringToSign) const;

private:
    const std::string m_accountName;
    mutable std::mutex m_keyMutex;
    std::string m_accountKey;
};
