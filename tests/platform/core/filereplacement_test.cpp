#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

/// Sets the process's umask for a scope.
class CUmask
{
public:
    explicit CUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~CUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

/// A process that starts partial copies of @p targets, reports their paths and is then killed
/// outright while it writes them, as a kill during a backup or a settings conversion does.
std::vector<std::string> PartialCopiesOfAKilledWriter(const std::vector<std::string>& targets)
{
    int channel[2];
    EXPECT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        std::vector<CFileReplacement*> writing;
        for (const std::string& target : targets)
        {
            auto* replacement = new CFileReplacement(target);
            if (!replacement->Create())
                ::_exit(2);
            WriteFileBytes(replacement->PartialPath(), "half of it");
            const std::string line = replacement->PartialPath() + "\n";
            if (::write(channel[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                ::_exit(3);
            writing.push_back(replacement);
        }
        ::close(channel[1]);
        for (;;)
            ::pause();
    }
    ::close(channel[1]);
    std::string reported;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        reported.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::vector<std::string> paths;
    for (std::size_t start = 0, end; (end = reported.find('\n', start)) != std::string::npos; start = end + 1)
        paths.push_back(reported.substr(start, end - start));
    EXPECT_EQ(paths.size(), targets.size()) << reported;
    return paths;
}
} // namespace

// A writer that was killed leaves its partial copies; the sweep removes them, and nothing else:
// not a copy that a live writer (here this process) still writes, not a file that merely looks
// like a partial copy.
TEST(FileReplacement, ASweepRemovesTheCopiesOfEndedWritersAndNothingElse)
{
    CScratchDir dir;
    const std::vector<std::string> left =
        PartialCopiesOfAKilledWriter({dir.File("config.cfg"), dir.File("Prezzi.mdb--2024-3-7--14-5-9.mdb")});
    for (const std::string& path : left)
    {
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_TRUE(IsPartialCopyName(fs::path(path).filename().string())) << path;
    }

    CFileReplacement live(dir.File("AHU_Costs.xlsx"));
    ASSERT_TRUE(live.Create());
    WriteFileBytes(live.PartialPath(), "being written");

    const std::vector<std::string> lookAlikes = {
        ".config.cfg.part-0123456789ABCDEF", // upper-case digits
        ".config.cfg.part-0123456789abcde",  // 15 digits
        ".config.cfg.part-0123456789abcdef0", // 17 digits
        "config.cfg.part-0123456789abcdef",  // no leading dot
        ".config.cfg.part-0123456789abcdef.keep",
        ".config.cfg.prt-0123456789abcdef",
        "..part-0123456789abcdef", // no name between
        ".config.cfg.part-012345678-abcdef",
    };
    for (const std::string& name : lookAlikes)
        WriteFileBytes(dir.File(name), "the user's");
    // A folder and a link of a partial copy's name are not files of ours either.
    fs::create_directory(dir.File(".folder.part-0123456789abcdef"));
    WriteFileBytes(dir.File("kept.txt"), "kept");
    fs::create_symlink(dir.File("kept.txt"), dir.File(".link.part-0123456789abcdef"));

    EXPECT_EQ(SweepPartialCopies(dir.Path()), 2);
    for (const std::string& path : left)
    {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::exists(live.PartialPath()));
    for (const std::string& name : lookAlikes)
    {
        EXPECT_TRUE(fs::exists(dir.File(name))) << name;
    }
    EXPECT_TRUE(fs::is_directory(dir.File(".folder.part-0123456789abcdef")));
    EXPECT_TRUE(fs::is_symlink(dir.File(".link.part-0123456789abcdef")));
    EXPECT_EQ(ReadFileBytes(dir.File("kept.txt")), "kept");

    // The live writer still finishes, and a second sweep finds nothing more to do.
    ASSERT_TRUE(live.Commit()) << live.Error();
    EXPECT_EQ(ReadFileBytes(dir.File("AHU_Costs.xlsx")), "being written");
    EXPECT_EQ(SweepPartialCopies(dir.Path()), 0);
    EXPECT_EQ(SweepPartialCopies(dir.File("missing")), 0);
}

// The replaced file has at most the mode asked for, whoever wrote the partial copy last: a
// library that renames a file of its own over it, or a copy that takes its source's mode.
TEST(FileReplacement, TheNewFileNeverAllowsMoreThanItsMode)
{
    const CUmask umask(022);
    CScratchDir dir;
    struct Case
    {
        const char* name;
        mode_t asked;
        mode_t writtenAs;
        mode_t expected;
    };
    const Case cases[] = {
        {"secret written 0644 by its writer", 0600, 0644, 0600},
        {"secret written 0666 by its writer", 0600, 0666, 0600},
        {"plain file keeps its writer's narrower mode", 0666, 0640, 0640},
        {"plain file through the umask", 0666, 0644, 0644},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string target = dir.File("target");
        WriteFileBytes(target, "old");
        ::chmod(target.c_str(), 0644);
        CFileReplacement replacement(target, std::string(), c.asked);
        ASSERT_TRUE(replacement.Create());
        // The writer puts a file of its own in the partial copy's place.
        const std::string own = dir.File("own");
        WriteFileBytes(own, "new");
        ::chmod(own.c_str(), c.writtenAs);
        ASSERT_EQ(::rename(own.c_str(), replacement.PartialPath().c_str()), 0);
        ASSERT_TRUE(replacement.Commit()) << replacement.Error();
        EXPECT_EQ(ReadFileBytes(target), "new");
        EXPECT_EQ(ModeOf(target), c.expected);
    }

    // A copy made as a new file: the source's 0644 does not carry over when 0600 is asked.
    WriteFileBytes(dir.File("source.xlsx"), "book");
    ::chmod(dir.File("source.xlsx").c_str(), 0644);
    int errorNumber = -1;
    ASSERT_TRUE(CopyFileAsNew(dir.File("source.xlsx"), dir.File("copy.xlsx"), errorNumber, 0600));
    EXPECT_EQ(errorNumber, 0);
    EXPECT_EQ(ReadFileBytes(dir.File("copy.xlsx")), "book");
    EXPECT_EQ(ModeOf(dir.File("copy.xlsx")), 0600u);
}
