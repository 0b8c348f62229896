// The manager's operations on the exchange, version and status tables.
#include "cloud/cloudmanager.h"

#include <algorithm>
#include <map>
#include <vector>

#include "cloud/storagetext.h"
#include "core/operationdeadline.h"

namespace
{
const wxString kExchangeTable = wxS("SCAMBIODB");
const wxString kExchangeContainer = wxS("scambiodb");
const wxString kVersionTable = wxS("VERSIONIDB");
const wxString kStatusTable = wxS("STATUSIDREMOTEOFFER");
/// RowKey of the first version entity of a company.
const wxString kFirstVersionRowKey = wxS("0001");
/// Longest status RowKey, in UTF-8 bytes.
constexpr std::size_t kMaxStatusRowKeyBytes = 199;

/// Exchange states (`bloccato`) that the operations write or look for.
enum ExchangeState
{
    kStateDownloadAvailable = 0,
    kStateMakerUploaded = 1,
    kStateLockedByMaker = 2,
    kStateInUse = 3,
    kStateShared = 4,
};

/// Results of the exchange operations.
enum ExchangeResult
{
    kExchangeDone = 0,
    kExchangeNoCompany = -1,
    kExchangeNotConnected = -2,
    kExchangeFailedAndCleaned = -100,
    kExchangeLocked = -300,
    kExchangeBlobMissing = -404,
};

/// Answers of the service that the exchange upload tells apart.
constexpr int kStorageEntityExists = 409;
constexpr int kStorageEntityMissing = 404;
constexpr int kStorageBlobMissing = 404;

/// Neutral answers of the exchange queries.
const wxString kNothingWaiting = wxS("0");
const wxString kVersionWaiting = wxS("-100");
constexpr int kQueryRefused = -1;
constexpr int kQueryNoEntity = -100;
constexpr int kQueryEntityUnreadable = 0;
const wxString kNoDbVersion = wxS("-");

/// Why an operation sent nothing: the start-up probe did not connect.
wxString NotConnectedCause(const wxString& problem)
{
    wxString cause = wxS("the storage was not reached at start");
    if (!problem.empty())
        cause += wxS(": ") + problem;
    return cause;
}

/// "PartitionKey eq '<company>'", the start of every filter.
wxString PartitionFilter(const wxString& companyCode)
{
    return wxS("PartitionKey eq ") + QuoteFilterValue(companyCode);
}

/// The version that follows a version text: "" gives 1, otherwise its leading integer plus one.
wxString NextVersion(const wxString& versione)
{
    if (versione.empty())
        return wxS("1");
    return wxString::Format(wxS("%lld"), static_cast<long long>(LeadingInt(versione)) + 1);
}

/// The integer value of a version entity's RowKey; a key that is not a number counts as 0.
long long RowKeyValue(const wxString& rowKey)
{
    long long value = 0;
    return rowKey.ToLongLong(&value) ? value : 0;
}

/// Selects, among the entities of the last listing, the one with the largest integer RowKey
/// (the last of equal ones) and answers its RowKey.
wxString SelectLargestRowKey(MyTable& table)
{
    int chosen = 0;
    long long largest = 0;
    for (int i = 0; i < table.GetEntityCount(); ++i)
    {
        table.SetEntityIndex(i);
        const long long value = RowKeyValue(table.GetEntityRowKey());
        if (i == 0 || value >= largest)
        {
            chosen = i;
            largest = value;
        }
    }
    table.SetEntityIndex(chosen);
    return table.GetEntityRowKey();
}

/// Looks a property up by exact name among the current entity's properties (the later of
/// two of the same name wins).
bool FindCurrentProperty(const MyTable& table, const wxString& name, wxString& value)
{
    std::map<wxString, int> indexByName;
    for (int i = 0; i < table.GetEntityPropertyCount(); ++i)
        indexByName[table.GetEntityPropertyName(i)] = i;
    const auto it = indexByName.find(name);
    if (it == indexByName.end())
        return false;
    value = table.GetEntityPropertyValue(it->second);
    return true;
}
} // namespace

bool CCloudManager::IsReady() const
{
    return !m_strCompanyCode.empty() && m_table.m_bConnected;
}

