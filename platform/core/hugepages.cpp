#include "core/hugepages.h"

#include <sys/mman.h>

#include <cstdint>

void vh::core::AdviseHugePages(void* block, std::size_t bytes) noexcept
{
#ifdef MADV_HUGEPAGE
    const auto from = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (from + kHugePageBytes - 1) & ~(std::uintptr_t{kHugePageBytes} - 1);
    const std::uintptr_t end = (from + bytes) & ~(std::uintptr_t{kHugePageBytes} - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
