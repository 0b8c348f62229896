/**
 * @file storageclientoptions.h
 * @brief Settings shared by the Table and Blob service clients.
 */
#pragma once

#include <memory>

class CHttpTransport;

/// Options of a storage service client; the defaults suit the tool.
struct CStorageClientOptions
{
    /// https:// when true (certificates verified), plain http:// when false
    bool UseHttps = true;
    /// the transport that sends the requests; null selects the curl transport with its defaults
    std::shared_ptr<CHttpTransport> Transport;
};