bool CCloudManager::CheckReady()
{
    if (m_strCompanyCode.empty())
        return Failed(false, wxS("no company code is set"));
    if (!m_table.m_bConnected)
        return Failed(false, NotConnectedCause(GetConnectionProblem()));
    return true;
}

int CCloudManager::ListOnMainTable(const wxString& tableName, const wxString& filter)
{
    m_table.SetTableName(tableName);
    m_table.Config(MakeFilterSetting(filter));
    // A listing that failed answers as an empty one; the cause stays for the caller to tell.
    if (m_table.ListEntities() != 0)
        return Failed(0, m_table.GetLastCause());
    return m_table.GetEntityCount();
}

CCloudManager::PropertyRead CCloudManager::ReadEntityProperty(const wxString& rowKey, const wxString& name,
                                                              wxString& value)
{
    if (m_table.GetEntity(m_strCompanyCode, rowKey) != 0)
        return Failed(PropertyRead::EntityUnreadable, m_table.GetLastCause());
    return FindCurrentProperty(m_table, name, value) ? PropertyRead::Found : PropertyRead::Missing;
}

CCloudManager::PropertyRead CCloudManager::ReadFirstListedProperty(const wxString& filter, const wxString& name,
                                                                   wxString& value)
{
    if (ListOnMainTable(kExchangeTable, filter) == 0)
        return PropertyRead::NoEntity;
    m_table.SetEntityIndex(0);
    return ReadEntityProperty(m_table.GetEntityRowKey(), name, value);
}

// ---------------------------------------------------------------- exchange table

