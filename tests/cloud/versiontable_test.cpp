#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "cloud/cloudmanager.h"
#include "cloudtestenv.h"

using namespace cloudtest;

namespace
{
/// Version publishing makes its own HTTPS client, so these tests reach the emulator through
/// the TLS front.
class VersionTableOverHttps : public ::testing::Test
{
protected:
    void SetUp() override { m_manager = m_env.ConnectedManager(); }

    std::optional<nlohmann::json> Entity(const std::string& rowKey) const
    {
        return CStoragePeek::Entity("VERSIONIDB", m_env.CompanyCode(), rowKey);
    }

    CCloudTestEnv m_env;
    CHttpsFront m_front{m_env.Scratch().Path()};
    std::unique_ptr<CCloudManager> m_manager;
};

/// Seconds between a stored "YYYY-MM-DDTHH:MM:SS..." UTC time stamp and now.
long long SecondsFromNow(const std::string& stamp)
{
    std::tm fields{};
    if (!strptime(stamp.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &fields))
        return 1000000;
    return std::llabs(static_cast<long long>(timegm(&fields) - std::time(nullptr)));
}
} // namespace

TEST_F(VersionTableOverHttps, FirstPublicationCreatesTheEntityAndLaterOnesOverwriteIt)
{
    setenv("TZ", "XXX-1", 1); // one hour ahead of UTC: the stored time is still UTC
    ASSERT_TRUE(m_manager->PublishDbVersion(wxS("Prezzi.mdb"), wxS("3"), wxS("cs&1"), wxS(""), wxS("p 1")));
    auto entity = Entity("0001");
    ASSERT_TRUE(entity.has_value());
    EXPECT_EQ((*entity)["Db"], "Prezzi.mdb");
    EXPECT_EQ((*entity)["versione"], "3");
    EXPECT_EQ((*entity)["blobCS"], "cs&1");  // no replacement in this table
    EXPECT_EQ((*entity)["blobCamereM"], ""); // an empty text is written
    EXPECT_EQ((*entity)["blobPrezzi"], "p 1");
    EXPECT_EQ((*entity)["data@odata.type"], "Edm.DateTime");
    EXPECT_LE(SecondsFromNow((*entity)["data"].get<std::string>()), 60);
    EXPECT_EQ(m_manager->ReadDbVersion(wxS("Prezzi.mdb")), wxS("3"));

    ASSERT_TRUE(m_manager->PublishDbVersion(wxS("Prezzi.mdb"), wxS("4"), wxS("b2"), wxS("b3"), wxS("b1")));
    entity = Entity("0001");
    ASSERT_TRUE(entity.has_value());
    EXPECT_EQ((*entity)["versione"], "4");
    EXPECT_EQ((*entity)["blobCS"], "b2");
    EXPECT_EQ((*entity)["blobCamereM"], "b3");
    EXPECT_EQ((*entity)["blobPrezzi"], "b1");
    EXPECT_EQ(CStoragePeek::Query("VERSIONIDB", "PartitionKey eq '" + m_env.CompanyCode() + "'").size(), 1u);
    EXPECT_EQ(m_manager->ReadDbVersion(wxS("Prezzi.mdb")), wxS("4"));
}

TEST_F(VersionTableOverHttps, SecondDatabaseGetsAKeyOfItsOwn)
{
    ASSERT_TRUE(m_manager->PublishDbVersion(wxS("Prezzi.mdb"), wxS("3"), wxS("a"), wxS("b"), wxS("c")));
    ASSERT_TRUE(m_manager->PublishDbVersion(wxS("Macchine.mdb"), wxS("8"), wxS("x"), wxS("y"), wxS("z")));
    ASSERT_TRUE(m_manager->PublishDbVersion(wxS("Macchine.mdb"), wxS("9"), wxS("x"), wxS("y"), wxS("z")));

    const auto prices = Entity("0001");
    ASSERT_TRUE(prices.has_value());
    EXPECT_EQ((*prices)["Db"], "Prezzi.mdb");
    EXPECT_EQ((*prices)["versione"], "3");
    const auto machines = Entity("0002");
    ASSERT_TRUE(machines.has_value());
    EXPECT_EQ((*machines)["Db"], "Macchine.mdb");
    EXPECT_EQ((*machines)["versione"], "9");
    EXPECT_EQ(m_manager->ReadDbVersion(wxS("Prezzi.mdb")), wxS("3"));
    EXPECT_EQ(m_manager->ReadDbVersion(wxS("Macchine.mdb")), wxS("9"));
}

TEST_F(VersionTableOverHttps, ReaderTakesTheLargestKeyOfTheDatabase)
{
    const std::string pk = m_env.CompanyCode();
    CStoragePeek::Insert("VERSIONIDB",
                         {{"PartitionKey", pk}, {"RowKey", "0002"}, {"Db", "Prezzi.mdb"}, {"versione", "20"}});
    CStoragePeek::Insert("VERSIONIDB",
                         {{"PartitionKey", pk}, {"RowKey", "0001"}, {"Db", "Prezzi.mdb"}, {"versione", "10"}});
    CStoragePeek::Insert("VERSIONIDB", {{"PartitionKey", pk}, {"RowKey", "0009"}, {"Db", "Macchine.mdb"}});
    EXPECT_EQ(m_manager->ReadDbVersion(wxS("Prezzi.mdb")), wxS("20"));
    EXPECT_EQ(m_manager->ReadDbVersion(wxS("Macchine.mdb")), wxS("-")); // no versione
    EXPECT_EQ(m_manager->ReadDbVersion(wxS("Other.mdb")), wxS("-"));    // no entity

    // Publishing writes the entity that the reader reads.
    ASSERT_TRUE(m_manager->PublishDbVersion(wxS("Prezzi.mdb"), wxS("21"), wxS("a"), wxS("b"), wxS("c")));
    EXPECT_EQ((*Entity("0002"))["versione"], "21");
    EXPECT_EQ((*Entity("0001"))["versione"], "10");
    EXPECT_EQ(m_manager->ReadDbVersion(wxS("Prezzi.mdb")), wxS("21"));
    // A new database lands after the largest key of the partition.
    ASSERT_TRUE(m_manager->PublishDbVersion(wxS("Other.mdb"), wxS("1"), wxS("a"), wxS("b"), wxS("c")));
    EXPECT_EQ((*Entity("0010"))["Db"], "Other.mdb");
}

TEST(VersionTable, PublishingNeedsTheHttpsStorageEvenWhenTheSettingsAskForHttp)
{
    // VARNHOLT_STORAGE_USE_HTTPS=0 (set for the bare emulator) lets the start-up connect in the
    // clear, but the publishing client keeps HTTPS and so fails.
    CCloudTestEnv env;
    auto manager = env.ConnectedManager();
    ASSERT_EQ(manager->m_table.GetUseHttps(), 0);
    EXPECT_FALSE(manager->PublishDbVersion(wxS("Prezzi.mdb"), wxS("1"), wxS("a"), wxS("b"), wxS("c")));
    EXPECT_FALSE(CStoragePeek::Entity("VERSIONIDB", env.CompanyCode(), "0001").has_value());
}
