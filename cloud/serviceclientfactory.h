/**
 * @file serviceclientfactory.h
 * @brief Makes the storage service client behind MyTable and MyBlob (internal to cloud/).
 */
#pragma once

#include <exception>
#include <memory>
#include <utility>

#include <wx/string.h>

#include "rest/storageclientoptions.h"
#include "rest/storagecredential.h"

/**
 * @brief Makes a Table or Blob service client for an account and its Shared Key.
 * @tparam Client CTableServiceClient or CBlobServiceClient
 * @param[in] options scheme, endpoint, limits and trust of the client
 * @param[out] error why no client could be made (a refused key); never holds the key
 * @return the client, or null when the credential was refused
 */
template <class Client>
std::unique_ptr<Client> MakeServiceClient(const wxString& account, const wxString& accessKey,
                                          CStorageClientOptions options, wxString& error)
{
    try
    {
        auto credential = std::make_shared<CStorageSharedKeyCredential>(account.utf8_string(), accessKey.utf8_string());
        return std::make_unique<Client>(std::move(credential), std::move(options));
    }
    catch (const std::exception& failure)
    {
        error = wxString::FromUTF8(failure.what());
        return nullptr;
    }
}
