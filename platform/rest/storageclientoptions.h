/**
 * @file storageclientoptions.h
 * @brief Settings shared by the Table and Blob service clients.
 */
#pragma once

#include <memory>
#include <string>

#include "rest/curltransport.h"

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
    /// the transport that sends the requests; null selects the curl transport with the options in Curl
    std::shared_ptr<CHttpTransport> Transport;
};
