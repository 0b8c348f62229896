#include "rest/storageendpoint.h"

std::string GetStorageServiceUrl(StorageService service, const std::string& accountName, bool useHttps,
                                 const std::string& localEndpoint)
{
    const std::string scheme = useHttps ? "https://" : "http://";
    if (!localEndpoint.empty())
        return scheme + localEndpoint + "/" + accountName;
    return scheme + accountName + (service == StorageService::Table ? ".table" : ".blob") + ".core.windows.net";
}

bool IsStorageEndpointLoopback(const std::string& localEndpoint)
{
    if (localEndpoint.empty())
        return false;
    std::string host;
    if (localEndpoint.front() == '[')
        host = localEndpoint.substr(1, localEndpoint.find(']') - 1);
    else
        host = localEndpoint.substr(0, localEndpoint.rfind(':'));
    return host == "127.0.0.1" || host == "::1" || host == "localhost" || host.rfind("127.", 0) == 0;
}