int CCloudManager::UploadExchange(const wxString& nomeDB, const wxString& tabella, int tipoTabella,
                                  const wxString& nomefile, const wxString& versione, bool admin,
                                  wxString* uploadedVersion)
{
    BeginOperation();
    COperationDeadline deadline(OperationBudget(), CleanupReserve());
    if (m_strCompanyCode.empty())
        return Failed(kExchangeNoCompany, wxS("no company code is set"));
    if (!m_table.m_bConnected)
        return Failed(kExchangeNotConnected, NotConnectedCause(GetConnectionProblem()));

    const wxString rowKey = ExchangeRowKey(m_strCompanyCode, tipoTabella);
    const wxString slotFilter =
        PartitionFilter(m_strCompanyCode) + wxString::Format(wxS(" and TipoTabella eq %d"), tipoTabella);
    const int lockState = admin ? kStateLockedByMaker : kStateInUse;

    const int slotEntities = ListOnMainTable(kExchangeTable, slotFilter);
    if (!m_lastFailure.empty())
        return kExchangeFailedAndCleaned;
    const int lockedEntities =
        ListOnMainTable(kExchangeTable, slotFilter + wxString::Format(wxS(" and bloccato eq %d"), lockState));
    if (!m_lastFailure.empty())
        return kExchangeFailedAndCleaned;

    wxString dbName = nomeDB;
    wxString label = tabella;
    wxString fileName = nomefile;
    wxString newVersion = NextVersion(versione);
    wxString blobName = rowKey + newVersion;

    // The blob as it is before this call takes the entity: the upload stores its workbook only
    // while the blob is still so. Whoever stores that name after this look has taken the entity
    // after this call, and a slow upload that lands after it stores nothing.
    wxString seenETag;
    if (m_blob.SetContainerName(kExchangeContainer) != 0 || m_blob.GetBlobETag(blobName, seenETag) != 0)
        return Failed(kExchangeFailedAndCleaned, m_blob.GetLastCause());

    bool created = false;
    if (lockedEntities == 0)
    {
        // The slot's own key may hold an entity without a state, left by an upload that was cut
        // off before it could write one: nobody holds it, so either side may take it.
        wxString state;
        const int read = m_table.GetEntity(m_strCompanyCode, rowKey);
        if (read == 0)
        {
            if (FindCurrentProperty(m_table, wxS("bloccato"), state))
                return Failed(kExchangeLocked, wxS("the table is not held by this workstation (state ") + state +
                                                   wxS(")"));
        }
        else if (read != kStorageEntityMissing)
            return Failed(kExchangeFailedAndCleaned, m_table.GetLastCause());
        else if (slotEntities > 0)
            return Failed(kExchangeLocked, wxS("the table is not held by this workstation"));
        else
        {
            // The new entity is written whole, in this side's lock state and with the slot's
            // current version, so an upload cut off after this point leaves a slot that this side
            // can upload again and whose version counts on as before.
            wxString current = versione;
            m_table.AddStringProperty("NomeDB", dbName);
            m_table.AddStringProperty("Tabella", label);
            m_table.AddIntProperty("TipoTabella", tipoTabella);
            m_table.AddIntProperty("bloccato", lockState);
            m_table.AddStringProperty("nomefile", fileName);
            m_table.AddStringProperty("versione", current);
            const int inserted = m_table.InsertEntity(m_strCompanyCode, rowKey);
            if (inserted == kStorageEntityExists) // another workstation made it since the slot was read
                return Failed(kExchangeLocked, wxS("another workstation took the table meanwhile"));
            if (inserted != 0)
                return Failed(kExchangeFailedAndCleaned, m_table.GetLastCause());
            created = true;
        }
    }

    // The upload replaces the version the database holds: when the exchange holds another one
    // (a later version that this workstation never imported), it would be lost.
    if (wxString stored; !created && FindCurrentProperty(m_table, wxS("versione"), stored) &&
                         !stored.empty() && stored != wxS("0") && LeadingInt(stored) != LeadingInt(versione))
        return Failed(kExchangeLocked, wxS("the exchange holds version ") + stored + wxS(" of ") + label +
                                           wxS(", which this database does not hold (it holds ") + versione +
                                           wxS(")"));

    if (!created)
    {
        // Taking the entity: a write of nothing that succeeds only while it is the one read, so
        // of two workstations that read the same entity only one goes on to store a blob.
        const int claimed = m_table.UpdateEntityIfUnchanged();
        if (claimed == kStorageEntityChanged || claimed == kStorageEntityMissing)
            return Failed(kExchangeLocked, wxS("another workstation changed the table meanwhile"));
        if (claimed != 0)
            return Failed(kExchangeFailedAndCleaned, m_table.GetLastCause());
    }

    m_table.AddStringProperty("NomeDB", dbName);
    m_table.AddStringProperty("Tabella", label);
    m_table.AddIntProperty("TipoTabella", tipoTabella);
    m_table.AddIntProperty("bloccato", admin ? kStateMakerUploaded : kStateShared);
    m_table.AddStringProperty("nomefile", fileName);
    m_table.AddStringProperty("versione", newVersion);
    m_table.AddStringProperty("blobname", blobName);

    const BlobPut put = PutStagedBlob(nomefile, blobName, kExchangeContainer, &seenETag);
    const int updated = put == BlobPut::Stored ? m_table.UpdateEntityIfUnchanged() : kStorageOk;
    if (put == BlobPut::Stored && updated == 0)
    {
        if (uploadedVersion != nullptr)
            *uploadedVersion = newVersion;
        return kExchangeDone;
    }
    deadline.EnterCleanup();
    if (put == BlobPut::Stored && (updated == kStorageEntityChanged || updated == kStorageEntityMissing))
    {
        // Another workstation took the entity after this call: only this call's own blob goes,
        // never one that the other stored over it since.
        m_blob.DeleteBlobIfUnchanged(blobName, m_blob.GetLastETag());
        return Failed(kExchangeLocked, wxS("another workstation changed the table meanwhile"));
    }
    // A failed blob transfer has noted its cause already.
    if (put == BlobPut::Stored)
        m_lastFailure = m_table.GetLastCause();
    // Only an entity that this call made is removed, and only while it is still as made; an
    // entity that existed before stays exactly as it was. A blob whose entity update may have
    // landed stays: only an entity still as made proves that it did not.
    if (created && m_table.DeleteEntityIfUnchanged() == 0 && put == BlobPut::Stored)
        m_blob.DeleteBlobIfUnchanged(blobName, m_blob.GetLastETag());
    if (put == BlobPut::Changed)
        return Failed(kExchangeLocked, wxS("another workstation uploaded the table meanwhile"));
    return kExchangeFailedAndCleaned;
}

