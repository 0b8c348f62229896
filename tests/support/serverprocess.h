/**
 * @file serverprocess.h
 * @brief A loopback test server run as a child process.
 *
 * The child is a Python script run with the Debian interpreter. It prints "PORT <n>" once it
 * listens on 127.0.0.1; it stops by itself after its lifetime or when this process ends (the
 * kernel also kills it when its parent dies), and the destructor stops it at once.
 */
#pragma once

#include <string>
#include <vector>

/// Owns one server process.
class CServerProcess
{
public:
    /// Seconds a server may take to report its port.
    static constexpr int kStartTimeoutSeconds = 20;

    /**
     * @brief Starts the script and waits for its port.
     * @param[in] script path of the Python script
     * @param[in] arguments its arguments
     * @throw std::runtime_error when it does not start or report a port in time
     */
    CServerProcess(const std::string& script, const std::vector<std::string>& arguments);
    ~CServerProcess();
    CServerProcess(const CServerProcess&) = delete;
    CServerProcess& operator=(const CServerProcess&) = delete;

    /// @return the port the server listens on
    int Port() const { return m_port; }

    /// @brief Stops the server now (SIGKILL: it goes away as a crash would); idempotent.
    void Kill();

    /// @brief Freezes the server (SIGSTOP): the kernel still accepts connections, nothing answers.
    void Pause();

private:
    int m_pid = -1;
    int m_port = 0;
};

/// @return the path of a script in tests/support
std::string SupportScript(const std::string& name);
