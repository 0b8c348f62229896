/**
 * @file partreadahead.h
 * @brief The threaded workbook load: one part of a loaded archive inflated on a second thread
 *        while the caller reads other parts.
 *
 * A workbook's two large parts (the first sheet and the shared strings) take most of a load's
 * time in inflating; they are independent, so one of them is read on a thread of its own, over a
 * second reader of the same bytes (a libzip archive is never used by two threads at once). The
 * result, a fault included, is exactly what reading the part on the caller's thread gives
 * (tests/platform/xlsx/partreadahead_test.cpp compares the two on workbooks written by openpyxl).
 */
#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>

#include "xlsx/detail/ziparchive.h"

namespace vh::xlsx::detail
{
/**
 * @brief Reads the part named @p name (compared without case), on the caller's thread.
 * @return its bytes, or nothing when the archive has no such part
 * @throw CXlsxException PartTooLarge beyond @p limit, NotZip when its data is damaged
 */
std::optional<std::string> ReadPart(const CZipArchive& archive, const std::string& name, std::uint64_t limit);

/// One part read on a second thread from the moment it is made. Not copyable or movable.
class CPartReadAhead
{
public:
    /**
     * @brief Starts reading the part @p name of @p archive (opened from memory) on a second thread.
     *        The archive may be used, and even destroyed, while the part is read.
     * @throw CXlsxException NotZip when the second reader cannot be opened
     */
    CPartReadAhead(const CZipArchive& archive, const std::string& name, std::uint64_t limit);
    /// Waits for the read (its result or fault is dropped), so nothing outlives the object.
    ~CPartReadAhead();
    CPartReadAhead(const CPartReadAhead&) = delete;
    CPartReadAhead& operator=(const CPartReadAhead&) = delete;

    /**
     * @brief Waits for the part; once only.
     * @return what ReadPart gives for the part
     * @throw what ReadPart throws for it
     */
    std::optional<std::string> Take();

private:
    std::future<std::optional<std::string>> m_read;
};
} // namespace vh::xlsx::detail
