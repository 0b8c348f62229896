/**
 * @file tableserviceclient.h
 * @brief Client of the Table service: one method per operation, each answering with a result.
 *
 * The client is stateless between calls: it keeps the credential and options it was made with
 * and nothing of earlier results. Requests are synchronous and signed with Shared Key.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rest/storageclientoptions.h"
#include "rest/storageresult.h"
#include "rest/tableentity.h"

class CStorageSharedKeyCredential;
namespace vh::rest::detail
{
class CHttpPipeline;
}

/// Options of CTableServiceClient::QueryEntities.
struct CQueryEntitiesOptions
{
    /**
     * OData $filter text, e.g. "PartitionKey eq '00042' and bloccato eq 4". Blanks may be
     * written as "%20" as the callers do; percent escapes already in the text are kept, every
     * other character that a URL cannot carry is encoded by the client. Empty: every entity.
     * String values inside must be quoted with QuoteODataString().
     */
    std::string Filter;
};

/**
 * @brief The Table service of one storage account.
 *
 * Thread rule: a client may be used from several threads at once; it holds no per-call state.
 * Not copyable (it owns its request pipeline); movable.
 */
class CTableServiceClient
{
public:
    /**
     * @param[in] credential the account name and key that sign every request
     * @param[in] options scheme and transport; see CStorageClientOptions
     */
    explicit CTableServiceClient(std::shared_ptr<CStorageSharedKeyCredential> credential,
                                 CStorageClientOptions options = {});
    ~CTableServiceClient();
    CTableServiceClient(CTableServiceClient&&) noexcept;
    CTableServiceClient& operator=(CTableServiceClient&&) noexcept;

    /// @return the names of all tables of the account (every page of the listing)
    CStorageValueResult<std::vector<std::string>> QueryTables() const;

    /// @brief Creates a table; fails with "TableAlreadyExists" when it exists.
    CStorageResult CreateTable(const std::string& tableName) const;

    /// @brief Deletes a table and its entities; fails with "ResourceNotFound" when it is missing.
    CStorageResult DeleteTable(const std::string& tableName) const;

    /**
     * @brief Lists the entities of a table that match a filter, in the service's order
     *        (PartitionKey, then RowKey), following continuation until the listing ends.
     * @param[in] tableName the table
     * @param[in] options the filter
     * @return the entities; an empty list when none matches
     */
    CStorageValueResult<std::vector<CTableEntity>> QueryEntities(const std::string& tableName,
                                                                 const CQueryEntitiesOptions& options = {}) const;

    /**
     * @brief Reads one entity by its keys.
     * @return the entity; fails with HTTP 404 and "ResourceNotFound" when there is none
     */
    CStorageValueResult<CTableEntity> GetEntity(const std::string& tableName, const std::string& partitionKey,
                                                const std::string& rowKey) const;

    /**
     * @brief Inserts an entity; fails with HTTP 409 "EntityAlreadyExists" when its keys exist.
     * @return the new entity's ETag
     */
    CStorageValueResult<std::string> InsertEntity(const std::string& tableName, const CTableEntity& entity) const;

    /**
     * @brief Merges an entity into the stored one: its properties replace the same-named stored
     *        ones, the other stored properties stay. Fails with HTTP 404 when the entity does not
     *        exist.
     * @param[in] ifMatch "*": unconditional; an ETag: only while the stored entity still has
     *                    it, else HTTP 412 "UpdateConditionNotSatisfied" and nothing is written
     * @return the entity's new ETag
     */
    CStorageValueResult<std::string> MergeEntity(const std::string& tableName, const CTableEntity& entity,
                                                 const std::string& ifMatch = "*") const;

    /**
     * @brief Deletes an entity; fails with HTTP 404 when it does not exist.
     * @param[in] ifMatch "*": whatever its version; an ETag: only while the stored entity still
     *                    has it, else HTTP 412 and nothing is deleted
     */
    CStorageResult DeleteEntity(const std::string& tableName, const std::string& partitionKey,
                                const std::string& rowKey, const std::string& ifMatch = "*") const;

private:
    std::shared_ptr<CStorageSharedKeyCredential> m_credential;
    std::uint64_t m_maxListingBytes; ///< bound of one listing's pages together
    std::string m_serviceUrl;
    std::unique_ptr<vh::rest::detail::CHttpPipeline> m_pipeline;
};
