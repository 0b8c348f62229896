#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "cloud/cloudmanager.h"
#include "cloudtestenv.h"

using namespace cloudtest;

namespace
{
constexpr bool kMaker = true;
constexpr bool kUser = false;
constexpr int kSlot = 3;

class ExchangeOnEmulator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager = m_env.ConnectedManager();
        std::filesystem::create_directory("Download");
    }

    std::string RowKey(int slot = kSlot) const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%03d", slot);
        return m_env.CompanyCode() + text;
    }

    /// Puts an exchange entity of a slot into the table, as another workstation left it.
    void Seed(int state, int slot = kSlot, const std::string& versione = "5") const
    {
        CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", m_env.CompanyCode()},
                                           {"RowKey", RowKey(slot)},
                                           {"NomeDB", "Prezzi.mdb"},
                                           {"Tabella", "Prezzi camera"},
                                           {"TipoTabella", slot},
                                           {"bloccato", state},
                                           {"versione", versione},
                                           {"blobname", RowKey(slot) + versione},
                                           {"altro", "kept"}});
    }

    std::optional<nlohmann::json> Entity(int slot = kSlot) const
    {
        return CStoragePeek::Entity("SCAMBIODB", m_env.CompanyCode(), RowKey(slot));
    }

    /// Writes the slot's workbook and uploads it.
    int Upload(bool admin, const std::string& versione = "5", const std::string& content = "workbook")
    {
        WriteFileBytes("Download/AHU_Costs3.xlsx", content);
        return m_manager->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi camera"), kSlot,
                                         wxS("Download/AHU_Costs3.xlsx"), wxString(versione), admin);
    }

    CCloudTestEnv m_env;
    std::unique_ptr<CCloudManager> m_manager;
};
} // namespace

TEST_F(ExchangeOnEmulator, UploadFollowsTheLockStates)
{
    struct Case
    {
        std::optional<int> from; // no value: the slot has no entity
        bool admin;
        int result;
        std::optional<int> to; // no value: the slot has no entity afterwards
    };
    const Case cases[] = {
        {std::nullopt, kMaker, 0, 1}, {std::nullopt, kUser, 0, 4}, {2, kMaker, 0, 1},    {3, kUser, 0, 4},
        {0, kMaker, -300, 0},         {1, kMaker, -300, 1},        {3, kMaker, -300, 3}, {4, kMaker, -300, 4},
        {0, kUser, -300, 0},          {1, kUser, -300, 1},         {2, kUser, -300, 2},  {4, kUser, -300, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << (c.from ? std::to_string(*c.from) : "none") << ", admin "
                                        << c.admin);
        m_manager->SetCompany(m_env.Company());
        if (c.from)
            Seed(*c.from);
        EXPECT_EQ(Upload(c.admin, "5", "book " + std::to_string(c.from.value_or(-1))), c.result);
        const auto entity = Entity();
        ASSERT_TRUE(entity.has_value());
        EXPECT_EQ((*entity)["bloccato"], *c.to);
        if (c.result == 0)
        {
            EXPECT_EQ((*entity)["versione"], "6");
            EXPECT_EQ((*entity)["blobname"], RowKey() + "6");
            EXPECT_EQ((*entity)["TipoTabella"], kSlot);
            EXPECT_EQ((*entity)["NomeDB"], "Prezzi.mdb");
            EXPECT_EQ((*entity)["Tabella"], "Prezzi camera");
            EXPECT_EQ((*entity)["nomefile"], "Download/AHU_Costs3.xlsx");
            EXPECT_EQ(CStoragePeek::Blob("scambiodb", RowKey() + "6"), "book " + std::to_string(c.from.value_or(-1)));
            EXPECT_FALSE(std::filesystem::exists("Download/AHU_Costs3.xlsx"));
            if (c.from)
            {
                EXPECT_EQ((*entity)["altro"], "kept");
            }
        }
        else
        {
            EXPECT_EQ((*entity)["versione"], "5");
            EXPECT_EQ(ReadFileBytes("Download/AHU_Costs3.xlsx"), "book " + std::to_string(*c.from));
        }
        RemoveEntity("SCAMBIODB", m_env.CompanyCode(), RowKey());
    }
}

TEST_F(ExchangeOnEmulator, UploadCountsTheVersionOnFromTheGivenText)
{
    struct Case
    {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {{"", "1"}, {"7", "8"}, {"-1", "0"}, {"-100", "-99"}, {"abc", "1"}, {"12abc", "13"}};
    int slot = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        WriteFileBytes("book.xlsx", c.given);
        ASSERT_EQ(m_manager->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi"), slot, wxS("book.xlsx"),
                                            wxString::FromUTF8(c.given), kUser),
                  0);
        const auto entity = Entity(slot);
        ASSERT_TRUE(entity.has_value());
        EXPECT_EQ((*entity)["versione"], c.stored);
        EXPECT_EQ((*entity)["blobname"], RowKey(slot) + c.stored);
        EXPECT_EQ(RowKey(slot).size(), m_env.CompanyCode().size() + 3);
        EXPECT_EQ(CStoragePeek::Blob("scambiodb", RowKey(slot) + c.stored), std::string(c.given));
        ++slot;
    }
}

