#include "core/filereplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

/// Attempts at a free partial name before giving up.
constexpr int kNameAttempts = 16;

/// The partial copy's name after "." and the target's name: ".part-" and 16 lower-case hex digits.
constexpr char kPartialMark[] = ".part-";
constexpr std::size_t kPartialMarkLength = sizeof kPartialMark - 1;
constexpr std::size_t kPartialRandomDigits = 16;

/// Creates a new, empty file "<folder>/.<name>.part-<random>" with @p mode and locks it.
/// @param[out] lock the file's descriptor, holding an exclusive flock while the partial copy lives
std::string CreateUnique(const fs::path& folder, const std::string& name, mode_t mode, int& lock, std::string& error,
                         int& errorNumber)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".part-%016llx", static_cast<unsigned long long>(random()));
        const std::string path = (folder / ("." + name + suffix)).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
        {
            // The lock tells a sweep that the copy is being written. A sweep that got in between
            // the creation and the lock has removed the name: then take another one. On a file
            // system without locks the sweep cannot lock the copy either, and leaves it.
            struct stat st = {};
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0)
            {
                ::close(fd);
                continue;
            }
            lock = fd;
            return path;
        }
        if (errno != EEXIST)
        {
            errorNumber = errno;
            error = "cannot create " + path + ": " + std::strerror(errno);
            return std::string();
        }
    }
    error = "no free name for a partial copy in " + folder.string();
    return std::string();
}

/// Narrows the file's mode to @p mode and flushes it.
/// @return 0, or the error number of the failed open, mode change, flush or close
int SyncFile(const std::string& path, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // A writer that replaced the partial copy by a file of its own (a library writing through a
    // partial copy of its own, a copy that takes its source's mode) must not widen who may read it.
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || ((st.st_mode & 07777 & ~mode) != 0 && ::fchmod(fd, st.st_mode & 07777 & mode) != 0))
    {
        const int failed = errno;
        ::close(fd);
        return failed;
    }
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return synced != 0 ? synced : closed;
}

/// @return 0, or the error number of a rename that found the target taken (EEXIST) or failed
int RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a second link fails on an existing target.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

fs::path FolderOf(const std::string& target)
{
    const fs::path parent = fs::path(target).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}
} // namespace

CFileReplacement::CFileReplacement(std::string target, std::string stagingFolder, mode_t mode)
    : m_target(std::move(target)), m_stagingFolder(std::move(stagingFolder)), m_mode(mode)
{
}

CFileReplacement::~CFileReplacement()
{
    Discard();
}

bool CFileReplacement::Create()
{
    Discard();
    m_error.clear();
    m_errorNumber = 0;
    std::error_code ignored;
    // A file we could not open for writing is not ours to replace either.
    if (fs::is_directory(m_target, ignored))
    {
        m_errorNumber = EISDIR;
        m_error = "cannot write " + m_target;
        return false;
    }
    if (fs::exists(m_target, ignored) && ::access(m_target.c_str(), W_OK) != 0)
    {
        m_errorNumber = errno;
        m_error = "cannot write " + m_target;
        return false;
    }
    const fs::path folder = m_stagingFolder.empty() ? FolderOf(m_target) : fs::path(m_stagingFolder);
    m_partial =
        CreateUnique(folder, fs::path(m_target).filename().string(), m_mode, m_lock, m_error, m_errorNumber);
    return !m_partial.empty();
}

bool CFileReplacement::Flush()
{
    m_error.clear();
    m_errorNumber = 0;
    if (m_partial.empty())
    {
        m_error = "no partial copy to commit";
        return false;
    }
    if (const int failed = SyncFile(m_partial, m_mode); failed != 0)
    {
        m_errorNumber = failed;
        m_error = "cannot flush " + m_partial + ": " + std::strerror(failed);
        Discard();
        return false;
    }
    return true;
}

bool CFileReplacement::CommitAsNew()
{
    if (!Flush())
        return false;
    if (const int failed = RenameWithoutReplacing(m_partial, m_target); failed != 0)
    {
        m_errorNumber = failed;
        m_error = "cannot rename to " + m_target + ": " + std::strerror(failed);
        Discard();
        return false;
    }
    m_partial.clear();
    ReleaseLock();
    return true;
}

bool CFileReplacement::Commit()
{
    if (!Flush())
        return false;
    if (::rename(m_partial.c_str(), m_target.c_str()) == 0)
    {
        m_partial.clear();
        ReleaseLock();
        return true;
    }
    if (errno != EXDEV)
    {
        m_errorNumber = errno;
        m_error = "cannot rename over " + m_target + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    // The staging folder is on another file system: one more copy, this time beside the target.
    CFileReplacement beside(m_target, std::string(), m_mode);
    std::error_code error;
    const bool copied = beside.Create() &&
                        fs::copy_file(m_partial, beside.PartialPath(), fs::copy_options::overwrite_existing, error) &&
                        beside.Commit();
    if (!copied)
    {
        m_error = beside.Error().empty() ? "cannot copy to " + m_target : beside.Error();
        m_errorNumber = beside.ErrorNumber() != 0 ? beside.ErrorNumber() : error.value();
    }
    Discard();
    return copied;
}

void CFileReplacement::Discard()
{
    // The name goes before the lock, so a sweep never finds it unlocked.
    if (!m_partial.empty())
        ::unlink(m_partial.c_str());
    m_partial.clear();
    ReleaseLock();
}

void CFileReplacement::ReleaseLock()
{
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

bool IsPartialCopyName(const std::string& name)
{
    // "." + a name of at least one character + ".part-" + the random digits
    const std::size_t tail = kPartialMarkLength + kPartialRandomDigits;
    if (name.size() < 2 + tail || name[0] != '.')
        return false;
    if (name.compare(name.size() - tail, kPartialMarkLength, kPartialMark) != 0)
        return false;
    for (std::size_t i = name.size() - kPartialRandomDigits; i < name.size(); ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    return true;
}

int SweepPartialCopies(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    const uid_t self = ::getuid();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (!IsPartialCopyName(name))
            continue;
        const std::string path = folder + "/" + name;
        struct stat named = {};
        if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != self)
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A writer holds the lock from the creation to the rename or the removal: a copy whose
        // lock is free was left by a process that ended (a kill, a power cut).
        struct stat opened = {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

bool ReplaceFileWithCopyOf(const std::string& source, const std::string& target)
{
    std::error_code error;
    if (!fs::is_regular_file(source, error))
        return false;
    CFileReplacement replacement(target);
    return replacement.Create() &&
           fs::copy_file(source, replacement.PartialPath(), fs::copy_options::overwrite_existing, error) &&
           replacement.Commit();
}

bool CopyFileAsNew(const std::string& source, const std::string& target, int& errorNumber, mode_t mode)
{
    errorNumber = 0;
    std::error_code error;
    CFileReplacement copy(target, std::string(), mode);
    if (!copy.Create())
    {
        errorNumber = copy.ErrorNumber();
        return false;
    }
    if (!fs::copy_file(source, copy.PartialPath(), fs::copy_options::overwrite_existing, error))
    {
        errorNumber = error.value();
        return false;
    }
    if (!copy.CommitAsNew())
    {
        errorNumber = copy.ErrorNumber();
        return false;
    }
    return true;
}
