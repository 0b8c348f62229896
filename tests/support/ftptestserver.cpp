/*
 * Starts the Python FTP support script over a fresh root folder and turns the Options into
 * command-line flags. It can then read back the commands the script logged to a file in the same
 * scratch folder. m_dir is declared before m_process, so the scratch folder and its root exist
 * before the server is started. The server constructor blocks until the script reports a port, so
 * Host() works as soon as construction ends.
 */
#include "support/ftptestserver.h"

#include <filesystem>
#include <sstream>

CFtpTestServer::CFtpTestServer(Options options) : m_options(std::move(options))
{
    std::filesystem::create_directory(Root());
    std::vector<std::string> args{"--root",     Root(),
                                  "--user",     m_options.user,
                                  "--password", m_options.password,
                                  "--log",      m_dir.File("commands.log"),
                                  "--lifetime", std::to_string(kLifetimeSeconds)};
    if (m_options.withoutMlsd)
        args.push_back("--no-mlsd");
    if (m_options.bytes)
        args.push_back("--bytes");
    // Each unlistable folder gets its own flag pair, e.g. {"/a", "/b"} gives --unlistable /a
    // --unlistable /b.
    for (const auto& folder : m_options.unlistable)
    {
        args.push_back("--unlistable");
        args.push_back(folder);
    }
    if (m_options.throttleBytesPerSecond > 0)
        args.insert(args.end(), {"--throttle", std::to_string(m_options.throttleBytesPerSecond)});
    m_process = std::make_unique<CServerProcess>(SupportScript("ftp_server.py"), args);
}

std::string CFtpTestServer::Host() const
{
    return "127.0.0.1:" + std::to_string(m_process->Port());
}

std::vector<std::string> CFtpTestServer::Commands() const
{
    std::vector<std::string> commands;
    // The whole log is read again on each call, so the list grows as the server logs more; an
    // unreadable log gives an empty list.
    std::istringstream in(ReadFileBytes(m_dir.File("commands.log")));
    for (std::string line; std::getline(in, line);)
        commands.push_back(line);
    return commands;
}
