/**
 * @file storagesettings.h
 * @brief The storage settings, read once when the cloud manager starts and handed to every
 *        table and blob client it makes.
 *
 * Settings: VARNHOLT_STORAGE_TABLE_ENDPOINT and VARNHOLT_STORAGE_BLOB_ENDPOINT ("host:port" of a
 * local service, empty for the account's public endpoints), VARNHOLT_STORAGE_CA_FILE (PEM file of
 * trusted certificate authorities, empty for the system's store), VARNHOLT_STORAGE_USE_HTTPS ("0"
 * asks for plain HTTP) and the network limits (CNetworkLimits).
 */
#pragma once

#include <string>

#include "core/networklimits.h"
#include "rest/storageclientoptions.h"
#include "rest/storageendpoint.h"

/// What the storage clients need to know besides account, key and scheme.
struct CStorageSettings
{
    std::string TableEndpoint; ///< "host:port" of a local Table service; empty: public endpoint
    std::string BlobEndpoint;  ///< "host:port" of a local Blob service; empty: public endpoint
    std::string CaFile;        ///< trusted certificate authorities; empty: the system's store
    /// VARNHOLT_STORAGE_USE_HTTPS=0: the user asks for plain HTTP (the manager's main table and
    /// blob clients speak it from the start)
    bool PlainHttp = false;
    CNetworkLimits Limits; ///< time bounds of every request

    /// @return the settings as the environment gives them now
    static CStorageSettings FromEnvironment();

    /**
     * @brief The options of a service client made with these settings.
     * @param[in] service Table or Blob (selects the endpoint)
     * @param[in] useHttps the scheme
     */
    CStorageClientOptions ClientOptions(StorageService service, bool useHttps) const;
};
