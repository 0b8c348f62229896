/**
 * @file storagesettings.h
 * @brief The storage settings, read once when the cloud manager starts and handed to every
 *        table and blob client it makes.
 *
 * Settings: VARNHOLT_STORAGE_TABLE_ENDPOINT and VARNHOLT_STORAGE_BLOB_ENDPOINT ("host:port" of a
 * local service, empty for the account's public endpoints), VARNHOLT_STORAGE_CA_FILE (PEM file of
 * trusted certificate authorities, empty for the system's store), VARNHOLT_STORAGE_USE_HTTPS ("0"
 * asks for plain HTTP), VARNHOLT_STORAGE_MAX_TABLE_MIB and VARNHOLT_STORAGE_MAX_BLOB_MIB (the
 * most a table answer and a blob download may bring) and the network limits (CNetworkLimits).
 */
#pragma once

#include <cstdint>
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
    /// the most a table answer (a listing's pages together, an entity) may bring, in MiB: room
    /// for far more than the system's tables hold, and a bound on memory
    std::uint64_t MaxTableMiB = 32;
    /// the most a blob download may bring, in MiB: room over the largest workbook the loader
    /// reads (a sheet of a million rows is a few tens of MiB compressed), a bound on the disk
    std::uint64_t MaxBlobMiB = 1024;

    /// @return the settings as the environment gives them now
    static CStorageSettings FromEnvironment();

    /**
     * @brief The options of a service client made with these settings.
     * @param[in] service Table or Blob (selects the endpoint)
     * @param[in] useHttps the scheme
     */
    CStorageClientOptions ClientOptions(StorageService service, bool useHttps) const;
};