TEST_F(ExchangeOnEmulator, FailedBlobUploadDeletesOnlyTheSlotsEntity)
{
    struct Case
    {
        std::optional<int> from;
        bool admin;
    };
    const Case cases[] = {{2, kMaker}, {3, kUser}, {std::nullopt, kMaker}, {std::nullopt, kUser}};
    Seed(4, 7); // another slot of the company
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << (c.from ? std::to_string(*c.from) : "none"));
        if (c.from)
            Seed(*c.from);
        std::filesystem::remove("Download/AHU_Costs3.xlsx");
        EXPECT_EQ(m_manager->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi camera"), kSlot,
                                            wxS("Download/AHU_Costs3.xlsx"), wxS("5"), c.admin),
                  -100);
        EXPECT_FALSE(Entity().has_value());
        const auto other = Entity(7);
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ((*other)["bloccato"], 4);
    }
    // With no entity left, the next upload starts the slot afresh.
    EXPECT_EQ(Upload(kUser, "-100"), 0);
    EXPECT_EQ((*Entity())["versione"], "-99");
}

TEST_F(ExchangeOnEmulator, WithoutCompanyCodeOrConnectionNothingIsSent)
{
    WriteFileBytes("Download/AHU_Costs3.xlsx", "book");
    m_manager->m_strCompanyCode.clear();
    long before = MyTable::RequestCount();
    EXPECT_EQ(m_manager->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi"), 1, wxS("Download/AHU_Costs3.xlsx"), wxS("1"),
                                        kUser),
              -1);
    EXPECT_EQ(MyTable::RequestCount(), before);

    CCloudManager offline; // never started: not connected
    offline.SetCompany(m_env.Company());
    before = MyTable::RequestCount();
    EXPECT_EQ(
        offline.UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi"), 1, wxS("Download/AHU_Costs3.xlsx"), wxS("1"), kUser),
        -2);
    EXPECT_EQ(offline.DownloadExchange(wxS("Download/AHU_Costs3.xlsx"), wxString(RowKey(1) + "1"), kUser), -1);
    EXPECT_EQ(MyTable::RequestCount(), before);
    EXPECT_EQ(ReadFileBytes("Download/AHU_Costs3.xlsx"), "book");
}

TEST_F(ExchangeOnEmulator, DownloadLocksTheSlotForTheSideThatFetched)
{
    struct Case
    {
        int from;
        bool admin;
        int to;
    };
    // The state is not tested: the callers fetch only what waits for them.
    const Case cases[] = {{4, kMaker, 2}, {0, kUser, 3}, {1, kMaker, 2}, {2, kUser, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.from << ", admin " << c.admin);
        Seed(c.from);
        WriteFileBytes("up.xlsx", "version five");
        ASSERT_TRUE(m_manager->UploadBlob(wxS("up.xlsx"), wxString(RowKey() + "5"), wxS("scambiodb")));
        WriteFileBytes("Download/AHU_Costs3.xlsx", "stale");
        EXPECT_EQ(m_manager->DownloadExchange(wxS("Download\\AHU_Costs3.xlsx"), wxString(RowKey() + "5"), c.admin), 0);
        EXPECT_EQ(ReadFileBytes("Download/AHU_Costs3.xlsx"), "version five");
        const auto entity = Entity();
        ASSERT_TRUE(entity.has_value());
        EXPECT_EQ((*entity)["bloccato"], c.to);
        EXPECT_EQ((*entity)["versione"], "5");
        EXPECT_EQ((*entity)["altro"], "kept");
        RemoveEntity("SCAMBIODB", m_env.CompanyCode(), RowKey());
    }
}

TEST_F(ExchangeOnEmulator, DownloadFailsForUnknownBlobsAndWithoutCompanyCode)
{
    Seed(4);
    WriteFileBytes("Download/AHU_Costs3.xlsx", "local");
    // No such blob: nothing fetched, nothing changed.
    EXPECT_EQ(m_manager->DownloadExchange(wxS("Download/AHU_Costs3.xlsx"), wxString(RowKey() + "77"), kMaker), -1);
    EXPECT_EQ(ReadFileBytes("Download/AHU_Costs3.xlsx"), "local");

    // A blob that no entity names: the file is fetched, no entity changes.
    WriteFileBytes("up.xlsx", "orphan");
    ASSERT_TRUE(m_manager->UploadBlob(wxS("up.xlsx"), wxString(RowKey() + "9"), wxS("scambiodb")));
    EXPECT_EQ(m_manager->DownloadExchange(wxS("Download/AHU_Costs3.xlsx"), wxString(RowKey() + "9"), kMaker), -1);
    EXPECT_EQ(ReadFileBytes("Download/AHU_Costs3.xlsx"), "orphan");
    EXPECT_EQ((*Entity())["bloccato"], 4);

    // Without a company code the blob still comes down, but the table is not touched.
    WriteFileBytes("up.xlsx", "version five");
    ASSERT_TRUE(m_manager->UploadBlob(wxS("up.xlsx"), wxString(RowKey() + "5"), wxS("scambiodb")));
    m_manager->m_strCompanyCode.clear();
    EXPECT_EQ(m_manager->DownloadExchange(wxS("Download/AHU_Costs3.xlsx"), wxString(RowKey() + "5"), kMaker), -1);
    EXPECT_EQ(ReadFileBytes("Download/AHU_Costs3.xlsx"), "version five");
    EXPECT_EQ((*Entity())["bloccato"], 4);
}

