/**
 * @file storagepeek.h
 * @brief Reads (and seeds) the emulator's storage independently of the tool's storage client.
 *
 * Each call runs tests/support/storage_peek.py with /usr/bin/python3, which signs its own
 * requests, so a test can check what the client wrote without trusting the client.
 */
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

/// Independent access to the Azurite account of the run (CAzurite).
class CStoragePeek
{
public:
    /// @return the names of all tables
    static nlohmann::json Tables();

    /**
     * @brief Reads an entity with full metadata: properties with their "@odata.type" annotations.
     * @return the entity object, or nothing when the service answers 404
     */
    static std::optional<nlohmann::json> Entity(const std::string& table, const std::string& partitionKey,
                                                const std::string& rowKey);

    /// @return the entities (full metadata) that match an OData filter written with plain blanks
    static nlohmann::json Query(const std::string& table, const std::string& filter);

    /// @brief Inserts an entity given as a JSON object (types by "@odata.type" annotations).
    static void Insert(const std::string& table, const nlohmann::json& entity);

    /**
     * @brief Merges properties into an existing entity unconditionally, as another program that
     *        writes the account does. @p entity holds the keys and the properties to set.
     */
    static void Merge(const std::string& table, const nlohmann::json& entity);

    /// @brief Deletes an entity unconditionally; one that is missing is no error.
    static void Delete(const std::string& table, const std::string& partitionKey, const std::string& rowKey);

    /// @return the blob's bytes, or nothing when the service answers 404
    static std::optional<std::string> Blob(const std::string& container, const std::string& blob);

    /// Points every call at another emulator (a test's own) for the object's lifetime.
    class CRedirect
    {
    public:
        CRedirect(const std::string& tableEndpoint, const std::string& blobEndpoint);
        ~CRedirect();
        CRedirect(const CRedirect&) = delete;
        CRedirect& operator=(const CRedirect&) = delete;
    };
};
