#include <gtest/gtest.h>

#include "rest/storageendpoint.h"

// Loopback is judged by the address: a host name that merely starts like one may resolve to
// another machine.
TEST(StorageEndpoint, LoopbackIsAnAddressOfThisMachineNotANameThatLooksLikeOne)
{
    struct Case
    {
        const char* endpoint;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1:10002", true},
        {"127.8.9.10:443", true},
        {"[::1]:10002", true},
        {"localhost:10002", true},
        {"127.hostile.example:10002", false},
        {"127.0.0.1.example:10002", false},
        {"128.0.0.1:10002", false},
        {"10.0.0.127:10002", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsStorageEndpointLoopback(c.endpoint), c.loopback) << c.endpoint;
}
