#include <gtest/gtest.h>

#include <cstdint>

#include "cloud/storagesettings.h"
#include "cloudtestenv.h"

using cloudtest::CScopedEnv;

// The most a table answer and a blob download may bring reach the transport of every client the
// settings make; a setting that is not a positive whole number of MiB keeps the default.
TEST(StorageSettings, AnswerBoundsComeFromTheSettingsInMebibytes)
{
    struct Case
    {
        const char* table; ///< VARNHOLT_STORAGE_MAX_TABLE_MIB
        const char* blob;  ///< VARNHOLT_STORAGE_MAX_BLOB_MIB
        std::uint64_t tableBytes;
        std::uint64_t blobBytes;
    };
    const Case cases[] = {
        {"", "", 33554432, 1073741824},
        {"4", "100", 4194304, 104857600},
        {" 8 ", "2048", 8388608, 2147483648},
        {"0", "-5", 33554432, 1073741824},
        {"abc", "1.5", 33554432, 1073741824},
        {"99999999999", "18446744073709551617", 33554432, 1073741824},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("table '") + c.table + "', blob '" + c.blob + "'");
        CScopedEnv table("VARNHOLT_STORAGE_MAX_TABLE_MIB", c.table);
        CScopedEnv blob("VARNHOLT_STORAGE_MAX_BLOB_MIB", c.blob);
        const CStorageSettings settings = CStorageSettings::FromEnvironment();
        for (const StorageService service : {StorageService::Table, StorageService::Blob})
        {
            const CStorageClientOptions options = settings.ClientOptions(service, true);
            EXPECT_EQ(options.Curl.MaxResponseBytes, c.tableBytes);
            EXPECT_EQ(options.Curl.MaxDownloadBytes, c.blobBytes);
        }
    }
}
