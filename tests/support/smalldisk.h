/**
 * @file smalldisk.h
 * @brief A small file system (tmpfs) mounted over a folder for one test: a full disk, or one that
 *        becomes read-only, as the kernel reports them (ENOSPC, EROFS).
 *
 * Mounting needs the right to (root, as the test scripts run); without it Mounted() is false and
 * Error() tells why, so a test can skip. The mount is removed when the object is destroyed.
 */
#pragma once

#include <cstddef>
#include <string>

/// A tmpfs over a folder, for the life of the object.
class CSmallDisk
{
public:
    /**
     * @param[in] folder an existing folder; it is covered by the new file system
     * @param[in] bytes the file system's size (whole pages)
     */
    CSmallDisk(std::string folder, std::size_t bytes);
    ~CSmallDisk();
    CSmallDisk(const CSmallDisk&) = delete;
    CSmallDisk& operator=(const CSmallDisk&) = delete;

    /// @return true when the file system is mounted
    bool Mounted() const { return m_mounted; }
    /// @return why the mount failed
    const std::string& Error() const { return m_error; }

    /// @brief Mounts the file system again read-only. @return false when that failed
    bool MakeReadOnly();

    /// @brief Fills the file system with a file "filler" until a write fails for want of room.
    /// @throw std::runtime_error when the writes stop for another reason
    void Fill() const;

private:
    std::string m_folder;
    std::string m_error;
    bool m_mounted = false;
};
