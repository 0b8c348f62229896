// A stopped or slow storage gives each manager operation its failure result within the
// operation limit. The emulator is shared by the whole run, so a proxy in front of it stands for
// the stopped peer: it accepts connections and forwards nothing, as a stopped process does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "cloud/cloudmanager.h"
#include "cloudtestenv.h"
#include "support/smalldisk.h"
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
    // The stall limit or, on a busy machine, the operation's deadline ends the first request.
    const wxString failure = m_manager->GetLastFailure();
    EXPECT_TRUE(failure == wxS("the storage did not answer") || failure == wxS("the storage did not answer in time"))
        << failure;
    // Nothing was moved away: the upload stopped before the blob transfer.
    EXPECT_EQ(ReadFileBytes("AHU_Costs3.xlsx"), "workbook");
}

TEST_F(StorageBehindProxies, AnUploadWhoseBlobTransferStallsFailsInTimeAndCleansUp)
{
    WriteFileBytes("AHU_Costs3.xlsx", "workbook");
    // The look at the blob before the upload goes through; the transfer stops.
    CStallProxy transferStalls(CAzurite::BlobEndpoint(), "PUT ");
    CScopedEnv blobEndpoint("VARNHOLT_STORAGE_BLOB_ENDPOINT", transferStalls.Host());
    m_manager = m_env.ConnectedManager();
    const auto start = Clock::now();
    EXPECT_EQ(m_manager->UploadExchange(wxS("Prezzi.mdb"), wxS("PREZZI"), 3, wxS("AHU_Costs3.xlsx"), wxS("2"), true),
              -100);
    // The transfer is bounded by the stall limit (2 s), not the operation's.
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_EQ(m_manager->GetLastFailure(), wxS("the transfer stalled"));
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
    EXPECT_EQ(m_manager->GetLastFailure(), wxS("the storage did not answer in time"));
}

TEST_F(StorageBehindProxies, ADownloadFromAStoppedStorageFailsInTimeAndKeepsTheLocalFile)
{
    std::filesystem::create_directory("Download");
    WriteFileBytes("Download/AHU_Costs3.xlsx", "old workbook");
    m_blobs.Stall();
    const auto start = Clock::now();
    EXPECT_EQ(m_manager->DownloadExchange(wxS("Download\\AHU_Costs3.xlsx"), wxS("123450032"), true), -1);
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_EQ(m_manager->GetLastFailure(), wxS("the transfer stalled"));
    EXPECT_EQ(ReadFileBytes("Download/AHU_Costs3.xlsx"), "old workbook");
    EXPECT_TRUE(std::filesystem::is_empty(GetRunTempDir().utf8_string()));
}

// Large tables on a slow line: each transfer takes longer than the operation limit (2 s here)
// and than the stall limit (4 s) but keeps moving, so it goes through; the requests around it keep
// their own time. The upload is larger than what the sockets on the way can hold, so that its
// progress is the line's.
TEST_F(StorageBehindProxies, TransfersThatKeepMovingOutlastTheOperationLimit)
{
    CScopedEnv stall("VARNHOLT_NET_STALL_SECONDS", "4");
    CScopedEnv operation("VARNHOLT_NET_OPERATION_SECONDS", "2");
    const std::unique_ptr<CCloudManager> manager = m_env.ConnectedManager();
    ASSERT_EQ(manager->GetSettings().Limits.OperationSeconds, 2);
    const auto workbookOf = [](std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>('A' + i % 23);
        return bytes;
    };
    const std::string rowKey = wxString::Format("%05d%03d", m_env.Company(), 3).utf8_string();

    // The company shares a table; the maker fetches it at 256 KiB a second.
    const std::string shared = workbookOf(2 * 1024 * 1024);
    WriteFileBytes("AHU_Costs3.xlsx", shared);
    ASSERT_EQ(manager->UploadExchange(wxS("Prezzi.mdb"), wxS("PREZZI"), 3, wxS("AHU_Costs3.xlsx"), wxS("2"), false), 0);
    std::filesystem::create_directory("Download");
    m_blobs.Drip(256 * 1024);
    auto start = Clock::now();
    EXPECT_EQ(manager->DownloadExchange(wxS("Download\\AHU_Costs3.xlsx"), wxString(rowKey + "3"), true), 0)
        << manager->GetLastFailure();
    EXPECT_GT(SecondsSince(start), 4.0) << "the line was not slow: the test shows nothing";
    EXPECT_TRUE(ReadFileBytes("Download/AHU_Costs3.xlsx") == shared) << "the download is not the workbook";
    EXPECT_TRUE(manager->GetLastFailure().empty());

    // The maker sends a larger one back at 3 MiB a second.
    const std::string answer = workbookOf(16 * 1024 * 1024);
    WriteFileBytes("AHU_Costs3.xlsx", answer);
    m_blobs.DripUp(3 * 1024 * 1024);
    start = Clock::now();
    EXPECT_EQ(manager->UploadExchange(wxS("Prezzi.mdb"), wxS("PREZZI"), 3, wxS("AHU_Costs3.xlsx"), wxS("3"), true), 0)
        << manager->GetLastFailure();
    EXPECT_GT(SecondsSince(start), 4.0) << "the line was not slow: the test shows nothing";
    EXPECT_TRUE(manager->GetLastFailure().empty());
    EXPECT_TRUE(CStoragePeek::Blob("scambiodb", rowKey + "4") == answer) << "the blob is not the workbook";
}

// A download whose workbook finds no room on the disk fails, says why, and keeps the old file.
TEST_F(StorageBehindProxies, ADownloadOntoAFullDiskSaysSo)
{
    const CScratchDir folder;
    CSmallDisk disk(folder.Path(), 64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    const std::string blobName = wxString::Format("%05d%03d7", m_env.Company(), 3).utf8_string();
    WriteFileBytes("upload.xlsx", std::string(256 * 1024, 'w'));
    ASSERT_TRUE(m_manager->UploadBlob(wxS("upload.xlsx"), wxString(blobName), wxS("scambiodb")));
    const std::string target = folder.File("AHU_Costs3.xlsx");
    WriteFileBytes(target, "old workbook");
    disk.Fill();
    EXPECT_FALSE(m_manager->DownloadBlob(wxString::FromUTF8(target), wxString(blobName), wxS("scambiodb")));
    EXPECT_EQ(m_manager->GetLastFailure(), wxS("the disk is full"));
    EXPECT_EQ(ReadFileBytes(target), "old workbook");
}
