/*
 * Implements the table client over the platform's table service client, which CheckReady builds on
 * first use and every setter of account, key, scheme or settings drops. Each request runs through
 * CallStorage and ends in Succeed, Fail or FailWith, which set or clear the last error, cause and
 * failure kind and return the code. Listing and fetching fill Impl's result and make its first
 * entity current. Properties added afterwards collect in Impl::added, which is what insert and
 * merge send. A process-wide atomic counter totals the requests reported through
 * CountStorageRequest.
 */
#include "cloud/mytable.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "cloud/serviceclientfactory.h"
#include "cloud/storagefailure.h"
#include "cloud/storageresultcode.h"
#include "cloud/storagetext.h"
#include "cloud/detail/storagecall.h"
#include "core/utf16.h"
#include "rest/tableentity.h"
#include "rest/tableserviceclient.h"

using vh::cloud::detail::CallStorage;

namespace
{
// Config accepts only settings that begin with this exact, case-sensitive prefix; the rest of the
// text becomes the query string.
const wxString kQueryStringSetting = wxS("QueryString=");
// ListEntities strips this prefix and sends the remainder as the filter, e.g.
// "$filter=RowKey%20eq%20'1'" sends "RowKey%20eq%20'1'".
const wxString kFilterPrefix = wxS("$filter=");

// Shared by all clients of the process; atomic so that increments from separate threads are not
// lost.
std::atomic<long> g_requestCount{0};

// Any number other than the three MyTableEdmType values yields nullopt, which AddProperty reports
// as kStorageBadArgument.
std::optional<EdmType> EdmTypeOf(int edmType)
{
    switch (edmType)
    {
    case kEdmDateTime:
        return EdmType::DateTime;
    case kEdmInt32:
        return EdmType::Int32;
    case kEdmString:
        return EdmType::String;
    default:
        return std::nullopt;
    }
}

int CodeOf(const CStorageResult& result)
{
    return StorageErrorCode(result, kStorageTransport);
}

// Accepts only a complete base-10 integer in the int range: "42", "-7" and " 12" pass (strtoll
// skips leading blanks), while "", "4x", "12 " and "2147483648" fail.
bool IsInt32Text(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // Cleared first so that an ERANGE left by an earlier call is not taken for an overflow of this
    // text.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // *end must be the terminator, so trailing characters fail; the range test catches values that
    // fit long long but not int.
    return errno == 0 && *end == '\0' && value >= INT_MIN && value <= INT_MAX;
}
} // namespace

void vh::cloud::detail::CountStorageRequest()
{
    ++g_requestCount;
}

// Static: the total covers every client that reports through CountStorageRequest, not this object
// alone.
long MyTable::RequestCount()
{
    return g_requestCount.load();
}

// Holds the lazily built service client and the state of the last result: result is the entity
// list, current a copy of one of them, and added the pending property writes.
struct MyTable::Impl
{
    std::unique_ptr<CTableServiceClient> client;
    std::vector<CTableEntity> result;
    CTableEntity current;
    bool hasCurrent = false;
    /// properties added since the current entity was loaded: what Insert and Update send
    std::vector<CTableEntityProperty> added;

    /// Makes the first entity of the result the current one.
    void TakeFirstAsCurrent()
    {
        // Needs a non-empty result. current is a copy, so later changes to it (added properties, a
        // new ETag) never reach the entry in result.
        current = result.front();
        hasCurrent = true;
    }

    // Called before each listing or fetch, so a failed request leaves no stale current entity or
    // pending properties.
    void ClearResult()
    {
        result.clear();
        current = CTableEntity();
        hasCurrent = false;
        added.clear();
    }

    /// Sets a property of the current entity and records it among the added ones.
    void AddProperty(const std::string& name, EdmType type, const std::string& text)
    {
        // The current entity gets the value too, so GetEntityPropertyValue shows it before it is
        // written back.
        current.SetProperty(name, type, text);
        // Exact-name search: adding "Qty" as 1 and then as 2 leaves one pending entry, "Qty" = 2,
        // so each name is sent once.
        auto it = added.begin();
        while (it != added.end() && it->Name != name)
            ++it;
        if (it == added.end())
            added.push_back({name, type, text});
        else
            *it = {name, type, text};
    }
};

