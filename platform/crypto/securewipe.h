/**
 * @file securewipe.h
 * @brief Overwrites secrets in memory so that the compiler cannot drop the stores.
 */
#pragma once

#include <cstddef>

/**
 * @brief Sets @p size bytes at @p data to zero, also when the memory is not read afterwards.
 * @param[out] data the bytes (null only with size 0)
 * @param[in] size the number of bytes
 */
void SecureWipe(void* data, std::size_t size) noexcept;
