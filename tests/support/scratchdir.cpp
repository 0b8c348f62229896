/*
 * Creates a uniquely named folder below the temporary folder with mkdtemp and can make it the
 * working directory. On destruction it restores the previous working directory and then removes
 * the whole tree. It also holds whole-file binary read and write helpers.
 */
#include "support/scratchdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

CScratchDir::CScratchDir(bool enter)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vh-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a scratch folder");
    m_path = pattern;
    if (enter)
    {
        m_previousCwd = std::filesystem::current_path().string();
        std::filesystem::current_path(m_path);
    }
}

CScratchDir::~CScratchDir()
{
    std::error_code ignored;
    // The working directory is put back before the removal, so the process is not left in a
    // deleted folder; errors are swallowed because a throwing destructor would end the program.
    if (!m_previousCwd.empty())
        std::filesystem::current_path(m_previousCwd, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
