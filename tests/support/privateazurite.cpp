/*
 * Forks a locally installed Azurite with in-memory storage and OS-chosen ports, sending all its
 * output to a log in the test's folder. The parent then scans that log for the Blob and Table
 * listening messages. It stops when both endpoints are found, when the child exits or when the
 * start timeout passes. Pause and Resume send signals by pid. Kill also reaps the child and sets
 * m_pid to -1, so later calls and the destructor do nothing.
 */
#include "support/privateazurite.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scratchdir.h"

namespace
{
std::string FindAzurite()
{
    // The source tree is tried before the build tree; the first executable candidate wins.
    for (const char* root : {VARNHOLT_SOURCE_DIR, VARNHOLT_BINARY_DIR})
    {
        const std::string candidate = std::string(root) + "/tools/node/node_modules/.bin/azurite";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    throw std::runtime_error("Azurite is not installed in tools/node (the ctest fixture installs it)");
}
} // namespace

CPrivateAzurite::CPrivateAzurite(const std::string& folder)
{
    const std::string azurite = FindAzurite();
    const std::string log = folder + "/private-azurite.log";
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before the death signal was armed, the child has already been
        // reparented and nobody would kill it, so it exits.
        if (::getppid() != parent)
            ::_exit(1);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(126);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        // Whatever the emulator writes beside its log stays in the test's folder.
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::execl(azurite.c_str(), azurite.c_str(), "--inMemoryPersistence", "--disableTelemetry",
                "--skipApiVersionCheck", "--blobHost", "127.0.0.1", "--blobPort", "0", "--queueHost", "127.0.0.1",
                "--queuePort", "0", "--tableHost", "127.0.0.1", "--tablePort", "0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::regex listening(R"(Azurite (Blob|Table) service is successfully listening at https?://([0-9.]+:\d+))");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartTimeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline && (m_table.empty() || m_blob.empty()))
    {
        const std::string text = ReadFileBytes(log);
        for (std::sregex_iterator it(text.begin(), text.end(), listening), end; it != end; ++it)
            ((*it)[1] == "Blob" ? m_blob : m_table) = (*it)[2];
        if (m_table.empty() || m_blob.empty())
        {
            // A child that has exited will never log its ports, so waiting stops; it has been
            // reaped here, and m_pid is cleared so Kill() skips it.
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    if (m_table.empty() || m_blob.empty())
    {
        Kill();
        throw std::runtime_error("the private Azurite did not start: " + ReadFileBytes(log));
    }
}

CPrivateAzurite::~CPrivateAzurite()
{
    Kill();
}

void CPrivateAzurite::Pause()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGSTOP);
}

void CPrivateAzurite::Resume()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGCONT);
}

void CPrivateAzurite::Kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}
