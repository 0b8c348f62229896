// Which database holds which cost tables: the one answer that the sign-in, the cloud commands, the
// exchange state and the loaders share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "costdata/costtables.h"

// Each table type must map to one database file, with a fallback for types outside the known
// range.
TEST(CostTables, EachTypeLivesInOneDatabaseAndAnUnknownTypeInTheMachineDatabase)
{
    struct Case
    {
        int type;
        const char* database;
    };
    // -1 and kCostTableCount lie outside the known types and fall back to the machine database.
    const Case cases[] = {
        {ctPrezzi, "Prezzi.mdb"},
        {ctComponentiStruttura, "Prezzi.mdb"},
        {ctPrezziCameraDiMiscela, "Prezzi.mdb"},
        {ctLamierati, "Macchine.mdb"},
        {ctCaratteristicheStrutturali, "Macchine.mdb"},
        {-1, "Macchine.mdb"},
        {kCostTableCount, "Macchine.mdb"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(std::string(CostDatabaseOf(c.type)), c.database);
        // IsPriceTable holds exactly for the types whose database is Prezzi.mdb.
        EXPECT_EQ(IsPriceTable(c.type), std::string(c.database) == "Prezzi.mdb");
    }
}

TEST(CostTables, ADatabaseHasItsTablesInSlotOrderAndAnyOtherNameIsTheMachineDatabase)
{
    // Collects the cloud slots of a database's tables in the order CostTablesOfDatabase gives
    // them. On the way it checks that each table's file agrees with CostDatabaseOf for its type.
    const auto slots = [](const char* database) {
        std::vector<int> slots;
        for (const CostTableInfo& table : CostTablesOfDatabase(database))
        {
            EXPECT_EQ(std::string(table.databaseFile), std::string(CostDatabaseOf(table.type)));
            slots.push_back(table.cloudSlot);
        }
        return slots;
    };
    // The price database owns slots 1 to 3, and the machine database owns slots 4 to 9.
    EXPECT_EQ(slots("Prezzi.mdb"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(slots("Macchine.mdb"), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    // The name is matched exactly: prezzi.mdb in lower case, and even an empty name, get the
    // machine database's tables.
    EXPECT_EQ(slots("prezzi.mdb"), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(slots(""), (std::vector<int>{4, 5, 6, 7, 8, 9}));
}

// The sign-in takes a path that holds "Prezzi", as it is written, anywhere, for the price database.
TEST(CostTables, APathIsThePriceDatabaseWhenItHoldsPrezziAsWritten)
{
    struct Case
    {
        const char* path;
        bool prices;
    };
    // Prezzi in a folder name counts too, while PREZZI and prezzi do not, because the match keeps
    // case.
    const Case cases[] = {
        {"/home/u/Prezzi.mdb", true},          {"C:\\Archivi\\Prezzi.mdb", true},
        {"/home/u/Prezzi/Macchine.mdb", true}, {"/home/u/PREZZI.mdb", false},
        {"/home/u/prezzi.mdb", false},         {"/home/u/Macchine.mdb", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPriceDatabasePath(wxString::FromUTF8(c.path)), c.prices) << c.path;
}
