/**
 * @file privateazurite.h
 * @brief An Azurite emulator of one test's own, which the test may stop, freeze or kill without
 *        touching the run's shared emulator (azurite.h).
 */
#pragma once

#include <string>

/// Owns one Azurite process (in-memory storage, loopback, free ports); killed with the object.
class CPrivateAzurite
{
public:
    /// Seconds the emulator may take to report its ports.
    static constexpr int kStartTimeoutSeconds = 120;

    /**
     * @brief Starts Azurite (the checkout's or the build's tools/node) and waits for its ports.
     * @param[in] folder where its log goes
     * @throw std::runtime_error when it is not installed or does not start in time
     */
    explicit CPrivateAzurite(const std::string& folder);
    ~CPrivateAzurite();
    CPrivateAzurite(const CPrivateAzurite&) = delete;
    CPrivateAzurite& operator=(const CPrivateAzurite&) = delete;

    /// @return the Table service's "host:port"
    const std::string& TableEndpoint() const { return m_table; }
    /// @return the Blob service's "host:port"
    const std::string& BlobEndpoint() const { return m_blob; }

    /// @brief Freezes the process (SIGSTOP): the kernel still accepts connections, nothing answers.
    void Pause();
    /// @brief Lets a frozen process go on (SIGCONT).
    void Resume();
    /// @brief Ends the process at once (SIGKILL), as a crash would; idempotent.
    void Kill();

private:
    int m_pid = -1;
    std::string m_table;
    std::string m_blob;
};
