/*
 * Runs CBlobServiceClient against the Azurite storage emulator over plain HTTP with a shared-key
 * credential, and reads stored blobs through CStoragePeek to see what the service really holds.
 * The fixture creates a freshly named container before each test and deletes it afterwards, so
 * tests share no blobs. Each call answers a CStorageResult: it is true on success and carries the
 * HTTP status, the service's error code, a message and a value such as a put's ETag. Uploads come
 * from files and downloads go to files in a scratch folder, whose contents show whether a
 * temporary file stayed behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "rest/blobserviceclient.h"
#include "rest/storagecredential.h"
#include "support/azurite.h"
#include "support/scratchdir.h"
#include "support/storagepeek.h"

namespace
{
// A key other than the emulator account's, so every request it signs is refused.
constexpr char WrongKey[] = "V3JvbmdLZXlXcm9uZ0tleVdyb25nS2V5V3JvbmdLZXlXcm9uZ0tleVdyb25nS2V5V3JvbmdLZXk=";

// The default key is the emulator account's; HTTPS is off because requests go to the emulator's
// blob endpoint.
CBlobServiceClient MakeClient(const std::string& key = CAzurite::AccountKey)
{
    CStorageClientOptions options;
    options.UseHttps = false;
    options.Endpoint = CAzurite::BlobEndpoint();
    return CBlobServiceClient(std::make_shared<CStorageSharedKeyCredential>(CAzurite::AccountName, key), options);
}

/// Every byte value, then a long run that spans many transfer buffers.
std::string BinaryContent()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // Multiplying by 7919 modulo 251 avoids a plain 256-byte cycle, so bytes landing at the wrong
    // offset change the content. For example, i = 1 gives 7919 − 31·251 = 138. The total is 256 +
    // 300000 = 300256 bytes.
    for (unsigned long i = 0; i < 300000; ++i)
        bytes += static_cast<char>((i * 7919) % 251);
    return bytes;
}

std::size_t FilesIn(const std::string& folder)
{
    std::size_t count = 0;
    // Counts every entry directly in the folder, whether file or folder.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

class BlobServiceClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An assert here stops the test before its body runs if the container cannot be made.
        const CStorageResult created = m_client.CreateContainer(m_container);
        ASSERT_TRUE(created) << created.Message;
    }
    // The delete's result is ignored, so a failed cleanup does not fail the test.
    void TearDown() override { m_client.DeleteContainer(m_container); }

    CBlobServiceClient m_client = MakeClient();
    // A new name per test keeps one test's blobs away from another's.
    std::string m_container = UniqueStorageName("box");
    CScratchDir m_scratch;
};
} // namespace

TEST_F(BlobServiceClientTest, PutStoresTheFileBytesAndGetBringsThemBack)
{
    const std::string content = BinaryContent();
    WriteFileBytes(m_scratch.File("AHU_Costs3.xlsx"), content);

    const CStorageResult put =
        m_client.PutBlockBlobFromFile(m_container, "0004200312", m_scratch.File("AHU_Costs3.xlsx"));
    ASSERT_TRUE(put) << put.Message;
    // 201 is the status for a blob that was written.
    EXPECT_EQ(put.HttpStatus, 201);
    EXPECT_EQ(CStoragePeek::Blob(m_container, "0004200312"), content);

    // The download must replace this older content completely.
    WriteFileBytes(m_scratch.File("fetched.xlsx"), "older content that the download replaces");
    const CStorageResult got = m_client.GetBlobToFile(m_container, "0004200312", m_scratch.File("fetched.xlsx"));
    ASSERT_TRUE(got) << got.Message;
    EXPECT_EQ(ReadFileBytes(m_scratch.File("fetched.xlsx")), content);
    // Only the source and the fetched file remain.
    EXPECT_EQ(FilesIn(m_scratch.Path()), 2u); // no temporary file left behind
}

TEST_F(BlobServiceClientTest, PutReplacesABlobOfTheSameNameAndKeepsEmptyFiles)
{
    WriteFileBytes(m_scratch.File("a"), "first version");
    ASSERT_TRUE(m_client.PutBlockBlobFromFile(m_container, "name", m_scratch.File("a")));
    // An empty file still makes a blob, replacing the earlier content with zero bytes.
    WriteFileBytes(m_scratch.File("b"), "");
    const CStorageResult put = m_client.PutBlockBlobFromFile(m_container, "name", m_scratch.File("b"));
    ASSERT_TRUE(put) << put.Message;
    EXPECT_EQ(CStoragePeek::Blob(m_container, "name"), "");
}

TEST_F(BlobServiceClientTest, BlobNamesWithFoldersAndBlanksRoundTrip)
{
    WriteFileBytes(m_scratch.File("in"), "payload");
    // The slash and the blank belong to the blob name and must survive the request path and its
    // signature in both directions.
    ASSERT_TRUE(m_client.PutBlockBlobFromFile(m_container, "Download/AHU Costs 3.xlsx", m_scratch.File("in")));
    EXPECT_EQ(CStoragePeek::Blob(m_container, "Download/AHU Costs 3.xlsx"), "payload");
    ASSERT_TRUE(m_client.GetBlobToFile(m_container, "Download/AHU Costs 3.xlsx", m_scratch.File("out")));
    EXPECT_EQ(ReadFileBytes(m_scratch.File("out")), "payload");
}

TEST_F(BlobServiceClientTest, GetOfAMissingBlobFailsAndLeavesTheLocalFileAlone)
{
    WriteFileBytes(m_scratch.File("local.xlsx"), "keep me");
    const CStorageResult got = m_client.GetBlobToFile(m_container, "missing", m_scratch.File("local.xlsx"));
    EXPECT_FALSE(got);
    EXPECT_EQ(got.HttpStatus, 404);
    EXPECT_EQ(got.ErrorCode, "BlobNotFound");
    EXPECT_EQ(ReadFileBytes(m_scratch.File("local.xlsx")), "keep me");
    // The failed download left neither a changed file nor a partial one beside it.
    EXPECT_EQ(FilesIn(m_scratch.Path()), 1u);
}

TEST_F(BlobServiceClientTest, GetWithoutOverwriteRefusesAnExistingFile)
{
    WriteFileBytes(m_scratch.File("in"), "new");
    ASSERT_TRUE(m_client.PutBlockBlobFromFile(m_container, "b", m_scratch.File("in")));
    WriteFileBytes(m_scratch.File("local"), "old");
    CGetBlobOptions options;
    options.Overwrite = false;
    const CStorageResult got = m_client.GetBlobToFile(m_container, "b", m_scratch.File("local"), options);
    EXPECT_FALSE(got);
    EXPECT_EQ(ReadFileBytes(m_scratch.File("local")), "old");
    // With Overwrite off, a file that does not exist yet is still written.
    EXPECT_TRUE(m_client.GetBlobToFile(m_container, "b", m_scratch.File("fresh"), options));
    EXPECT_EQ(ReadFileBytes(m_scratch.File("fresh")), "new");
}

TEST_F(BlobServiceClientTest, PutOfAMissingFileFailsBeforeAnyRequest)
{
    const CStorageResult put = m_client.PutBlockBlobFromFile(m_container, "ghost", m_scratch.File("nothere"));
    EXPECT_FALSE(put);
    // Status 0 with ClientError marks a failure found before any request. The absent blob, rather
    // than an empty one, confirms that nothing was sent.
    EXPECT_EQ(put.HttpStatus, 0);
    EXPECT_EQ(put.ErrorCode, "ClientError");
    EXPECT_FALSE(CStoragePeek::Blob(m_container, "ghost").has_value());
}

TEST_F(BlobServiceClientTest, PutIntoAMissingContainerFails)
{
    WriteFileBytes(m_scratch.File("in"), "x");
    // This container name was never created.
    const CStorageResult put = m_client.PutBlockBlobFromFile(UniqueStorageName("nobox"), "b", m_scratch.File("in"));
    EXPECT_FALSE(put);
    EXPECT_EQ(put.HttpStatus, 404);
    EXPECT_EQ(put.ErrorCode, "ContainerNotFound");
}

TEST(BlobServiceClient, AWrongKeyIsAnAuthenticationErrorThatDoesNotShowTheKey)
{
    CScratchDir scratch;
    WriteFileBytes(scratch.File("in"), "x");
    // A plain test without the fixture: no container is created, and the put is refused for its
    // signature.
    const CBlobServiceClient client = MakeClient(WrongKey);
    const CStorageResult put = client.PutBlockBlobFromFile("scambiodb", "b", scratch.File("in"));
    EXPECT_FALSE(put);
    EXPECT_EQ(put.HttpStatus, 403);
    // The public service says AuthenticationFailed, the emulator AuthorizationFailure.
    EXPECT_TRUE(put.ErrorCode == "AuthenticationFailed" || put.ErrorCode == "AuthorizationFailure") << put.ErrorCode;
    // Neither the wrong key nor the account's real key may appear in the message.
    EXPECT_EQ(put.Message.find(WrongKey), std::string::npos) << put.Message;
    EXPECT_EQ(put.Message.find(CAzurite::AccountKey), std::string::npos) << put.Message;
}

TEST_F(BlobServiceClientTest, PropertiesGiveTheETagThatThePutAnsweredAndAMissingBlobIs404)
{
    WriteFileBytes(m_scratch.File("in"), "twelve bytes");
    const auto put = m_client.PutBlockBlobFromFile(m_container, "b", m_scratch.File("in"));
    ASSERT_TRUE(put) << put.Message;
    // A successful put carries the blob's new ETag in Value.
    EXPECT_FALSE(put.Value.empty());
    const auto properties = m_client.GetBlobProperties(m_container, "b");
    ASSERT_TRUE(properties) << properties.Message;
    EXPECT_EQ(properties.Value.ETag, put.Value);
    // "twelve bytes" is 12 characters long.
    EXPECT_EQ(properties.Value.Size, 12u);

    const auto missing = m_client.GetBlobProperties(m_container, "none");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.HttpStatus, 404);
    // On failure the properties hold no ETag.
    EXPECT_TRUE(missing.Value.ETag.empty());
}

TEST_F(BlobServiceClientTest, ConditionalWritesAndDeletesActOnlyOnTheBlobAsSeen)
{
    // Each case starts from the blob "b" holding "old" (or from no blob) and writes "new" or
    // deletes under one condition; the Azurite signature check also covers the condition headers.
    enum class Start
    {
        NoBlob,
        Old,
    };
    enum class Act
    {
        Put,
        Delete,
    };
    enum class Etag
    {
        None,    // no If-Match
        Current, // the ETag of "old"
        Stale,   // an ETag that "b" had before
    };
    struct Case
    {
        const char* name;
        Start start;
        Act act;
        Etag ifMatch;
        const char* ifNoneMatch;
        long status;
        const char* errorCode;
        std::optional<std::string> after;
    };
    // An If-None-Match of * allows the put only where no blob exists; If-Match allows the act only
    // on the blob with the given ETag. Unmet conditions answer 409 or 412 and leave the blob as it
    // was.
    const Case cases[] = {
        {"put where none is", Start::NoBlob, Act::Put, Etag::None, "*", 201, "", "new"},
        {"put where none should be", Start::Old, Act::Put, Etag::None, "*", 409, "BlobAlreadyExists", "old"},
        {"put over the blob seen", Start::Old, Act::Put, Etag::Current, "", 201, "", "new"},
        {"put over a replaced blob", Start::Old, Act::Put, Etag::Stale, "", 412, "ConditionNotMet", "old"},
        {"put over a removed blob", Start::NoBlob, Act::Put, Etag::Stale, "", 412, "ConditionNotMet", std::nullopt},
        {"delete of the blob seen", Start::Old, Act::Delete, Etag::Current, "", 202, "", std::nullopt},
        {"delete of a replaced blob", Start::Old, Act::Delete, Etag::Stale, "", 412, "ConditionNotMet", "old"},
    };
    WriteFileBytes(m_scratch.File("old"), "old");
    WriteFileBytes(m_scratch.File("new"), "new");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case writes its own blob, named after the case, so the cases do not disturb one
        // another.
        const std::string blob = std::string("b ") + c.name;
        // This first put gives the ETag used as the stale one. The blob is then either overwritten
        // with "old" or deleted.
        const auto earlier = m_client.PutBlockBlobFromFile(m_container, blob, m_scratch.File("new"));
        ASSERT_TRUE(earlier) << earlier.Message;
        std::string current;
        if (c.start == Start::Old)
        {
            const auto old = m_client.PutBlockBlobFromFile(m_container, blob, m_scratch.File("old"));
            ASSERT_TRUE(old) << old.Message;
            // The two puts must answer different ETags, or the stale and the current condition
            // would be the same.
            ASSERT_NE(old.Value, earlier.Value);
            current = old.Value;
        }
        else
        {
            ASSERT_TRUE(m_client.DeleteBlob(m_container, blob));
        }
        CBlobConditions conditions;
        // None leaves If-Match empty, Current uses the ETag of "old", and Stale uses the ETag of
        // the first put.
        conditions.IfMatch = c.ifMatch == Etag::Current ? current : c.ifMatch == Etag::Stale ? earlier.Value : "";
        conditions.IfNoneMatch = c.ifNoneMatch;
        const CStorageResult result =
            c.act == Act::Put ? m_client.PutBlockBlobFromFile(m_container, blob, m_scratch.File("new"), conditions)
                              : m_client.DeleteBlob(m_container, blob, conditions);
        EXPECT_EQ(result.HttpStatus, c.status) << result.Message;
        EXPECT_EQ(result.ErrorCode, c.errorCode);
        // An empty optional means the blob must no longer exist.
        EXPECT_EQ(CStoragePeek::Blob(m_container, blob), c.after);
    }
}
