/**
 * @file blockcopy.h
 * @brief Copies and clears of blocks whose size the compiler knows, as C library calls.
 *
 * A compiler inlines a memcpy or memset of a known size of some hundred bytes and more as a
 * string instruction (rep movs, rep stos). Those start slowly, and, writing a record into an
 * array slot that is not yet cached, they keep few cache lines in flight. The C library picks
 * the widest stores the processor has at run time (a whole cache line a store where it can),
 * which is what a table load of tens of megabytes needs: these functions are out of line so
 * that the call stays a call.
 */
#pragma once

#include <cstddef>

namespace vh::core
{
/// @brief memcpy(to, from, bytes), through the C library.
void CopyBlock(void* to, const void* from, std::size_t bytes) noexcept;

/// @brief memset(block, 0, bytes), through the C library.
void ClearBlock(void* block, std::size_t bytes) noexcept;
} // namespace vh::core
