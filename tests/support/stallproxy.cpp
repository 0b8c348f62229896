/*
 * Runs a Python TCP proxy in front of a target and steers it through a "mode" control file in its
 * scratch directory.
 */
#include "support/stallproxy.h"

#include <cstdio>

CStallProxy::CStallProxy(const std::string& target, const std::string& stallAfter)
{
    std::vector<std::string> args{"--target", target, "--control", m_dir.File("mode")};
    if (!stallAfter.empty())
        args.insert(args.end(), {"--stall-after", stallAfter});
    m_process = std::make_unique<CServerProcess>(SupportScript("stall_proxy.py"), args);
}

std::string CStallProxy::Host() const
{
    return "127.0.0.1:" + std::to_string(m_process->Port());
}

void CStallProxy::SetMode(const std::string& mode) const
{
    // Writing to a temporary file and renaming it over "mode" swaps the file in one step, so the
    // script never reads a half-written mode.
    WriteFileBytes(m_dir.File("mode.tmp"), mode);
    std::rename(m_dir.File("mode.tmp").c_str(), m_dir.File("mode").c_str());
}
