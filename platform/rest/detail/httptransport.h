/**
 * @file httptransport.h
 * @brief The seam between the request pipeline and the network.
 */
#pragma once

#include "rest/detail/httprequest.h"
#include "rest/detail/httpresponse.h"

namespace vh::rest::detail
{
/// Sends one request and returns its response; the last step of every pipeline.
class CHttpTransport
{
public:
    virtual ~CHttpTransport() = default;

    /**
     * @brief Sends the request.
     * @return the response, whatever its status
     * @throw CStorageException ("TransportError") when no response arrived
     */
    virtual CHttpResponse Send(const CHttpRequest& request) = 0;
};
} // namespace vh::rest::detail
