#include "core/hugepages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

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
