#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/runtempdir.h"
#include "support/scratchdir.h"

namespace
{
/// A child process whose run folder lives below a scratch TMPDIR. The child makes its folder,
/// puts a staged file in it, reports the folder's path and then does what @p then says.
class CRunChild
{
public:
    template <class Then>
    CRunChild(const std::string& tempBase, Then then)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe");
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::close(fds[0]);
            ::setenv("TMPDIR", tempBase.c_str(), 1);
            const std::string dir = GetRunTempDir().utf8_string();
            WriteFileBytes(dir + "/staged.xlsx", "workbook");
            const std::string line = dir + "\n";
            if (::write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                ::_exit(3);
            ::close(fds[1]);
            then();
            ::_exit(0);
        }
        ::close(fds[1]);
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            m_folder += c;
        ::close(fds[0]);
    }

    ~CRunChild()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    const std::string& Folder() const { return m_folder; }

    /// @return the wait status after @p signal (0: none sent)
    int EndWith(int signal)
    {
        if (signal != 0)
            ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    std::string m_folder;
};

[[noreturn]] void ThrowUncaught()
{
    throw std::runtime_error("nobody catches this");
}

[[noreturn]] void WaitForSignals()
{
    for (;;)
        ::pause();
}
} // namespace

TEST(RunTempDirGuard, EndSignalsRemoveTheFolderAndStillEndTheProgram)
{
    CScratchDir base;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(::strsignal(signal));
        CRunChild child(base.Path(), WaitForSignals);
        ASSERT_FALSE(child.Folder().empty());
        ASSERT_TRUE(std::filesystem::exists(child.Folder() + "/staged.xlsx"));
        const int status = child.EndWith(signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(std::filesystem::exists(child.Folder()));
    }
}

TEST(RunTempDirGuard, AnUncaughtExceptionRemovesTheFolder)
{
    CScratchDir base;
    // An exception that leaves a noexcept function reaches std::terminate, whatever catches outside.
    CRunChild child(base.Path(), []() noexcept { ThrowUncaught(); });
    const int status = child.EndWith(0);
    // The handler that was there before (the library's) still runs and aborts.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    EXPECT_FALSE(std::filesystem::exists(child.Folder()));
}

TEST(RunTempDirGuard, StartSweepsTheFoldersOfDeadRunsOnly)
{
    CScratchDir base;
    CRunChild killed(base.Path(), WaitForSignals);
    ASSERT_TRUE(WIFSIGNALED(killed.EndWith(SIGKILL)));
    ASSERT_TRUE(std::filesystem::exists(killed.Folder())); // nothing can clean up after SIGKILL
    CRunChild alive(base.Path(), WaitForSignals);
    // Names that only look like a run folder, or are not a folder, stay.
    const std::string deadPid = killed.Folder().substr(base.Path().size() + 1).substr(9);
    const std::string pid = deadPid.substr(0, deadPid.find('-'));
    std::filesystem::create_directory(base.File("varnholt-" + pid + "-short"));
    WriteFileBytes(base.File("varnholt-" + pid + "-abcdef"), "a file, not a folder");
    std::filesystem::create_directory(base.File("other-" + pid + "-abcdef"));

    CRunChild next(base.Path(), WaitForSignals);
    EXPECT_FALSE(std::filesystem::exists(killed.Folder()));
    EXPECT_TRUE(std::filesystem::exists(alive.Folder() + "/staged.xlsx"));
    EXPECT_TRUE(std::filesystem::exists(next.Folder()));
    EXPECT_TRUE(std::filesystem::exists(base.File("varnholt-" + pid + "-short")));
    EXPECT_TRUE(std::filesystem::exists(base.File("varnholt-" + pid + "-abcdef")));
    EXPECT_TRUE(std::filesystem::exists(base.File("other-" + pid + "-abcdef")));
}

TEST(RunTempDirGuard, TheProcessIsNotDumpableOnceItsFolderExists)
{
    CScratchDir base;
    CRunChild child(base.Path(), [] { ::_exit(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 1); });
    const int status = child.EndWith(0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
