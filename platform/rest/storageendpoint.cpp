/*
 * Builds the base URL of a service and tells whether a local endpoint is on this machine; both
 * read the same "host:port" text.
 */
#include "rest/storageendpoint.h"

#include <arpa/inet.h>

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
    // "[::1]:10002" yields "::1"; otherwise the host is the text before the last colon, e.g.
    // "localhost:10002" gives "localhost".
    if (localEndpoint.front() == '[')
        host = localEndpoint.substr(1, localEndpoint.find(']') - 1);
    else
        host = localEndpoint.substr(0, localEndpoint.rfind(':'));
    // Judged by the address itself: a name such as "127.example" may resolve anywhere.
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    return host == "::1" || host == "localhost";
}
