/*
 * Gives tests the endpoints of the emulator that the ctest fixture runs. They are read from a
 * KEY=value file that the fixture leaves in the build tree, and the file is parsed once per
 * process. The file also builds storage names that differ across parallel test processes and
 * across calls within one process.
 */
#include "support/azurite.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

#include <unistd.h>

namespace
{
const std::map<std::string, std::string>& Endpoints()
{
    // A function-local static: the file is read on first use. If that read throws, the next call
    // tries again, because a static whose initialisation throws is not yet initialised.
    static const std::map<std::string, std::string> endpoints = [] {
        const std::string path = std::string(VARNHOLT_BINARY_DIR) + "/azurite/endpoints";
        std::ifstream file(path);
        if (!file)
            throw std::runtime_error("Azurite is not running: " + path +
                                     " is missing (run the tests through ctest, which starts it)");
        std::map<std::string, std::string> values;
        std::string line;
        while (std::getline(file, line))
        {
            const auto eq = line.find('=');
            // Lines without '=' are skipped, and a key given twice keeps its later value.
            if (eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        if (!values.count("TABLE") || !values.count("BLOB"))
            throw std::runtime_error("Azurite's endpoint file " + path + " is incomplete");
        return values;
    }();
    return endpoints;
}

// Digits are built most significant first, e.g. 36 gives "10". The do-while makes 0 give "0"
// rather than an empty string.
std::string Base36(unsigned long long value)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    do
    {
        text.insert(text.begin(), digits[value % 36]);
        value /= 36;
    } while (value);
    return text;
}
} // namespace

std::string CAzurite::TableEndpoint()
{
    return Endpoints().at("TABLE");
}

std::string CAzurite::BlobEndpoint()
{
    return Endpoints().at("BLOB");
}

void CAzurite::UseForThisProcess()
{
    // The last argument of 1 replaces values already set in the environment.
    setenv("VARNHOLT_STORAGE_TABLE_ENDPOINT", TableEndpoint().c_str(), 1);
    setenv("VARNHOLT_STORAGE_BLOB_ENDPOINT", BlobEndpoint().c_str(), 1);
    // The emulator speaks plain HTTP, which the cloud manager uses only when told to.
    setenv("VARNHOLT_STORAGE_USE_HTTPS", "0", 1);
}

std::string UniqueStorageName(const std::string& prefix)
{
    static std::atomic<unsigned> counter{0};
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The pid separates processes and the atomic counter separates calls within one process. The
    // time is taken modulo 36^6 = 2176782336, so its part never has more than six digits.
    return prefix + Base36(static_cast<unsigned long long>(getpid())) + "x" +
           Base36(static_cast<unsigned long long>(micros) % 2176782336ULL) + "x" + Base36(counter++);
}
