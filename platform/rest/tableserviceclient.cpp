/*
 * Implements the Table service client on an HTTP pipeline. The constructor fixes the base URL and
 * builds the pipeline: a policy adding the date and version headers, the Shared Key signing
 * policy, and the given transport or a curl one. Each operation builds a request with the JSON
 * metadata headers, sends it and turns the response into a result with MakeStorageResult. A
 * CStorageException from building, sending or parsing is caught and returned as a failed result.
 * Listings follow continuation headers page by page and count all pages against one byte bound.
 */
#include "rest/tableserviceclient.h"

#include <nlohmann/json.hpp>

#include "rest/detail/curltransport.h"
#include "rest/detail/httppipeline.h"
#include "rest/detail/sharedkeypolicy.h"
#include "rest/storagecredential.h"
#include "rest/storageendpoint.h"
#include "rest/detail/storageheaderspolicy.h"
#include "rest/detail/storagejson.h"
#include "rest/detail/storageresponse.h"
#include "rest/detail/tableentityjson.h"
#include "rest/detail/urlencoding.h"

using vh::rest::detail::CCurlTransport;
using vh::rest::detail::CHttpPipeline;
using vh::rest::detail::CHttpPolicy;
using vh::rest::detail::CHttpRequest;
using vh::rest::detail::CHttpResponse;
using vh::rest::detail::CHttpTransport;
using vh::rest::detail::CSharedKeyPolicy;
using vh::rest::detail::CStorageException;
using vh::rest::detail::CStorageHeadersPolicy;
using vh::rest::detail::EncodeFilterForUrl;
using vh::rest::detail::MakeStorageResult;
using vh::rest::detail::ParseStorageJson;
using vh::rest::detail::PercentEncode;
using vh::rest::detail::ResponseTooLargeCode;
using vh::rest::detail::TableEntityFromJson;
using vh::rest::detail::TableEntityToJson;

namespace
{
/// The Table service version that the requests speak.
constexpr char TableServiceVersion[] = "2019-02-02";
// The Accept value of every request; the entity reader expects this JSON form, with its odata.*
// fields and @odata.type annotations.
constexpr char JsonMinimalMetadata[] = "application/json;odata=minimalmetadata";
constexpr char JsonContentType[] = "application/json";

/// Statuses of success per operation.
constexpr long StatusOk = 200;
// Insert and table creation accept both 201 and 204; merge and delete accept only 204; reads
// accept only 200.
constexpr long StatusCreated = 201;
constexpr long StatusNoContent = 204;

// Apostrophes are doubled as in an OData literal, and then the whole text is percent-encoded while
// the outer apostrophes stay literal, so "O'B" gives "'O%27%27B'".
std::string QuoteKey(const std::string& key)
{
    std::string doubled;
    for (const char c : key)
    {
        doubled += c;
        if (c == '\'')
            doubled += '\'';
    }
    return "'" + PercentEncode(doubled) + "'";
}

// e.g. table "T" with keys "p" and "r" gives "/T(PartitionKey='p',RowKey='r')".
std::string EntityPath(const std::string& table, const std::string& partitionKey, const std::string& rowKey)
{
    return "/" + PercentEncode(table) + "(PartitionKey=" + QuoteKey(partitionKey) + ",RowKey=" + QuoteKey(rowKey) + ")";
}

// Sets the headers every table request carries; the date, version and signature are added later by
// the pipeline's policies.
CHttpRequest MakeRequest(const std::string& method, const std::string& url)
{
    CHttpRequest request(method, url);
    request.SetHeader("Accept", JsonMinimalMetadata);
    request.SetHeader("DataServiceVersion", "3.0;NetFx");
    request.SetHeader("MaxDataServiceVersion", "3.0;NetFx");
    return request;
}

// Prefer return-no-content asks for no entity in the answer, so callers read only the etag header
// on success.
void SetJsonBody(CHttpRequest& request, std::string body)
{
    request.SetHeader("Content-Type", JsonContentType);
    request.SetHeader("Prefer", "return-no-content");
    request.SetBody(std::move(body));
}

/// Copies the status part of a result into a typed result.
template <class T>
CStorageValueResult<T> Typed(const CStorageResult& status)
{
    CStorageValueResult<T> result;
    // Assigning through the base reference copies only the status fields and leaves Value
    // default-constructed.
    static_cast<CStorageResult&>(result) = status;
    return result;
}

nlohmann::ordered_json ParseBody(const CHttpResponse& response)
{
    // Text that fails to parse comes back discarded and is turned into an exception below.
    auto json = ParseStorageJson(response.Body);
    if (json.is_discarded())
        throw CStorageException("ClientError", "the service's answer is not JSON");
    return json;
}

/// Counts a listing's pages against the bound of one answer: a storage that keeps sending
/// continuation pages fills no more memory than one that sends a page too large.
void CountListingPage(std::uint64_t& listed, const CHttpResponse& response, std::uint64_t maxBytes)
{
    // e.g. with a 32 MiB bound, pages of 20 MiB and 13 MiB throw on the second page, with 33 MiB
    // listed, even though each page fits alone.
    listed += response.Body.size();
    if (listed > maxBytes)
        throw CStorageException(ResponseTooLargeCode, vh::rest::detail::TooLargeMessage(maxBytes));
}
} // namespace

