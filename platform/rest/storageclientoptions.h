/**
 * @file storageclientoptions.h
 * @brief Settings shared by the Table and Blob service clients.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vh::rest::detail
{
class CHttpTransport;
}

/// Limits and trust of the curl transport.
struct CCurlTransportOptions
{
    /// time allowed for TCP connect plus TLS handshake; an HTTPS request to a plain-HTTP port
    /// fails at the handshake well inside it
    long ConnectTimeoutMs = 10000;
    /// a request that, once connected, moves fewer bytes than this many seconds in the last this
    /// many seconds (less than a byte a second) is abandoned
    long StallTimeoutSeconds = 15;
    /// upper bound of one whole request; the calling thread's operation deadline
    /// (COperationDeadline) shortens it, and a request whose operation is out of time is not sent.
    /// A request whose body comes from or goes to a file (a blob transfer) is bounded by the
    /// connect and stall limits alone, and its operation's deadline stands still while it runs.
    long RequestTimeoutMs = 60000;
    /// PEM file of the certificate authorities to trust in place of the system's store; empty:
    /// the system's store
    std::string CaFile;
    /// largest success body kept in memory (a table listing page, an entity; a listing's pages
    /// together): the transfer is stopped as soon as more arrives and the request fails
    /// ("ResponseTooLarge"); an error body is read up to 1 MiB and the rest left unread
    std::uint64_t MaxResponseBytes = std::uint64_t{32} << 20;
    /// largest success body written to a file (a blob download): stopped as soon as more arrives,
    /// or at once when the answer announces more, and the request fails ("ResponseTooLarge")
    std::uint64_t MaxDownloadBytes = std::uint64_t{1} << 30;
};

/// Options of a storage service client; the defaults suit the tool.
struct CStorageClientOptions
{
    /// https:// when true (certificates verified), plain http:// when false
    bool UseHttps = true;
    /// "host:port" of a local service (e.g. Azurite), reached path-style as
    /// <scheme>://host:port/<account>; empty: the account's public endpoint
    std::string Endpoint;
    /// limits and trusted certificate authorities of the curl transport made when Transport is null
    CCurlTransportOptions Curl;
    /// the transport that sends the requests (an internal of this library, for its own tests);
    /// null selects the curl transport with the options in Curl
    std::shared_ptr<vh::rest::detail::CHttpTransport> Transport;
};
