/**
 * @file readonlyfile.h
 * @brief A file that no process can write for one test: mode 0444, and for a root user, who
 *        writes whatever the mode, the immutable flag. Where neither can be had IsReady() is
 *        false and the test skips.
 */
#pragma once

#include <string>

/// A read-only file for the object's life; its mode and flags are put back afterwards.
class CReadOnlyFile
{
public:
    explicit CReadOnlyFile(const std::string& path);
    ~CReadOnlyFile();
    CReadOnlyFile(const CReadOnlyFile&) = delete;
    CReadOnlyFile& operator=(const CReadOnlyFile&) = delete;

    /// @return true when the file cannot be opened for writing now
    bool IsReady() const;

private:
    std::string m_path;
    unsigned m_mode = 0;
    bool m_immutable = false;
};
