// Another program that commits to a price database in a loop, for the tests of what a reader of
// the same file sees meanwhile: every transaction gives every PREZZI row the DESCR "state-<n>", so
// a reader that holds one committed state sees one DESCR in the whole table.
//
// usage: vh_commit_loop <database> <key> [pause milliseconds between commits]
// Prints "ready" after its first commit and, when its standard input closes, the number of commits.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <poll.h>

namespace
{
/// @return true once standard input has closed (or has anything to read)
bool StopAsked()
{
    pollfd input{0, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <database> <key> [pause ms]\n", argv[0]);
        return 2;
    }
    const std::string key = argv[2];
    const int pauseMs = argc > 3 ? std::atoi(argv[3]) : 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    if (!key.empty())
    {
        sqlite3_key(db, key.data(), static_cast<int>(key.size()));
        sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr);
    }
    sqlite3_busy_timeout(db, 10000);
    long commits = 0;
    bool ready = false;
    while (!StopAsked())
    {
        const std::string sql =
            "BEGIN IMMEDIATE; UPDATE PREZZI SET DESCR = 'state-" + std::to_string(commits + 1) + "'; COMMIT;";
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        {
            ++commits;
            if (!ready)
            {
                std::printf("ready\n");
                std::fflush(stdout);
                ready = true;
            }
        }
        else
        {
            // A lock that did not come in time: try again.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_free(message);
        if (pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    sqlite3_close(db);
    std::printf("%ld commits\n", commits);
    return 0;
}
