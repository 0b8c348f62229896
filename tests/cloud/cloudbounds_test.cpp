// A stopped or slow storage gives each manager operation its failure result within the
// operation limit. The emulator is shared by the whole run, so a proxy in front of it stands for
// the stopped peer: it accepts connections and forwards nothing, as a stopped process does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "cloud/cloudmanager.h"
#include "cloudtestenv.h"
#include "support/stallproxy.h"

using namespace cloudtest;

namespace
{
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// A manager connected through proxies, with limits lowered through the settings: a stall is
/// noticed after 2 s and an operation may take 4 s in all.
class StorageBehindProxies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager = m_env.ConnectedManager();
        ASSERT_TRUE(m_manager->m_table.m_bConnected);
        ASSERT_EQ(m_manager->GetSettings().Limits.OperationSeconds, 4);
    }

    CCloudTestEnv m_env;
    CStallProxy m_tables{CAzurite::TableEndpoint()};
    CStallProxy m_blobs{CAzurite::BlobEndpoint()};
    CScopedEnv m_tableEndpoint{"VARNHOLT_STORAGE_TABLE_ENDPOINT", m_tables.Host()};
    CScopedEnv m_blobEndpoint{"VARNHOLT_STORAGE_BLOB_ENDPOINT", m_blobs.Host()};
    CScopedEnv m_stall{"VARNHOLT_NET_STALL_SECONDS", "2"};
    CScopedEnv m_operation{"VARNHOLT_NET_OPERATION_SECONDS", "4"};
    std::unique_ptr<CCloudManager> m_manager;
};
} // namespace

TEST_F(StorageBehindProxies, AnExchangeUploadToAStoppedStorageFailsWithinTheOperationLimit)
{
    WriteFileBytes("AHU_Costs3.xlsx", "workbook");
    m_tables.Stall();
    m_blobs.Stall();
    const auto start = Clock::now();
    const int result =
        m_manager->UploadExchange(wxS("Prezzi.mdb"), wxS("PREZZI"), 3, wxS("AHU_Costs3.xlsx"), wxS("2"), true);
    const double took = SecondsSince(start);
    EXPECT_EQ(result, -100);
    EXPECT_LT(took, 7.0) << "four chained requests must share one deadline";
    // Nothing was moved away: the upload stopped before the blob transfer.
    EXPECT_EQ(ReadFileBytes("AHU_Costs3.xlsx"), "workbook");
}

TEST_F(StorageBehindProxies, AnUploadWhoseBlobTransferStallsFailsInTimeAndCleansUp)
{
    WriteFileBytes("AHU_Costs3.xlsx", "workbook");
    m_blobs.Stall();
    const auto start = Clock::now();
    EXPECT_EQ(m_manager->UploadExchange(wxS("Prezzi.mdb"), wxS("PREZZI"), 3, wxS("AHU_Costs3.xlsx"), wxS("2"), true),
              -100);
    EXPECT_LT(SecondsSince(start), 7.0);
    // The clean-up had time of its own: the entity the upload wrote is gone again.
    const std::string rowKey = wxString::Format("%05d%03d", m_env.Company(), 3).utf8_string();
    EXPECT_FALSE(CStoragePeek::Entity("SCAMBIODB", m_env.CompanyCode(), rowKey).has_value());
}

TEST_F(StorageBehindProxies, AQueryAgainstADrippingServerEndsAtTheOperationLimit)
{
    // An answer whose body trickles in never trips the stall limit; only the
    // operation's deadline ends the wait.
    m_tables.Drip(10);
    const auto start = Clock::now();
    EXPECT_EQ(m_manager->GetLockState(wxS("Prezzi.mdb")), -100);
    EXPECT_LT(SecondsSince(start), 7.0);
}

TEST_F(StorageBehindProxies, ADownloadFromAStoppedStorageFailsInTimeAndKeepsTheLocalFile)
{
    std::filesystem::create_directory("Download");
    WriteFileBytes("Download/AHU_Costs3.xlsx", "old workbook");
    m_blobs.Stall();
    const auto start = Clock::now();
    EXPECT_EQ(m_manager->DownloadExchange(wxS("Download\\AHU_Costs3.xlsx"), wxS("123450032"), true), -1);
    EXPECT_LT(SecondsSince(start), 7.0);
    EXPECT_EQ(ReadFileBytes("Download/AHU_Costs3.xlsx"), "old workbook");
    EXPECT_TRUE(std::filesystem::is_empty(GetRunTempDir().utf8_string()));
}