// The base URL is built from the credential's account name, so the credential must not be null.
CTableServiceClient::CTableServiceClient(std::shared_ptr<CStorageSharedKeyCredential> credential,
                                         CStorageClientOptions options)
    : m_credential(std::move(credential)),
      m_maxListingBytes(options.Curl.MaxResponseBytes),
      m_serviceUrl(
          GetStorageServiceUrl(StorageService::Table, m_credential->AccountName(), options.UseHttps, options.Endpoint))
{
    // The headers policy comes before signing because a Shared Key signature covers the x-ms-date
    // and x-ms-version headers, which must already be set.
    std::vector<std::unique_ptr<CHttpPolicy>> policies;
    policies.push_back(std::make_unique<CStorageHeadersPolicy>(TableServiceVersion));
    policies.push_back(std::make_unique<CSharedKeyPolicy>(m_credential, StorageService::Table));
    std::shared_ptr<CHttpTransport> transport = options.Transport;
    // A transport given in the options, such as a test's, takes precedence, and the Curl options
    // then go unused.
    if (!transport)
        transport = std::make_shared<CCurlTransport>(options.Curl);
    m_pipeline = std::make_unique<CHttpPipeline>(std::move(policies), std::move(transport));
}

// Defaulted here rather than in the header, where the pipeline's type is complete for its
// unique_ptr.
CTableServiceClient::~CTableServiceClient() = default;
CTableServiceClient::CTableServiceClient(CTableServiceClient&&) noexcept = default;
CTableServiceClient& CTableServiceClient::operator=(CTableServiceClient&&) noexcept = default;

// Each page's status overwrites the status part of result while Value gathers names, so a success
// carries the last page's request id.
CStorageValueResult<std::vector<std::string>> CTableServiceClient::QueryTables() const
{
    CStorageValueResult<std::vector<std::string>> result;
    try
    {
        std::uint64_t listed = 0;
        std::string nextTable;
        do
        {
            std::string url = m_serviceUrl + "/Tables";
            // The first request carries no continuation; later ones pass the table name the
            // service gave in its header.
            if (!nextTable.empty())
                url += "?NextTableName=" + PercentEncode(nextTable);
            CHttpRequest request = MakeRequest("GET", url);
            const CHttpResponse response = m_pipeline->Send(request);
            const CStorageResult status = MakeStorageResult(response, {StatusOk});
            // A failure on any page drops the names gathered so far and returns only that page's
            // status.
            if (!status)
                return Typed<std::vector<std::string>>(status);
            // Counted after the status check, so only success bodies add to the bound.
            CountListingPage(listed, response, m_maxListingBytes);
            const auto json = ParseBody(response);
            // Entries without a string TableName are skipped.
            if (json.contains("value") && json["value"].is_array())
                for (const auto& table : json["value"])
                    if (table.contains("TableName") && table["TableName"].is_string())
                        result.Value.push_back(table["TableName"].get<std::string>());
            static_cast<CStorageResult&>(result) = status;
            // A missing or empty header ends the loop.
            nextTable = response.Header("x-ms-continuation-nexttablename");
        } while (!nextTable.empty());
    }
    catch (const CStorageException& error)
    {
        // The subject names the listing, so an answer refused for its size or nesting says what it
        // was for.
        return Typed<std::vector<std::string>>(MakeStorageResult(error, "the list of tables"));
    }
    return result;
}

