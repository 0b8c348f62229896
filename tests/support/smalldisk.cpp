#include "support/smalldisk.h"

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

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
