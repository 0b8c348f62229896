/**
 * @file stallproxy.h
 * @brief A loopback TCP proxy in front of a real test server that can stop or slow its bytes.
 */
#pragma once

#include <memory>
#include <string>

#include "support/scratchdir.h"
#include "support/serverprocess.h"

/// Forwards connections to a server; Stall() and Drip() change what happens to the bytes.
class CStallProxy
{
public:
    /**
     * @param[in] target the server's "host:port"
     * @param[in] stallAfter when not empty, a connection stalls for good once the client has sent
     *            this text (C escapes such as "\r\n" allowed)
     */
    explicit CStallProxy(const std::string& target, const std::string& stallAfter = std::string());

    /// @return "127.0.0.1:<port>"
    std::string Host() const;
    /// @brief Forwards nothing more, in either direction, as a stopped server would.
    void Stall() { SetMode("stall"); }
    /// @brief Forwards the server's bytes at @p bytesPerSecond.
    void Drip(int bytesPerSecond) { SetMode("drip:" + std::to_string(bytesPerSecond)); }
    /// @brief Forwards the client's bytes at @p bytesPerSecond.
    void DripUp(int bytesPerSecond) { SetMode("drip-up:" + std::to_string(bytesPerSecond)); }
    /// @brief Forwards the bytes as they come.
    void Pass() { SetMode("pass"); }
    /// @brief Ends the proxy as a crashed server ends: open connections drop, new ones are refused.
    void Kill() { m_process->Kill(); }

private:
    void SetMode(const std::string& mode) const;

    CScratchDir m_dir;
    std::unique_ptr<CServerProcess> m_process;
};
