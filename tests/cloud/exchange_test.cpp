#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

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

    /// An entity's keys and properties, without what the service changes on every write.
    static nlohmann::json Content(nlohmann::json entity)
    {
        for (auto it = entity.begin(); it != entity.end();)
        {
            if (it.key().rfind("odata.", 0) == 0 || it.key().rfind("Timestamp", 0) == 0)
                it = entity.erase(it);
            else
                ++it;
        }
        return entity;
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

// An upload replaces the version the uploader's database holds: a slot that holds another version
// (a newer one that this workstation never imported) is refused, and nothing is written.
TEST_F(ExchangeOnEmulator, UploadOverAVersionTheDatabaseDoesNotHoldIsRefused)
{
    struct Case
    {
        const char* stored;
        const char* held;
        int result;
    };
    const Case cases[] = {{"8", "5", -300}, {"8", "9", -300}, {"8", "8", 0}, {"0", "5", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", held " << c.held);
        m_manager->SetCompany(m_env.Company());
        Seed(3, kSlot, c.stored);
        const auto before = Entity();
        EXPECT_EQ(Upload(kUser, c.held, "stale"), c.result);
        const auto after = Entity();
        ASSERT_TRUE(after.has_value());
        if (c.result == 0)
        {
            EXPECT_EQ((*after)["bloccato"], 4);
        }
        else
        {
            EXPECT_EQ(Content(*after), Content(*before));
            EXPECT_NE(m_manager->GetLastFailure().Find(wxString::FromUTF8(std::string("version ") + c.stored)),
                      wxNOT_FOUND)
                << m_manager->GetLastFailure();
            for (const char* version : {"6", "9", "10"})
                EXPECT_FALSE(CStoragePeek::Blob("scambiodb", RowKey() + version).has_value()) << version;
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

TEST_F(ExchangeOnEmulator, FailedBlobUploadLeavesAnExistingEntityAsItWasAndRemovesOnlyItsOwn)
{
    struct Case
    {
        const char* name;
        std::optional<nlohmann::json> before; // the slot's entity before the upload, if any
        bool admin;
    };
    const nlohmann::json keys = {{"PartitionKey", m_env.CompanyCode()}, {"RowKey", RowKey()}};
    const Case cases[] = {
        {"locked by the maker", std::nullopt, kMaker}, {"in use by the company", std::nullopt, kUser},
        {"left without state", keys, kMaker},          {"no entity, maker", std::nullopt, kMaker},
        {"no entity, user", std::nullopt, kUser},
    };
    Seed(4, 7); // another slot of the company
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.before)
            CStoragePeek::Insert("SCAMBIODB", *c.before);
        else if (std::string(c.name).rfind("no entity", 0) != 0)
            Seed(c.admin ? 2 : 3, kSlot, "12");
        const auto before = Entity();
        std::filesystem::remove("Download/AHU_Costs3.xlsx"); // the blob upload fails
        EXPECT_EQ(m_manager->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi camera"), kSlot,
                                            wxS("Download/AHU_Costs3.xlsx"), wxS("12"), c.admin),
                  -100);
        const auto after = Entity();
        ASSERT_EQ(after.has_value(), before.has_value());
        if (before)
        {
            EXPECT_EQ(Content(*after), Content(*before));
        }
        const auto other = Entity(7);
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ((*other)["bloccato"], 4);
        // The side that holds the slot can upload again, and the version counts on from 12.
        if (before && before->contains("bloccato"))
        {
            EXPECT_EQ(Upload(c.admin, "12"), 0);
            EXPECT_EQ((*Entity())["versione"], "13");
        }
        RemoveEntity("SCAMBIODB", m_env.CompanyCode(), RowKey());
    }
}

TEST_F(ExchangeOnEmulator, EntityOfTheSlotsKeyWithoutStateIsFreeForEitherSide)
{
    // What an upload cut off after its first write used to leave: queries by slot and state do
    // not see it, yet its key blocked every later upload of the slot.
    struct Case
    {
        const char* name;
        nlohmann::json extra;
        bool admin;
        int to;
    };
    const Case cases[] = {
        {"keys only, maker", nlohmann::json::object(), kMaker, 1},
        {"keys only, user", nlohmann::json::object(), kUser, 4},
        {"slot without state, maker", {{"TipoTabella", kSlot}}, kMaker, 1},
        {"slot without state, user", {{"TipoTabella", kSlot}, {"altro", "kept"}}, kUser, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nlohmann::json left = c.extra;
        left["PartitionKey"] = m_env.CompanyCode();
        left["RowKey"] = RowKey();
        CStoragePeek::Insert("SCAMBIODB", left);
        EXPECT_EQ(Upload(c.admin, "-100", c.name), 0);
        const auto entity = Entity();
        ASSERT_TRUE(entity.has_value());
        EXPECT_EQ((*entity)["bloccato"], c.to);
        EXPECT_EQ((*entity)["TipoTabella"], kSlot);
        EXPECT_EQ((*entity)["versione"], "-99");
        EXPECT_EQ(CStoragePeek::Blob("scambiodb", RowKey() + "-99"), std::string(c.name));
        if (c.extra.contains("altro"))
        {
            EXPECT_EQ((*entity)["altro"], "kept");
        }
        RemoveEntity("SCAMBIODB", m_env.CompanyCode(), RowKey());
    }
}

TEST_F(ExchangeOnEmulator, FirstUploadCutOffBeforeItsLastWriteLeavesASlotItsSideCanUse)
{
    // The company's first upload of the slot is held just before its final write, which is where
    // a killed process or a lost connection would leave it.
    CHoldingProxy proxy(m_env.Scratch().Path(), "MERGE", 1);
    auto cutOff = m_env.ConnectedManager();
    proxy.Bypass();
    WriteFileBytes("first.xlsx", "first try");
    int cutOffResult = 0;
    std::thread upload([&] {
        cutOffResult = cutOff->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi camera"), kSlot, wxS("first.xlsx"),
                                              wxS("-100"), kUser);
    });
    const bool held = proxy.WaitUntilHeld();
    EXPECT_TRUE(held);
    if (held)
    {
        // What the slot holds at this point is whole: the slot, its state and its version.
        const auto left = Entity();
        ASSERT_TRUE(left.has_value());
        EXPECT_EQ((*left)["bloccato"], 3);
        EXPECT_EQ((*left)["TipoTabella"], kSlot);
        EXPECT_EQ((*left)["versione"], "-100");
        EXPECT_EQ((*left)["Tabella"], "Prezzi camera");
        // Both sides see the slot in use; the company's next upload goes through and its version
        // counts on as if the first had never started.
        EXPECT_EQ(m_manager->GetLockState(wxS("Prezzi.mdb")), 3);
        EXPECT_EQ(Upload(kMaker, "-100"), -300);
        const int version = m_manager->GetTableVersion(wxS("Prezzi camera"), false);
        EXPECT_EQ(version, -100);
        EXPECT_EQ(Upload(kUser, std::to_string(version), "second try"), 0);
    }
    proxy.Release();
    upload.join();
    // The held write finds the entity changed and writes nothing.
    EXPECT_EQ(cutOffResult, -300);
    const auto entity = Entity();
    ASSERT_TRUE(entity.has_value());
    EXPECT_EQ((*entity)["bloccato"], 4);
    EXPECT_EQ((*entity)["versione"], "-99");
    EXPECT_EQ(CStoragePeek::Blob("scambiodb", RowKey() + "-99"), std::string("second try"));
}

TEST_F(ExchangeOnEmulator, TwoWorkstationsUploadingOneSlotAtOnceWriteOnlyOneVersion)
{
    struct Case
    {
        const char* name;
        int heldMerge;    // the first workstation's write that waits while the second uploads
        bool secondSends; // false: the second one's workbook is missing, its transfer fails
        int secondResult;
    };
    const Case cases[] = {
        {"held when taking the entity", 1, true, 0},
        {"held at the final write", 2, true, 0},
        {"held when taking the entity, the other's transfer fails", 1, false, -100},
        {"held at the final write, the other's transfer fails", 2, false, -100},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Seed(2);
        const std::string folder = m_env.Scratch().Path() + "/proxy" + std::to_string(++round);
        std::filesystem::create_directory(folder);
        CHoldingProxy proxy(folder, "MERGE", c.heldMerge);
        auto first = m_env.ConnectedManager();
        proxy.Bypass();
        auto second = m_env.ConnectedManager();
        WriteFileBytes("first.xlsx", "first maker");
        std::filesystem::remove("second.xlsx");
        if (c.secondSends)
            WriteFileBytes("second.xlsx", "second maker");
        int firstResult = 0;
        std::thread upload([&] {
            firstResult = first->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi camera"), kSlot, wxS("first.xlsx"),
                                                wxS("5"), kMaker);
        });
        const bool held = proxy.WaitUntilHeld();
        EXPECT_TRUE(held);
        if (held)
        {
            EXPECT_EQ(second->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi camera"), kSlot, wxS("second.xlsx"),
                                             wxS("5"), kMaker),
                      c.secondResult);
        }
        proxy.Release();
        upload.join();
        EXPECT_EQ(firstResult, -300);
        EXPECT_EQ(first->GetLastFailure(), wxS("another workstation changed the table meanwhile"));
        const auto entity = Entity();
        ASSERT_TRUE(entity.has_value());
        EXPECT_EQ((*entity)["altro"], "kept");
        if (c.secondSends)
        {
            EXPECT_EQ((*entity)["bloccato"], 1);
            EXPECT_EQ((*entity)["versione"], "6");
            EXPECT_EQ((*entity)["nomefile"], "second.xlsx");
            EXPECT_EQ(CStoragePeek::Blob("scambiodb", RowKey() + "6"), std::string("second maker"));
        }
        else
        {
            // Nobody was told the upload succeeded, and nobody's workbook is left: the first
            // one's blob, stored before its final write was refused, is removed again.
            EXPECT_EQ((*entity)["bloccato"], 2);
            EXPECT_EQ((*entity)["versione"], "5");
            EXPECT_EQ((*entity)["blobname"], RowKey() + "5");
            EXPECT_EQ(CStoragePeek::Blob("scambiodb", RowKey() + "6"), std::nullopt);
        }
        RemoveEntity("SCAMBIODB", m_env.CompanyCode(), RowKey());
        RemoveBlob("scambiodb", RowKey() + "6");
    }
}

