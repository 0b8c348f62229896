/**
 * @file exchangestate.h
 * @brief The place of one database in the cloud exchange, its slots judged together, and the
 *        commands that place allows.
 *
 * A database is handed over whole: every one of its slots (CostTablesOfDatabase: 1 to 3 for
 * "Prezzi.mdb", 4 to 9 for "Macchine.mdb") must be in the same state before the other side is offered it. A database
 * whose slots differ is "mixed": it is shown slot by slot, the other side is offered nothing, and
 * only the side that uploaded part of it may upload the rest (its uploaded slots stay as they
 * are). A slot that this side holds (its lock state) with an exchange version that this database
 * does not hold (heldversions.h) is a pending download: a download of this workstation that was
 * not imported, or one that another workstation of this side made. It must be finished before
 * anything changes the database or the database is uploaded again; the pending state is judged
 * from the storage and the database, never from the workbooks that wait on the disk.
 *
 * Thread rule: user-interface thread; the object is a value.
 */
#pragma once

#include <set>
#include <vector>

#include <wx/string.h>

#include "cloud/exchangeslots.h"
#include "costdata/heldversions.h"

class CCloudManager;

/// One database's exchange state on this workstation.
class CExchangeState
{
public:
    /// State of a database whose slots are not all in one state.
    static constexpr int kMixed = -200;
    /// State of a slot without an exchange entity, and of a database none of whose slots has one.
    static constexpr int kNoEntity = -100;
    /// State of a database whose exchange could not be read (shown as "-", as any state
    /// outside 0 to 4).
    static constexpr int kUnknown = -1000;

    /**
     * @param[in] listed the database's slots as CCloudManager::GetExchangeSlots read them
     * @param[in] databaseFile "Prezzi.mdb" or "Macchine.mdb" (any other name: the machine database)
     * @param[in] admin true on the maker's workstation
     * @param[in] held the exchange versions that the signed-in database holds
     */
    CExchangeState(const ExchangeSlots& listed, const wxString& databaseFile, bool admin, HeldVersions held = {});

    /// @return the state every slot is in (0 to 4, or another stored value); kNoEntity when no
    ///         slot has an entity, kMixed when they differ, kUnknown when nothing was read
    int State() const { return m_state; }
    /// @return the state of one slot; kNoEntity when it has no entity
    int SlotState(int slot) const;
    /// @return the database's slots in ascending order
    const std::vector<int>& Slots() const { return m_slots; }
    /// @return the database's file name
    const wxString& DatabaseFile() const { return m_databaseFile; }

    /// @return true while a version that this side took is not in the database (see IsPending)
    bool IsDownloadPending() const { return !m_pending.empty(); }
    /// @return whether a slot is in this side's lock state with an exchange version that the
    ///         database does not hold: the download must fetch and import it
    bool IsPending(int slot) const { return m_pending.count(slot) == 1; }
    /// @return the version of a slot that the database holds; empty when none is known
    wxString HeldVersion(int slot) const;
    /// @return the exchange version the database holds: one version when its slots agree, else
    ///         each slot's ("5/5/4", "-" for a slot without one); empty when none is known
    wxString HeldText() const;

    /**
     * @return true when this side uploaded part of the database: some slots are in its uploaded
     *         state (4 on a company's workstation, 1 on the maker's) and each of the others in its
     *         lock state (3, 2) or without an entity. An upload then sends only the others.
     */
    bool IsUploadRetry() const { return m_uploadRetry; }
    /// @return whether an upload leaves this slot as it is (a retry, and the slot went up before)
    bool IsUploadedAlready(int slot) const;

    /// @return whether a slot waits for this side: in its waiting state (0 for a company, 4 for
    ///         the maker) with a version that is neither empty nor "0"
    bool IsWaiting(int slot) const;
    /// @return the version text of a slot's entity (empty when none)
    wxString Version(int slot) const;
    /// @return true when every slot of the database waits for this side
    bool IsWholeVersionWaiting() const;
    /**
     * @return the slots that keep a download from going ahead: neither waiting for this side
     *         nor taken by this side already (its lock state with a version, which the download
     *         fetches again when its workbook is not here)
     */
    std::vector<int> SlotsBlockingDownload() const;

    /**
     * @brief Whether a command of the main dialog is enabled: the six cloud-state commands by the
     *        state table (a mixed database as none of the states), the upload also for a retry and
     *        never while a download is pending, the download also while one is pending, and the
     *        master cost import (IDC_IMPORT_FROM_FTP) as the workbook import, for the price database only.
     *        While a download is pending nothing that changes the database (the imports) and no
     *        export (an edit of the stale list would be lost) is enabled.
     */
    bool IsEnabled(int commandId) const;

    /// @return the text of IDC_CLOUD_STATE: the state's text, "Mixed: " and each slot's label and
    ///         state, and " (download pending: "Download last version" finishes it)" while a
    ///         download is pending
    wxString Text() const;

    /// @return a slot's table label followed by its state text ("-" without an entity)
    wxString SlotText(int slot) const;

private:
    const ExchangeSlots::Slot* Entity(int slot) const;

    ExchangeSlots m_listed;
    wxString m_databaseFile;
    bool m_admin;
    HeldVersions m_held;
    std::set<int> m_pending;
    std::vector<int> m_slots;
    int m_state = kUnknown;
    bool m_uploadRetry = false;
};

/**
 * @brief Reads a database's exchange state: one listing of its slots.
 * @param[in,out] cloud the application's cloud manager
 * @param[in] databaseFile "Prezzi.mdb" or "Macchine.mdb"
 * @param[in] admin true on the maker's workstation
 * @param[in] held the versions the signed-in database holds (none known: every slot this side
 *            holds with a version counts as pending)
 */
CExchangeState ReadExchangeState(CCloudManager& cloud, const wxString& databaseFile, bool admin,
                                 HeldVersions held = {});

/**
 * @brief The cloud slots of a database, ascending: 1 to 3 for "Prezzi.mdb", 4 to 9 for any other
 *        name (the machine database).
 */
std::vector<int> GetDatabaseSlots(const wxString& databaseFile);

/**
 * @brief The label of a cloud slot's table, as the exchange entity's `Tabella` names it.
 * @param[in] slot 1 to 9
 */
wxString GetSlotLabel(int slot);
