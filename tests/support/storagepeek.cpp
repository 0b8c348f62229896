/*
 * Runs storage_peek.py once per call through popen. It passes the interpreter, the script, the
 * table and blob endpoints, the account name and the call's own arguments on a shell command line,
 * with the account key in the environment. The script's standard output is parsed as JSON, and its
 * exit status decides the outcome, where 3 means missing. CRedirect sets file-level endpoints that
 * replace the run's Azurite until it is destroyed.
 */
#include "support/storagepeek.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <sys/wait.h>

#include "support/azurite.h"
#include "support/scratchdir.h"

namespace
{
/// Endpoints of a CRedirect; empty: the run's Azurite.
std::string g_tableEndpoint;
// When both are empty, RunPeek falls back to CAzurite's endpoints.
std::string g_blobEndpoint;

// Closes the quote, writes an escaped quote and reopens it, so it's becomes 'it'\''s'. The shell
// then sees one argument whatever the text holds.
std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
    {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

struct PeekOutput
{
    int exitCode = -1;
    std::string out;
};

// Throws only when the process cannot be started; a failing script shows up in exitCode, which the
// callers judge.
PeekOutput RunPeek(const std::vector<std::string>& args)
{
    // The well-known development key of the emulator; the script takes it from the environment.
    setenv("VARNHOLT_PEEK_ACCOUNT_KEY", CAzurite::AccountKey, 1);
    std::string command = ShellQuote(VARNHOLT_TEST_PYTHON) + " " +
                          ShellQuote(std::string(VARNHOLT_SOURCE_DIR) + "/tests/support/storage_peek.py") + " " +
                          ShellQuote(g_tableEndpoint.empty() ? CAzurite::TableEndpoint() : g_tableEndpoint) + " " +
                          ShellQuote(g_blobEndpoint.empty() ? CAzurite::BlobEndpoint() : g_blobEndpoint) + " " +
                          ShellQuote(CAzurite::AccountName);
    for (const auto& arg : args)
        command += " " + ShellQuote(arg);
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run storage_peek.py");
    PeekOutput output;
    std::array<char, 4096> buffer;
    std::size_t read;
    // Reads until fread returns 0, so the whole output is held before pclose waits for the script.
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.out.append(buffer.data(), read);
    const int status = pclose(pipe);
    // A script ended by a signal gets -1, which every caller treats as failure.
    output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// args must not be empty, because its first word names the failing command in the error text.
nlohmann::json RunForJson(const std::vector<std::string>& args)
{
    const PeekOutput output = RunPeek(args);
    if (output.exitCode != 0)
        throw std::runtime_error("storage_peek.py " + args.front() + " failed with exit code " +
                                 std::to_string(output.exitCode));
    return nlohmann::json::parse(output.out);
}
} // namespace

nlohmann::json CStoragePeek::Tables()
{
    return RunForJson({"tables"});
}

std::optional<nlohmann::json> CStoragePeek::Entity(const std::string& table, const std::string& partitionKey,
                                                   const std::string& rowKey)
{
    const PeekOutput output = RunPeek({"entity", table, partitionKey, rowKey});
    // Exit code 3 means the entity is not there and gives an empty result; any other nonzero code
    // throws.
    if (output.exitCode == 3)
        return std::nullopt;
    if (output.exitCode != 0)
        throw std::runtime_error("storage_peek.py entity failed with exit code " + std::to_string(output.exitCode));
    return nlohmann::json::parse(output.out);
}

nlohmann::json CStoragePeek::Query(const std::string& table, const std::string& filter)
{
    return RunForJson({"query", table, filter});
}

void CStoragePeek::Insert(const std::string& table, const nlohmann::json& entity)
{
    const PeekOutput output = RunPeek({"insert", table, entity.dump()});
    if (output.exitCode != 0)
        throw std::runtime_error("storage_peek.py insert failed with exit code " + std::to_string(output.exitCode));
}

void CStoragePeek::Merge(const std::string& table, const nlohmann::json& entity)
{
    const PeekOutput output = RunPeek({"merge", table, entity.dump()});
    if (output.exitCode != 0)
        throw std::runtime_error("storage_peek.py merge failed with exit code " + std::to_string(output.exitCode));
}

void CStoragePeek::Delete(const std::string& table, const std::string& partitionKey, const std::string& rowKey)
{
    const PeekOutput output = RunPeek({"delete", table, partitionKey, rowKey});
    // Exit code 3 is accepted too, so deleting a missing entity succeeds.
    if (output.exitCode != 0 && output.exitCode != 3)
        throw std::runtime_error("storage_peek.py delete failed with exit code " + std::to_string(output.exitCode));
}

std::optional<std::string> CStoragePeek::Blob(const std::string& container, const std::string& blob)
{
    // The script writes the blob into a file in this scratch directory, and the bytes are read
    // back before scratch is destroyed.
    CScratchDir scratch;
    const std::string target = scratch.File("blob");
    const PeekOutput output = RunPeek({"blob", container, blob, target});
    if (output.exitCode == 3)
        return std::nullopt;
    if (output.exitCode != 0)
        throw std::runtime_error("storage_peek.py blob failed with exit code " + std::to_string(output.exitCode));
    return ReadFileBytes(target);
}

CStoragePeek::CRedirect::CRedirect(const std::string& tableEndpoint, const std::string& blobEndpoint)
{
    g_tableEndpoint = tableEndpoint;
    g_blobEndpoint = blobEndpoint;
}

CStoragePeek::CRedirect::~CRedirect()
{
    // Clearing rather than restoring means that when a nested redirect ends, calls go back to the
    // run's Azurite, not to the outer redirect.
    g_tableEndpoint.clear();
    g_blobEndpoint.clear();
}
