/*
 * Reads the storage settings into a CStorageSettings and turns them into the options of a Table or
 * Blob client; a size setting that is missing or unusable keeps the struct's default.
 */
#include "cloud/storagesettings.h"

#include "core/settings.h"

namespace
{
std::string Setting(const wxString& name)
{
    // Both ends are trimmed, so stray blanks around a value still give the endpoint or match "0".
    return GetSetting(name).Trim().Trim(false).utf8_string();
}

/// A whole number of MiB from 1 up to a tebibyte; anything else keeps the default.
std::uint64_t MebibyteSetting(const wxString& name, std::uint64_t fallback)
{
    // 1 << 20 MiB is one tebibyte; "0", "abc" or "2000000" all keep the fallback.
    constexpr unsigned long long largest = 1ULL << 20;
    unsigned long long value = 0;
    const wxString text = GetSetting(name).Trim().Trim(false);
    if (text.empty() || !text.IsNumber() || !text.ToULongLong(&value) || value == 0 || value > largest)
        return fallback;
    return value;
}
} // namespace

CStorageSettings CStorageSettings::FromEnvironment()
{
    CStorageSettings settings;
    settings.TableEndpoint = Setting(wxS("STORAGE_TABLE_ENDPOINT"));
    settings.BlobEndpoint = Setting(wxS("STORAGE_BLOB_ENDPOINT"));
    settings.CaFile = GetSetting(wxS("STORAGE_CA_FILE")).utf8_string();
    // Only the exact text "0" asks for plain HTTP; any other value, empty included, keeps HTTPS.
    settings.PlainHttp = Setting(wxS("STORAGE_USE_HTTPS")) == "0";
    settings.Limits = CNetworkLimits::FromSettings();
    settings.MaxTableMiB = MebibyteSetting(wxS("STORAGE_MAX_TABLE_MIB"), settings.MaxTableMiB);
    settings.MaxBlobMiB = MebibyteSetting(wxS("STORAGE_MAX_BLOB_MIB"), settings.MaxBlobMiB);
    return settings;
}

CStorageClientOptions CStorageSettings::ClientOptions(StorageService service, bool useHttps) const
{
    CStorageClientOptions options;
    options.UseHttps = useHttps;
    options.Endpoint = service == StorageService::Table ? TableEndpoint : BlobEndpoint;
    options.Curl.CaFile = CaFile;
    options.Curl.ConnectTimeoutMs = Limits.ConnectSeconds * 1000;
    options.Curl.StallTimeoutSeconds = Limits.StallSeconds;
    options.Curl.RequestTimeoutMs = Limits.OperationSeconds * 1000;
    // MiB become bytes by a shift of 20: the default 32 gives 33554432 bytes, and the largest
    // allowed setting, 1048576, gives 2^40.
    options.Curl.MaxResponseBytes = MaxTableMiB << 20;
    options.Curl.MaxDownloadBytes = MaxBlobMiB << 20;
    return options;
}
