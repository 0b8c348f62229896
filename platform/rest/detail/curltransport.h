/**
 * @file curltransport.h
 * @brief The HTTP transport over libcurl.
 */
#pragma once

#include "rest/detail/httptransport.h"
#include "rest/storageclientoptions.h"

namespace vh::rest::detail
{

/**
 * @brief Sends each request on a fresh curl easy handle: HTTP or HTTPS only, certificates and
 *        host names verified, no redirects followed, bodies bounded in size (the options'
 *        MaxResponseBytes and MaxDownloadBytes; "ResponseTooLarge" past them).
 *
 * Thread-safe: no state is shared between calls.
 */
class CCurlTransport : public CHttpTransport
{
public:
    explicit CCurlTransport(CCurlTransportOptions options = {});

    /// @copydoc CHttpTransport::Send
    CHttpResponse Send(const CHttpRequest& request) override;

private:
    CCurlTransportOptions m_options;
};
} // namespace vh::rest::detail
