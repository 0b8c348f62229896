#include "core/carray.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace
{
/// Smallest room, in bytes, worth a request of its own.
constexpr std::size_t kPrefaultMinBytes = 256 * 1024;
} // namespace

void detail::PrefaultForWriting(void* first, std::size_t bytes) noexcept
{
#ifdef MADV_POPULATE_WRITE
    if (bytes < kPrefaultMinBytes)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(first);
    const std::uintptr_t begin = (from + page - 1) & ~(page - 1);
    const std::uintptr_t end = (from + bytes) & ~(page - 1);
    // Older kernels refuse the advice; the pages then fault in one by one.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)first;
    (void)bytes;
#endif
}
