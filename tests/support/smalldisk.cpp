/*
 * Mounts a size-limited tmpfs over a given folder. When the mount fails it stores the error text
 * instead of throwing. It can remount the file system read-only, and it can fill it until ENOSPC
 * with a single appended file. The destructor detaches the mount lazily.
 */
#include "support/smalldisk.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

CSmallDisk::CSmallDisk(std::string folder, std::size_t bytes) : m_folder(std::move(folder))
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        m_mounted = true;
    else
        m_error = "cannot mount a tmpfs on " + m_folder + ": " + std::strerror(errno);
}

CSmallDisk::~CSmallDisk()
{
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

bool CSmallDisk::MakeReadOnly()
{
    return m_mounted &&
           ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

void CSmallDisk::Fill() const
{
    const std::string path = m_folder + "/filler";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    const std::vector<char> block(4096, 'x');
    // Whole pages first, then single bytes for what a short write left.
    for (std::size_t size : {block.size(), std::size_t(1)})
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size))
        {
        }
    const int error = errno;
    ::close(fd);
    if (error != ENOSPC)
        throw std::runtime_error("the filler stopped without a full disk: " + std::string(std::strerror(error)));
}