TEST_F(ExchangeOnEmulator, ATransferThatLandsAfterAnotherWorkstationsUploadStoresNothing)
{
    // The first workstation's workbook is on a slow way (a slow line, or a front that holds it)
    // while a second one uploads the slot and is told it succeeded. The service checks what the
    // slow transfer may replace when its body has arrived, so a head that reached it earlier
    // gains nothing. A blob that an earlier attempt left under the name blocks neither.
    struct Case
    {
        const char* name;
        CHoldingProxy::Hold hold;
        bool leftover;
    };
    const Case cases[] = {
        {"held before it reached the storage", CHoldingProxy::Hold::Whole, false},
        {"body held after its head reached the storage", CHoldingProxy::Hold::Body, false},
        {"held, over a blob an earlier attempt left", CHoldingProxy::Hold::Whole, true},
        {"body held, over a blob an earlier attempt left", CHoldingProxy::Hold::Body, true},
    };
    // The held transfer must outlast the other upload without counting as stalled.
    CScopedEnv stall("VARNHOLT_NET_STALL_SECONDS", "45");
    int slot = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Seed(2, slot);
        if (c.leftover)
        {
            WriteFileBytes("left.xlsx", "left over");
            ASSERT_TRUE(m_manager->UploadBlob(wxS("left.xlsx"), wxString(RowKey(slot) + "6"), wxS("scambiodb")));
        }
        const std::string folder = m_env.Scratch().Path() + "/blobproxy" + std::to_string(slot);
        std::filesystem::create_directory(folder);
        CHoldingProxy proxy(folder, "PUT", 1, CHoldingProxy::Service::Blob, c.hold);
        auto first = m_env.ConnectedManager();
        proxy.Bypass();
        auto second = m_env.ConnectedManager();
        WriteFileBytes("first.xlsx", "first maker's prices");
        WriteFileBytes("second.xlsx", "second maker's prices");
        int firstResult = 0;
        std::thread upload([&] {
            firstResult = first->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi camera"), slot, wxS("first.xlsx"),
                                                wxS("5"), kMaker);
        });
        const bool held = proxy.WaitUntilHeld();
        EXPECT_TRUE(held);
        if (held)
        {
            EXPECT_EQ(second->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi camera"), slot, wxS("second.xlsx"),
                                             wxS("5"), kMaker),
                      0);
        }
        proxy.Release();
        upload.join();
        EXPECT_EQ(firstResult, -300);
        EXPECT_EQ(first->GetLastFailure(), wxS("another workstation uploaded the table meanwhile"));
        const auto entity = Entity(slot);
        ASSERT_TRUE(entity.has_value());
        EXPECT_EQ((*entity)["bloccato"], 1);
        EXPECT_EQ((*entity)["versione"], "6");
        EXPECT_EQ((*entity)["blobname"], RowKey(slot) + "6");
        EXPECT_EQ((*entity)["nomefile"], "second.xlsx");
        EXPECT_EQ(CStoragePeek::Blob("scambiodb", RowKey(slot) + "6"), std::string("second maker's prices"));
        ++slot;
    }
}

