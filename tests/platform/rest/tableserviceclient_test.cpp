/*
 * Runs CTableServiceClient against the local emulator with a shared-key credential. Each fixture
 * test creates a uniquely named table in SetUp, deletes it in TearDown, and uses its own partition
 * key. Writes made through the client are checked by reading stored rows with CStoragePeek, and
 * rows seeded through CStoragePeek are read back with the client, so the two sides check each
 * other. Results convert to bool and carry HttpStatus, ErrorCode and Message; refusals made before
 * any request report status 0.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "rest/odatafilter.h"
#include "rest/storagecredential.h"
#include "rest/tableserviceclient.h"
#include "support/azurite.h"
#include "support/storagepeek.h"

namespace
{
// A valid Base64 key that the emulator does not know.
constexpr char WrongKey[] = "V3JvbmdLZXlXcm9uZ0tleVdyb25nS2V5V3JvbmdLZXlXcm9uZ0tleVdyb25nS2V5V3JvbmdLZXk=";

// The defaults give a working client. Another key, or useHttps set to true, gives one that is
// expected to fail, while the endpoint stays the emulator's either way.
CTableServiceClient MakeClient(const std::string& key = CAzurite::AccountKey, bool useHttps = false)
{
    CStorageClientOptions options;
    options.UseHttps = useHttps;
    options.Endpoint = CAzurite::TableEndpoint();
    return CTableServiceClient(std::make_shared<CStorageSharedKeyCredential>(CAzurite::AccountName, key), options);
}

class TableServiceClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp skips the test body, so a table that could not be created is
        // not reported as a client fault.
        const CStorageResult created = m_client.CreateTable(m_table);
        ASSERT_TRUE(created) << created.Message;
    }
    // The delete result is ignored, so cleanup alone never fails a test.
    void TearDown() override { m_client.DeleteTable(m_table); }

    CTableServiceClient m_client = MakeClient();
    // These initialisers run for each test object, so every test gets fresh table and partition
    // names.
    std::string m_table = UniqueStorageName("tbl");
    std::string m_partition = UniqueStorageName("pk");
};

/// Reads a property of an entity read with full metadata, with its type ("Edm.String" when unannotated text).
std::pair<std::string, nlohmann::json> TypedValue(const nlohmann::json& entity, const std::string& name)
{
    const auto annotation = entity.find(name + "@odata.type");
    std::string type = annotation != entity.end() ? annotation->get<std::string>() : std::string();
    const nlohmann::json& value = entity.at(name);
    // Without an annotation the JSON kind decides, and any other kind becomes ? so that it shows
    // in the failure message.
    if (type.empty())
        type = value.is_string() ? "Edm.String" : value.is_number_integer() ? "Edm.Int32" : "?";
    return {type, value};
}
} // namespace

TEST_F(TableServiceClientTest, InsertedEntityReadsBackIndependentlyWithItsTypes)
{
    CTableEntity entity(m_partition, "00042003");
    entity.SetProperty("NomeDB", EdmType::String, "Prezzi.mdb");
    entity.SetProperty("messaggio", EdmType::String, "perch\xC3\xA9 \xE2\x82\xAC");
    entity.SetProperty("bloccato", EdmType::Int32, "4");
    entity.SetProperty("data", EdmType::DateTime, "2026-03-01T13:05:09Z");

    const CStorageResult inserted = m_client.InsertEntity(m_table, entity);
    ASSERT_TRUE(inserted) << inserted.Message;
    // A successful insert is expected to answer 204, which has no body.
    EXPECT_EQ(inserted.HttpStatus, 204);

    const auto stored = CStoragePeek::Entity(m_table, m_partition, "00042003");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(TypedValue(*stored, "NomeDB"), std::make_pair(std::string("Edm.String"), nlohmann::json("Prezzi.mdb")));
    EXPECT_EQ(TypedValue(*stored, "messaggio").second, "perch\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(TypedValue(*stored, "bloccato"), std::make_pair(std::string("Edm.Int32"), nlohmann::json(4)));
    const auto [dateType, dateValue] = TypedValue(*stored, "data");
    EXPECT_EQ(dateType, "Edm.DateTime");
    // Only the first 19 characters, the date and time to the second, are compared.
    EXPECT_EQ(dateValue.get<std::string>().substr(0, 19), "2026-03-01T13:05:09");
}

TEST_F(TableServiceClientTest, InsertOverExistingKeysFailsAndChangesNothing)
{
    CTableEntity first(m_partition, "0001");
    first.SetProperty("versione", EdmType::String, "1");
    ASSERT_TRUE(m_client.InsertEntity(m_table, first));

    CTableEntity second(m_partition, "0001");
    second.SetProperty("versione", EdmType::String, "2");
    const CStorageResult again = m_client.InsertEntity(m_table, second);
    EXPECT_FALSE(again);
    // A second insert with the same keys is a conflict, and the first stored versione must remain.
    EXPECT_EQ(again.HttpStatus, 409);
    EXPECT_EQ(again.ErrorCode, "EntityAlreadyExists");
    EXPECT_FALSE(again.Message.empty());

    EXPECT_EQ(CStoragePeek::Entity(m_table, m_partition, "0001")->at("versione"), "1");
}

TEST_F(TableServiceClientTest, MergeReplacesSameNamedPropertiesAndKeepsTheOthers)
{
    // The row is seeded apart from the client, so the merge is the only write through the code
    // under test.
    CStoragePeek::Insert(m_table, {{"PartitionKey", m_partition},
                                   {"RowKey", "00042001"},
                                   {"NomeDB", "Prezzi.mdb"},
                                   {"bloccato", 2},
                                   {"versione", "7"},
                                   {"Tabella", "PREZZI"}});

    CTableEntity update(m_partition, "00042001");
    update.SetProperty("bloccato", EdmType::Int32, "1");
    update.SetProperty("versione", EdmType::String, "8");
    update.SetProperty("blobname", EdmType::String, "000420018");
    const CStorageResult merged = m_client.MergeEntity(m_table, update);
    ASSERT_TRUE(merged) << merged.Message;

    const auto stored = CStoragePeek::Entity(m_table, m_partition, "00042001");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->at("bloccato"), 1);
    EXPECT_EQ(stored->at("versione"), "8");
    EXPECT_EQ(stored->at("blobname"), "000420018");
    // The merge updates bloccato and versione and adds blobname. NomeDB and Tabella, which the
    // update does not name, must keep their seeded values.
    EXPECT_EQ(stored->at("NomeDB"), "Prezzi.mdb");
    EXPECT_EQ(stored->at("Tabella"), "PREZZI");
}

TEST_F(TableServiceClientTest, MergeOfAMissingEntityFails)
{
    CTableEntity update(m_partition, "nothere");
    update.SetProperty("bloccato", EdmType::Int32, "1");
    const CStorageResult merged = m_client.MergeEntity(m_table, update);
    EXPECT_FALSE(merged);
    EXPECT_EQ(merged.HttpStatus, 404);
    // A merge never creates a missing entity: the service answers 404 and no row appears.
    EXPECT_FALSE(CStoragePeek::Entity(m_table, m_partition, "nothere").has_value());
}

TEST_F(TableServiceClientTest, GetReadsAnEntityWrittenByAnotherClient)
{
    // Only data carries an annotation, so GetEntity has to infer String for versione and Int32 for
    // idutente from their JSON kinds.
    CStoragePeek::Insert(m_table, {{"PartitionKey", m_partition},
                                   {"RowKey", "0002"},
                                   {"Db", "Macchine.mdb"},
                                   {"versione", "12"},
                                   {"idutente", 7},
                                   {"data@odata.type", "Edm.DateTime"},
                                   {"data", "2026-03-01T13:05:09Z"}});

    const auto got = m_client.GetEntity(m_table, m_partition, "0002");
    ASSERT_TRUE(got) << got.Message;
    EXPECT_EQ(got.Value.PartitionKey, m_partition);
    EXPECT_EQ(got.Value.RowKey, "0002");
    // Timestamp and ETag come only from the service, so their presence shows they were read from
    // the answer.
    EXPECT_FALSE(got.Value.Timestamp.empty());
    EXPECT_FALSE(got.Value.ETag.empty());

    const CTableEntityProperty* versione = got.Value.FindProperty("versione");
    ASSERT_NE(versione, nullptr);
    EXPECT_EQ(versione->Type, EdmType::String);
    EXPECT_EQ(versione->Value, "12");
    const CTableEntityProperty* user = got.Value.FindProperty("idutente");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Type, EdmType::Int32);
    EXPECT_EQ(user->Value, "7");
    const CTableEntityProperty* date = got.Value.FindProperty("data");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->Type, EdmType::DateTime);
    EXPECT_EQ(date->Value.substr(0, 19), "2026-03-01T13:05:09");
    // The partition key lives in its field and is not listed among the properties.
    EXPECT_EQ(got.Value.FindProperty("PartitionKey"), nullptr);
}

TEST_F(TableServiceClientTest, GetOfAMissingEntityIsNotFound)
{
    const auto got = m_client.GetEntity(m_table, m_partition, "missing");
    EXPECT_FALSE(got);
    EXPECT_EQ(got.HttpStatus, 404);
    EXPECT_EQ(got.ErrorCode, "ResourceNotFound");
}

TEST_F(TableServiceClientTest, QueryFiltersWithBlanksAsPercent20AndDoubledApostrophes)
{
    const std::tuple<const char*, const char*, int> rows[] = {
        {"00042003", "PREZZI CAMERA DI MISCELA", 4},
        {"00042001", "PREZZI", 4},
        {"00042002", "O'Brien", 0},
        {"00042004", "PREZZI CAMERA", 4},
    };
    for (const auto& [rowKey, label, state] : rows)
    {
        CTableEntity entity(m_partition, rowKey);
        entity.SetProperty("Tabella", EdmType::String, label);
        entity.SetProperty("bloccato", EdmType::Int32, std::to_string(state));
        ASSERT_TRUE(m_client.InsertEntity(m_table, entity));
    }
    // This filter is written pre-encoded, with %20 for blanks. QuoteODataString adds the
    // apostrophes around the partition name.
    const std::string partition = "PartitionKey%20eq%20" + QuoteODataString(m_partition);

    auto byLabel =
        m_client.QueryEntities(m_table, {partition + "%20and%20Tabella%20eq%20'PREZZI%20CAMERA%20DI%20MISCELA'"});
    ASSERT_TRUE(byLabel) << byLabel.Message;
    ASSERT_EQ(byLabel.Value.size(), 1u);
    EXPECT_EQ(byLabel.Value[0].RowKey, "00042003");

    auto quoted =
        m_client.QueryEntities(m_table, {partition + "%20and%20Tabella%20eq%20" + QuoteODataString("O'Brien")});
    ASSERT_TRUE(quoted) << quoted.Message;
    ASSERT_EQ(quoted.Value.size(), 1u);
    EXPECT_EQ(quoted.Value[0].FindProperty("Tabella")->Value, "O'Brien");

    auto waiting =
        m_client.QueryEntities(m_table, {"PartitionKey eq " + QuoteODataString(m_partition) + " and bloccato eq 4"});
    ASSERT_TRUE(waiting) << waiting.Message;
    ASSERT_EQ(waiting.Value.size(), 3u);
    EXPECT_EQ(waiting.Value[0].RowKey, "00042001"); // the service lists a partition in RowKey order
    EXPECT_EQ(waiting.Value[1].RowKey, "00042003");
    EXPECT_EQ(waiting.Value[2].RowKey, "00042004");

    // A filter that matches nothing is a success with an empty list, not an error.
    auto none = m_client.QueryEntities(m_table, {partition + "%20and%20bloccato%20eq%209"});
    ASSERT_TRUE(none) << none.Message;
    EXPECT_TRUE(none.Value.empty());
}

TEST_F(TableServiceClientTest, QueryOfAMissingTableFails)
{
    // A freshly made unique name, so the table cannot exist.
    const auto listed = m_client.QueryEntities(UniqueStorageName("nosuch"), {"PartitionKey eq 'x'"});
    EXPECT_FALSE(listed);
    EXPECT_EQ(listed.HttpStatus, 404);
}

TEST_F(TableServiceClientTest, DeleteRemovesTheEntityAndASecondDeleteIsNotFound)
{
    CTableEntity entity(m_partition, "00042005");
    entity.SetProperty("bloccato", EdmType::Int32, "3");
    ASSERT_TRUE(m_client.InsertEntity(m_table, entity));
    ASSERT_TRUE(CStoragePeek::Entity(m_table, m_partition, "00042005").has_value());

    const CStorageResult deleted = m_client.DeleteEntity(m_table, m_partition, "00042005");
    ASSERT_TRUE(deleted) << deleted.Message;
    EXPECT_FALSE(CStoragePeek::Entity(m_table, m_partition, "00042005").has_value());

    const CStorageResult again = m_client.DeleteEntity(m_table, m_partition, "00042005");
    EXPECT_FALSE(again);
    // The second delete of the same keys reports 404 rather than succeeding again.
    EXPECT_EQ(again.HttpStatus, 404);
}

TEST_F(TableServiceClientTest, KeysWithBlanksAndApostrophesWorkInEveryOperation)
{
    const std::string rowKey = "01 0999   7'x";
    // Single blanks, a run of blanks and an apostrophe in both keys must survive URL building for
    // insert, merge, get and delete alike.
    CTableEntity entity(m_partition + " o'k", rowKey);
    entity.SetProperty("status", EdmType::Int32, "1");
    ASSERT_TRUE(m_client.InsertEntity(m_table, entity));
    EXPECT_TRUE(CStoragePeek::Entity(m_table, entity.PartitionKey, rowKey).has_value());

    CTableEntity update(entity.PartitionKey, rowKey);
    update.SetProperty("status", EdmType::Int32, "2");
    ASSERT_TRUE(m_client.MergeEntity(m_table, update));
    const auto got = m_client.GetEntity(m_table, entity.PartitionKey, rowKey);
    ASSERT_TRUE(got) << got.Message;
    EXPECT_EQ(got.Value.RowKey, rowKey);
    EXPECT_EQ(got.Value.FindProperty("status")->Value, "2");

    ASSERT_TRUE(m_client.DeleteEntity(m_table, entity.PartitionKey, rowKey));
    EXPECT_FALSE(CStoragePeek::Entity(m_table, entity.PartitionKey, rowKey).has_value());
}

TEST_F(TableServiceClientTest, QueryTablesListsTheTableAndCreatingItAgainFails)
{
    const auto tables = m_client.QueryTables();
    ASSERT_TRUE(tables) << tables.Message;
    EXPECT_NE(std::find(tables.Value.begin(), tables.Value.end(), m_table), tables.Value.end());
    const auto independent = CStoragePeek::Tables();
    EXPECT_NE(std::find(independent.begin(), independent.end(), m_table), independent.end());

    const CStorageResult again = m_client.CreateTable(m_table);
    EXPECT_FALSE(again);
    EXPECT_EQ(again.HttpStatus, 409);
    // Creating a table that already exists is a 409 conflict.
    EXPECT_EQ(again.ErrorCode, "TableAlreadyExists");
}

TEST_F(TableServiceClientTest, AValueThatDoesNotFitItsTypeIsRefusedBeforeAnyRequest)
{
    CTableEntity entity(m_partition, "bad");
    entity.SetProperty("bloccato", EdmType::Int32, "four");
    const CStorageResult inserted = m_client.InsertEntity(m_table, entity);
    EXPECT_FALSE(inserted);
    // The value fails the Int32 check while the JSON is built, so no request is sent: status 0 and
    // ClientError.
    EXPECT_EQ(inserted.HttpStatus, 0);
    EXPECT_EQ(inserted.ErrorCode, "ClientError");
    EXPECT_FALSE(CStoragePeek::Entity(m_table, m_partition, "bad").has_value());
}

TEST(TableServiceClient, AWrongKeyIsAnAuthenticationErrorThatDoesNotShowTheKey)
{
    // The key is valid Base64, so signing succeeds and the refusal comes from the service as a
    // 403.
    const CTableServiceClient client = MakeClient(WrongKey);
    const auto tables = client.QueryTables();
    EXPECT_FALSE(tables);
    EXPECT_EQ(tables.HttpStatus, 403);
    // The public service says AuthenticationFailed, the emulator AuthorizationFailure.
    EXPECT_TRUE(tables.ErrorCode == "AuthenticationFailed" || tables.ErrorCode == "AuthorizationFailure")
        << tables.ErrorCode;
    // Neither the wrong key nor the real one may appear in the message, the error code or the
    // request id.
    for (const std::string& text : {tables.Message, tables.ErrorCode, tables.RequestId})
    {
        EXPECT_EQ(text.find(WrongKey), std::string::npos) << text;
        EXPECT_EQ(text.find(CAzurite::AccountKey), std::string::npos) << text;
    }
}

TEST(TableServiceClient, HttpsToThePlainHttpEmulatorFailsFast)
{
    // With useHttps the client starts a TLS handshake against the emulator's plain-HTTP port.
    const CTableServiceClient client = MakeClient(CAzurite::AccountKey, true);
    const auto started = std::chrono::steady_clock::now();
    const auto tables = client.QueryTables();
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(tables);
    // No HTTP status ever arrives, so the failure is a TransportError with status 0.
    EXPECT_EQ(tables.HttpStatus, 0);
    EXPECT_EQ(tables.ErrorCode, "TransportError");
    EXPECT_FALSE(tables.Message.empty());
    // The handshake fails on the emulator's first answer; the connect timeout is never reached.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST_F(TableServiceClientTest, QueryFollowsContinuationPastOnePage)
{
    // The service answers at most 1,000 entities a page; the rest comes through continuation.
    constexpr int EntityCount = 1003;
    for (int i = 0; i < EntityCount; ++i)
    {
        char rowKey[16];
        // Zero-padded five-digit row keys make the service's RowKey order match numeric order. For
        // example, 00999 sorts before 01000, whereas 999 would sort after 1000. So index i must
        // hold n equal to i across the page boundary.
        std::snprintf(rowKey, sizeof rowKey, "%05d", i);
        CTableEntity entity(m_partition, rowKey);
        entity.SetProperty("n", EdmType::Int32, std::to_string(i));
        ASSERT_TRUE(m_client.InsertEntity(m_table, entity)) << rowKey;
    }
    const auto listed = m_client.QueryEntities(m_table, {"PartitionKey eq " + QuoteODataString(m_partition)});
    ASSERT_TRUE(listed) << listed.Message;
    ASSERT_EQ(listed.Value.size(), static_cast<std::size_t>(EntityCount));
    // ASSERT stops at the first misplaced entity instead of reporting a whole shifted tail of
    // failures.
    for (int i = 0; i < EntityCount; ++i)
        ASSERT_EQ(listed.Value[i].FindProperty("n")->Value, std::to_string(i));
}
