/**
 * @file benchsupport.h
 * @brief What the read benchmarks share: a keyed cost database made by the fixture builder,
 *        a raw SQLCipher connection for the reference loop (opened as the data-access layer
 *        opens its own), a best-of timer, the peak resident memory and the target lines.
 */
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <exception>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <vector>
#include <memory>
#include <stdexcept>
#include <string>

#include <sqlite3.h>

#include <wx/init.h>

#include "db/pagecache.h"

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

/// The settings with which the data-access layer opens a keyed cost database: its page size and
/// a page cache sized to the file.
inline std::string OpenPragmas(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    return "PRAGMA cipher_page_size = 4096; PRAGMA cache_size = -" + std::to_string(PageCacheKiB(error ? 0 : bytes)) +
           ";";
}

/**
 * @brief Opens a keyed database the way the data-access layer opens its own: same key, page
 *        size and page cache, and the key derived at once (a first read), so that no measured
 *        loop pays for the key derivation.
 */
inline unique_sqlite3 OpenRaw(const std::string& path, const std::string& key)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    unique_sqlite3 db(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
    const std::string keyPragma = "PRAGMA key = '" + key + "'"; // the benchmarks' keys hold no quote
    if (sqlite3_exec(db.get(), keyPragma.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db.get(), OpenPragmas(path).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot key " + path);
    return db;
}

/**
 * @brief Copies a column's UTF-8 text into a fixed buffer, cut to fit: the cheapest way to take
 *        a text out of a row, the reference of the accessors' text columns. The column is looked
 *        up once (sqlite3_column_value) and read through its value, which is faster than a
 *        sqlite3_column_text and a sqlite3_column_bytes that each look it up again.
 */
inline void CopyText(sqlite3_stmt* statement, int column, char* out, std::size_t size)
{
    sqlite3_value* value = sqlite3_column_value(statement, column);
    const auto* text = sqlite3_value_text(value);
    std::size_t bytes = static_cast<std::size_t>(sqlite3_value_bytes(value));
    bytes = bytes < size - 1 ? bytes : size - 1;
    if (text != nullptr)
        std::memcpy(out, text, bytes);
    out[text != nullptr ? bytes : 0] = 0;
}

/// @return a column as an integer, read as CopyText reads a text
inline int ColumnInt(sqlite3_stmt* statement, int column)
{
    return sqlite3_value_int(sqlite3_column_value(statement, column));
}

/// @return a column as a double, read as CopyText reads a text
inline double ColumnDouble(sqlite3_stmt* statement, int column)
{
    return sqlite3_value_double(sqlite3_column_value(statement, column));
}

/// Prepares a statement on a raw connection.
inline unique_sqlite3_stmt Prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot prepare: ") + sqlite3_errmsg(db));
    return unique_sqlite3_stmt(raw);
}

/// The wall times of repeated runs of one operation, in seconds, in run order.
struct Runs
{
    std::vector<double> seconds;

    double Best() const { return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }
    double Median() const
    {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n == 0 ? 0 : n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

/// @return the wall times of @p repeats runs of @p run; @p before runs untimed
inline Runs TimeRuns(int repeats, const std::function<void()>& run, const std::function<void()>& before = {})
{
    Runs runs;
    for (int i = 0; i < repeats; ++i)
    {
        if (before)
            before();
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        runs.seconds.push_back(elapsed.count());
    }
    return runs;
}

/// @return the best wall time of @p repeats runs of @p run, in seconds; @p before runs untimed
inline double BestSeconds(int repeats, const std::function<void()>& run, const std::function<void()>& before = {})
{
    return TimeRuns(repeats, run, before).Best();
}

/// @return the wall time of one run of @p run in a fresh copy of this program, started with
///         @p arguments after "--cold": the program prints the seconds of that one run
inline double ColdSeconds(const std::string& arguments)
{
    const std::string self = std::filesystem::canonical("/proc/self/exe");
    FILE* pipe = ::popen(("'" + self + "' --cold " + arguments).c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot start the cold run");
    double seconds = -1;
    const int read = std::fscanf(pipe, "%lf", &seconds);
    if (::pclose(pipe) != 0 || read != 1)
        throw std::runtime_error("the cold run failed: " + arguments);
    return seconds;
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

/// The targets of the read benchmarks, on the median.
constexpr double kLoadRatioTarget = 1.5;
/// The first load in a fresh process against the raw loop's first run in a fresh process.
constexpr double kColdRatioTarget = 2.0;
constexpr double kLoadPeakTargetMiB = 150.0;
/// The pause after which the host may have taken idle memory back.
constexpr unsigned kIdleSeconds = 3;

/// Prints one target line: the figure, the target and whether it was met.
inline void Target(const char* name, double value, double target, bool atMost)
{
    const bool met = atMost ? value <= target : value >= target;
    std::printf("  %-44s %8.2f  target %s %.2f  %s\n", name, value, atMost ? "<=" : ">=", target,
                met ? "met" : "MISSED");
}

/// What a read benchmark measured (seconds).
struct ReadFigures
{
    Runs accessor, raw;                   ///< back to back, taken in turn
    double accessorIdle = 0, rawIdle = 0; ///< each after an idle pause (best)
    double accessorOnly = 0, firstTouch = 0;
    Runs accessorCold, rawCold;           ///< the first run in a fresh process, one process each, taken in turn
    double peakMiB = 0;
};

/// Prints the result block that scripts/bench.sh collects.
inline void Report(const char* scenario, long rows, int repeats, const ReadFigures& f)
{
    const auto perRow = [rows](double seconds) { return seconds * 1e9 / static_cast<double>(rows); };
    std::printf("%s: %ld rows, %d runs each, taken in turn (the machine may be shared: compare within this run);\n"
                "  cold: the median of %d first runs, each in a fresh process\n",
                scenario, rows, repeats, repeats);
    std::printf("  %-36s %9s %9s %9s\n", "ms", "median", "best", "cold");
    std::printf("  %-36s %9.1f %9.1f %9.1f  (%.0f ns/row on the median)\n", "accessor into record array",
                f.accessor.Median() * 1e3, f.accessor.Best() * 1e3, f.accessorCold.Median() * 1e3,
                perRow(f.accessor.Median()));
    std::printf("  %-36s %9.1f %9.1f %9.1f  (%.0f ns/row on the median)\n", "raw UTF-8 step loop, same columns",
                f.raw.Median() * 1e3, f.raw.Best() * 1e3, f.rawCold.Median() * 1e3, perRow(f.raw.Median()));
    std::printf("  after %u s idle (best): accessor %.1f ms, raw %.1f ms\n", kIdleSeconds, f.accessorIdle * 1e3,
                f.rawIdle * 1e3);
    std::printf("  breakdown: accessor reads alone %.1f ms; fresh memory for the final block %.1f ms\n",
                f.accessorOnly * 1e3, f.firstTouch * 1e3);
    Target("load / raw, median", f.accessor.Median() / f.raw.Median(), kLoadRatioTarget, true);
    std::printf("  %-44s %8.2f  (no target)\n", "load / raw, best", f.accessor.Best() / f.raw.Best());
    Target("cold load / cold raw loop, median", f.accessorCold.Median() / f.rawCold.Median(), kColdRatioTarget, true);
    std::printf("  %-44s %8.2f  (no target)\n", "cold load / cold raw loop, best", f.accessorCold.Best() / f.rawCold.Best());
    // After a pause the host may have taken the idle array block back, which the raw loop (no
    // block) never pays.
    std::printf("  %-44s %8.2f  (no target)\n", "load / raw, after idle", f.accessorIdle / f.rawIdle);
    Target("peak resident memory, MiB", f.peakMiB, kLoadPeakTargetMiB, true);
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
 * @brief The driver of a read benchmark: [rows] [repeats] from the command line; the raw loop and
 *        the accessor into the array taken in turn, the accessor alone, the first touch, the
 *        runs after a pause, and the first run of each in a fresh process ("--cold raw|accessor
 *        <database>", which this driver answers too).
 * @tparam Bench a scenario with Setup(), Attach(path), Path(), RunRaw(), RunAccessor(bool intoArray),
 *         RunFirstTouch() and Sink()
 * @return the process's exit code
 */
template <class Bench>
int RunReadBenchmark(int argc, char** argv, const char* scenario, long defaultRows)
{
    try
    {
        wxInitializer wx;
        if (argc == 4 && std::string(argv[1]) == "--cold")
        {
            Bench bench(0);
            bench.Attach(argv[3]);
            const bool raw = std::string(argv[2]) == "raw";
            const double seconds = BestSeconds(1, [&] { raw ? bench.RunRaw() : bench.RunAccessor(true); });
            std::printf("%.6f\n", seconds);
            g_sink = bench.Sink();
            return 0;
        }
        const long rows = Option(argc, argv, 1, defaultRows);
        const int repeats = static_cast<int>(Option(argc, argv, 2, 5));
        Bench bench(rows);
        bench.Setup();
        long readAccessor = 0, readRaw = 0, readOnly = 0;
        ReadFigures f;
        // The first run of each in a fresh process: no page cache, no kept array block. A fresh
        // process's memory costs what the host makes it cost at that moment, so there are as many
        // processes of each as runs, taken in turn.
        for (int i = 0; i < repeats; ++i)
        {
            f.rawCold.seconds.push_back(ColdSeconds("raw '" + bench.Path() + "'"));
            f.accessorCold.seconds.push_back(ColdSeconds("accessor '" + bench.Path() + "'"));
        }
        for (int i = 0; i < repeats; ++i)
        {
            f.raw.seconds.push_back(BestSeconds(1, [&] { readRaw = bench.RunRaw(); }));
            f.accessor.seconds.push_back(BestSeconds(1, [&] { readAccessor = bench.RunAccessor(true); }));
        }
        // The load's peak, before the breakdown takes memory of its own.
        f.peakMiB = PeakResidentMiB();
        f.accessorOnly = BestSeconds(repeats, [&] { readOnly = bench.RunAccessor(false); });
        f.firstTouch = BestSeconds(repeats, [&] { bench.RunFirstTouch(); });
        // A load after the user looked at the list for a while: each run after a pause.
        const auto pause = [] { ::sleep(kIdleSeconds); };
        f.rawIdle = BestSeconds(
            repeats, [&] { readRaw = bench.RunRaw(); }, pause);
        f.accessorIdle = BestSeconds(
            repeats, [&] { readAccessor = bench.RunAccessor(true); }, pause);
        if (readAccessor != rows || readRaw != rows || readOnly != rows)
        {
            std::fprintf(stderr, "read %ld, %ld and %ld rows of %ld\n", readAccessor, readRaw, readOnly, rows);
            return 1;
        }
        Report(scenario, rows, repeats, f);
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
