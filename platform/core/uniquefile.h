/**
 * @file uniquefile.h
 * @brief The owner of a C stream, for every layer that reads or writes a file through stdio
 *        (transfers, workbook packages, settings files).
 */
#pragma once

#include <cstdio>
#include <memory>

/// Closes a stream whose owner goes; an error of that close is lost, so a writer closes through
/// CloseFile to see it.
struct FileCloser
{
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

/// An open stream, closed when its owner goes. Not copyable; moves cheaply.
using unique_FILE = std::unique_ptr<std::FILE, FileCloser>;

/**
 * @brief Opens a file as std::fopen does.
 * @param[in] path the file (UTF-8)
 * @param[in] mode std::fopen's mode, e.g. "rb" or "wb"
 * @return the owner, empty when the file could not be opened (errno says why)
 */
unique_FILE OpenFile(const char* path, const char* mode) noexcept;

/**
 * @brief Closes the stream now, so that an error of the last write's flush is seen.
 * @param[in,out] file the owner; empty afterwards
 * @return true when the stream closed without error or the owner was empty; false otherwise
 *         (errno says why)
 */
bool CloseFile(unique_FILE& file) noexcept;
