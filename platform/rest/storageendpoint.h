/**
 * @file storageendpoint.h
 * @brief Where the Table and Blob services of an account are reached.
 *
 * By default the public endpoints, https://<account>.table.core.windows.net and
 * https://<account>.blob.core.windows.net (http:// when HTTPS is off). The settings
 * VARNHOLT_STORAGE_TABLE_ENDPOINT and VARNHOLT_STORAGE_BLOB_ENDPOINT, each "host:port", replace
 * them with path-style endpoints such as http://127.0.0.1:10002/<account> (a local Azurite); the
 * scheme still follows the client's UseHttps.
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
 * @return e.g. "https://acct.table.core.windows.net" or "http://127.0.0.1:10002/acct"
 */
std::string GetStorageServiceUrl(StorageService service, const std::string& accountName, bool useHttps);

/**
 * @brief Whether the configured endpoint of a service is on this machine (loopback host).
 * @param[in] service Table or Blob
 * @return true when a "host:port" setting names 127.0.0.1, ::1 or localhost; false for the public endpoint
 */
bool IsStorageEndpointLoopback(StorageService service);
