/**
 * @file azurite.h
 * @brief The Azurite emulator that the ctest fixture "azurite" runs for the whole test run.
 *
 * Test folders that talk to storage declare FIXTURES_REQUIRED azurite; ctest then starts one
 * Azurite on free loopback ports before their tests and stops it afterwards. Tests reach it
 * through this class. Parallel tests share it: each test names its tables, containers and
 * partition keys with UniqueStorageName() so that none sees another's data.
 */
#pragma once

#include <string>

/// The running emulator: its endpoints and its well-known development account.
class CAzurite
{
public:
    /// Azurite's development account, the same on every installation.
    static constexpr const char* AccountName = "devstoreaccount1";
    /// Its access key, published with the emulator (not a secret).
    static constexpr const char* AccountKey =
        "Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/K1SZFPTOtr/KBHBeksoGMGw==";

    /// @return the Table service's "host:port"; fails the test when the fixture is not running
    static std::string TableEndpoint();
    /// @return the Blob service's "host:port"; fails the test when the fixture is not running
    static std::string BlobEndpoint();

    /**
     * @brief Points this process's storage clients at the emulator: sets the settings
     *        VARNHOLT_STORAGE_TABLE_ENDPOINT and VARNHOLT_STORAGE_BLOB_ENDPOINT, and
     *        VARNHOLT_STORAGE_USE_HTTPS=0 (the emulator speaks plain HTTP).
     */
    static void UseForThisProcess();
};

/**
 * @brief A name no other test of the run uses: @p prefix, then lower-case letters and digits
 *        from the process id, time and a counter. Valid as a table, container or key name.
 * @param[in] prefix lower-case letters, e.g. "tbl"
 */
std::string UniqueStorageName(const std::string& prefix);
