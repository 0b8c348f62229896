#include "core/runtempdir.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
constexpr char kFolderPrefix[] = "varnholt-";
/// The signals that end a run and must not leave its folder behind.
constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

std::string g_runDir;
/// The folder's path for the signal handler, fixed before the handler is installed.
char g_runDirForSignal[4096] = {};
struct sigaction g_previous[std::size(kEndSignals)];
std::terminate_handler g_previousTerminate = nullptr;

std::string TempBase()
{
    const char* base = std::getenv("TMPDIR");
    return (base && *base) ? base : "/tmp";
}

/// Removes a flat folder and its files with async-signal-safe calls only.
void RemoveFlatFolder(const char* path)
{
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0)
    {
        alignas(8) char buffer[4096];
        for (;;)
        {
            const long count = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
            if (count <= 0)
                break;
            for (long offset = 0; offset < count;)
            {
                struct Entry
                {
                    unsigned long long ino;
                    long long off;
                    unsigned short reclen;
                    unsigned char type;
                    char name[1];
                };
                const auto* entry = reinterpret_cast<const Entry*>(buffer + offset);
                const char* name = entry->name;
                if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
                    ::unlinkat(dir, name, 0);
                offset += entry->reclen;
            }
        }
        ::close(dir);
    }
    ::rmdir(path);
}

void RemoveRunDir()
{
    std::error_code ignored;
    if (!g_runDir.empty())
        std::filesystem::remove_all(g_runDir, ignored);
}

void OnEndSignal(int signal)
{
    const int savedErrno = errno;
    if (g_runDirForSignal[0])
        RemoveFlatFolder(g_runDirForSignal);
    g_runDirForSignal[0] = '\0';
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
    {
        if (kEndSignals[i] != signal)
            continue;
        // The signal goes on as it would have gone without us: to the handler that was there,
        // or its default action, which ends the program.
        ::sigaction(signal, &g_previous[i], nullptr);
        if (g_previous[i].sa_handler == SIG_DFL)
        {
            ::raise(signal);
        }
        else if ((g_previous[i].sa_flags & SA_SIGINFO) == 0 && g_previous[i].sa_handler != SIG_IGN)
        {
            g_previous[i].sa_handler(signal);
        }
    }
    errno = savedErrno;
}

[[noreturn]] void OnTerminate()
{
    RemoveRunDir();
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

void InstallCleanup()
{
    std::atexit(RemoveRunDir);
    g_previousTerminate = std::set_terminate(OnTerminate);
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
    {
        struct sigaction current = {};
        ::sigaction(kEndSignals[i], nullptr, &current);
        // A signal the program was told to ignore (nohup) stays ignored.
        if (current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        for (const int other : kEndSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(kEndSignals[i], &action, &g_previous[i]);
    }
}

/// The pid in a folder name "varnholt-<pid>-XXXXXX", or 0 when the name is not of that form.
pid_t PidOfFolder(const std::string& name)
{
    if (name.rfind(kFolderPrefix, 0) != 0)
        return 0;
    const std::string rest = name.substr(std::strlen(kFolderPrefix));
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.size() - dash - 1 != 6)
        return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < dash; ++i)
    {
        if (rest[i] < '0' || rest[i] > '9' || pid > 10000000)
            return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

/// Removes the private folders of this user's runs whose process no longer exists.
void SweepStaleFolders()
{
    const std::string base = TempBase();
    DIR* dir = ::opendir(base.c_str());
    if (!dir)
        return;
    const uid_t self = ::getuid();
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        const pid_t pid = PidOfFolder(name);
        if (pid <= 0 || pid == ::getpid())
            continue;
        const std::string path = base + "/" + name;
        struct stat st = {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != self)
            continue;
        // A live process of that number keeps its folder, even if it is not one of ours.
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ::closedir(dir);
}

std::string MakeRunDir()
{
    StartProcessGuard();
    std::string pattern = TempBase() + "/" + kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
    // mkdtemp creates the folder with mode 0700.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the run's temporary folder below " + pattern);
    g_runDir = pattern;
    if (pattern.size() < sizeof g_runDirForSignal)
        std::memcpy(g_runDirForSignal, pattern.c_str(), pattern.size() + 1);
    InstallCleanup();
    return pattern;
}
} // namespace

void StartProcessGuard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A core file or another process of the user could otherwise read the storage key.
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
        SweepStaleFolders();
    });
}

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

bool RestrictToOwner(const wxString& path)
{
    const std::string name = path.utf8_string();
    struct stat st = {};
    if (::stat(name.c_str(), &st) != 0 || st.st_uid != ::getuid())
        return false;
    constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;
    return (st.st_mode & kGroupAndOthers) == 0 || ::chmod(name.c_str(), st.st_mode & 07777 & ~kGroupAndOthers) == 0;
}

bool MakePrivateFolder(const wxString& path)
{
    const std::string name = path.utf8_string();
    if (::mkdir(name.c_str(), S_IRWXU) == 0)
        return true;
    struct stat st = {};
    return errno == EEXIST && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && RestrictToOwner(path);
}
