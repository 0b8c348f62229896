/**
 * @file sharedkeypolicy.h
 * @brief Signs each request with the account key (Authorization: SharedKey <account>:<signature>).
 */
#pragma once

#include <memory>

#include "rest/detail/httppipeline.h"
#include "rest/storageendpoint.h"

class CStorageSharedKeyCredential;

namespace vh::rest::detail
{

/// The last policy before the transport: every header that the signature covers is set by then.
class CSharedKeyPolicy : public CHttpPolicy
{
public:
    CSharedKeyPolicy(std::shared_ptr<CStorageSharedKeyCredential> credential, StorageService service)
        : m_credential(std::move(credential)), m_service(service)
    {
    }
    CHttpResponse Send(CHttpRequest& request, const CNextHttpPolicy& next) const override;

private:
    std::shared_ptr<CStorageSharedKeyCredential> m_credential;
    StorageService m_service;
};
} // namespace vh::rest::detail
