/**
 * @file pagecache.h
 * @brief How much of a database file a connection keeps decrypted in memory.
 */
#pragma once

#include <cstdint>

/// The least page cache of a connection, in KiB (SQLite's own default is about 2 MiB).
constexpr std::int64_t kMinPageCacheKiB = 2 * 1024;
/// The most page cache of a connection, in KiB: a price table of a million rows fits.
constexpr std::int64_t kMaxPageCacheKiB = 256 * 1024;

/**
 * @brief The page cache for a database file: room for the whole file, so that a table loaded
 *        again reads and decrypts no page a second time, from kMinPageCacheKiB up to
 *        kMaxPageCacheKiB. A cached page takes somewhat more memory than its bytes in the file.
 * @param[in] fileBytes the size of the database file
 * @return the cache size in KiB, for "PRAGMA cache_size = -<KiB>"
 */
constexpr std::int64_t PageCacheKiB(std::uint64_t fileBytes)
{
    // An eighth more for each page's header in the cache, rounded up to whole KiB.
    const std::uint64_t wanted = (fileBytes + fileBytes / 8 + 1023) / 1024;
    if (wanted < static_cast<std::uint64_t>(kMinPageCacheKiB))
        return kMinPageCacheKiB;
    if (wanted > static_cast<std::uint64_t>(kMaxPageCacheKiB))
        return kMaxPageCacheKiB;
    return static_cast<std::int64_t>(wanted);
}