CStorageResult CTableServiceClient::CreateTable(const std::string& tableName) const
{
    try
    {
        CHttpRequest request = MakeRequest("POST", m_serviceUrl + "/Tables");
        // nlohmann::json writes the name as an escaped JSON string; the name itself is not checked
        // here.
        SetJsonBody(request, nlohmann::json{{"TableName", tableName}}.dump());
        return MakeStorageResult(m_pipeline->Send(request), {StatusCreated, StatusNoContent});
    }
    catch (const CStorageException& error)
    {
        return MakeStorageResult(error);
    }
}

CStorageResult CTableServiceClient::DeleteTable(const std::string& tableName) const
{
    try
    {
        // The table name is quoted like a key, e.g. "T" gives "/Tables('T')".
        CHttpRequest request = MakeRequest("DELETE", m_serviceUrl + "/Tables(" + QuoteKey(tableName) + ")");
        return MakeStorageResult(m_pipeline->Send(request), {StatusNoContent});
    }
    catch (const CStorageException& error)
    {
        return MakeStorageResult(error);
    }
}

// Pages through the entities with the same filter; continuation takes two headers, and the loop
// goes on while either one is set.
CStorageValueResult<std::vector<CTableEntity>> CTableServiceClient::QueryEntities(
    const std::string& tableName, const CQueryEntitiesOptions& options) const
{
    CStorageValueResult<std::vector<CTableEntity>> result;
    try
    {
        std::uint64_t listed = 0;
        std::string nextPartition;
        std::string nextRow;
        do
        {
            std::string query;
            // e.g. "PartitionKey eq 'a b'" becomes "PartitionKey%20eq%20'a%20b'", since
            // apostrophes stay and blanks are escaped.
            if (!options.Filter.empty())
                query += "$filter=" + EncodeFilterForUrl(options.Filter);
            if (!nextPartition.empty())
                query += (query.empty() ? "" : "&") + std::string("NextPartitionKey=") + PercentEncode(nextPartition);
            if (!nextRow.empty())
                query += (query.empty() ? "" : "&") + std::string("NextRowKey=") + PercentEncode(nextRow);
            // The "()" after the table name addresses all of the table's entities.
            std::string url = m_serviceUrl + "/" + PercentEncode(tableName) + "()";
            if (!query.empty())
                url += "?" + query;
            CHttpRequest request = MakeRequest("GET", url);
            const CHttpResponse response = m_pipeline->Send(request);
            const CStorageResult status = MakeStorageResult(response, {StatusOk});
            if (!status)
                return Typed<std::vector<CTableEntity>>(status);
            CountListingPage(listed, response, m_maxListingBytes);
            const auto json = ParseBody(response);
            // Each entity is dumped back to text and parsed again by TableEntityFromJson; a
            // failure on any entity drops the whole listing through the catch.
            if (json.contains("value") && json["value"].is_array())
                for (const auto& entity : json["value"])
                    result.Value.push_back(TableEntityFromJson(entity.dump()));
            static_cast<CStorageResult&>(result) = status;
            nextPartition = response.Header("x-ms-continuation-nextpartitionkey");
            nextRow = response.Header("x-ms-continuation-nextrowkey");
        } while (!nextPartition.empty() || !nextRow.empty());
    }
    catch (const CStorageException& error)
    {
        // The subject names the table for an answer refused for its size or nesting.
        return Typed<std::vector<CTableEntity>>(MakeStorageResult(error, "table " + tableName));
    }
    return result;
}

