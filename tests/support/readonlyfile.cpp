/*
 * Makes a file unwritable for a scope by setting its mode to 0444. If it can still be opened for
 * writing, as by root, it also sets the immutable flag through ioctl. The destructor clears the
 * flag first and then puts the saved mode back.
 */
#include "support/readonlyfile.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool SetImmutable(const std::string& path, bool immutable)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done)
    {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

bool Writable(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
} // namespace

CReadOnlyFile::CReadOnlyFile(const std::string& path) : m_path(path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return;
    m_mode = status.st_mode & 07777;
    ::chmod(path.c_str(), 0444);
    // A real open for writing decides whether the flag is needed; m_immutable records whether
    // setting it worked, so the destructor only clears a flag it set.
    if (Writable(path))
        m_immutable = SetImmutable(path, true);
}

CReadOnlyFile::~CReadOnlyFile()
{
    if (m_immutable)
        SetImmutable(m_path, false);
    if (m_mode != 0)
        ::chmod(m_path.c_str(), m_mode);
}

bool CReadOnlyFile::IsReady() const
{
    return !Writable(m_path);
}