MyTable::MyTable() : m_impl(std::make_unique<Impl>()) {}

// Each setter drops the client, so the first request builds it from all four values.
MyTable::MyTable(const wxString& account, const wxString& accessKey, const CStorageSettings& settings) : MyTable()
{
    SetSettings(settings);
    SetUseHttps(1);
    SetAccount(account);
    SetAccessKey(accessKey);
}

MyTable::~MyTable() = default;

// Used for checks made before any request, so the same text serves as diagnostic and user cause.
int MyTable::Fail(int code, const wxString& text)
{
    m_lastError = text;
    m_lastCause = text;
    m_lastFailureKind = StorageFailureKind::Other;
    return code;
}

// Keeps the result's failure kind, so GetLastFailureKind can tell a request without an answer from
// a service's error status.
int MyTable::FailWith(const CStorageResult& result)
{
    m_lastError = StorageErrorText(result);
    m_lastCause = DescribeStorageFailure(result, false);
    m_lastFailureKind = result.Failure;
    return CodeOf(result);
}

int MyTable::Succeed()
{
    m_lastError.clear();
    m_lastCause.clear();
    m_lastFailureKind = StorageFailureKind::None;
    return kStorageOk;
}

int MyTable::SetAccount(const wxString& account)
{
    m_account = account;
    // Resetting the client makes CheckReady rebuild it with the new value; the result and current
    // entity are kept. The other setters do the same.
    m_impl->client.reset();
    return Succeed();
}

int MyTable::SetAccessKey(const wxString& accessKey)
{
    m_accessKey = accessKey;
    m_impl->client.reset();
    return Succeed();
}

int MyTable::SetUseHttps(int useHttps)
{
    m_useHttps = useHttps != 0;
    m_impl->client.reset();
    return Succeed();
}

int MyTable::SetSettings(const CStorageSettings& settings)
{
    m_settings = settings;
    m_impl->client.reset();
    return Succeed();
}

int MyTable::GetUseHttps() const
{
    return m_useHttps ? 1 : 0;
}

// Only emptiness is checked here; the service judges any other fault in the name.
int MyTable::SetTableName(const wxString& tableName)
{
    if (tableName.empty())
        return Fail(kStorageBadArgument, wxS("empty table name"));
    m_tableName = tableName;
    return Succeed();
}

// "QueryString=$filter=RowKey%20eq%20'1'" keeps "$filter=RowKey%20eq%20'1'"; "QueryString=" alone
// keeps an empty query, and ListEntities then lists without a filter.
int MyTable::Config(const wxString& setting)
{
    if (!setting.StartsWith(kQueryStringSetting))
        return Fail(kStorageBadArgument, wxS("unknown setting"));
    m_queryString = setting.Mid(kQueryStringSetting.length());
    return Succeed();
}

// A failed build leaves client null and reports the factory's error text, so the next call tries
// again.
int MyTable::CheckReady()
{
    if (m_account.empty() || m_accessKey.empty())
        return Fail(kStorageNotConfigured, wxS("no storage account or key"));
    if (!m_impl->client)
    {
        wxString error;
        m_impl->client = MakeServiceClient<CTableServiceClient>(
            m_account, m_accessKey, m_settings.ClientOptions(StorageService::Table, m_useHttps), error);
        if (!m_impl->client)
            return Fail(kStorageNotConfigured, error);
    }
    return kStorageOk;
}

int MyTable::CheckTable()
{
    if (const int code = CheckReady())
        return code;
    if (m_tableName.empty())
        return Fail(kStorageBadArgument, wxS("no table name"));
    return kStorageOk;
}

// A versioned check needs the ETag with which the entity was read or last written, since the
// conditional request must name that version.
int MyTable::CheckCurrent(bool versioned)
{
    if (const int code = CheckTable())
        return code;
    if (!m_impl->hasCurrent)
        return Fail(kStorageNoCurrentEntity, wxS("no current entity"));
    if (versioned && m_impl->current.ETag.empty())
        return Fail(kStorageBadArgument, wxS("the current entity has no version to check"));
    return kStorageOk;
}

