/*
 * Runs an inline Python program in a child process with stdout and stderr on two pipes. It drains
 * both pipes with poll until both close or a deadline passes, then reaps the child to fill in the
 * exit code.
 */
#include "support/pythonrunner.h"

#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Closes both ends of a pipe on scope exit unless they were handed on.
struct PipePair
{
    // -1 marks an end that is already closed or handed on, so the destructor skips it.
    int fd[2] = {-1, -1};
    ~PipePair()
    {
        for (int f : fd)
            if (f >= 0)
                close(f);
    }
};

} // namespace

PythonResult RunPython(const std::string& script, const std::vector<std::string>& args, int timeoutSeconds)
{
    PythonResult result;
    PipePair out, err;
    // O_CLOEXEC keeps the pipe ends out of the interpreter; the dup2 copies onto stdout and stderr
    // do not carry the flag, so only those copies survive exec.
    if (pipe2(out.fd, O_CLOEXEC) != 0 || pipe2(err.fd, O_CLOEXEC) != 0)
        return result;

    std::vector<std::string> argvText = {VARNHOLT_TEST_PYTHON, "-c", script};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into argvText's strings, which must stay alive until execv.
    for (auto& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0)
    {
        dup2(out.fd[1], STDOUT_FILENO);
        dup2(err.fd[1], STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent's write ends must be closed, or the read ends never see end of file and the loop
    // runs until the deadline.
    close(out.fd[1]);
    out.fd[1] = -1;
    close(err.fd[1]);
    err.fd[1] = -1;

    // Read both pipes until they close, so a chatty script cannot block on a full pipe.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool killed = false;
    pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.output, &result.errors};
    int open = 2;
    while (open > 0)
    {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
        {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        if (poll(fds, 2, static_cast<int>(left)) < 0)
            continue;
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
            {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            }
            else
            {
                // A read of 0 or an error ends that stream; poll ignores an entry with a negative
                // fd.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A killed child, or one ended by a signal, leaves exitCode at -1.
    if (!killed && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}
