#include "core/hugepages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

void vh::core::AdviseWholePages(void* block, std::size_t bytes, std::size_t pageBytes, int advice) noexcept
{
    const auto from = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t mask = ~(std::uintptr_t{pageBytes} - 1);
    const std::uintptr_t begin = (from + pageBytes - 1) & mask;
    const std::uintptr_t end = (from + bytes) & mask;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

void vh::core::AdviseHugePages(void* block, std::size_t bytes) noexcept
{
#ifdef MADV_HUGEPAGE
    AdviseWholePages(block, bytes, kHugePageBytes, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

namespace
{
class CHugePageChunks final : public std::pmr::memory_resource
{
    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        void* block = ::operator new(bytes, std::align_val_t(alignment));
        // Smaller chunks come from the heap, where advice would only split its mapping.
        if (bytes >= 2 * vh::core::kHugePageBytes)
            vh::core::AdviseHugePages(block, bytes);
        return block;
    }
    void do_deallocate(void* block, std::size_t, std::size_t alignment) override
    {
        ::operator delete(block, std::align_val_t(alignment));
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};
} // namespace

std::pmr::memory_resource* vh::core::HugePageChunks() noexcept
{
    static CHugePageChunks chunks;
    return &chunks;
}

namespace
{
/// Smallest room, in bytes, worth a request of its own.
constexpr std::size_t kPrefaultMinBytes = 256 * 1024;

/// Mappings of their own are aligned to a huge page and at least one huge page large.
constexpr std::size_t kLargeBlockBytes = vh::core::kHugePageBytes;

/// @return the mapping size for @p bytes: the power of two not below it (at least 2 MiB), or 0
std::size_t MappingBytes(std::size_t bytes) noexcept
{
    std::size_t size = kLargeBlockBytes;
    while (size < bytes)
    {
        if (size > std::numeric_limits<std::size_t>::max() / 2)
            return 0;
        size *= 2;
    }
    return size;
}

/**
 * @brief Reserves @p bytes of address space aligned to a huge page.
 * @param[in] access the protection of the reservation
 * @return the start, or nullptr
 */
void* MapAligned(std::size_t bytes, int access) noexcept
{
    const std::size_t span = bytes + kLargeBlockBytes;
    void* raw = mmap(nullptr, span, access, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~(kLargeBlockBytes - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + span;
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
    return reinterpret_cast<void*>(aligned);
}

/**
 * @brief Moves a mapping to a larger size without copying its pages.
 * @return the mapping's new start, or nullptr (the old mapping then unchanged)
 */
void* RemapLarger(void* block, std::size_t oldBytes, std::size_t newBytes) noexcept
{
    // Free address space right behind the mapping lets it grow where it is.
    void* moved = mremap(block, oldBytes, newBytes, 0);
    if (moved != MAP_FAILED)
        return moved;
    // Otherwise into an aligned destination, so that its huge pages stay huge pages.
    void* target = MapAligned(newBytes, PROT_NONE);
    if (target == nullptr)
        return nullptr;
    moved = mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (moved == MAP_FAILED)
    {
        munmap(target, newBytes);
        return nullptr;
    }
    vh::core::AdviseHugePages(moved, newBytes);
    return moved;
}

/// The one large mapping kept after its release, for the next fill (its pages stay provided).
struct CKeptBlock
{
    std::mutex lock;
    void* block = nullptr;
    std::size_t bytes = 0;
};

CKeptBlock& Kept() noexcept
{
    static CKeptBlock kept;
    return kept;
}

/// @return a large mapping of at least @p bytes, or nullptr
void* MapLarge(std::size_t bytes, std::size_t& mappedBytes) noexcept
{
    const std::size_t wanted = MappingBytes(bytes);
    if (wanted == 0)
        return nullptr;
    void* kept = nullptr;
    std::size_t keptBytes = 0;
    {
        CKeptBlock& store = Kept();
        const std::lock_guard<std::mutex> guard(store.lock);
        std::swap(kept, store.block);
        std::swap(keptBytes, store.bytes);
    }
    if (kept != nullptr)
    {
        if (keptBytes >= wanted)
        {
            mappedBytes = keptBytes;
            return kept;
        }
        munmap(kept, keptBytes);
    }
    void* block = MapAligned(wanted, PROT_READ | PROT_WRITE);
    if (block == nullptr)
        return nullptr;
    vh::core::AdviseHugePages(block, wanted);
    mappedBytes = wanted;
    return block;
}
} // namespace

void* vh::core::AllocateArrayBlock(std::size_t bytes, std::size_t& mappedBytes) noexcept
{
    mappedBytes = 0;
    if (bytes < vh::core::kMappedBlockBytes)
        return std::malloc(bytes);
    return MapLarge(bytes, mappedBytes);
}

void* vh::core::GrowArrayBlock(void* block, std::size_t usedBytes, std::size_t newBytes,
                                       std::size_t& mappedBytes) noexcept
{
    if (mappedBytes == 0)
    {
        if (newBytes < vh::core::kMappedBlockBytes)
            return std::realloc(block, newBytes);
        // Leaving malloc: less than 256 KiB to copy, once.
        std::size_t mapped = 0;
        void* large = MapLarge(newBytes, mapped);
        if (large == nullptr)
            return nullptr;
        if (usedBytes > 0)
            std::memcpy(large, block, usedBytes);
        std::free(block);
        mappedBytes = mapped;
        return large;
    }
    if (newBytes <= mappedBytes)
        return block;
    const std::size_t wanted = MappingBytes(newBytes);
    if (wanted == 0)
        return nullptr;
    void* moved = RemapLarger(block, mappedBytes, wanted);
    if (moved != nullptr)
        mappedBytes = wanted;
    return moved;
}

void vh::core::ReleaseArrayBlock(void* block, std::size_t mappedBytes) noexcept
{
    if (mappedBytes == 0)
    {
        std::free(block);
        return;
    }
    // Keep the larger of the kept block and this one: the next table load takes it without
    // asking the system for its pages again.
    void* drop = block;
    std::size_t dropBytes = mappedBytes;
    {
        CKeptBlock& store = Kept();
        const std::lock_guard<std::mutex> guard(store.lock);
        if (store.block == nullptr || store.bytes < mappedBytes)
        {
            std::swap(drop, store.block);
            std::swap(dropBytes, store.bytes);
        }
    }
    if (drop != nullptr)
        munmap(drop, dropBytes);
}

void vh::core::PrefaultForWriting(void* first, std::size_t bytes) noexcept
{
#ifdef MADV_POPULATE_WRITE
    if (bytes < kPrefaultMinBytes)
        return;
    // Older kernels refuse the advice; the pages then fault in one by one.
    vh::core::AdviseWholePages(first, bytes, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), MADV_POPULATE_WRITE);
#else
    (void)first;
    (void)bytes;
#endif
}