TEST_F(ExchangeOnEmulator, DownloadOfAnEntityChangedSinceItWasListedWritesNothing)
{
    Seed(4);
    WriteFileBytes("up.xlsx", "version five");
    ASSERT_TRUE(m_manager->UploadBlob(wxS("up.xlsx"), wxString(RowKey() + "5"), wxS("scambiodb")));
    CHoldingProxy proxy(m_env.Scratch().Path(), "MERGE", 1);
    auto first = m_env.ConnectedManager();
    proxy.Bypass();
    auto second = m_env.ConnectedManager();
    int firstResult = 0;
    std::thread download(
        [&] { firstResult = first->DownloadExchange(wxS("Download/first.xlsx"), wxString(RowKey() + "5"), kMaker); });
    const bool held = proxy.WaitUntilHeld();
    EXPECT_TRUE(held);
    if (held)
    {
        // Another maker workstation fetches the version and uploads the next one meanwhile.
        EXPECT_EQ(second->DownloadExchange(wxS("Download/second.xlsx"), wxString(RowKey() + "5"), kMaker), 0);
        WriteFileBytes("next.xlsx", "version six");
        EXPECT_EQ(
            second->UploadExchange(wxS("Prezzi.mdb"), wxS("Prezzi camera"), kSlot, wxS("next.xlsx"), wxS("5"), kMaker),
            0);
    }
    proxy.Release();
    download.join();
    EXPECT_EQ(firstResult, -1);
    const auto entity = Entity();
    ASSERT_TRUE(entity.has_value());
    EXPECT_EQ((*entity)["bloccato"], 1);
    EXPECT_EQ((*entity)["versione"], "6");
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
    // No such blob: told apart from other failures; nothing fetched, nothing changed.
    EXPECT_EQ(m_manager->DownloadExchange(wxS("Download/AHU_Costs3.xlsx"), wxString(RowKey() + "77"), kMaker), -404);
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
