// The workbook import killed outright (SIGKILL) at random moments: whatever the moment, the
// database opens with its key, passes the integrity check and holds either every old or every new
// value, and a backup that exists is whole.
//
// VARNHOLT_IMPORT_KILLS sets the number of kills (default 8; scripts/import-kill.sh runs 20),
// VARNHOLT_IMPORT_KILL_SEED the seed of the moments (printed either way).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "childrun.h"
#include "faulttesting.h"
#include "cloud/configfilecrypt.h"
#include "core/messagebox.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"

namespace
{
namespace fs = std::filesystem;

constexpr std::size_t kRows = 100000;
const char* const kKey = "Pz-import-key-4417";
const char* const kImported = "BOX New version succesfully imported on the database!";

int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

/// Every PREZZI row as the import may change it: price, article code and date, by id.
std::vector<std::vector<std::string>> PriceRows(const std::string& path)
{
    return CCostFixture::OpenExisting(path, kKey)
        .QueryRows("SELECT IdPrezzo, Prezzo, CODART, Data FROM PREZZI ORDER BY IdPrezzo");
}

std::string Integrity(const std::string& path)
{
    return CCostFixture::OpenExisting(path, kKey).QueryText("PRAGMA integrity_check");
}

/// A company workstation with a price database of 100,000 rows and a workbook that changes all.
class ImportKilled : public testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
        faulttest::CopyTemplates();
        {
            CCostFixture prezzi(m_pristine, CostSchema::Prezzi, kKey);
            prezzi.AddSampleData(0);
            prezzi.AddSampleRows("PREZZI", kRows);
        }
        ASSERT_EQ(faulttest::ExportPrices(m_pristine, kKey, 10000), static_cast<std::ptrdiff_t>(kRows));
        WriteFileBytes("config.txt", std::string("PREZZI=") + kKey + "\r\nCOMPANY=7\r\n");
        ASSERT_EQ(EncryptConfigFile(), 1);
        fs::remove("config.txt");
        m_old = PriceRows(m_pristine);
    }

    /// Puts the pristine database in place and empties the backup folder.
    void Reset()
    {
        for (const char* name : {"Prezzi.mdb-journal", "Prezzi.mdb-wal", "Prezzi.mdb-shm"})
            fs::remove(name);
        fs::copy_file(m_pristine, "Prezzi.mdb", fs::copy_options::overwrite_existing);
        fs::remove_all("Backup");
    }

    std::unique_ptr<CChildRun> Start()
    {
        return std::make_unique<CChildRun>(m_dir.Path(),
                                           std::vector<std::string>{"signin:Prezzi.mdb", "import:AHU_Costs.xlsx"});
    }

    /// What a kill left: "old" or "new" for the database, "absent" or "whole" for the backup.
    struct Outcome
    {
        std::string integrity;
        std::string database;
        std::string backup;
        int partialCopies = 0;
    };

    Outcome Inspect()
    {
        Outcome outcome;
        outcome.integrity = Integrity("Prezzi.mdb");
        EXPECT_EQ(outcome.integrity, "ok");
        const auto rows = PriceRows("Prezzi.mdb");
        outcome.database = rows == m_old ? "old" : rows == m_new ? "new" : "mixed";
        std::vector<std::string> backups;
        if (fs::is_directory("Backup"))
            for (const auto& entry : fs::directory_iterator("Backup"))
            {
                const std::string name = entry.path().filename().string();
                if (name.rfind(".", 0) == 0)
                    ++outcome.partialCopies;
                else
                    backups.push_back(entry.path().string());
            }
        EXPECT_LE(backups.size(), 1u);
        outcome.backup = backups.empty() ? "absent" : "whole";
        for (const std::string& backup : backups)
        {
            EXPECT_EQ(fs::path(backup).filename().string().rfind("Prezzi.mdb--", 0), 0u) << backup;
            // A backup is the database as it was, keyed as it is (not necessarily its bytes).
            try
            {
                if (Integrity(backup) != "ok")
                    outcome.backup = "damaged";
                else if (PriceRows(backup) != m_old)
                    outcome.backup = "differs";
            }
            catch (const std::exception&)
            {
                outcome.backup = "damaged";
            }
        }
        return outcome;
    }

    CScratchDir m_dir{true};
    std::string m_pristine = m_dir.File("pristine.mdb");
    std::vector<std::vector<std::string>> m_old, m_new;
};
} // namespace

