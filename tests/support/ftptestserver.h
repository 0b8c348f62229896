/**
 * @file ftptestserver.h
 * @brief A pyftpdlib server on loopback with one user and a scratch folder tree.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/scratchdir.h"
#include "support/serverprocess.h"

/// Serves a fresh folder (Root()) to one user; records every command it receives.
class CFtpTestServer
{
public:
    /// Seconds after which the server stops by itself.
    static constexpr int kLifetimeSeconds = 240;

    struct Options
    {
        std::string user = "importer";
        std::string password = "S3cret-pw!";
        bool withoutMlsd = false;            ///< answer MLSD as an unknown command
        std::vector<std::string> unlistable; ///< folders (e.g. "/locked") that can be entered, not listed
        int throttleBytesPerSecond = 0;      ///< send file data at this rate; 0: as fast as it goes
        /// take commands, user and password byte for byte, and log the bytes received; a name
        /// byte b is the file-system name of the character U+00b in UTF-8, and a listing sends
        /// that character as the byte b again
        bool bytes = false;
    };

    explicit CFtpTestServer(Options options);
    CFtpTestServer() : CFtpTestServer(Options{}) {}

    /// @return "127.0.0.1:<port>"
    std::string Host() const;
    /// @return the local folder the user sees as "/"
    std::string Root() const { return m_dir.Path() + "/root"; }
    /// @return the path below Root() of a remote path such as "/in/a.csv"
    std::string Local(const std::string& remotePath) const { return Root() + remotePath; }
    const Options& Settings() const { return m_options; }
    /// @return every command received so far (PASS with its argument masked), in order
    std::vector<std::string> Commands() const;
    /// @brief Makes the server go away as a crash would.
    void Kill() { m_process->Kill(); }
    /// @brief Freezes the server (SIGSTOP): connections stay open, nothing answers.
    void Pause() { m_process->Pause(); }

private:
    Options m_options;
    CScratchDir m_dir;
    std::unique_ptr<CServerProcess> m_process;
};
