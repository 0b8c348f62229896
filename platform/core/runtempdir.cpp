#include "core/runtempdir.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

#include <sys/stat.h>

namespace
{
std::string g_runDir;

void RemoveRunDir()
{
    std::error_code ignored;
    if (!g_runDir.empty())
        std::filesystem::remove_all(g_runDir, ignored);
}

std::string MakeRunDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base && *base) ? base : "/tmp";
    pattern += "/varnholt-XXXXXX";
    // mkdtemp creates the folder with mode 0700.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the run's temporary folder below " + pattern);
    g_runDir = pattern;
    std::atexit(RemoveRunDir);
    return pattern;
}
} // namespace

wxString GetRunTempDir()
{
    static std::once_flag once;
    std::call_once(once, [] { MakeRunDir(); });
    return wxString::FromUTF8(g_runDir);
}

wxString GetRunTempPath(const wxString& name)
{
    return GetRunTempDir() + wxS("/") + name;
}

bool MakeFilePrivate(const wxString& path)
{
    return chmod(path.utf8_str().data(), S_IRUSR | S_IWUSR) == 0;
}
