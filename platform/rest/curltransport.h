/**
 * @file curltransport.h
 * @brief The HTTP transport over libcurl.
 */
#pragma once

#include <string>

#include "rest/httptransport.h"

/// Limits and trust of the curl transport.
struct CCurlTransportOptions
{
    /// time allowed for TCP connect plus TLS handshake; an HTTPS request to a plain-HTTP port
    /// fails at the handshake well inside it
    long ConnectTimeoutMs = 10000;
    /// a transfer slower than 1 byte/s for this long is abandoned
    long StallTimeoutSeconds = 15;
    /// upper bound of one whole request; the calling thread's operation deadline
    /// (COperationDeadline) shortens it, and a request whose operation is out of time is not sent
    long RequestTimeoutMs = 60000;
    /// PEM file of the certificate authorities to trust in place of the system's store; empty:
    /// the system's store
    std::string CaFile;
};

/**
 * @brief Sends each request on a fresh curl easy handle: HTTP or HTTPS only, certificates and
 *        host names verified, no redirects followed.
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
