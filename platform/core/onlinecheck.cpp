/*
 * Walks the getifaddrs list, freed by the unique_ptr on every return, and stops at the first
 * non-loopback interface that is up, running and holds an IPv4 or IPv6 address.
 */
#include "core/onlinecheck.h"

#include <memory>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace
{
using unique_ifaddrs = std::unique_ptr<ifaddrs, decltype(&freeifaddrs)>;
} // namespace

bool IsNetworkInterfaceUp()
{
    ifaddrs* list = nullptr;
    // A failed query counts as offline.
    if (getifaddrs(&list) != 0)
        return false;
    unique_ifaddrs owner(list, &freeifaddrs);
    for (const ifaddrs* it = list; it; it = it->ifa_next)
    {
        if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK))
            continue;
        if (!(it->ifa_flags & IFF_UP) || !(it->ifa_flags & IFF_RUNNING))
            continue;
        const int family = it->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6)
            return true;
    }
    return false;
}