TEST_F(ExchangeOnEmulator, WholeCycleBetweenACompanyAndTheMaker)
{
    auto maker = m_env.ConnectedManager();
    CCloudManager& user = *m_manager;

    // Nothing waits anywhere yet.
    EXPECT_EQ(maker->GetRemoteVersion(wxString(), true, kMaker), wxS("0"));
    EXPECT_EQ(user.GetLockState(wxS("Prezzi.mdb")), -100);
    EXPECT_EQ(user.GetTableVersion(wxS("Prezzi camera"), false), -100);

    // The company uploads its first version: no entity -> 4.
    EXPECT_EQ(Upload(kUser,
                     wxString::Format(wxS("%d"), user.GetTableVersion(wxS("Prezzi camera"), false)).utf8_string(),
                     "company v1"),
              0);
    EXPECT_EQ(user.GetLockState(wxS("Prezzi.mdb")), 4);
    EXPECT_EQ(user.GetTableVersion(wxS("Prezzi camera"), false), -99);
    EXPECT_EQ(maker->GetRemoteVersion(wxString(), true, kMaker), wxS("-100"));
    EXPECT_EQ(user.GetRemoteVersion(wxString(), true, kUser), wxS("0"));
    const wxString waiting = maker->GetRemoteVersion(wxString(RowKey()), false, kMaker);
    EXPECT_EQ(waiting, wxS("-99"));

    // The maker may not upload over a shared slot; it downloads first: 4 -> 2.
    EXPECT_EQ(maker->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi camera"), kSlot, wxS("Download/AHU_Costs3.xlsx"),
                                    wxS("-99"), kMaker),
              -300);
    std::filesystem::remove("Download/AHU_Costs3.xlsx");
    EXPECT_EQ(maker->DownloadExchange(wxS("Download\\AHU_Costs3.xlsx"), wxString(RowKey()) + waiting, kMaker), 0);
    EXPECT_EQ(ReadFileBytes("Download/AHU_Costs3.xlsx"), "company v1");
    EXPECT_EQ(maker->GetLockState(wxS("Prezzi.mdb")), 2);
    EXPECT_EQ(maker->GetRemoteVersion(wxString(), true, kMaker), wxS("0"));

    // The company may not upload while the maker holds the slot.
    EXPECT_EQ(Upload(kUser, "-99"), -300);

    // The maker uploads its version: 2 -> 1.
    const int version = maker->GetTableVersion(wxS("Prezzi camera"), false);
    WriteFileBytes("Download/AHU_Costs3.xlsx", "maker v2");
    EXPECT_EQ(maker->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi camera"), kSlot, wxS("Download/AHU_Costs3.xlsx"),
                                    wxString::Format(wxS("%d"), version), kMaker),
              0);
    EXPECT_EQ(user.GetLockState(wxS("Prezzi.mdb")), 1);
    EXPECT_EQ(user.GetTableVersion(wxS("Prezzi.mdb"), true), -98);
    EXPECT_EQ(CStoragePeek::Blob("scambiodb", RowKey() + "-98"), std::string("maker v2"));
    // State 1 waits for nobody, and the company's upload is refused.
    EXPECT_EQ(user.GetRemoteVersion(wxString(), true, kUser), wxS("0"));
    EXPECT_EQ(Upload(kUser, "-98"), -300);
}

TEST_F(ExchangeOnEmulator, SlotWithEntitiesInSeveralStatesIsWrittenThroughTheOneInTheLockState)
{
    // Another writer left a second entity of the slot under a key of its own.
    CStoragePeek::Insert(
        "SCAMBIODB",
        {{"PartitionKey", m_env.CompanyCode()}, {"RowKey", RowKey() + "b"}, {"TipoTabella", kSlot}, {"bloccato", 4}});
    Seed(2);
    EXPECT_EQ(Upload(kMaker), 0);
    EXPECT_EQ((*Entity())["bloccato"], 1);
    const auto other = CStoragePeek::Entity("SCAMBIODB", m_env.CompanyCode(), RowKey() + "b");
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ((*other)["bloccato"], 4);
    // The company finds no entity of its lock state (3) among them and is refused.
    EXPECT_EQ(Upload(kUser, "6"), -300);
}
