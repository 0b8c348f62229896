/*
 * Judges one database's place in the cloud exchange from a single listing of its slots and the
 * versions the database holds. All the judging happens in the constructor: it collects the pending
 * slots, folds the slot states into one state or kMixed, and, for a mixed database, decides
 * whether this side may finish an upload. The queries after it only read those results and the
 * listing, so an object never changes once made. StatesOf gives each side's waiting, lock and
 * uploaded values, and every side-dependent test goes through it. IsEnabled combines the folded
 * state, pending downloads and the upload retry.
 */
#include "app/maindlg/exchangestate.h"

#include <algorithm>

#include "app/gui/resource.h"
#include "app/maindlg/cloudstate.h"
#include "cloud/cloudmanager.h"
#include "costdata/costtables.h"

namespace
{
/// The states of each side: what waits for it, what it holds, what it has handed over.
struct SideStates
{
    int waiting;
    int locked;
    int uploaded;
};

// The maker's side waits on 4, holds on 2 and has uploaded on 1; the other side waits on 0, holds
// on 3 and has uploaded on 4, which is the maker's waiting value.
SideStates StatesOf(bool admin)
{
    return admin ? SideStates{4, 2, 1} : SideStates{0, 3, 4};
}
} // namespace

CExchangeState::CExchangeState(const ExchangeSlots& listed, const wxString& databaseFile, bool admin,
                               HeldVersions held)
    : m_listed(listed), m_databaseFile(databaseFile), m_admin(admin), m_held(std::move(held))
{
    // The slots come from the file name, not the listing, so a slot the listing lacks still
    // counts, as kNoEntity.
    m_slots = GetDatabaseSlots(databaseFile);
    // Without a listing m_state stays kUnknown and nothing is pending or retried.
    if (!m_listed.listed)
        return;
    // This side took the version (a download of this workstation or of another one of this side)
    // and the database does not hold it yet.
    for (int slot : m_slots)
        if (SlotState(slot) == StatesOf(m_admin).locked && IsExchangeVersion(Version(slot)) &&
            HeldVersion(slot) != Version(slot))
            m_pending.insert(slot);

    // Folding: slots 1 to 3 in states 3, 3, 3 give 3; in states 3, 4, 3 they give kMixed.
    m_state = SlotState(m_slots.front());
    for (int slot : m_slots)
        if (SlotState(slot) != m_state)
            m_state = kMixed;
    // Only a mixed database can be an upload retry.
    if (m_state != kMixed)
        return;
    const SideStates side = StatesOf(m_admin);
    const auto isUploaded = [&](int slot) { return SlotState(slot) == side.uploaded; };
    const auto mayGoUp = [&](int slot) { return SlotState(slot) == side.locked || SlotState(slot) == kNoEntity; };
    // On a company's side, slots in states 4, 3 and kNoEntity make a retry. Slots in states 4, 0
    // and 3 do not, because 0 is neither uploaded nor lock. All three in state 4 never get here,
    // because that database is not mixed.
    m_uploadRetry = std::any_of(m_slots.begin(), m_slots.end(), isUploaded) &&
                    std::all_of(m_slots.begin(), m_slots.end(), [&](int slot) { return isUploaded(slot) || mayGoUp(slot); });
}

const ExchangeSlots::Slot* CExchangeState::Entity(int slot) const
{
    const auto found = m_listed.bySlot.find(slot);
    // The pointer points into m_listed, which this object owns, so it stays valid as long as the
    // object does.
    return found == m_listed.bySlot.end() ? nullptr : &found->second;
}

int CExchangeState::SlotState(int slot) const
{
    const ExchangeSlots::Slot* entity = Entity(slot);
    return entity == nullptr ? kNoEntity : entity->state;
}

wxString CExchangeState::Version(int slot) const
{
    const ExchangeSlots::Slot* entity = Entity(slot);
    return entity == nullptr ? wxString() : entity->versione;
}

wxString CExchangeState::HeldVersion(int slot) const
{
    const auto found = m_held.find(slot);
    return found == m_held.end() ? wxString() : found->second;
}

wxString CExchangeState::HeldText() const
{
    wxString text;
    bool anyKnown = false;
    bool same = true;
    for (int slot : m_slots)
    {
        const wxString version = HeldVersion(slot);
        anyKnown = anyKnown || !version.empty();
        // Each slot is compared with the first one, so a single difference anywhere clears same.
        same = same && version == HeldVersion(m_slots.front());
        text += (slot == m_slots.front() ? wxS("") : wxS("/")) + (version.empty() ? wxString(wxS("-")) : version);
    }
    if (!anyKnown)
        return wxString();
    // Held versions 5, 5, 4 give "5/5/4"; 5, none, 5 give "5/-/5"; 5, 5, 5 give "5"; none at all
    // give an empty text.
    return same ? HeldVersion(m_slots.front()) : text;
}