// FireTable runs only after the whole listing arrived, so a failed listing fires none.
int MyTable::QueryTables()
{
    if (const int code = CheckReady())
        return code;
    const auto result = CallStorage([&] { return m_impl->client->QueryTables(); });
    if (!result.Ok)
        return FailWith(result);
    for (const std::string& name : result.Value)
        FireTable(wxString::FromUTF8(name));
    return Succeed();
}

// This only ever raises m_bConnected; a later listing without the probe table leaves it set.
int MyTable::FireTable(const wxString& tableName)
{
    if (tableName == kProbeTableName)
        m_bConnected = true;
    return 0;
}

// The query is checked before ClearResult, so a malformed query string keeps the previous result.
// An empty listing leaves no current entity, and the update and delete calls then fail with
// kStorageNoCurrentEntity.
int MyTable::ListEntities()
{
    if (const int code = CheckTable())
        return code;
    CQueryEntitiesOptions options;
    if (m_queryString.StartsWith(kFilterPrefix))
        options.Filter = m_queryString.Mid(kFilterPrefix.length()).utf8_string();
    else if (!m_queryString.empty())
        return Fail(kStorageBadArgument, wxS("query string without $filter"));
    m_impl->ClearResult();
    auto result = CallStorage([&] { return m_impl->client->QueryEntities(m_tableName.utf8_string(), options); });
    if (!result.Ok)
        return FailWith(result);
    m_impl->result = std::move(result.Value);
    if (!m_impl->result.empty())
        m_impl->TakeFirstAsCurrent();
    return Succeed();
}

// The result was cleared first, so a failed fetch (e.g. 404) leaves it empty with no current
// entity.
int MyTable::GetEntity(const wxString& partitionKey, const wxString& rowKey)
{
    if (const int code = CheckTable())
        return code;
    m_impl->ClearResult();
    auto result = CallStorage([&] {
        return m_impl->client->GetEntity(m_tableName.utf8_string(), partitionKey.utf8_string(), rowKey.utf8_string());
    });
    if (!result.Ok)
        return FailWith(result);
    m_impl->result.push_back(std::move(result.Value));
    m_impl->TakeFirstAsCurrent();
    return Succeed();
}

// Sends only the pending properties. On success the returned ETag becomes the new current entity's
// version, so UpdateEntityIfUnchanged can follow at once. On failure the current entity and
// pending properties stay as they were.
int MyTable::InsertEntity(const wxString& partitionKey, const wxString& rowKey)
{
    if (const int code = CheckTable())
        return code;
    CTableEntity entity(partitionKey.utf8_string(), rowKey.utf8_string());
    entity.Properties = m_impl->added;
    const auto result = CallStorage([&] { return m_impl->client->InsertEntity(m_tableName.utf8_string(), entity); });
    if (!result.Ok)
        return FailWith(result);
    entity.ETag = result.Value;
    m_impl->ClearResult();
    m_impl->result.push_back(std::move(entity));
    m_impl->TakeFirstAsCurrent();
    return Succeed();
}

// "*" as the match condition accepts any stored version.
int MyTable::UpdateEntity()
{
    if (const int code = CheckCurrent(false))
        return code;
    return MergeCurrent("*");
}

int MyTable::UpdateEntityIfUnchanged()
{
    if (const int code = CheckCurrent(true))
        return code;
    return MergeCurrent(m_impl->current.ETag);
}

int MyTable::MergeCurrent(std::string ifMatch)
{
    // A merge of the added properties stores them over the same-named ones and keeps the rest,
    // including properties that another writer set since this entity was read.
    CTableEntity changes(m_impl->current.PartitionKey, m_impl->current.RowKey);
    changes.Properties = m_impl->added;
    const auto result =
        CallStorage([&] { return m_impl->client->MergeEntity(m_tableName.utf8_string(), changes, ifMatch); });
    if (!result.Ok)
        return FailWith(result);
    // The current entity takes the new version, so a further conditional write succeeds unless
    // someone else wrote in between. The copy in result keeps the old ETag.
    m_impl->current.ETag = result.Value;
    // Cleared only on success, so after a failure (e.g. 412) the same properties can be sent
    // again.
    m_impl->added.clear();
    return Succeed();
}

