/*
 * Exercises MyTable against the storage emulator. The fixture creates a fresh table for each test
 * through a separate table service client and points a MyTable at it. Each test then writes or
 * reads through MyTable and checks what was stored directly with CStoragePeek, without going
 * through MyTable's own reading. The tests cover UTF-8 strings and ampersand replacement, merging
 * on update, filtered listing with its current-entity cursor, insert conflicts and deletion, and
 * conditional writes that rely on the version kept from the client's last read or write. The last
 * tests show argument checks that are refused before any request is sent.
 */
#include <gtest/gtest.h>

#include <string>

#include "cloud/mytable.h"
#include "cloudtestenv.h"

using namespace cloudtest;

namespace
{
/// A client of the emulator over HTTP on a table of the test's own.
class MyTableOnEmulator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A unique name gives each test an empty table of its own, so entities written by one test
        // cannot show up in another's listing.
        m_tableName = "tbl" + UniqueStorageName("t");
        m_table.SetAccount(wxString(CAzurite::AccountName));
        m_table.SetAccessKey(wxString(CAzurite::AccountKey));
        // Plain HTTP here matches the options given to the creating client below, since the
        // emulator's table endpoint is reached without TLS.
        m_table.SetUseHttps(0);
        m_table.SetSettings(CStorageSettings::FromEnvironment());
        CStorageClientOptions options;
        options.UseHttps = false;
        options.Endpoint = CAzurite::TableEndpoint();
        // The table is created with a separate, temporary client rather than through MyTable, so
        // SetTableName below only has to select an existing table.
        CTableServiceClient(std::make_shared<CStorageSharedKeyCredential>(CAzurite::AccountName, CAzurite::AccountKey),
                            options)
            .CreateTable(m_tableName);
        // An ASSERT in SetUp stops the test before its body runs, so no test body works on a table
        // that could not be selected.
        ASSERT_EQ(m_table.SetTableName(wxString(m_tableName)), 0);
    }

    CCloudTestEnv m_env;
    std::string m_tableName;
    MyTable m_table;
};
} // namespace

