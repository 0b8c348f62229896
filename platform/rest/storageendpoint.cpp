#include "rest/storageendpoint.h"

#include "core/settings.h"

namespace
{
/// The "host:port" setting of a service, or the empty text for the public endpoint.
std::string EndpointSetting(StorageService service)
{
    const wxString name =
        service == StorageService::Table ? wxS("STORAGE_TABLE_ENDPOINT") : wxS("STORAGE_BLOB_ENDPOINT");
    return GetSetting(name).Trim().Trim(false).utf8_string();
}
} // namespace

std::string GetStorageServiceUrl(StorageService service, const std::string& accountName, bool useHttps)
{
    const std::string scheme = useHttps ? "https://" : "http://";
    const std::string local = EndpointSetting(service);
    if (!local.empty())
        return scheme + local + "/" + accountName;
    return scheme + accountName + (service == StorageService::Table ? ".table" : ".blob") + ".core.windows.net";
}

bool IsStorageEndpointLoopback(StorageService service)
{
    const std::string local = EndpointSetting(service);
    if (local.empty())
        return false;
    std::string host;
    if (local.front() == '[')
        host = local.substr(1, local.find(']') - 1);
    else
        host = local.substr(0, local.rfind(':'));
    return host == "127.0.0.1" || host == "::1" || host == "localhost" || host.rfind("127.", 0) == 0;
}
