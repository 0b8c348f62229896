/*
 * Checks CRc4Cipher, which runs a keyed stream over bytes in place. It is compared with known
 * key/plaintext/ciphertext triples, checked to carry on the same stream across split calls, and
 * checked to restore the input when applied twice. Construction must throw CCryptoException when
 * no OpenSSL provider modules can be found.
 */
#include <gtest/gtest.h>

#include <string>

#include "crypto/cryptoexception.h"
#include "crypto/rc4cipher.h"
#include "support/scratchdir.h"

namespace
{
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char c : bytes)
    {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// A fresh cipher on each call starts the stream from its beginning. data is taken by value and
// returned changed.
std::string Apply(const std::string& key, std::string data)
{
    CRc4Cipher cipher(key);
    cipher.Process(reinterpret_cast<unsigned char*>(data.data()), data.size());
    return data;
}
} // namespace

TEST(Rc4Cipher, MatchesPublishedTestVectors)
{
    const std::tuple<const char*, const char*, const char*> vectors[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const auto& [key, plain, cipher] : vectors)
        EXPECT_EQ(Hex(Apply(key, plain)), cipher) << key;
}

TEST(Rc4Cipher, ProcessingInPiecesContinuesTheStream)
{
    const std::string key = "0123456789abcdef";
    std::string data(2500, 'x');
    const std::string whole = Apply(key, data);

    CRc4Cipher cipher(key);
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    // 1000 + 0 + 1 + 1499 bytes cover all 2500. The empty call must not advance the stream, or
    // every later byte would differ from whole.
    cipher.Process(bytes, 1000);
    cipher.Process(bytes + 1000, 0);
    cipher.Process(bytes + 1000, 1);
    cipher.Process(bytes + 1001, 1499);
    EXPECT_EQ(data, whole);
}

TEST(Rc4Cipher, ApplyingTheStreamTwiceGivesThePlainTextBack)
{
    const std::string plain("binary\0\xff\x80 text", 15);
    // With the same key, the second pass must cancel the first, including zero and high bytes.
    EXPECT_EQ(Apply("k", Apply("k", plain)), plain);
    // Guards against a Process that leaves the bytes as they were, which would also pass the round
    // trip.
    EXPECT_NE(Apply("k", plain), plain);
}

TEST(Rc4Cipher, AMissingLegacyProviderIsACleanError)
{
    // The threadsafe style re-runs the test binary for the death test, so setenv only affects that
    // child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CScratchDir emptyModules;
    // The death test re-runs this test in a fresh process, where OpenSSL finds no modules.
    EXPECT_EXIT(
        {
            setenv("OPENSSL_MODULES", emptyModules.Path().c_str(), 1);
            try
            {
                CRc4Cipher cipher("key");
            }
            catch (const CCryptoException&)
            {
                // The child exits with 0 only when the constructor throws CCryptoException. A
                // constructor that returns normally leads to exit code 1.
                std::exit(0);
            }
            std::exit(1);
        },
        testing::ExitedWithCode(0), "");
}