int CCloudManager::DownloadExchange(const wxString& localPath, const wxString& blobName, bool admin)
{
    BeginOperation();
    const COperationDeadline deadline(OperationBudget());
    if (!DownloadBlob(localPath, blobName, kExchangeContainer))
        return m_lastBlobStatus == kStorageBlobMissing ? kExchangeBlobMissing : kExchangeNoCompany;
    if (m_strCompanyCode.empty())
        return Failed(kExchangeNoCompany, wxS("no company code is set"));
    if (!m_table.m_bConnected)
        return Failed(kExchangeNotConnected, NotConnectedCause(GetConnectionProblem()));
    const wxString filter = PartitionFilter(m_strCompanyCode) + wxS(" and blobname eq ") + QuoteFilterValue(blobName);
    if (ListOnMainTable(kExchangeTable, filter) == 0)
        return Failed(kExchangeNoCompany, m_table.GetLastCause().empty()
                                              ? wxS("no table of the exchange offers ") + blobName
                                              : m_table.GetLastCause());
    m_table.AddIntProperty("bloccato", admin ? kStateLockedByMaker : kStateInUse);
    // Written only while the entity is the one listed: a change in between fails the download.
    const int updated = m_table.UpdateEntityIfUnchanged();
    if (updated == kStorageEntityChanged || updated == kStorageEntityMissing)
        return Failed(kExchangeNoCompany, wxS("another workstation changed the table meanwhile"));
    if (updated != 0)
        return Failed(kExchangeNoCompany, m_table.GetLastCause());
    return kExchangeDone;
}

int CCloudManager::HandBackExchange(const wxString& dbName, bool admin)
{
    BeginOperation();
    const COperationDeadline deadline(OperationBudget());
    if (!CheckReady())
        return kExchangeNotConnected;
    const wxString filter = PartitionFilter(m_strCompanyCode) + wxS(" and NomeDB eq ") + QuoteFilterValue(dbName);
    const int listed = ListOnMainTable(kExchangeTable, filter);
    if (!m_lastFailure.empty())
        return kExchangeFailedAndCleaned;
    // The rows are read first: each update below makes its entity the listing's current one.
    std::vector<wxString> rowKeys;
    for (int i = 0; i < listed; ++i)
    {
        m_table.SetEntityIndex(i);
        wxString bloccato;
        const int state = FindCurrentProperty(m_table, wxS("bloccato"), bloccato) ? LeadingInt(bloccato) : -1;
        // Only what this side was offered or took goes back; a slot of the other side stays.
        if (state == (admin ? kStateShared : kStateDownloadAvailable) ||
            state == (admin ? kStateLockedByMaker : kStateInUse))
            rowKeys.push_back(m_table.GetEntityRowKey());
    }
    for (const wxString& rowKey : rowKeys)
    {
        if (m_table.GetEntity(m_strCompanyCode, rowKey) != 0)
            return Failed(kExchangeFailedAndCleaned, m_table.GetLastCause());
        m_table.AddIntProperty("bloccato", admin ? kStateInUse : kStateLockedByMaker);
        const int updated = m_table.UpdateEntityIfUnchanged();
        if (updated == kStorageEntityChanged || updated == kStorageEntityMissing)
            return Failed(kExchangeLocked, wxS("another workstation changed the table meanwhile"));
        if (updated != 0)
            return Failed(kExchangeFailedAndCleaned, m_table.GetLastCause());
    }
    return kExchangeDone;
}

// ---------------------------------------------------------------- exchange queries

wxString CCloudManager::GetRemoteVersion(const wxString& rowKey, bool anyRow, bool admin)
{
    BeginOperation();
    const COperationDeadline deadline(OperationBudget());
    if (!CheckReady())
        return kNothingWaiting;
    const int waitingState = admin ? kStateShared : kStateDownloadAvailable;
    const wxString stateFilter = wxString::Format(wxS(" and bloccato eq %d"), waitingState);
    if (anyRow)
        return ListOnMainTable(kExchangeTable, PartitionFilter(m_strCompanyCode) + stateFilter) > 0 ? kVersionWaiting
                                                                                                    : kNothingWaiting;
    const wxString filter =
        PartitionFilter(m_strCompanyCode) + wxS(" and RowKey eq ") + QuoteFilterValue(rowKey) + stateFilter;
    if (ListOnMainTable(kExchangeTable, filter) == 0)
        return kNothingWaiting;
    wxString versione;
    if (ReadEntityProperty(rowKey, wxS("versione"), versione) != PropertyRead::Found)
        return kNothingWaiting;
    return versione;
}

