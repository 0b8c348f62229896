#include "cloud/storagesettings.h"

#include "core/settings.h"

namespace
{
std::string Setting(const wxString& name)
{
    return GetSetting(name).Trim().Trim(false).utf8_string();
}
} // namespace

CStorageSettings CStorageSettings::FromEnvironment()
{
    CStorageSettings settings;
    settings.TableEndpoint = Setting(wxS("STORAGE_TABLE_ENDPOINT"));
    settings.BlobEndpoint = Setting(wxS("STORAGE_BLOB_ENDPOINT"));
    settings.CaFile = GetSetting(wxS("STORAGE_CA_FILE")).utf8_string();
    settings.PlainHttp = Setting(wxS("STORAGE_USE_HTTPS")) == "0";
    settings.Limits = CNetworkLimits::FromSettings();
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
    return options;
}
