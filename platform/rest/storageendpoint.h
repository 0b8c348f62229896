/**
 * @file storageendpoint.h
 * @brief Where the Table and Blob services of an account are reached.
 *
 * By default the public endpoints, https://<account>.table.core.windows.net and
 * https://<account>.blob.core.windows.net (http:// when HTTPS is off). A local endpoint
 * "host:port" (from the client options) replaces them with a path-style endpoint such as
 * http://127.0.0.1:10002/<account> (a local Azurite); the scheme still follows UseHttps.
 */
#pragma once

#include <string>

/// The two storage services the system uses.
enum class StorageService
{
    Table,
    Blob,
};

/**
 * @brief The base URL of a service for an account, without a trailing slash.
 * @param[in] service Table or Blob
 * @param[in] accountName the storage account
 * @param[in] useHttps https:// when true, http:// otherwise
 * @param[in] localEndpoint "host:port" of a local service, or empty for the public endpoint
 * @return e.g. "https://acct.table.core.windows.net" or "http://127.0.0.1:10002/acct"
 */
std::string GetStorageServiceUrl(StorageService service, const std::string& accountName, bool useHttps,
                                 const std::string& localEndpoint);

/**
 * @brief Whether a local endpoint is on this machine (loopback host).
 * @param[in] localEndpoint "host:port", or empty for the public endpoint
 * @return true when its host is an IPv4 address 127.x.x.x (numeric, not a name that starts
 *         so), ::1 or localhost; false for the public endpoint
 */
bool IsStorageEndpointLoopback(const std::string& localEndpoint);
