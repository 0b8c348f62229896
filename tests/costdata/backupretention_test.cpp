/*
 * Tests RemoveOldBackups, which deletes the older backups in a folder that share the given
 * backup's database name and extension, and GetBackupsKept, which reads how many to keep from
 * VARNHOLT_BACKUPS_KEPT. Each case builds a fresh scratch folder holding real backups, the
 * look-alike names and the backup just made. It then compares the folder's sorted listing and the
 * returned count with the expected ones. The look-alikes are written in every case and must always
 * survive, so any loosening of the name match shows up as a missing file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "costdata/backupretention.h"
#include "support/scratchdir.h"

namespace
{
namespace fs = std::filesystem;

// Sorted so the comparison does not depend on the order in which directory_iterator yields
// entries.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

/// Files that look like backups of "Prezzi.mdb" but were not named so by the program.
const std::vector<std::string> kLookAlikes = {
    "Prezzi.mdb--2020-01-02--3-4-5.mdb",     // leading zero
    "Prezzi.mdb--2020-1-2--3-4.mdb",         // a number short
    "Prezzi.mdb--2020-1-2--3-4-5.mdb.keep",  // something after
    "Prezzi.mdb--2020-1-2--3-4-5.MDB",       // another extension
    "prezzi.mdb--2020-1-2--3-4-5.mdb",       // another file's (case)
    "Prezzi.mdb.old--2020-1-2--3-4-5.mdb",   // another file's
    "XPrezzi.mdb--2020-1-2--3-4-5.mdb",      // another file's
    "Prezzi.mdb--2020-13-2--3-4-5.mdb",      // no such month
    "Prezzi.mdb--2020-1-2--24-4-5.mdb",      // no such hour
    "Prezzi.mdb--2020-1-2--3-4-5.xlsx",      // the rule of another extension
    "Prezzi.mdb - 2020-1-2--3-4-5.mdb",
    ".Prezzi.mdb--2020-1-2--3-4-5.mdb.part-0123456789abcdef",
    "Prezzi.mdb",
};
} // namespace

// Only the newest backups of the same file and extension are kept, ranked by the time their names
// spell, and never the one just made; other databases' backups and look-alikes stay.
TEST(BackupRetention, KeepsTheNewestOfEachFileAndTheOneJustMade)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> existing;
        std::string made;
        // How many to keep. The backup passed in counts towards this when it is among the newest,
        // as the fourth case shows, and it stays even when it is not, as the second case shows.
        int kept;
        std::vector<std::string> remaining; // of "existing" and "made"
    };
    // Text order would put 9-5-9 after 14-5-9, but hour 9 is earlier, so it goes. The three kept
    // are 2024-11-1 0-0-1, 2024-11-1 0-0-0 and 2024-3-7 14-5-9. In the third case 2030 is newest
    // and stays, so only 2024-3-7 goes.
    const Case cases[] = {
        {"the oldest beyond three go, ranked by time not by text",
         {"Prezzi.mdb--2024-3-7--9-5-9.mdb", "Prezzi.mdb--2024-3-7--10-5-9.mdb", "Prezzi.mdb--2024-3-7--14-5-9.mdb",
          "Prezzi.mdb--2023-12-31--23-59-59.mdb", "Prezzi.mdb--2024-11-1--0-0-0.mdb"},
         "Prezzi.mdb--2024-11-1--0-0-1.mdb",
         3,
         {"Prezzi.mdb--2024-11-1--0-0-0.mdb", "Prezzi.mdb--2024-11-1--0-0-1.mdb", "Prezzi.mdb--2024-3-7--14-5-9.mdb"}},
        {"a backup of an older name made now (clock set back) stays with the newest",
         {"Prezzi.mdb--2024-3-7--9-5-9.mdb", "Prezzi.mdb--2024-3-7--10-5-9.mdb", "Prezzi.mdb--2024-3-7--14-5-9.mdb"},
         "Prezzi.mdb--2021-1-1--0-0-0.mdb",
         2,
         {"Prezzi.mdb--2021-1-1--0-0-0.mdb", "Prezzi.mdb--2024-3-7--10-5-9.mdb", "Prezzi.mdb--2024-3-7--14-5-9.mdb"}},
        {"one kept: the newest by name, and the one just made beside it",
         {"Prezzi.mdb--2024-3-7--9-5-9.mdb", "Prezzi.mdb--2030-1-1--0-0-0.mdb"},
         "Prezzi.mdb--2024-3-8--9-5-9.mdb",
         1,
         {"Prezzi.mdb--2024-3-8--9-5-9.mdb", "Prezzi.mdb--2030-1-1--0-0-0.mdb"}},
        {"one kept, made newest: it alone",
         {"Prezzi.mdb--2024-3-7--9-5-9.mdb", "Prezzi.mdb--2024-3-8--9-5-8.mdb"},
         "Prezzi.mdb--2024-3-8--9-5-9.mdb",
         1,
         {"Prezzi.mdb--2024-3-8--9-5-9.mdb"}},
        {"no more than kept: nothing goes",
         {"Prezzi.mdb--2024-3-7--9-5-9.mdb"},
         "Prezzi.mdb--2024-3-8--9-5-9.mdb",
         10,
         {"Prezzi.mdb--2024-3-7--9-5-9.mdb", "Prezzi.mdb--2024-3-8--9-5-9.mdb"}},
        {"each database counts its own",
         {"Macchine.mdb--2020-1-1--0-0-0.mdb", "Macchine.mdb--2020-1-1--0-0-1.mdb", "Prezzi.mdb--2020-1-1--0-0-0.mdb"},
         "Prezzi.mdb--2024-3-8--9-5-9.mdb",
         1,
         {"Macchine.mdb--2020-1-1--0-0-0.mdb", "Macchine.mdb--2020-1-1--0-0-1.mdb", "Prezzi.mdb--2024-3-8--9-5-9.mdb"}},
        {"the export's workbook backups follow the same rule",
         {"AHU_Costs.xlsx--2024-3-7--9-5-9.xlsx", "AHU_Costs.xlsx--2024-3-7--9-5-10.xlsx",
          "Prezzi.mdb--2020-1-1--0-0-0.mdb"},
         "AHU_Costs.xlsx--2024-3-7--9-5-11.xlsx",
         2,
         {"AHU_Costs.xlsx--2024-3-7--9-5-10.xlsx", "AHU_Costs.xlsx--2024-3-7--9-5-11.xlsx",
          "Prezzi.mdb--2020-1-1--0-0-0.mdb"}},
        {"a file name with its own dashes and digits",
         {"Prezzi--1-2-3.mdb--2024-3-7--9-5-9.mdb", "Prezzi--1-2-3.mdb--2024-3-7--9-5-8.mdb"},
         "Prezzi--1-2-3.mdb--2024-3-7--9-5-10.mdb",
         2,
         {"Prezzi--1-2-3.mdb--2024-3-7--9-5-10.mdb", "Prezzi--1-2-3.mdb--2024-3-7--9-5-9.mdb"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new scratch folder per case keeps files from one case out of the next.
        CScratchDir dir;
        fs::create_directory(dir.File("Backup"));
        for (const std::string& name : c.existing)
            WriteFileBytes(dir.File("Backup/" + name), name);
        for (const std::string& name : kLookAlikes)
            WriteFileBytes(dir.File("Backup/" + name), "not a backup");
        // The backup just made is written last. Its path, not the folder, is what RemoveOldBackups
        // gets, and that name decides which database and extension are pruned.
        WriteFileBytes(dir.File("Backup/" + c.made), c.made);
        const int removed = RemoveOldBackups(wxString::FromUTF8(dir.File("Backup/" + c.made)), c.kept);

        std::vector<std::string> expected = c.remaining;
        expected.insert(expected.end(), kLookAlikes.begin(), kLookAlikes.end());
        EXPECT_EQ(Names(dir.File("Backup")), Sorted(expected));
        // Every removed file comes from existing or made, so the count is their total minus what
        // remains: in the first case 5 + 1 - 3 = 3.
        EXPECT_EQ(removed, static_cast<int>(c.existing.size() + 1 - c.remaining.size()));
    }
}

// A folder or a link of a backup's name is not a backup; a path that is not a backup's name
// removes nothing.
TEST(BackupRetention, RemovesOnlyFilesNamedAsBackups)
{
    CScratchDir dir;
    fs::create_directory(dir.File("Backup"));
    fs::create_directory(dir.File("Backup/Prezzi.mdb--2020-1-1--0-0-0.mdb"));
    WriteFileBytes(dir.File("elsewhere.mdb"), "the user's");
    fs::create_symlink(dir.File("elsewhere.mdb"), dir.File("Backup/Prezzi.mdb--2020-1-1--0-0-1.mdb"));
    WriteFileBytes(dir.File("Backup/Prezzi.mdb--2020-1-1--0-0-2.mdb"), "old backup");
    WriteFileBytes(dir.File("Backup/Prezzi.mdb--2024-1-1--0-0-0.mdb"), "new backup");

    // A path that is the database itself, or one with a zero-padded month as in the next call, is
    // not a backup name, so nothing is pruned and all four entries stay.
    EXPECT_EQ(RemoveOldBackups(wxString::FromUTF8(dir.File("Backup/Prezzi.mdb")), 1), 0);
    EXPECT_EQ(RemoveOldBackups(wxString::FromUTF8(dir.File("Backup/Prezzi.mdb--2024-01-1--0-0-0.mdb")), 1), 0);
    EXPECT_EQ(Names(dir.File("Backup")).size(), 4u);

    // With one kept, the 2024 file stays. Of the three 2020 names only the regular file goes; the
    // folder and the link stay although they are older.
    EXPECT_EQ(RemoveOldBackups(wxString::FromUTF8(dir.File("Backup/Prezzi.mdb--2024-1-1--0-0-0.mdb")), 1), 1);
    EXPECT_EQ(Names(dir.File("Backup")),
              (std::vector<std::string>{"Prezzi.mdb--2020-1-1--0-0-0.mdb", "Prezzi.mdb--2020-1-1--0-0-1.mdb",
                                        "Prezzi.mdb--2024-1-1--0-0-0.mdb"}));
    // The link's target keeps its content, so removal does not follow the link.
    EXPECT_EQ(ReadFileBytes(dir.File("elsewhere.mdb")), "the user's");
}

TEST(BackupRetention, TheSettingIsAWholeNumberFromOne)
{
    struct Case
    {
        const char* value; // nullptr: not set
        int kept;
    };
    const Case cases[] = {
        {nullptr, 10}, {"", 10}, {"3", 3}, {" 25 ", 25}, {"1", 1}, {"0", 10}, {"-4", 10}, {"many", 10}, {"2.5", 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        if (c.value)
            setenv("VARNHOLT_BACKUPS_KEPT", c.value, 1);
        else
            unsetenv("VARNHOLT_BACKUPS_KEPT");
        EXPECT_EQ(GetBackupsKept(), c.kept);
    }
    // Unset again so that later tests start without the last case's value.
    unsetenv("VARNHOLT_BACKUPS_KEPT");
}
