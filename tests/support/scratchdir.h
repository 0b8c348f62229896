/**
 * @file scratchdir.h
 * @brief A fresh folder for one test, removed with its contents afterwards.
 */
#pragma once

#include <string>

/// Makes a new folder below the system's temporary folder; optionally makes it the current one.
class CScratchDir
{
public:
    /// @param[in] enter make the folder the current directory until destruction
    explicit CScratchDir(bool enter = false);
    ~CScratchDir();
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;

    /// @return the folder's path
    const std::string& Path() const { return m_path; }

    /// @return the path of @p name inside the folder
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
    std::string m_previousCwd;
};

/// @return the content of a file, or an empty string when it cannot be read
std::string ReadFileBytes(const std::string& path);

/// @brief Writes @p bytes to @p path, replacing it.
void WriteFileBytes(const std::string& path, const std::string& bytes);