TEST_F(MyTableOnEmulator, StringPropertiesTravelAsUtf8WithAmpersandsReplacedAndEmptiesLeftOut)
{
    // Insert and read back first: AddStringProperty and UpdateEntity work on the current entity
    // that GetEntity leaves behind.
    ASSERT_EQ(m_table.InsertEntity(wxS("p1"), wxS("r1")), 0);
    ASSERT_EQ(m_table.GetEntity(wxS("p1"), wxS("r1")), 0);

    wxString ampersand = wxS("Rossi&Bianchi");
    wxString empty;
    // The characters take two, three and four UTF-8 bytes, so the stored bytes must match exactly
    // for every sequence length.
    wxString accents = wxString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    // The argument is a named variable and not a literal because AddStringProperty rewrites '&' to
    // '-' in the object it is given.
    EXPECT_EQ(m_table.AddStringProperty("firm", ampersand), 0);
    EXPECT_EQ(ampersand, wxS("Rossi-Bianchi")); // the caller's text changes too
    // An empty value is accepted with result 0, but it is left out of the entity rather than
    // stored as an empty string.
    EXPECT_EQ(m_table.AddStringProperty("nothing", empty), 0);
    EXPECT_EQ(m_table.AddStringProperty("text", accents), 0);
    EXPECT_EQ(m_table.AddIntProperty("count", -12), 0);
    // UpdateEntity sends the properties added since the read of p1/r1.
    ASSERT_EQ(m_table.UpdateEntity(), 0);

    // The entity is read straight from the emulator, so the checks do not depend on MyTable's own
    // decoding.
    const auto entity = CStoragePeek::Entity(m_tableName, "p1", "r1");
    ASSERT_TRUE(entity.has_value());
    EXPECT_EQ((*entity)["firm"], "Rossi-Bianchi");
    EXPECT_EQ((*entity)["text"], "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ((*entity)["count"], -12);
    EXPECT_FALSE(entity->contains("nothing"));
}

TEST_F(MyTableOnEmulator, UpdateReplacesAddedPropertiesAndKeepsTheOthers)
{
    // The entity is written outside MyTable, holding a property ("keep") that the client never
    // adds.
    CStoragePeek::Insert(m_tableName, {{"PartitionKey", "p"}, {"RowKey", "r"}, {"keep", "me"}, {"bloccato", 2}});
    ASSERT_EQ(m_table.GetEntity(wxS("p"), wxS("r")), 0);
    EXPECT_EQ(m_table.GetEntityRowKey(), wxS("r"));
    EXPECT_EQ(m_table.AddIntProperty("bloccato", 1), 0);
    // The update merges: the added bloccato replaces 2 with 1, while keep, which was not added,
    // stays as it was.
    ASSERT_EQ(m_table.UpdateEntity(), 0);
    const auto entity = CStoragePeek::Entity(m_tableName, "p", "r");
    ASSERT_TRUE(entity.has_value());
    EXPECT_EQ((*entity)["bloccato"], 1);
    EXPECT_EQ((*entity)["keep"], "me");
}

TEST_F(MyTableOnEmulator, ListingSelectsEntitiesAndReportsTheirProperties)
{
    CStoragePeek::Insert(m_tableName, {{"PartitionKey", "p"}, {"RowKey", "a"}, {"Tabella", "Prezzi camera"}});
    CStoragePeek::Insert(m_tableName, {{"PartitionKey", "p"}, {"RowKey", "b"}, {"Tabella", "Prezzi camera"}});
    CStoragePeek::Insert(m_tableName, {{"PartitionKey", "p"}, {"RowKey", "c"}, {"Tabella", "Other"}});
    // The query string is passed URL-encoded (%20 for spaces, the value in single quotes), so only
    // rows whose Tabella equals "Prezzi camera" are selected.
    ASSERT_EQ(m_table.Config(wxS("QueryString=$filter=Tabella%20eq%20'Prezzi%20camera'")), 0);
    ASSERT_EQ(m_table.ListEntities(), 0);
    // Rows a and b match, and c is filtered out.
    ASSERT_EQ(m_table.GetEntityCount(), 2);
    // After listing, the current entity is index 0, which is row a.
    EXPECT_EQ(m_table.GetEntityRowKey(), wxS("a"));
    ASSERT_EQ(m_table.SetEntityIndex(1), 0);
    EXPECT_EQ(m_table.GetEntityRowKey(), wxS("b"));
    // The keys are not counted as properties, so Tabella is the only one reported.
    ASSERT_EQ(m_table.GetEntityPropertyCount(), 1);
    EXPECT_EQ(m_table.GetEntityPropertyName(0), wxS("Tabella"));
    EXPECT_EQ(m_table.GetEntityPropertyValue(0), wxS("Prezzi camera"));
    // The valid indices run from 0 to count minus 1, so index 2 of a two-entity listing is
    // refused.
    EXPECT_NE(m_table.SetEntityIndex(2), 0);

    // A listing that finds nothing leaves no current entity to write.
    ASSERT_EQ(m_table.Config(wxS("QueryString=$filter=Tabella%20eq%20'none'")), 0);
    ASSERT_EQ(m_table.ListEntities(), 0);
    EXPECT_EQ(m_table.GetEntityCount(), 0);
    EXPECT_TRUE(m_table.GetEntityRowKey().empty());
    // With nothing listed, the write is refused with a result code and no request is sent.
    EXPECT_EQ(m_table.UpdateEntity(), kStorageNoCurrentEntity);
}

TEST_F(MyTableOnEmulator, InsertFailsWhenTheKeysExistAndDeleteRemoves)
{
    ASSERT_EQ(m_table.InsertEntity(wxS("p"), wxS("r")), 0);
    // The service's HTTP status (409, conflict) comes back as the result when the keys already
    // exist.
    EXPECT_EQ(m_table.InsertEntity(wxS("p"), wxS("r")), 409);
    ASSERT_EQ(m_table.DeleteEntity(wxS("p"), wxS("r")), 0);
    EXPECT_FALSE(CStoragePeek::Entity(m_tableName, "p", "r").has_value());
    // Reading a missing entity returns 404, and the entity count then drops to 0, so no stale
    // entity stays current.
    EXPECT_EQ(m_table.GetEntity(wxS("p"), wxS("r")), 404);
    EXPECT_EQ(m_table.GetEntityCount(), 0);
}

TEST_F(MyTableOnEmulator, ConditionalWritesFailWhenAnotherWriterChangedTheEntity)
{
    // The entity is written outside MyTable with bloccato 2, then m_table reads it and keeps that
    // version.
    CStoragePeek::Insert(m_tableName, {{"PartitionKey", "p"}, {"RowKey", "r"}, {"bloccato", 2}});
    ASSERT_EQ(m_table.GetEntity(wxS("p"), wxS("r")), 0);

    // A second client on the same table acts as the other writer, and each MyTable keeps its own
    // entity version.
    MyTable other;
    other.SetAccount(wxString(CAzurite::AccountName));
    other.SetAccessKey(wxString(CAzurite::AccountKey));
    other.SetUseHttps(0);
    other.SetSettings(CStorageSettings::FromEnvironment());
    ASSERT_EQ(other.SetTableName(wxString(m_tableName)), 0);
    ASSERT_EQ(other.GetEntity(wxS("p"), wxS("r")), 0);
    EXPECT_EQ(other.AddIntProperty("bloccato", 4), 0);
    // The write by other changes the stored version, so the version m_table read earlier is now
    // out of date.
    ASSERT_EQ(other.UpdateEntity(), 0);

    // Read before the other writer's change: neither write goes through.
    EXPECT_EQ(m_table.AddIntProperty("bloccato", 1), 0);
    // Both conditional writes are refused with kStorageEntityChanged because m_table still holds
    // the older version.
    EXPECT_EQ(m_table.UpdateEntityIfUnchanged(), kStorageEntityChanged);
    EXPECT_EQ(m_table.DeleteEntityIfUnchanged(), kStorageEntityChanged);
    auto entity = CStoragePeek::Entity(m_tableName, "p", "r");
    ASSERT_TRUE(entity.has_value());
    // The other writer's value 4 remains, so neither refused write touched the entity.
    EXPECT_EQ((*entity)["bloccato"], 4);

    // Its own writes keep the client's version current, so it can go on after each of them.
    EXPECT_EQ(other.AddIntProperty("bloccato", 3), 0);
    // The new version returned by this write is kept, which lets the next conditional write
    // succeed; without it, that write would be refused as changed.
    ASSERT_EQ(other.UpdateEntityIfUnchanged(), 0);
    EXPECT_EQ(other.AddIntProperty("bloccato", 1), 0);
    ASSERT_EQ(other.UpdateEntityIfUnchanged(), 0);
    entity = CStoragePeek::Entity(m_tableName, "p", "r");
    ASSERT_TRUE(entity.has_value());
    EXPECT_EQ((*entity)["bloccato"], 1);
    // The delete uses the version from the last update, so it goes through.
    ASSERT_EQ(other.DeleteEntityIfUnchanged(), 0);
    EXPECT_FALSE(CStoragePeek::Entity(m_tableName, "p", "r").has_value());

    // An inserted entity is current with its version, ready for a conditional write.
    EXPECT_EQ(other.AddIntProperty("bloccato", 3), 0);
    // The entity was deleted just before, so this insert does not conflict. The insert makes p/r
    // current with the version the service returned, so no GetEntity is needed before the
    // conditional update.
    ASSERT_EQ(other.InsertEntity(wxS("p"), wxS("r")), 0);
    EXPECT_EQ(other.GetEntityRowKey(), wxS("r"));
    EXPECT_EQ(other.AddIntProperty("bloccato", 4), 0);
    ASSERT_EQ(other.UpdateEntityIfUnchanged(), 0);
    EXPECT_EQ((*CStoragePeek::Entity(m_tableName, "p", "r"))["bloccato"], 4);
}

TEST(MyTable, RefusesWhatTheServiceWouldRefuseWithoutARequest)
{
    MyTable table;
    // RequestCount is a static counter shared by all MyTable objects, and it is compared at the
    // end to show that none of these refusals sent a request.
    const long before = MyTable::RequestCount();
    // With no account and no key set, the call is refused as not configured before anything else
    // is checked.
    EXPECT_EQ(table.QueryTables(), kStorageNotConfigured); // no account, no key
    table.SetAccount(wxS("acct"));
    // Any account and key let the checks move on to the table name.
    table.SetAccessKey(wxS("a2V5"));
    EXPECT_EQ(table.ListEntities(), kStorageBadArgument); // no table name
    EXPECT_EQ(table.SetTableName(wxString()), kStorageBadArgument);
    EXPECT_EQ(table.Config(wxS("Timeout=5")), kStorageBadArgument);
    // A type code of 3 is refused. kEdmInt32 is accepted as a type, but "12x" is then refused
    // because it is not an integer.
    EXPECT_EQ(table.AddProperty(wxS("n"), 3, wxS("v")), kStorageBadArgument);
    EXPECT_EQ(table.AddProperty(wxS("n"), kEdmInt32, wxS("12x")), kStorageBadArgument);
    // Each U+20AC takes 3 UTF-8 bytes, so 400 of them make 1200 bytes.
    wxString tooLong(wxUniChar(0x20AC), 400); // 1200 bytes of UTF-8
    EXPECT_EQ(table.AddStringProperty("long", tooLong), kStorageValueTooLong);
    // 341 × 3 + 2 = 1025 bytes, which is refused.
    wxString fits = wxString(wxUniChar(0x20AC), 341) + wxS("ab"); // 1025 bytes
    EXPECT_EQ(table.AddStringProperty("fits", fits), kStorageValueTooLong);
    fits.RemoveLast(); // 1024 bytes
    // 1024 bytes is still refused.
    EXPECT_EQ(table.AddStringProperty("fits", fits), kStorageValueTooLong);
    fits.RemoveLast(); // 1023 bytes
    // 1023 bytes is accepted, so a value must stay below 1024 UTF-8 bytes.
    EXPECT_EQ(table.AddStringProperty("fits", fits), 0);
    // The value ends at its first zero character, so what follows it does not count.
    wxString zero = wxS("ab") + wxString(wxUniChar(0), 1) + tooLong;
    // Only "ab", 2 bytes, counts toward the limit, so the 1200 bytes after the zero character do
    // not trip it.
    EXPECT_EQ(table.AddStringProperty("zero", zero), 0);
    EXPECT_EQ(MyTable::RequestCount(), before);
}

TEST(MyTable, ListingEventConnectsOnlyForTheProbeTable)
{
    MyTable table;
    // The match is case-sensitive: only the exact uppercase name sets m_bConnected, and the call
    // returns 0 for every name.
    EXPECT_EQ(table.FireTable(wxS("remoteofferkrv")), 0);
    EXPECT_EQ(table.FireTable(wxS("SCAMBIODB")), 0);
    EXPECT_FALSE(table.m_bConnected);
    EXPECT_EQ(table.FireTable(wxS("REMOTEOFFERKRV")), 0);
    EXPECT_TRUE(table.m_bConnected);
}