CStorageValueResult<CTableEntity> CTableServiceClient::GetEntity(const std::string& tableName,
                                                                 const std::string& partitionKey,
                                                                 const std::string& rowKey) const
{
    try
    {
        CHttpRequest request = MakeRequest("GET", m_serviceUrl + EntityPath(tableName, partitionKey, rowKey));
        const CHttpResponse response = m_pipeline->Send(request);
        auto result = Typed<CTableEntity>(MakeStorageResult(response, {StatusOk}));
        if (result)
        {
            // The body is the entity itself; a body that is not an object throws ClientError and
            // becomes the result through the catch.
            result.Value = TableEntityFromJson(response.Body);
            // odata.etag from the body wins; only without it is the ETag header used.
            if (result.Value.ETag.empty())
                result.Value.ETag = response.Header("etag");
        }
        return result;
    }
    catch (const CStorageException& error)
    {
        return Typed<CTableEntity>(MakeStorageResult(error, "table " + tableName));
    }
}

CStorageValueResult<std::string> CTableServiceClient::InsertEntity(const std::string& tableName,
                                                                   const CTableEntity& entity) const
{
    try
    {
        // The keys travel in the body, so the URL holds only the table's path.
        CHttpRequest request = MakeRequest("POST", m_serviceUrl + "/" + PercentEncode(tableName));
        // TableEntityToJson throws ClientError for a value that does not fit its type before
        // anything is sent.
        SetJsonBody(request, TableEntityToJson(entity));
        const CHttpResponse response = m_pipeline->Send(request);
        // On success Value is the new entity's ETag, read from the header because no body was
        // asked for.
        auto result = Typed<std::string>(MakeStorageResult(response, {StatusCreated, StatusNoContent}));
        if (result)
            result.Value = response.Header("etag");
        return result;
    }
    catch (const CStorageException& error)
    {
        return Typed<std::string>(MakeStorageResult(error));
    }
}

CStorageValueResult<std::string> CTableServiceClient::MergeEntity(const std::string& tableName,
                                                                  const CTableEntity& entity,
                                                                  const std::string& ifMatch) const
{
    try
    {
        CHttpRequest request =
            MakeRequest("MERGE", m_serviceUrl + EntityPath(tableName, entity.PartitionKey, entity.RowKey));
        SetJsonBody(request, TableEntityToJson(entity));
        // An empty ifMatch sends "*", which matches any version; a given ETag makes the merge
        // depend on it.
        request.SetHeader("If-Match", ifMatch.empty() ? std::string("*") : ifMatch);
        const CHttpResponse response = m_pipeline->Send(request);
        // Only 204 counts as success for a merge.
        auto result = Typed<std::string>(MakeStorageResult(response, {StatusNoContent}));
        if (result)
            result.Value = response.Header("etag");
        return result;
    }
    catch (const CStorageException& error)
    {
        return Typed<std::string>(MakeStorageResult(error));
    }
}

CStorageResult CTableServiceClient::DeleteEntity(const std::string& tableName, const std::string& partitionKey,
                                                 const std::string& rowKey, const std::string& ifMatch) const
{
    try
    {
        CHttpRequest request = MakeRequest("DELETE", m_serviceUrl + EntityPath(tableName, partitionKey, rowKey));
        // The same If-Match rule as MergeEntity: "*" when no ETag is given.
        request.SetHeader("If-Match", ifMatch.empty() ? std::string("*") : ifMatch);
        return MakeStorageResult(m_pipeline->Send(request), {StatusNoContent});
    }
    catch (const CStorageException& error)
    {
        return MakeStorageResult(error);
    }
}
