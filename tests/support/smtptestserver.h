/**
 * @file smtptestserver.h
 * @brief An aiosmtpd server on loopback that keeps every message it accepts.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scratchdir.h"
#include "support/serverprocess.h"

/// Accepts mail on 127.0.0.1; optionally offers STARTTLS and requires a login.
class CSmtpTestServer
{
public:
    /// Seconds after which the server stops by itself.
    static constexpr int kLifetimeSeconds = 240;

    struct Options
    {
        bool starttls = false; ///< offer STARTTLS with a self-signed certificate for 127.0.0.1
        std::string user;      ///< require this login (over TLS when starttls is set)
        std::string password;
        bool refuseStarttls = false; ///< offer STARTTLS (starttls must be set) but answer it with 454
    };

    explicit CSmtpTestServer(Options options);
    CSmtpTestServer() : CSmtpTestServer(Options{}) {}

    /// @return "127.0.0.1:<port>"
    std::string Host() const;
    /// @return the PEM certificate a client must trust to talk TLS with this server
    std::string Certificate() const { return m_dir.File("cert.pem"); }

    /**
     * @brief The messages accepted so far, oldest first.
     *
     * Each holds "mail_from", "rcpt_tos", "data_base64", "tls", "auth_user", "headers" (lower-case
     * name to the list of decoded values), "content_type", "charset" and "body" (decoded text,
     * LF line ends), as Python's email package reads the message.
     */
    std::vector<nlohmann::json> Messages() const;

    /// @return one line per login attempt: "tls <user>" or "clear <user>"
    std::vector<std::string> Logins() const;

    /// @brief Stops the server process where it stands (SIGSTOP); it keeps its connections.
    void Pause();

    /// @return the raw data of a message
    static std::string RawData(const nlohmann::json& message);

private:
    Options m_options;
    CScratchDir m_dir;
    std::unique_ptr<CServerProcess> m_process;
};
