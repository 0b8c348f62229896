// A run killed while it replaces files (the settings' conversion, a backup, a download) leaves
// partial copies; the next start removes them from the folders the program writes to, leaves a
// copy that a live process still writes and files that merely look alike, and keeps settings,
// backups and exchange workbooks to their owner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "childrun.h"
#include "cloud/configfilecrypt.h"
#include "core/filereplacement.h"
#include "support/scratchdir.h"

namespace
{
namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

/// The partial copies a child printed ("PARTIAL <path>"), relative to its folder.
std::vector<std::string> PrintedPartials(const std::string& output)
{
    std::vector<std::string> paths;
    for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        if (output.compare(start, 8, "PARTIAL ") == 0)
            paths.push_back(output.substr(start + 8, end - start - 8));
    return paths;
}

class CUmask
{
public:
    explicit CUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~CUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};
} // namespace

TEST(LeftBehind, TheNextStartSweepsTheKilledRunsPartialCopiesAndKeepsItsFilesPrivate)
{
    unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
    const CUmask umask(022);
    CScratchDir dir(true);
    // The administrator's new settings, readable by the user alone.
    WriteFileBytes("config.txt", "PREZZI=Pz-sweep-key\r\nCOMPANY=7\r\n");
    ::chmod("config.txt", 0600);
    // Folders an earlier build made open to others.
    fs::create_directories("Download/Pending/00007");
    fs::create_directory("Backup");
    const std::vector<std::string> folders = {"Backup", "Download", "Download/Pending", "Download/Pending/00007"};
    for (const std::string& folder : folders)
        ::chmod(folder.c_str(), 0755);

    std::vector<std::string> left;
    {
        CChildRun run(dir.Path(), {"partial:config.cfg", "partial:Backup/Prezzi.mdb--2024-3-7--14-5-9.mdb",
                                   "partial:Download/AHU_Costs3.xlsx", "partial:Download/Pending/00007/AHU_Costs1.xlsx",
                                   "partial:Download/Pending/AHU_Costs2.xlsx", "wait"});
        ASSERT_TRUE(run.WaitForLine("READY", 120)) << run.Output();
        run.Kill();
        left = PrintedPartials(run.Output());
        ASSERT_EQ(left.size(), 5u) << run.Output();
    }
    // The start converted the settings into a file as private as they were.
    EXPECT_FALSE(fs::exists("config.txt"));
    EXPECT_EQ(ModeOf("config.cfg"), 0600u);
    for (const std::string& path : left)
    {
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(ReadFileBytes(path), "half of it");
    }

    // What the next start must leave: a copy this process is writing, files that look alike.
    CFileReplacement live("Backup/Macchine.mdb--2024-3-7--14-5-9.mdb");
    ASSERT_TRUE(live.Create());
    WriteFileBytes(live.PartialPath(), "being written");
    const std::vector<std::string> lookAlikes = {"Backup/.Prezzi.mdb.part-0123456789ABCDEF",
                                                 "config.cfg.part-0123456789abcdef",
                                                 "Download/.AHU_Costs3.xlsx.part-0123456789abcdef.old",
                                                 "Download/Pending/00007/.AHU_Costs1.xlsx.part-01234567"};
    for (const std::string& path : lookAlikes)
        WriteFileBytes(path, "the user's");
    // An earlier build's modes once more, as an upgrade finds them.
    for (const std::string& folder : folders)
        ::chmod(folder.c_str(), 0755);
    ::chmod("config.cfg", 0644);

    {
        CChildRun run(dir.Path(), {});
        ASSERT_EQ(run.Wait(120), 0) << run.Output();
    }
    for (const std::string& path : left)
    {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    EXPECT_EQ(ReadFileBytes(live.PartialPath()), "being written");
    for (const std::string& path : lookAlikes)
    {
        EXPECT_EQ(ReadFileBytes(path), "the user's") << path;
    }
    for (const std::string& folder : folders)
    {
        EXPECT_EQ(ModeOf(folder), 0700u) << folder;
    }
    EXPECT_EQ(ModeOf("config.cfg"), 0600u);
}
