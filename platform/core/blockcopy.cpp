/*
 * Out-of-line wrappers that pass straight to memcpy and memset, so each stays a library call.
 */
#include "core/blockcopy.h"

#include <cstring>

void vh::core::CopyBlock(void* to, const void* from, std::size_t bytes) noexcept
{
    std::memcpy(to, from, bytes);
}

void vh::core::ClearBlock(void* block, std::size_t bytes) noexcept
{
    std::memset(block, 0, bytes);
}
