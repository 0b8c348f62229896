/*
 * Runs a Python SMTP test server as a child process and reads back what it recorded. The
 * constructor builds the script's arguments from Options, first making a self-signed certificate
 * when STARTTLS is asked for. The server writes each accepted message as out/msg-<n>.json and each
 * login as a line of out/logins.txt in the scratch directory. Messages and Logins read those files
 * from disk on every call.
 */
#include "support/smtptestserver.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

CSmtpTestServer::CSmtpTestServer(Options options) : m_options(std::move(options))
{
    // The output directory exists before the server starts, so the script can write into it at
    // once.
    std::filesystem::create_directory(m_dir.File("out"));
    std::vector<std::string> args{"--out", m_dir.File("out"), "--lifetime", std::to_string(kLifetimeSeconds)};
    if (m_options.starttls)
    {
        // Paths are wrapped in single quotes for the shell, and output is silenced, so only the
        // exit status tells success.
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
                                    " -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
                                    " -keyout '" +
                                    m_dir.File("key.pem") + "' -out '" + Certificate() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl could not make the test certificate");
        args.insert(args.end(), {"--cert", Certificate(), "--key", m_dir.File("key.pem")});
    }
    if (m_options.refuseStarttls)
        args.push_back("--refuse-starttls");
    if (!m_options.user.empty())
        args.insert(args.end(), {"--user", m_options.user, "--password", m_options.password});
    m_process = std::make_unique<CServerProcess>(SupportScript("smtp_server.py"), args);
}

std::string CSmtpTestServer::Host() const
{
    return "127.0.0.1:" + std::to_string(m_process->Port());
}

std::vector<nlohmann::json> CSmtpTestServer::Messages() const
{
    std::vector<nlohmann::json> messages;
    // Files are numbered from 1, and the first missing number ends the list, so nothing after a
    // gap is read.
    for (int n = 1;; ++n)
    {
        const std::string path = m_dir.File("out/msg-" + std::to_string(n) + ".json");
        if (!std::filesystem::exists(path))
            break;
        messages.push_back(nlohmann::json::parse(ReadFileBytes(path)));
    }
    return messages;
}

std::vector<std::string> CSmtpTestServer::Logins() const
{
    std::vector<std::string> lines;
    const std::string path = m_dir.File("out/logins.txt");
    if (!std::filesystem::exists(path))
        return lines;
    const std::string text = ReadFileBytes(path);
    size_t start = 0;
    // Only lines ended by a newline are returned; text after the last newline is dropped.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
    {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void CSmtpTestServer::Pause()
{
    m_process->Pause();
}

std::string CSmtpTestServer::RawData(const nlohmann::json& message)
{
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string text = message.at("data_base64").get<std::string>();
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (const char c : text)
    {
        // Characters outside the alphabet, such as '=' padding or line breaks, are skipped.
        const size_t index = kAlphabet.find(c);
        if (index == std::string::npos)
            continue;
        value = (value << 6) | static_cast<unsigned>(index);
        bits += 6;
        // Each character adds 6 bits, and a byte leaves once 8 are held: for 4 characters, bits
        // goes 6, then 12→4 (one byte), 10→2 (one byte), 8→0 (one byte), giving 3 bytes.
        if (bits >= 8)
        {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}
