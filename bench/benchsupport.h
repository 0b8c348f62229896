/**
 * @file benchsupport.h
 * @brief What the read benchmarks share: a keyed cost database made by the fixture builder,
 *        a raw SQLCipher connection for the reference loop, a best-of timer and the peak
 *        resident memory.
 */
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <exception>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <sqlite3.h>

#include <wx/init.h>

namespace bench
{
/// Where the benchmarks leave a value derived from what they read, so no read is optimised away.
inline volatile long g_sink = 0;

/// The SQLCipher key of the benchmark databases.
constexpr const char* kKey = "bench-key";

/// Closes a raw connection.
struct SqliteDeleter
{
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
/// Finalises a raw statement.
struct StatementDeleter
{
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using unique_sqlite3 = std::unique_ptr<sqlite3, SqliteDeleter>;
using unique_sqlite3_stmt = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

/// Opens a keyed database read-only, the way the reference loop reads it.
inline unique_sqlite3 OpenRaw(const std::string& path, const std::string& key)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    unique_sqlite3 db(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
    const std::string pragma = "PRAGMA key = '" + key + "'";
    if (sqlite3_exec(db.get(), pragma.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot key " + path);
    return db;
}

/// Prepares a statement on a raw connection.
inline unique_sqlite3_stmt Prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot prepare: ") + sqlite3_errmsg(db));
    return unique_sqlite3_stmt(raw);
}

/// @return the best wall time of @p repeats runs of @p run, in seconds
inline double BestSeconds(int repeats, const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = elapsed.count() < best ? elapsed.count() : best;
    }
    return best;
}

/// @return the peak resident memory of this process so far, in MiB
inline double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

/// Reads a positive count from argv[index], or @p fallback.
inline long Option(int argc, char** argv, int index, long fallback)
{
    if (argc <= index)
        return fallback;
    const long value = std::strtol(argv[index], nullptr, 10);
    return value > 0 ? value : fallback;
}

/// Prints the result block that scripts/bench.sh collects.
inline void Report(const char* scenario, long rows, double accessorSeconds, double rawSeconds,
                   double accessorOnlySeconds, double firstTouchSeconds, double peakMiB)
{
    std::printf("%s: %ld rows\n", scenario, rows);
    std::printf("  accessor into record array: %8.1f ms (%6.0f ns/row)\n", accessorSeconds * 1e3,
                accessorSeconds * 1e9 / static_cast<double>(rows));
    std::printf("  raw SQLite step loop:       %8.1f ms (%6.0f ns/row)\n", rawSeconds * 1e3,
                rawSeconds * 1e9 / static_cast<double>(rows));
    std::printf("  ratio accessor / raw:       %8.2f\n", accessorSeconds / rawSeconds);
    std::printf("  peak resident memory:       %8.1f MiB\n", peakMiB);
    std::printf("  breakdown: accessor without the array %.1f ms (ratio %.2f to raw);\n", accessorOnlySeconds * 1e3,
                accessorOnlySeconds / rawSeconds);
    std::printf("             fresh memory for the array's final block %.1f ms\n", firstTouchSeconds * 1e3);
}
/**
 * @brief What the machine alone needs to provide a record array's memory: a block taken fresh
 *        from the system and written once.
 * @return a byte of the block, for the sink
 */
inline long FirstTouch(std::size_t bytes)
{
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    if (block == nullptr)
        throw std::runtime_error("no memory");
    std::memset(block, 1, bytes);
    asm volatile("" : : "r"(block) : "memory"); // the writes must happen
    const long byte = block[bytes / 2];
    std::free(block);
    return byte;
}

/**
 * @brief The driver of a read benchmark: [rows] [repeats] from the command line, best-of timings
 *        of the raw loop, the accessor into the array, the accessor alone and the first touch.
 * @tparam Bench a scenario with Setup(), RunRaw(), RunAccessor(bool intoArray), RunFirstTouch()
 *         and Sink()
 * @return the process's exit code
 */
template <class Bench>
int RunReadBenchmark(int argc, char** argv, const char* scenario, long defaultRows)
{
    try
    {
        wxInitializer wx;
        const long rows = Option(argc, argv, 1, defaultRows);
        const int repeats = static_cast<int>(Option(argc, argv, 2, 3));
        Bench bench(rows);
        bench.Setup();
        long readAccessor = 0, readRaw = 0, readOnly = 0;
        const double raw = BestSeconds(repeats, [&] { readRaw = bench.RunRaw(); });
        const double accessor = BestSeconds(repeats, [&] { readAccessor = bench.RunAccessor(true); });
        const double accessorOnly = BestSeconds(repeats, [&] { readOnly = bench.RunAccessor(false); });
        const double firstTouch = BestSeconds(repeats, [&] { bench.RunFirstTouch(); });
        if (readAccessor != rows || readRaw != rows || readOnly != rows)
        {
            std::fprintf(stderr, "read %ld, %ld and %ld rows of %ld\n", readAccessor, readRaw, readOnly, rows);
            return 1;
        }
        Report(scenario, rows, accessor, raw, accessorOnly, firstTouch, PeakResidentMiB());
        g_sink = bench.Sink();
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s benchmark: %s\n", scenario, e.what());
        return 1;
    }
}
} // namespace bench
