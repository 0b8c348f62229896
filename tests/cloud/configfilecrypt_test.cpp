/*
 * Tests the routines that encrypt and decrypt settings files with a pass phrase. EncryptConfigFile
 * reads config.txt and writes config.cfg in the working directory. DecryptFile maps a source file
 * to a destination file, and DecryptFileToMemory fills a string. Results are checked against
 * fixtures made outside this code, through round trips, file modes, failures that return 0, and
 * pass phrases taken from environment variables. The tests share one process environment, so each
 * test that needs the built-in phrases unsets those variables first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

#include "cloud/configfilecrypt.h"
#include "support/scratchdir.h"

// The encrypted fixtures below were made apart from this code, with the openssl command line:
//   key=$(printf %s '<pass phrase>' | openssl dgst -md5 -r | cut -d' ' -f1)
//   openssl enc -rc4 -nosalt -provider legacy -provider default -K "$key"
namespace
{
const std::string PlainConfig = "MACCHINE=segreto1\r\nPREZZI=segreto2\r\nCOMPANYNAME=Brenvik & Co\r\nCOMPANY=42\r\n";
constexpr char EncryptedConfigHex[] =
    "4da219ae448259832581d8b71172c3099f7fcebaaef6bf3706db5e88499437ec980a564eeaf1c5495ebf65d14a342ddcb"
    "d9ec317b568aa27e152aac7de6fbfe93c2767fb484c20024372";

const std::string PlainAzure = "devstoreaccount1\nEby8vdM0==\n";
constexpr char EncryptedAzureHex[] = "592df6381674e541f3e17263a82ccc5b176f836ee01eea4c6c0b3dfa";

// Turns each pair of hex digits into one byte, so "4da2" gives 0x4d then 0xa2. The loop needs i +
// 1 < size, so a lone trailing digit is dropped.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Gives content that is not constant and can be repeated. Byte i is (i * 131 + 7) % 256, so i = 0,
// 1, 2 give 7, 138, 13. Because 131 is odd, every 256 bytes hold each byte value exactly once.
std::string PatternBytes(std::size_t length)
{
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) % 256);
    return bytes;
}
} // namespace

TEST(ConfigFileCrypt, BuiltInPassPhrasesHaveTheirLengths)
{
    // Without these variables the getters return their built-in phrases, whose lengths are checked
    // here.
    unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
    unsetenv("VARNHOLT_AZURE_PASSPHRASE");
    EXPECT_EQ(GetConfigFilePassPhrase().size(), 29u);
    EXPECT_EQ(GetAzureFilePassPhrase().size(), 40u);
}

TEST(ConfigFileCrypt, EncryptConfigFileMatchesTheIndependentVector)
{
    unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
    CScratchDir scratch(true);
    WriteFileBytes("config.txt", PlainConfig);
    // Takes no arguments: it works on config.txt and config.cfg in the working directory that the
    // scratch directory set up, and returns 1 on success.
    ASSERT_EQ(EncryptConfigFile(), 1);
    EXPECT_EQ(ReadFileBytes("config.cfg"), FromHex(EncryptedConfigHex));
}

// The settings' pass phrase is built into the program, so "config.cfg" is as secret as the
// passwords it holds: the user's alone, whatever the umask and the old file's mode.
TEST(ConfigFileCrypt, TheEncryptedSettingsAreReadableByTheirOwnerAlone)
{
    unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
    CScratchDir scratch(true);
    // Under umask 022 a newly created file would be 0644, so a 0600 result shows that the code
    // sets the mode itself.
    const mode_t previousMask = ::umask(022);
    struct Case
    {
        const char* name;
        mode_t plainMode;
        mode_t oldEncryptedMode; // 0: none yet
    };
    // The cases cover no earlier config.cfg, an earlier one at 0644, and a plain file open to
    // others over an earlier config.cfg at 0666.
    const Case cases[] = {
        {"first conversion of a private config.txt", 0600, 0},
        {"over a config.cfg written 0644 earlier", 0600, 0644},
        {"from a config.txt open to others", 0644, 0666},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from its own earlier-file state, not from the file the previous case
        // wrote.
        std::filesystem::remove("config.cfg");
        if (c.oldEncryptedMode != 0)
        {
            WriteFileBytes("config.cfg", "older settings");
            ::chmod("config.cfg", c.oldEncryptedMode);
        }
        WriteFileBytes("config.txt", PlainConfig);
        ::chmod("config.txt", c.plainMode);
        EXPECT_EQ(EncryptConfigFile(), 1);
        EXPECT_EQ(ReadFileBytes("config.cfg"), FromHex(EncryptedConfigHex));
        struct stat st = {};
        ASSERT_EQ(::stat("config.cfg", &st), 0);
        // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    ::umask(previousMask);
}

TEST(ConfigFileCrypt, DecryptFileReadsFilesMadeElsewhere)
{
    unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
    unsetenv("VARNHOLT_AZURE_PASSPHRASE");
    CScratchDir scratch;
    WriteFileBytes(scratch.File("config.cfg"), FromHex(EncryptedConfigHex));
    WriteFileBytes(scratch.File("azure.cfg"), FromHex(EncryptedAzureHex));

    // The arguments are the source path, the destination path and the pass phrase, and 1 means
    // success.
    ASSERT_EQ(DecryptFile(scratch.File("config.cfg").c_str(), scratch.File("config.txt").c_str(),
                          GetConfigFilePassPhrase().c_str()),
              1);
    EXPECT_EQ(ReadFileBytes(scratch.File("config.txt")), PlainConfig);
    ASSERT_EQ(DecryptFile(scratch.File("azure.cfg").c_str(), scratch.File("lte.dcr").c_str(),
                          GetAzureFilePassPhrase().c_str()),
              1);
    EXPECT_EQ(ReadFileBytes(scratch.File("lte.dcr")), PlainAzure);
}

TEST(ConfigFileCrypt, RoundTripKeepsBytesAndLengthAcrossBlockBoundaries)
{
    CScratchDir scratch;
    // The lengths sit on either side of 1000 and its multiples, plus zero, one and an uneven size.
    for (const std::size_t length : {std::size_t(0), std::size_t(1), std::size_t(999), std::size_t(1000),
                                     std::size_t(1001), std::size_t(2000), std::size_t(4321)})
    {
        const std::string plain = PatternBytes(length);
        WriteFileBytes(scratch.File("plain"), plain);
        // DecryptFile is used for both directions: applied twice with the same phrase it returns
        // the plain bytes. The encrypted size equals the plain size, so nothing is added before or
        // after the data.
        ASSERT_EQ(DecryptFile(scratch.File("plain").c_str(), scratch.File("enc").c_str(), "phrase"), 1);
        const std::string encrypted = ReadFileBytes(scratch.File("enc"));
        EXPECT_EQ(encrypted.size(), length);
        if (length > 0)
        {
            // Length 0 is left out because two empty strings are always equal.
            EXPECT_NE(encrypted, plain) << length;
        }
        ASSERT_EQ(DecryptFile(scratch.File("enc").c_str(), scratch.File("back").c_str(), "phrase"), 1);
        EXPECT_EQ(ReadFileBytes(scratch.File("back")), plain) << length;
    }
}

TEST(ConfigFileCrypt, EmptyPlainFileGivesAnEmptyEncryptedFile)
{
    CScratchDir scratch(true);
    WriteFileBytes("config.txt", "");
    WriteFileBytes("config.cfg", "old content that must go");
    EXPECT_EQ(EncryptConfigFile(), 1);
    // An empty source still replaces config.cfg, as an empty file rather than the old content.
    EXPECT_TRUE(std::filesystem::exists("config.cfg"));
    EXPECT_EQ(ReadFileBytes("config.cfg"), "");
}

TEST(ConfigFileCrypt, MissingSourceGivesZeroAndLeavesTheDestinationAlone)
{
    CScratchDir scratch(true);
    // With no config.txt the result is 0 and no config.cfg is created.
    EXPECT_EQ(EncryptConfigFile(), 0);
    EXPECT_FALSE(std::filesystem::exists("config.cfg"));

    WriteFileBytes("config.cfg", "untouched");
    EXPECT_EQ(EncryptConfigFile(), 0);
    EXPECT_EQ(ReadFileBytes("config.cfg"), "untouched");
    // A missing source for DecryptFile also leaves an existing destination as it was.
    EXPECT_EQ(DecryptFile("nothere.cfg", "config.cfg", "phrase"), 0);
    EXPECT_EQ(ReadFileBytes("config.cfg"), "untouched");
}

TEST(ConfigFileCrypt, UnwritableDestinationGivesZeroAndReleasesTheSource)
{
    CScratchDir scratch(true);
    WriteFileBytes("config.txt", PlainConfig);
    // A folder in the destination's place cannot be opened for writing, not even by root.
    std::filesystem::create_directory("config.cfg");
    EXPECT_EQ(EncryptConfigFile(), 0);
    EXPECT_TRUE(std::filesystem::is_directory("config.cfg"));
    // The source is still in place after the failed call and can be removed.
    EXPECT_TRUE(std::filesystem::remove("config.txt"));
    // A destination inside folders that do not exist cannot be created, so the result is 0.
    EXPECT_EQ(DecryptFile(scratch.File("config.cfg").c_str(), scratch.File("missing/dir/out").c_str(), "p"), 0);
}

TEST(ConfigFileCrypt, PassPhraseSettingsReplaceTheBuiltInValues)
{
    CScratchDir scratch(true);
    WriteFileBytes("config.txt", PlainConfig);
    setenv("VARNHOLT_CONFIG_PASSPHRASE", "another phrase", 1);
    setenv("VARNHOLT_AZURE_PASSPHRASE", "azure phrase", 1);
    EXPECT_EQ(GetConfigFilePassPhrase(), "another phrase");
    EXPECT_EQ(GetAzureFilePassPhrase(), "azure phrase");

    ASSERT_EQ(EncryptConfigFile(), 1);
    // Another phrase gives bytes different from the fixture, and decrypting with that same phrase
    // restores the plain text.
    EXPECT_NE(ReadFileBytes("config.cfg"), FromHex(EncryptedConfigHex));
    ASSERT_EQ(DecryptFile("config.cfg", "back.txt", "another phrase"), 1);
    EXPECT_EQ(ReadFileBytes("back.txt"), PlainConfig);
    unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
    unsetenv("VARNHOLT_AZURE_PASSPHRASE");
}

TEST(ConfigFileCrypt, WithoutTheLegacyProviderNothingIsWrittenAndTheResultIsZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CScratchDir scratch;
    WriteFileBytes(scratch.File("config.txt"), PlainConfig);
    // The marker shows whether the destination was overwritten. OPENSSL_MODULES points at the
    // scratch folder, which holds no provider modules. Exit code 0 reports both a 0 result and an
    // unchanged file.
    WriteFileBytes(scratch.File("config.cfg"), "untouched");
    // The death test re-runs this test in a fresh process, where OpenSSL finds no modules.
    EXPECT_EXIT(
        {
            setenv("OPENSSL_MODULES", scratch.Path().c_str(), 1);
            const int result = DecryptFile(scratch.File("config.txt").c_str(), scratch.File("config.cfg").c_str(), "p");
            std::exit(result == 0 && ReadFileBytes(scratch.File("config.cfg")) == "untouched" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ConfigFileCrypt, DecryptFileToMemoryReadsFilesMadeElsewhereWithoutWritingAny)
{
    unsetenv("VARNHOLT_AZURE_PASSPHRASE");
    CScratchDir scratch;
    WriteFileBytes(scratch.File("azure.cfg"), FromHex(EncryptedAzureHex));
    // The seeded value shows that the output is replaced, not appended to.
    std::string plain = "stale";
    ASSERT_EQ(DecryptFileToMemory(scratch.File("azure.cfg").c_str(), GetAzureFilePassPhrase().c_str(), plain), 1);
    EXPECT_EQ(plain, PlainAzure);
    // Only azure.cfg is in the folder, so the decryption wrote no file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), {}), 1);
    // After wiping, the string is empty, not just overwritten.
    WipeSecret(plain);
    EXPECT_TRUE(plain.empty());

    plain = "stale";
    // On failure the output string is cleared too, so stale content never passes for a result.
    EXPECT_EQ(DecryptFileToMemory(scratch.File("missing.cfg").c_str(), "p", plain), 0);
    EXPECT_TRUE(plain.empty());
}