TEST_F(ImportKilled, EveryKillLeavesTheOldOrTheNewTableAndAWholeBackupOrNone)
{
    // An uninterrupted run: what "new" means, and how long the import takes.
    Reset();
    double importSeconds = 0;
    {
        auto child = Start();
        ASSERT_TRUE(child->WaitForLine("STEP import:", 120)) << child->Output();
        const auto importStart = CChildRun::Clock::now();
        ASSERT_EQ(child->Wait(300), 0) << child->Output();
        importSeconds = std::chrono::duration<double>(CChildRun::Clock::now() - importStart).count();
        ASSERT_NE(child->Output().find(kImported), std::string::npos) << child->Output();
    }
    m_new = PriceRows("Prezzi.mdb");
    ASSERT_NE(m_new, m_old);
    {
        const Outcome whole = Inspect();
        EXPECT_EQ(whole.database, "new");
        EXPECT_EQ(whole.backup, "whole");
        EXPECT_EQ(whole.partialCopies, 0);
    }

    const int kills = EnvInt("VARNHOLT_IMPORT_KILLS", 8);
    const unsigned seed = static_cast<unsigned>(
        EnvInt("VARNHOLT_IMPORT_KILL_SEED", static_cast<int>(std::random_device{}() & 0x7fffffff)));
    std::printf("import of %zu rows: %.2f s uninterrupted; %d kills, seed %u\n", kRows, importSeconds, kills, seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> within(0.0, 1.0);
    std::map<std::string, int> tally;
    for (int kill = 0; kill < kills; ++kill)
    {
        // One moment in each of `kills` equal slices of the import and a fifth beyond its measured
        // length (a run may be slower than the measured one), so the kills cover all of it.
        const double delay = 1.2 * importSeconds * (kill + within(random)) / kills;
        Reset();
        auto child = Start();
        ASSERT_TRUE(child->WaitForLine("STEP import:", 120)) << child->Output();
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        child->Kill();
        const bool finished = child->Output().find(kImported) != std::string::npos;
        const Outcome outcome = Inspect();
        std::printf("kill %2d at %6.3f s: database %s, backup %s, partial copies %d, integrity %s%s\n", kill + 1, delay,
                    outcome.database.c_str(), outcome.backup.c_str(), outcome.partialCopies, outcome.integrity.c_str(),
                    finished ? ", import had reported success" : "");
        std::fflush(stdout);
        EXPECT_TRUE(outcome.database == "old" || outcome.database == "new") << "kill " << kill + 1;
        EXPECT_TRUE(outcome.backup == "absent" || outcome.backup == "whole") << "kill " << kill + 1;
        // A database that took the new values was backed up first.
        if (outcome.database == "new")
        {
            EXPECT_EQ(outcome.backup, "whole") << "kill " << kill + 1;
        }
        if (finished)
        {
            EXPECT_EQ(outcome.database, "new") << "kill " << kill + 1;
        }
        ++tally["database " + outcome.database];
        ++tally["backup " + outcome.backup];
        tally["partial copies left"] += outcome.partialCopies;
    }
    for (const auto& [what, count] : tally)
        std::printf("%-22s %d\n", what.c_str(), count);
    // Whatever the kills left in the working folder, the key is in none of it.
    for (const auto& entry : fs::recursive_directory_iterator(m_dir.Path()))
    {
        if (entry.is_regular_file())
        {
            EXPECT_FALSE(faulttest::HoldsText(entry.path().string(), kKey)) << entry.path();
        }
    }
}

// Killed while the backup is being written: the partial copy has a name of its own, so no file by
// the backup's name exists unless it is whole, and the database has not been touched.
TEST_F(ImportKilled, AKillDuringTheBackupCopyLeavesNoBackupByItsName)
{
    int caught = 0;
    for (int attempt = 0; attempt < 10 && caught == 0; ++attempt)
    {
        Reset();
        auto child = Start();
        ASSERT_TRUE(child->WaitForLine("STEP import:", 120)) << child->Output();
        bool copying = false;
        for (const auto until = CChildRun::Clock::now() + std::chrono::seconds(30);
             !copying && CChildRun::Clock::now() < until;)
        {
            std::error_code missing;
            for (const auto& entry : fs::directory_iterator("Backup", missing))
                copying = copying || entry.path().filename().string().rfind(".", 0) == 0;
        }
        child->Kill();
        ASSERT_TRUE(copying) << "the backup copy was never seen";
        const Outcome outcome = Inspect();
        EXPECT_EQ(outcome.database, "old");
        EXPECT_TRUE(outcome.backup == "absent" || outcome.backup == "whole") << outcome.backup;
        if (outcome.partialCopies > 0)
        {
            ++caught;
            EXPECT_EQ(outcome.backup, "absent");
            // The next start removes what the kill left, and the folder is the user's alone.
            CChildRun next(m_dir.Path(), {});
            EXPECT_EQ(next.Wait(120), 0) << next.Output();
            EXPECT_EQ(Inspect().partialCopies, 0);
            struct stat folder = {};
            ASSERT_EQ(::stat("Backup", &folder), 0);
            EXPECT_EQ(folder.st_mode & 07777, 0700u);
        }
        std::printf("kill during the copy, attempt %d: backup %s, partial copies %d\n", attempt + 1,
                    outcome.backup.c_str(), outcome.partialCopies);
    }
    EXPECT_EQ(caught, 1) << "no kill landed before the copy was complete";
}

// Killed while the commit writes the database file: the file is half old, half new, and the
// journal beside it holds the old pages, so the next open rolls the file back to the old table.
TEST_F(ImportKilled, AKillWhileTheCommitWritesTheFileLeavesTheOldTable)
{
    int caught = 0;
    for (int attempt = 0; attempt < 10 && caught == 0; ++attempt)
    {
        Reset();
        const auto before = fs::last_write_time("Prezzi.mdb");
        auto child = Start();
        ASSERT_TRUE(child->WaitForLine("STEP import:", 120)) << child->Output();
        bool writing = false;
        for (const auto until = CChildRun::Clock::now() + std::chrono::seconds(60);
             !writing && CChildRun::Clock::now() < until;)
        {
            std::error_code missing;
            writing = fs::exists("Prezzi.mdb-journal", missing) && fs::last_write_time("Prezzi.mdb", missing) != before;
        }
        child->Kill();
        ASSERT_TRUE(writing) << "the database file was never seen being written";
        const bool hotJournal = fs::exists("Prezzi.mdb-journal");
        // The kill came after the file had begun to change.
        const bool touched = ReadFileBytes("Prezzi.mdb") != ReadFileBytes(m_pristine);
        EXPECT_TRUE(touched);
        const Outcome outcome = Inspect();
        EXPECT_EQ(outcome.integrity, "ok");
        EXPECT_EQ(outcome.backup, "whole");
        if (hotJournal)
        {
            ++caught;
            EXPECT_EQ(outcome.database, "old");
        }
        else
        {
            EXPECT_EQ(outcome.database, "new");
        }
        std::printf("kill while the file is written, attempt %d: journal %s, database %s\n", attempt + 1,
                    hotJournal ? "left" : "gone", outcome.database.c_str());
    }
    EXPECT_EQ(caught, 1) << "no kill landed while the commit was writing";
}
