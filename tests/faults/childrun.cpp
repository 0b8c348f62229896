/*
 * Starts the fault child in a given folder with its standard output on a pipe, then lets a test
 * read that output, wait for a line, wait for the child's end or kill it. ReadSome is the only
 * reader and appends everything to m_output. Reap records the exit status once. Kill and Wait both
 * drain the pipe after reaping, so Output then holds everything the child printed. The destructor
 * kills a child that was never reaped.
 */
#include "childrun.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

std::string FaultChildPath()
{
    return VARNHOLT_FAULT_CHILD;
}

CChildRun::CChildRun(const std::string& folder, const std::vector<std::string>& steps,
                     const std::vector<std::pair<std::string, std::string>>& env, const std::string& stderrPath)
{
    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of the executed program; only the copy that dup2 puts on
    // standard output survives exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const std::string program = FaultChildPath();
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& step : steps)
        argv.push_back(step.c_str());
    argv.push_back(nullptr);
    // Taken before fork so the child can see that the parent died before PR_SET_PDEATHSIG took
    // hold.
    const pid_t parent = ::getpid();
    m_started = Clock::now();
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork");
    if (m_pid == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent || ::chdir(folder.c_str()) != 0)
            ::_exit(126);
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const int err = ::open(stderrPath.empty() ? "/dev/null" : stderrPath.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        if (err >= 0)
            ::dup2(err, STDERR_FILENO);
        ::execv(program.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    m_out = pipeFds[0];
}

CChildRun::~CChildRun()
{
    if (!m_reaped)
        Kill();
    if (m_out >= 0)
        ::close(m_out);
}

bool CChildRun::ReadSome(int milliseconds)
{
    if (m_out < 0)
        return false;
    pollfd fd{m_out, POLLIN, 0};
    // A timeout or poll failure reads nothing but reports the pipe as still open.
    if (::poll(&fd, 1, milliseconds) <= 0)
        return true;
    char buffer[4096];
    const ssize_t count = ::read(m_out, buffer, sizeof buffer);
    // End of output or a read error closes the pipe, so every later call returns false at once.
    if (count <= 0)
    {
        ::close(m_out);
        m_out = -1;
        return false;
    }
    m_output.append(buffer, static_cast<size_t>(count));
    return true;
}

bool CChildRun::WaitForLine(const std::string& prefix, double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;)
    {
        // The prefix counts only at the start of the output or right after a newline, that is, at
        // a line start.
        if (m_output.rfind(prefix, 0) == 0 || m_output.find("\n" + prefix) != std::string::npos)
            return true;
        if (Clock::now() >= deadline || !ReadSome(5))
            return m_output.rfind(prefix, 0) == 0 || m_output.find("\n" + prefix) != std::string::npos;
    }
}

void CChildRun::Reap(bool block)
{
    if (m_reaped)
        return;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    if (done == m_pid)
    {
        m_reaped = true;
        // A child ended by a signal, SIGKILL included, records -1.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

void CChildRun::Kill()
{
    if (m_reaped)
        return;
    ::kill(m_pid, SIGKILL);
    Reap(true);
    while (ReadSome(0))
    {
    }
}

int CChildRun::Wait(double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!m_reaped && Clock::now() < deadline)
    {
        // With the pipe closed, waitpid blocks; while output still flows, the status is only
        // polled.
        if (!ReadSome(10))
            Reap(true);
        else
            Reap(false);
    }
    if (!m_reaped)
    {
        Kill();
        return -1;
    }
    while (ReadSome(0))
    {
    }
    return m_status;
}
