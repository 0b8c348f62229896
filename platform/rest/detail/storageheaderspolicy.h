/**
 * @file storageheaderspolicy.h
 * @brief Adds the date and service version headers that every storage request carries.
 */
#pragma once

#include <string>

#include "rest/detail/httppipeline.h"

namespace vh::rest::detail
{
/// Sets x-ms-date to the current time (RFC 1123, GMT) and x-ms-version to the service version.
class CStorageHeadersPolicy : public CHttpPolicy
{
public:
    explicit CStorageHeadersPolicy(std::string serviceVersion) : m_serviceVersion(std::move(serviceVersion)) {}
    CHttpResponse Send(CHttpRequest& request, const CNextHttpPolicy& next) const override;

private:
    std::string m_serviceVersion;
};
} // namespace vh::rest::detail
