/*
 * Checks how CCloudManager answers queries on the SCAMBIODB exchange table held by the storage
 * emulator: remote version, lock state, table version, database version and the per-slot listing
 * of a database. The fixture connects a manager in SetUp. Seed writes entities into the company's
 * partition under a RowKey made of the company code and a three-digit slot. MyTable::RequestCount
 * is read before and after calls to show whether a query reached the storage at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cloud/cloudmanager.h"
#include "cloudtestenv.h"

using namespace cloudtest;

namespace
{
// Values for the last argument of GetRemoteVersion, which picks the side whose waiting state
// counts: in the cases below the maker is answered on state 4 and the user on state 0.
constexpr bool kMaker = true;
constexpr bool kUser = false;

class QueriesOnEmulator : public ::testing::Test
{
protected:
    // Every fixture test starts from a connected manager; tests that need an unconnected one build
    // their own environment.
    void SetUp() override { m_manager = m_env.ConnectedManager(); }

    // Slot 7 gives the company code followed by "007"; the 16-byte buffer holds any int printed by
    // %03d.
    std::string RowKey(int slot) const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%03d", slot);
        return m_env.CompanyCode() + text;
    }

    /// Puts an exchange entity into the table; a property given as null is left out.
    void Seed(int slot, const nlohmann::json& properties) const
    {
        nlohmann::json entity = {
            {"PartitionKey", m_env.CompanyCode()}, {"RowKey", RowKey(slot)}, {"TipoTabella", slot}};
        // Skipping nulls lets a case table write nullptr for a property that must be absent, which
        // the manager tells apart from an empty value.
        for (const auto& [name, value] : properties.items())
            if (!value.is_null())
                entity[name] = value;
        CStoragePeek::Insert("SCAMBIODB", entity);
    }

    // Members are destroyed in reverse order, so the manager goes before the environment that
    // produced it.
    CCloudTestEnv m_env;
    std::unique_ptr<CCloudManager> m_manager;
};
} // namespace

// Two managers lack what a query needs: one connected but with its company code cleared, one given
// a company but never connected. Each query must give its neutral answer and leave the request
// count unchanged.
TEST(ExchangeQueries, AnswerNeutrallyWithoutCompanyCodeOrConnectionAndSendNothing)
{
    CCloudTestEnv env;
    auto connected = env.ConnectedManager();
    connected->m_strCompanyCode.clear();
    CCloudManager notConnected;
    notConnected.SetCompany(env.Company());

    for (CCloudManager* manager : {connected.get(), &notConnected})
    {
        const long before = MyTable::RequestCount();
        EXPECT_EQ(manager->GetRemoteVersion(wxString(), true, kMaker), wxS("0"));
        EXPECT_EQ(manager->GetRemoteVersion(wxS("00042003"), false, kUser), wxS("0"));
        EXPECT_EQ(manager->GetLockState(wxS("Prezzi.mdb")), -1);
        EXPECT_EQ(manager->GetTableVersion(wxS("Prezzi"), false), -1);
        EXPECT_EQ(manager->GetTableVersion(wxS("Prezzi.mdb"), true), -1);
        EXPECT_EQ(manager->ReadDbVersion(wxS("Prezzi.mdb")), wxS("-"));
        EXPECT_FALSE(manager->GetExchangeSlots(wxS("Prezzi.mdb")).listed);
        // The failed listing still leaves a cause behind to report.
        EXPECT_FALSE(manager->GetLastFailure().empty());
        EXPECT_FALSE(manager->PublishDbVersion(wxS("Prezzi.mdb"), wxS("3"), wxS("a"), wxS("b"), wxS("c")));
        EXPECT_EQ(MyTable::RequestCount(), before);
    }
    // Status messages test only the connection.
    RemoteStatusMessage message;
    const long before = MyTable::RequestCount();
    EXPECT_FALSE(notConnected.WriteOfferStatus(message));
    EXPECT_EQ(MyTable::RequestCount(), before);
}

// With an empty RowKey and true as the second argument, any entity of the partition counts. State
// 0 answers -100 to the user and "0" to the maker; state 4 is the reverse; states 1 to 3 give "0"
// to both.
TEST_F(QueriesOnEmulator, AnyWaitingVersionFollowsTheSidesWaitingState)
{
    struct Case
    {
        int state;
        const char* maker;
        const char* user;
    };
    const Case cases[] = {{0, "0", "-100"}, {1, "0", "0"}, {2, "0", "0"}, {3, "0", "0"}, {4, "-100", "0"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_manager->SetCompany(CCloudTestEnv::NewCompany()); // a fresh partition per case
        // The RowKey "x" has no slot form, yet its state still decides the answer.
        CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", std::string(m_manager->m_strCompanyCode.utf8_string())},
                                           {"RowKey", "x"},
                                           {"NomeDB", "Macchine.mdb"},
                                           {"bloccato", c.state}});
        EXPECT_EQ(m_manager->GetRemoteVersion(wxString(), true, kMaker), wxString(c.maker));
        EXPECT_EQ(m_manager->GetRemoteVersion(wxString(), true, kUser), wxString(c.user));
    }
}

// For one slot's RowKey the version is returned only when the state is the one the asking side
// waits on. Any other state, a missing versione, a versione of "0" and a missing entity all answer
// "0" alike.
TEST_F(QueriesOnEmulator, VersionOfASlotIsOfferedOnlyInTheWaitingState)
{
    struct Case
    {
        int slot;
        nlohmann::json properties;
        bool admin;
        const char* answer;
    };
    const Case cases[] = {
        {1, {{"bloccato", 4}, {"versione", "12"}}, kMaker, "12"},
        {2, {{"bloccato", 0}, {"versione", "12"}}, kUser, "12"},
        {3, {{"bloccato", 2}, {"versione", "12"}}, kMaker, "0"},
        {4, {{"bloccato", 4}, {"versione", "12"}}, kUser, "0"},
        {5, {{"bloccato", 4}, {"versione", nullptr}}, kMaker, "0"}, // no versione
        {6, {{"bloccato", 4}, {"versione", "0"}}, kMaker, "0"},     // version 0 looks like nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slot);
        Seed(c.slot, c.properties);
        EXPECT_EQ(m_manager->GetRemoteVersion(wxString(RowKey(c.slot)), false, c.admin), wxString(c.answer));
    }
    EXPECT_EQ(m_manager->GetRemoteVersion(wxString(RowKey(9)), false, kMaker), wxS("0")); // no entity
}

// Numbers are taken from the leading digits of the text: "7x" gives 7, "2abc" gives 2, "abc" gives
// 0. An empty or absent versione and an absent bloccato give -1, while no matching entity gives
// -100.
TEST_F(QueriesOnEmulator, LockStateAndTableVersionReadTheFirstMatchingEntity)
{
    struct Case
    {
        const char* db;
        const char* label;
        nlohmann::json properties;
        int lockState;
        int tableVersion;
    };
    const Case cases[] = {
        {"A.mdb", "Label A", {{"bloccato", 3}, {"versione", "12"}}, 3, 12},
        {"B.mdb", "Label B", {{"bloccato", nullptr}, {"versione", "7x"}}, -1, 7},
        {"C.mdb", "Label C", {{"bloccato", 1}, {"versione", ""}}, 1, -1},
        {"D.mdb", "Label D", {{"bloccato", 0}, {"versione", nullptr}}, 0, -1},
        {"E.mdb", "Label E", {{"bloccato", "2abc"}, {"versione", "abc"}}, 2, 0},
    };
    // Each case gets its own slot, so no seeded entity replaces another.
    int slot = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.db);
        nlohmann::json properties = c.properties;
        properties["NomeDB"] = c.db;
        properties["Tabella"] = c.label;
        Seed(slot++, properties);
        EXPECT_EQ(m_manager->GetLockState(wxString(c.db)), c.lockState);
        EXPECT_EQ(m_manager->GetTableVersion(wxString(c.label), false), c.tableVersion);
        EXPECT_EQ(m_manager->GetTableVersion(wxString(c.db), true), c.tableVersion);
    }
    EXPECT_EQ(m_manager->GetLockState(wxS("Z.mdb")), -100);
    EXPECT_EQ(m_manager->GetTableVersion(wxS("No label"), false), -100);
    EXPECT_EQ(m_manager->GetTableVersion(wxS("Z.mdb"), true), -100);

    // Two slots of one database: the lowest slot is listed first.
    Seed(8, {{"NomeDB", "M.mdb"}, {"bloccato", 4}, {"versione", "8"}});
    // Slot 8 is inserted before slot 7, so the answer of 7 shows that the order comes from the
    // RowKey, not from insertion.
    Seed(7, {{"NomeDB", "M.mdb"}, {"bloccato", 2}, {"versione", "7"}});
    EXPECT_EQ(m_manager->GetLockState(wxS("M.mdb")), 2);
    EXPECT_EQ(m_manager->GetTableVersion(wxS("M.mdb"), true), 7);
}

TEST_F(QueriesOnEmulator, FilterValuesKeepTheirBlanksAndApostrophes)
{
    Seed(1, {{"NomeDB", "Prezzi.mdb"}, {"Tabella", "Prezzi camera di miscela"}, {"bloccato", 3}, {"versione", "4"}});
    Seed(2, {{"NomeDB", "Prezzi.mdb"}, {"Tabella", "Prezzi d'Italia"}, {"bloccato", 3}, {"versione", "9"}});
    Seed(3, {{"NomeDB", "Prezzi.mdb"}, {"Tabella", "x"}, {"bloccato", 3}, {"versione", "5"}});

    EXPECT_EQ(m_manager->GetTableVersion(wxS("Prezzi camera di miscela"), false), 4);
    // The last request's query string shows each value quoted whole, with blanks sent as %20
    // inside the quotes.
    EXPECT_EQ(m_manager->m_table.GetQueryString(),
              wxString(wxS("$filter=PartitionKey%20eq%20'")) + wxString(m_env.CompanyCode()) +
                  wxS("'%20and%20Tabella%20eq%20'Prezzi%20camera%20di%20miscela'"));

    EXPECT_EQ(m_manager->GetTableVersion(wxS("Prezzi d'Italia"), false), 9);
    // A value that tries to widen the filter still compares as one text.
    EXPECT_EQ(m_manager->GetTableVersion(wxS("y' or Tabella eq 'x"), false), -100);
    // The database name of GetLockState is compared the same way, so no Prezzi.mdb row is reached.
    EXPECT_EQ(m_manager->GetLockState(wxS("Q.mdb' or NomeDB ne '")), -100);
}

// The slots of one database come from one listing, keyed by the slot of their RowKey: the other
// database's entities, keys of another form and other companies stay out; a missing `bloccato`
// or `versione` is told apart from a value.
TEST_F(QueriesOnEmulator, SlotsOfADatabaseComeFromOneListing)
{
    Seed(1, {{"NomeDB", "Prezzi.mdb"}, {"bloccato", 4}, {"versione", "12"}});
    Seed(2, {{"NomeDB", "Prezzi.mdb"}, {"bloccato", 3}, {"versione", "11"}});
    Seed(3, {{"NomeDB", "Prezzi.mdb"}, {"bloccato", nullptr}, {"versione", nullptr}});
    Seed(4, {{"NomeDB", "Macchine.mdb"}, {"bloccato", 0}, {"versione", "2"}});
    // A RowKey not of slot form stays out of the listing even though its NomeDB matches.
    CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", m_env.CompanyCode()},
                                       {"RowKey", "x"},
                                       {"NomeDB", "Prezzi.mdb"},
                                       {"bloccato", 1}});
    const std::string otherCompany = std::to_string(CCloudTestEnv::NewCompany());
    CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", otherCompany},
                                       {"RowKey", otherCompany + "002"},
                                       {"NomeDB", "Prezzi.mdb"},
                                       {"bloccato", 1}});

    // The whole listing costs a single request, however many slots match.
    const long before = MyTable::RequestCount();
    const ExchangeSlots prices = m_manager->GetExchangeSlots(wxS("Prezzi.mdb"));
    EXPECT_EQ(MyTable::RequestCount(), before + 1);

    ASSERT_TRUE(prices.listed);
    ASSERT_EQ(prices.bySlot.size(), 3u);
    EXPECT_EQ(prices.bySlot.at(1).state, 4);
    EXPECT_EQ(prices.bySlot.at(1).versione, wxS("12"));
    EXPECT_EQ(prices.bySlot.at(2).state, 3);
    EXPECT_EQ(prices.bySlot.at(2).versione, wxS("11"));
    // kNoState and an empty versione mark slot 3, whose properties were left out.
    EXPECT_EQ(prices.bySlot.at(3).state, ExchangeSlots::kNoState);
    EXPECT_TRUE(prices.bySlot.at(3).versione.empty());

    const ExchangeSlots machines = m_manager->GetExchangeSlots(wxS("Macchine.mdb"));
    ASSERT_TRUE(machines.listed);
    ASSERT_EQ(machines.bySlot.size(), 1u);
    EXPECT_EQ(machines.bySlot.at(4).state, 0);

    const ExchangeSlots none = m_manager->GetExchangeSlots(wxS("Nothing.mdb"));
    // A database without entities is still listed, with no slots; listed false is kept for a
    // storage that could not be read.
    EXPECT_TRUE(none.listed);
    EXPECT_TRUE(none.bySlot.empty());
}

// A storage that does not answer is not an empty exchange: the listing says it was not read, and
// the manager names the cause.
TEST(ExchangeQueries, SlotsThatCannotBeListedSaySo)
{
    CCloudTestEnv env;
    auto manager = env.ConnectedManager();
    // The connected manager's requests now go to a port where nothing listens.
    CScopedEnv table("VARNHOLT_STORAGE_TABLE_ENDPOINT", "127.0.0.1:" + std::to_string(UnusedLoopbackPort()));
    // Settings are read again after the override, so the manager's table now points at the unused
    // port.
    CStorageSettings settings = CStorageSettings::FromEnvironment();
    manager->m_table.SetSettings(settings);

    const ExchangeSlots slots = manager->GetExchangeSlots(wxS("Prezzi.mdb"));

    EXPECT_FALSE(slots.listed);
    EXPECT_EQ(manager->GetLastFailure(), wxS("the storage could not be reached"));
}