// On success the result and current entity are left as they were, still naming the deleted entity.
int MyTable::DeleteEntityIfUnchanged()
{
    if (const int code = CheckCurrent(true))
        return code;
    const auto result = CallStorage([&] {
        return m_impl->client->DeleteEntity(m_tableName.utf8_string(), m_impl->current.PartitionKey,
                                            m_impl->current.RowKey, m_impl->current.ETag);
    });
    if (!result.Ok)
        return FailWith(result);
    return Succeed();
}

// Passes no version, and leaves the current entity untouched even when it has these keys.
int MyTable::DeleteEntity(const wxString& partitionKey, const wxString& rowKey)
{
    if (const int code = CheckTable())
        return code;
    const auto result = CallStorage([&] {
        return m_impl->client->DeleteEntity(m_tableName.utf8_string(), partitionKey.utf8_string(),
                                            rowKey.utf8_string());
    });
    if (!result.Ok)
        return FailWith(result);
    return Succeed();
}

// Needs no account or table: only the current entity and the pending list change. Type and name
// are checked first; only an Int32 value is checked further.
int MyTable::AddProperty(const wxString& name, int edmType, const wxString& value)
{
    const std::optional<EdmType> type = EdmTypeOf(edmType);
    if (!type || name.empty())
        return Fail(kStorageBadArgument, wxS("bad property name or type"));
    const std::string text = value.utf8_string();
    if (*type == EdmType::Int32 && !IsInt32Text(text))
        return Fail(kStorageBadArgument, wxS("Int32 property that is not a number"));
    m_impl->AddProperty(name.utf8_string(), *type, text);
    return Succeed();
}

int MyTable::GetEntityCount() const
{
    return int(m_impl->result.size());
}

// Discards pending properties, which belonged to the previous entity. With 3 entities, -1 or 3
// fails and keeps the current one.
int MyTable::SetEntityIndex(int index)
{
    if (index < 0 || std::size_t(index) >= m_impl->result.size())
        return Fail(kStorageBadArgument, wxS("entity index out of range"));
    m_impl->current = m_impl->result[std::size_t(index)];
    m_impl->hasCurrent = true;
    m_impl->added.clear();
    return Succeed();
}

wxString MyTable::GetEntityRowKey() const
{
    return m_impl->hasCurrent ? wxString::FromUTF8(m_impl->current.RowKey) : wxString();
}

// 0 without a current entity, so the name and value getters then return empty for every index.
int MyTable::GetEntityPropertyCount() const
{
    return m_impl->hasCurrent ? int(m_impl->current.Properties.size()) : 0;
}

wxString MyTable::GetEntityPropertyName(int index) const
{
    if (index < 0 || index >= GetEntityPropertyCount())
        return wxString();
    return wxString::FromUTF8(m_impl->current.Properties[std::size_t(index)].Name);
}

wxString MyTable::GetEntityPropertyValue(int index) const
{
    if (index < 0 || index >= GetEntityPropertyCount())
        return wxString();
    return wxString::FromUTF8(m_impl->current.Properties[std::size_t(index)].Value);
}

// Text formatted with "%d" always passes the Int32 check, so only the name can make this fail.
int MyTable::AddIntProperty(const char* name, int value)
{
    return AddProperty(wxString::FromUTF8(name), kEdmInt32, wxString::Format(wxS("%d"), value));
}

// An empty value returns 0 before anything else: the name is not checked and the last error is not
// cleared.
int MyTable::AddStringProperty(const char* name, wxString& value)
{
    if (value.empty())
        return 0;
    // value is a non-const reference, so the caller's string changes too.
    value.Replace(wxS("&"), wxS("-"));
    // One conversion; the value ends at its first zero character, as the stored text would.
    std::string utf8;
    AppendWideAsUtf8(std::wstring_view(value.wc_str(), value.length()).substr(0, value.find(wxUniChar(0))), utf8);
    // A value that does not fit the buffer is refused rather than cut short.
    if (utf8.size() > kUtf8ValueBufferBytes - 1)
        return Fail(kStorageValueTooLong, wxS("string value too long"));
    // The name is checked only after the length, so an empty name with an over-long value reports
    // kStorageValueTooLong.
    const wxString propertyName = wxString::FromUTF8(name);
    if (propertyName.empty())
        return Fail(kStorageBadArgument, wxS("bad property name or type"));
    m_impl->AddProperty(propertyName.utf8_string(), EdmType::String, utf8);
    return Succeed();
}
