/*
 * Tests the per-thread operation deadline, the network limits read from settings, and replacing a
 * file through a partial copy. COperationDeadline objects nest on a thread: RemainingMs reports
 * the tightest time left, or nothing when no deadline is active, and LimitMs caps a wait by it.
 * CNetworkLimits takes a limit from its setting only when that is a whole positive number.
 * CFileReplacement writes into a partial copy, beside the target or in a staging folder, and puts
 * it in the target's place on Commit; the copy is removed when abandoned or when that fails.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "core/filereplacement.h"
#include "core/networklimits.h"
#include "core/operationdeadline.h"
#include "support/scratchdir.h"

using namespace std::chrono_literals;

TEST(OperationDeadline, AnInnerDeadlineNeverOutlivesTheOuterOne)
{
    // With no deadline on the thread, LimitMs returns the asked wait unchanged.
    EXPECT_FALSE(COperationDeadline::RemainingMs().has_value());
    EXPECT_EQ(COperationDeadline::LimitMs(5000), 5000);
    {
        const COperationDeadline outer(2s);
        EXPECT_LE(*COperationDeadline::RemainingMs(), 2000);
        EXPECT_GT(*COperationDeadline::RemainingMs(), 1000);
        {
            // A longer inner deadline cannot extend the outer one: at most 2000 ms stay, and
            // LimitMs(500) passes through because 500 is below what is left.
            const COperationDeadline inner(60s);
            EXPECT_LE(*COperationDeadline::RemainingMs(), 2000);
            EXPECT_EQ(COperationDeadline::LimitMs(500), 500);
        }
        {
            // A shorter inner deadline does tighten the limit; once it ends, the outer one's
            // remaining time (over 1000 ms) shows again.
            const COperationDeadline shorter(100ms);
            EXPECT_LE(*COperationDeadline::RemainingMs(), 100);
        }
        EXPECT_GT(*COperationDeadline::RemainingMs(), 1000);
    }
    EXPECT_FALSE(COperationDeadline::RemainingMs().has_value());
}

TEST(OperationDeadline, TheCleanupReserveIsKeptUntilTheCleanupBegins)
{
    // The second argument is held back for cleanup: of 3 s only about 1000 ms is reported until
    // EnterCleanup, after which the reserve counts too and over 2000 ms remain.
    COperationDeadline deadline(3s, 2s);
    EXPECT_LE(*COperationDeadline::RemainingMs(), 1000);
    deadline.EnterCleanup();
    EXPECT_GT(*COperationDeadline::RemainingMs(), 2000);

    // A nested zero deadline reports 0, and LimitMs then gives 0 rather than the 5000 asked for.
    const COperationDeadline spent(0ms);
    EXPECT_EQ(COperationDeadline::RemainingMs(), 0L);
    EXPECT_EQ(COperationDeadline::LimitMs(5000), 0);
}

TEST(OperationDeadline, APauseKeepsTheTimeThatWasLeftForEveryDeadlineOfTheThread)
{
    const COperationDeadline outer(1s);
    const COperationDeadline inner(800ms);
    {
        // Time spent inside a CPause counts against no deadline of the thread, so after 1200 ms
        // asleep the inner 800 ms deadline still has more than 400 ms.
        const COperationDeadline::CPause pause;
        std::this_thread::sleep_for(1200ms);
    }
    // Without the pause both would be spent by now.
    EXPECT_GT(*COperationDeadline::RemainingMs(), 400);
    EXPECT_LE(*COperationDeadline::RemainingMs(), 800);
}

TEST(NetworkLimits, SettingsReplaceTheDefaultsWhenTheyAreWholePositiveNumbers)
{
    const CNetworkLimits defaults;
    EXPECT_EQ(defaults.StallSeconds, 15);
    EXPECT_EQ(defaults.OperationSeconds, 60);
    struct Case
    {
        const char* value;
        long expected;
    };
    // Only "5" and " 7 " (surrounding spaces are accepted) replace the 15 s default; zero,
    // negative, fractional, non-numeric and empty values keep it.
    for (const Case& c :
         {Case{"5", 5}, Case{" 7 ", 7}, Case{"0", 15}, Case{"-3", 15}, Case{"2.5", 15}, Case{"many", 15}, Case{"", 15}})
    {
        setenv("VARNHOLT_NET_STALL_SECONDS", c.value, 1);
        EXPECT_EQ(CNetworkLimits::FromSettings().StallSeconds, c.expected) << c.value;
    }
    // Each variable is unset again so later tests start from the defaults.
    unsetenv("VARNHOLT_NET_STALL_SECONDS");
    setenv("VARNHOLT_NET_OPERATION_SECONDS", "9", 1);
    setenv("VARNHOLT_NET_RESPONSE_SECONDS", "4", 1);
    setenv("VARNHOLT_NET_CONNECT_SECONDS", "3", 1);
    const CNetworkLimits read = CNetworkLimits::FromSettings();
    EXPECT_EQ(read.OperationSeconds, 9);
    EXPECT_EQ(read.ResponseSeconds, 4);
    EXPECT_EQ(read.ConnectSeconds, 3);
    unsetenv("VARNHOLT_NET_OPERATION_SECONDS");
    unsetenv("VARNHOLT_NET_RESPONSE_SECONDS");
    unsetenv("VARNHOLT_NET_CONNECT_SECONDS");
}

namespace
{
// Sorted, so comparing a folder's contents does not depend on the order the directory lists them.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(FileReplacement, TheTargetIsOldUntilTheCommitAndNewAfterIt)
{
    CScratchDir dir;
    WriteFileBytes(dir.File("book.xlsx"), "old");
    CFileReplacement replacement(dir.File("book.xlsx"));
    ASSERT_TRUE(replacement.Create());
    // Without a staging folder the partial copy is made in the target's own folder.
    EXPECT_EQ(std::filesystem::path(replacement.PartialPath()).parent_path(), dir.Path());
    WriteFileBytes(replacement.PartialPath(), "new bytes");
    EXPECT_EQ(ReadFileBytes(dir.File("book.xlsx")), "old");
    ASSERT_TRUE(replacement.Commit()) << replacement.Error();
    EXPECT_EQ(ReadFileBytes(dir.File("book.xlsx")), "new bytes");
    // After the commit only the target is left: the partial copy became it.
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"book.xlsx"});
}

TEST(FileReplacement, AnAbandonedReplacementLeavesTheTargetAndNoPartialCopy)
{
    CScratchDir dir;
    WriteFileBytes(dir.File("book.xlsx"), "old");
    {
        CFileReplacement replacement(dir.File("book.xlsx"));
        ASSERT_TRUE(replacement.Create());
        WriteFileBytes(replacement.PartialPath(), "half");
    }
    // Leaving scope without Commit removes the partial copy and keeps the old target bytes.
    EXPECT_EQ(ReadFileBytes(dir.File("book.xlsx")), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"book.xlsx"});

    // A target that is a folder, or in a folder that does not exist, is refused before any write.
    std::filesystem::create_directory(dir.File("folder"));
    EXPECT_FALSE(CFileReplacement(dir.File("folder")).Create());
    EXPECT_FALSE(CFileReplacement(dir.File("missing/book.xlsx")).Create());
    // A rename that cannot happen (the target's folder went away) removes the partial copy.
    std::filesystem::create_directory(dir.File("gone"));
    CScratchDir staging;
    // The partial copy sits in a separate staging folder, so once the target's folder is gone and
    // Commit fails, the check can see that the copy was removed.
    CFileReplacement replacement(dir.File("gone/book.xlsx"), staging.Path());
    ASSERT_TRUE(replacement.Create());
    std::filesystem::remove(dir.File("gone"));
    EXPECT_FALSE(replacement.Commit());
    EXPECT_TRUE(Names(staging.Path()).empty());
}

TEST(FileReplacement, AStagingFolderOnAnotherFileSystemStillEndsInOneRename)
{
    CScratchDir dir;
    char pattern[] = "/dev/shm/vh-staging-XXXXXX";
    struct stat shm = {};
    struct stat here = {};
    // Skipped when /dev/shm is missing, lies on the scratch folder's device, or no staging folder
    // can be made in it.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.Path().c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
        !::mkdtemp(pattern))
        GTEST_SKIP() << "no second file system to stage on";
    const std::string staging = pattern;
    WriteFileBytes(dir.File("a.csv"), "old");
    {
        CFileReplacement replacement(dir.File("a.csv"), staging, 0600);
        ASSERT_TRUE(replacement.Create());
        WriteFileBytes(replacement.PartialPath(), "staged elsewhere");
        ASSERT_TRUE(replacement.Commit()) << replacement.Error();
    }
    EXPECT_EQ(ReadFileBytes(dir.File("a.csv")), "staged elsewhere");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.csv"});
    EXPECT_TRUE(Names(staging).empty());
    struct stat st = {};
    ASSERT_EQ(::stat(dir.File("a.csv").c_str(), &st), 0);
    // The asked 0600 holds even though the copy was written on another file system.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::filesystem::remove_all(staging);
}