int CCloudManager::GetLockState(const wxString& dbName)
{
    BeginOperation();
    const COperationDeadline deadline(OperationBudget());
    if (!CheckReady())
        return kQueryRefused;
    const wxString filter = PartitionFilter(m_strCompanyCode) + wxS(" and NomeDB eq ") + QuoteFilterValue(dbName);
    wxString bloccato;
    switch (ReadFirstListedProperty(filter, wxS("bloccato"), bloccato))
    {
    case PropertyRead::NoEntity:
        return kQueryNoEntity;
    case PropertyRead::EntityUnreadable:
        return kQueryEntityUnreadable;
    case PropertyRead::Missing:
        return kQueryRefused;
    case PropertyRead::Found:
        break;
    }
    return LeadingInt(bloccato);
}

ExchangeSlots CCloudManager::GetExchangeSlots(const wxString& dbName)
{
    BeginOperation();
    const COperationDeadline deadline(OperationBudget());
    ExchangeSlots slots;
    if (!CheckReady())
        return slots;
    m_table.SetTableName(kExchangeTable);
    m_table.Config(MakeFilterSetting(PartitionFilter(m_strCompanyCode) + wxS(" and NomeDB eq ") +
                                     QuoteFilterValue(dbName)));
    if (m_table.ListEntities() != 0)
        return Failed(slots, m_table.GetLastCause());
    for (int i = 0; i < m_table.GetEntityCount(); ++i)
    {
        m_table.SetEntityIndex(i);
        const int slot = SlotOfExchangeRowKey(m_table.GetEntityRowKey(), m_strCompanyCode);
        if (slot == 0)
            continue;
        ExchangeSlots::Slot& entity = slots.bySlot[slot];
        wxString bloccato;
        if (FindCurrentProperty(m_table, wxS("bloccato"), bloccato))
            entity.state = LeadingInt(bloccato);
        FindCurrentProperty(m_table, wxS("versione"), entity.versione);
    }
    slots.listed = true;
    return slots;
}

int CCloudManager::GetTableVersion(const wxString& name, bool byDb)
{
    BeginOperation();
    const COperationDeadline deadline(OperationBudget());
    if (!CheckReady())
        return kQueryRefused;
    const wxString filter = PartitionFilter(m_strCompanyCode) +
                            (byDb ? wxS(" and NomeDB eq ") : wxS(" and Tabella eq ")) + QuoteFilterValue(name);
    wxString versione;
    switch (ReadFirstListedProperty(filter, wxS("versione"), versione))
    {
    case PropertyRead::NoEntity:
        return kQueryNoEntity;
    case PropertyRead::EntityUnreadable:
        return kQueryEntityUnreadable;
    case PropertyRead::Missing:
        return kQueryRefused;
    case PropertyRead::Found:
        break;
    }
    if (versione.empty())
        return kQueryRefused;
    return LeadingInt(versione);
}

// ---------------------------------------------------------------- version table

bool CCloudManager::PublishDbVersion(const wxString& db, const wxString& versione, const wxString& blobCS,
                                     const wxString& blobCamereM, const wxString& blobPrezzi)
{
    BeginOperation();
    const COperationDeadline deadline(OperationBudget());
    if (!CheckReady())
        return false;
    MyTable table(m_strAccount, m_strAccessKey, m_settings);
    if (table.SetTableName(kVersionTable) != 0)
        return Failed(false, table.GetLastCause());

    // The entity of this database is the one the reader picks: the largest RowKey among the
    // entities whose Db matches.
    table.Config(MakeFilterSetting(PartitionFilter(m_strCompanyCode) + wxS(" and Db eq ") + QuoteFilterValue(db)));
    wxString rowKey;
    if (table.ListEntities() == 0 && table.GetEntityCount() > 0)
        rowKey = SelectLargestRowKey(table);
    else
    {
        // A new entity takes "0001" in an empty partition, otherwise the key after the largest
        // one there, so that it never lands on the entity of the company's other database.
        rowKey = kFirstVersionRowKey;
        table.Config(MakeFilterSetting(PartitionFilter(m_strCompanyCode)));
        if (table.ListEntities() == 0 && table.GetEntityCount() > 0)
        {
            long long largest = 0;
            for (int i = 0; i < table.GetEntityCount(); ++i)
            {
                table.SetEntityIndex(i);
                largest = std::max(largest, RowKeyValue(table.GetEntityRowKey()));
            }
            rowKey = wxString::Format(wxS("%04lld"), largest + 1);
        }
        if (table.InsertEntity(m_strCompanyCode, rowKey) != 0)
            return Failed(false, table.GetLastCause());
    }
    if (table.GetEntity(m_strCompanyCode, rowKey) != 0)
        return Failed(false, table.GetLastCause());

    std::tm local{};
    std::tm utc{};
    CurrentLocalAndUtc(local, utc);
    // These texts go as they are: no "&" replacement, and an empty one is written empty.
    table.AddProperty(wxS("Db"), kEdmString, db);
    table.AddProperty(wxS("blobCS"), kEdmString, blobCS);
    table.AddProperty(wxS("blobCamereM"), kEdmString, blobCamereM);
    table.AddProperty(wxS("blobPrezzi"), kEdmString, blobPrezzi);
    table.AddProperty(wxS("versione"), kEdmString, versione);
    if (table.AddProperty(wxS("data"), kEdmDateTime, FormatStorageTime(utc)) != 0)
        return Failed(false, table.GetLastCause());
    if (table.UpdateEntity() != 0)
        return Failed(false, table.GetLastCause());
    return true;
}

