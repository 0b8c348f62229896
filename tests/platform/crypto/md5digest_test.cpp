/*
 * Checks Md5Digest against known digests of an empty, a short and a sentence-long input, printing
 * each digest byte as two lowercase hex digits.
 */
#include <gtest/gtest.h>

#include "crypto/md5digest.h"

TEST(Md5Digest, MatchesPublishedTestVectors)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const auto& [text, hex] : vectors)
    {
        const auto digest = Md5Digest(text);
        std::string got;
        char pair[3];
        for (const unsigned char c : digest)
        {
            // "%02x" keeps a leading zero, so 0x0d prints as "0d". pair holds the two digits and
            // the terminator.
            std::snprintf(pair, sizeof pair, "%02x", c);
            got += pair;
        }
        EXPECT_EQ(got, hex) << text;
    }
}
