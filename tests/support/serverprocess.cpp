/*
 * Forks a Python support script with its standard output on a pipe and reads until the first line,
 * which must begin "PORT " followed by the listening port. If the child prints nothing in time,
 * exits early or reports no positive port, it is killed and the constructor throws. Kill reaps the
 * child and clears the pid, so Kill and Pause do nothing afterwards and the destructor can always
 * call Kill.
 */
#include "support/serverprocess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

CServerProcess::CServerProcess(const std::string& script, const std::vector<std::string>& arguments)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> args{VARNHOLT_TEST_PYTHON, script};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
    {
        // A server must not outlive the test, even when the test crashes.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before the death signal was armed, the child has already been
        // reparented and leaves at once.
        if (getppid() != parent)
            _exit(1);
        dup2(out[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    m_pid = pid;
    close(out[1]);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartTimeoutSeconds);
    // Chunks are appended until a newline arrives, the deadline passes or the pipe ends; e.g.
    // "PORT 4312\n" gives m_port 4312.
    while (text.find('\n') == std::string::npos)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[256];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    if (text.rfind("PORT ", 0) == 0)
        m_port = std::atoi(text.c_str() + 5);
    if (m_port <= 0)
    {
        Kill();
        throw std::runtime_error("test server " + script + " did not start: " + text);
    }
}

CServerProcess::~CServerProcess()
{
    Kill();
}

void CServerProcess::Kill()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void CServerProcess::Pause()
{
    if (m_pid > 0)
        kill(m_pid, SIGSTOP);
}

std::string SupportScript(const std::string& name)
{
    return std::string(VARNHOLT_SOURCE_DIR) + "/tests/support/" + name;
}