bool CExchangeState::IsUploadedAlready(int slot) const
{
    // Outside a retry no slot counts as uploaded already, even one in this side's uploaded state.
    return m_uploadRetry && SlotState(slot) == StatesOf(m_admin).uploaded;
}

bool CExchangeState::IsWaiting(int slot) const
{
    // A version of "0" cannot be told from nothing waiting.
    const wxString version = Version(slot);
    return SlotState(slot) == StatesOf(m_admin).waiting && !version.empty() && version != wxS("0");
}

bool CExchangeState::IsWholeVersionWaiting() const
{
    // The listed check comes first, because with no listing every slot is kNoEntity and none can
    // wait anyway.
    return m_listed.listed && std::all_of(m_slots.begin(), m_slots.end(), [&](int slot) { return IsWaiting(slot); });
}

std::vector<int> CExchangeState::SlotsBlockingDownload() const
{
    std::vector<int> blocking;
    for (int slot : m_slots)
        if (!IsWaiting(slot) && !(SlotState(slot) == StatesOf(m_admin).locked && IsExchangeVersion(Version(slot))))
            blocking.push_back(slot);
    return blocking;
}

bool CExchangeState::IsEnabled(int commandId) const
{
    // The FTP import follows the workbook import's answer, so it is off as well while a download
    // is pending.
    if (commandId == IDC_IMPORT_FROM_FTP)
        return m_databaseFile == wxString::FromUTF8(kPriceDatabaseFile) &&
               IsEnabled(IDC_IMPORT_FROM_EXCEL);
    // A mixed database is in none of the states: only the maker's workbook commands stay.
    const bool changesDatabase = commandId == IDC_IMPORT_FROM_EXCEL || commandId == IDC_EXPORT_TO_EXCEL;
    // The pending version will overwrite the tables: an import now would be lost, and so would an
    // edit of an export of the tables as they are.
    if (changesDatabase && IsDownloadPending())
        return false;
    // A mixed database leaves only the workbook import and export, and only on the maker's side.
    const bool byState = m_state == kMixed ? m_admin && changesDatabase
                                           : IsCloudCommandEnabled(m_state, m_admin, commandId);
    if (commandId == IDC_UPLOAD_NEW_VERSION)
        return !IsDownloadPending() && (byState || m_uploadRetry);
    if (commandId == IDC_DOWNLOAD_LAST_VERSION)
        return IsDownloadPending() || byState;
    return byState;
}

wxString CExchangeState::SlotText(int slot) const
{
    const int state = SlotState(slot);
    return GetSlotLabel(slot) + wxS(" ") + (state == kNoEntity ? wxString(wxS("-")) : GetCloudStateText(state));
}

wxString CExchangeState::Text() const
{
    wxString text;
    if (m_state == kMixed)
    {
        text = wxS("Mixed: ");
        for (int slot : m_slots)
            text += (slot == m_slots.front() ? wxS("") : wxS(", ")) + SlotText(slot);
    }
    else
        text = GetCloudStateText(m_state);
    if (IsDownloadPending())
        text += wxS(" (download pending: \"Download last version\" finishes it)");
    return text;
}

CExchangeState ReadExchangeState(CCloudManager& cloud, const wxString& databaseFile, bool admin, HeldVersions held)
{
    // One listing is read for each call, so each call reflects the cloud as it is then.
    return CExchangeState(cloud.GetExchangeSlots(databaseFile), databaseFile, admin, std::move(held));
}

std::vector<int> GetDatabaseSlots(const wxString& databaseFile)
{
    std::vector<int> slots;
    for (const CostTableInfo& table : CostTablesOfDatabase(databaseFile.utf8_string()))
        slots.push_back(table.cloudSlot);
    return slots;
}

wxString GetSlotLabel(int slot)
{
    // CostTableOf counts tables from 0 and slots count from 1. A slot with no table is labelled by
    // its number.
    const CostTableInfo* table = CostTableOf(slot - 1);
    return table != nullptr ? wxString::FromUTF8(table->cloudLabel) : wxString::Format(wxS("%d"), slot);
}