wxString CCloudManager::ReadDbVersion(const wxString& db)
{
    BeginOperation();
    const COperationDeadline deadline(OperationBudget());
    if (!CheckReady())
        return kNoDbVersion;
    const wxString filter = PartitionFilter(m_strCompanyCode) + wxS(" and Db eq ") + QuoteFilterValue(db);
    if (ListOnMainTable(kVersionTable, filter) == 0)
        return kNoDbVersion;
    const wxString rowKey = SelectLargestRowKey(m_table);
    if (m_table.GetEntity(m_strCompanyCode, rowKey) != 0)
        return Failed(kNoDbVersion, m_table.GetLastCause());
    wxString versione;
    if (!FindCurrentProperty(m_table, wxS("versione"), versione))
        return kNoDbVersion;
    return versione;
}

// ---------------------------------------------------------------- status messages

bool CCloudManager::WriteOfferStatus(RemoteStatusMessage& message)
{
    BeginOperation();
    const COperationDeadline deadline(OperationBudget());
    if (!m_table.m_bConnected)
        return Failed(false, NotConnectedCause(GetConnectionProblem()));
    std::tm local{};
    std::tm utc{};
    CurrentLocalAndUtc(local, utc);

    MyTable table(m_strAccount, m_strAccessKey, m_settings);
    if (table.SetTableName(kStatusTable) != 0)
        return Failed(false, table.GetLastCause());
    const wxString rowKey =
        wxString::Format(wxS("%s%04d%4d"), message.RowKeyPrefix, int(message.IdUnivoco), int(message.RowKeyNumber));
    if (rowKey.utf8_string().size() > kMaxStatusRowKeyBytes)
        return Failed(false, wxS("the status message's key is too long"));
    if (table.GetEntity(m_strCompanyCode, rowKey) != 0)
    {
        if (table.InsertEntity(m_strCompanyCode, rowKey) != 0 || table.GetEntity(m_strCompanyCode, rowKey) != 0)
            return Failed(false, table.GetLastCause());
    }

    bool ok = true;
    ok &= table.AddIntProperty("idunivoco", message.IdUnivoco) == 0;
    ok &= table.AddIntProperty("idutente", message.IdUtente) == 0;
    ok &= table.AddStringProperty("nomeutente", message.NomeUtente) == 0;
    ok &= table.AddStringProperty("riferimento", message.Riferimento) == 0;
    ok &= table.AddStringProperty("cliente", message.Cliente) == 0;
    ok &= table.AddProperty(wxS("msgdate"), kEdmDateTime, FormatStorageTime(utc)) == 0;
    ok &= table.AddProperty(wxS("msglocaldate"), kEdmDateTime, FormatStorageTime(local)) == 0;
    ok &= table.AddIntProperty("status", message.Status) == 0;
    ok &= table.AddStringProperty("messaggio", message.Messaggio) == 0;
    ok &= table.UpdateEntity() == 0;
    if (!ok)
        return Failed(false, table.GetLastCause());
    return ok;
}
