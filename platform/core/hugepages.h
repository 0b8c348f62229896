/**
 * @file hugepages.h
 * @brief Advice for large blocks that are about to be written whole.
 */
#pragma once

#include <cstddef>
#include <memory_resource>

namespace vh::core
{
/// The size of a transparent huge page on the machines this program runs on.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

/**
 * @brief Asks the system to back the whole huge pages inside a block with huge pages.
 *
 * A block of tens of megabytes written for the first time otherwise costs a page fault per
 * 4 KiB. Best effort: where transparent huge pages are off the advice is refused, and the block
 * works as before with small pages.
 * @param[in] block the start of the block (any alignment; the huge pages inside it are advised)
 * @param[in] bytes its size
 */
void AdviseHugePages(void* block, std::size_t bytes) noexcept;

/**
 * @brief Gives the system an advice (madvise) for the whole pages inside a block.
 * @param[in] block the start of the block (any alignment)
 * @param[in] bytes its size
 * @param[in] pageBytes the page size the advice works in (a power of two)
 * @param[in] advice the MADV_ value; refused advice is ignored
 */
void AdviseWholePages(void* block, std::size_t bytes, std::size_t pageBytes, int advice) noexcept;

/**
 * @brief A memory resource for pools that take their memory in large chunks: a chunk of a few
 *        megabytes and more is advised for huge pages before it is handed out.
 * @return the resource; one for the process, usable from any thread
 */
std::pmr::memory_resource* HugePageChunks() noexcept;
} // namespace vh::core
