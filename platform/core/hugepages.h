/**
 * @file hugepages.h
 * @brief Huge-page memory: the blocks of the record arrays, the chunks of the workbook's cell
 *        pools and advice for large buffers that are about to be written whole.
 *
 * A block of tens of megabytes written for the first time costs a page fault per 4 KiB; backed
 * by transparent huge pages it costs one per 2 MiB. Everything here is best effort: where the
 * system has no transparent huge pages (or refuses the advice) the same memory works with small
 * pages, and every result is the same.
 */
#pragma once

#include <cstddef>
#include <memory_resource>

namespace vh::core
{
/// The size of a transparent huge page on the machines this program runs on.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

/// Array blocks from this size on live in mappings of their own (at least a huge page). Below it
/// a block is small enough for the heap; above it the heap serves a fresh process's block from
/// pages faulted in one by one, which cost more than a huge page's fault once a table is a few
/// hundred records long.
constexpr std::size_t kMappedBlockBytes = std::size_t{256} << 10;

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

/**
 * @brief Takes a block of at least @p bytes for an array that grows.
 *
 * Below kMappedBlockBytes the block comes from malloc; from there on it is a mapping of its own
 * (a power of two of at least 2 MiB, 2 MiB-aligned, advised for huge pages), or the large block
 * kept from an earlier release.
 * The block's bytes are not defined (a kept block holds what it held).
 * @param[in] bytes the room needed (not 0)
 * @param[out] mappedBytes the size of the mapping, 0 for a malloc block
 * @return the block, or nullptr when there is no memory
 */
void* AllocateArrayBlock(std::size_t bytes, std::size_t& mappedBytes) noexcept;

/**
 * @brief Gives a block at least @p newBytes of room, keeping its first @p usedBytes.
 *
 * A mapping with room enough stays where it is; a larger one is remapped (its page tables move,
 * never its bytes) to an aligned place; a malloc block that passes kMappedBlockBytes is copied into a
 * mapping once.
 * @param[in] block the block (from AllocateArrayBlock or an earlier call)
 * @param[in] usedBytes the bytes that must survive
 * @param[in] newBytes the room needed
 * @param[in,out] mappedBytes the block's mapping size (0 for malloc); updated on success
 * @return the block, possibly moved; nullptr when there is no memory, the old block then unchanged
 */
void* GrowArrayBlock(void* block, std::size_t usedBytes, std::size_t newBytes, std::size_t& mappedBytes) noexcept;

/**
 * @brief Releases a block of AllocateArrayBlock or GrowArrayBlock.
 *
 * The largest released mapping is kept (one for the process), so that the next table load of
 * the same size takes it without asking the system for its pages again.
 */
void ReleaseArrayBlock(void* block, std::size_t mappedBytes) noexcept;

/**
 * @brief Asks the system to provide the pages of new room at once, since they are written soon.
 *
 * One request costs far less than a page fault per page. Best effort: rooms under 256 KiB are
 * left alone, and where the system cannot do it the pages fault in as they are written.
 * @param[in] first the start of the room
 * @param[in] bytes its size
 */
void PrefaultForWriting(void* first, std::size_t bytes) noexcept;
} // namespace vh::core
