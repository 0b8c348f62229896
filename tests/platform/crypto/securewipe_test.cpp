/*
 * Checks that SecureWipe zeroes exactly the given range, leaves the bytes around it as they were,
 * and accepts a null pointer with zero length.
 */
#include <gtest/gtest.h>

#include <string>

#include "crypto/securewipe.h"

TEST(SecureWipe, ZeroesExactlyTheGivenBytes)
{
    std::string secret = "pass phrase!";
    SecureWipe(secret.data() + 1, 4);
    EXPECT_EQ(secret, std::string("p\0\0\0\0phrase!", 12));
    SecureWipe(nullptr, 0); // nothing to wipe
}
