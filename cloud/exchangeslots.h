/**
 * @file exchangeslots.h
 * @brief The exchange entities of one database as one listing of the exchange table gives them,
 *        and the RowKey that names a slot's entity (and, followed by the version, its blob).
 */
#pragma once

#include <map>

#include <wx/string.h>

/**
 * @brief A plain record of CCloudManager::GetExchangeSlots: the state and version of each cloud
 *        slot of a database that has an exchange entity, read in one request, so that the slots
 *        of a database are judged together.
 */
struct ExchangeSlots
{
    /// One slot's entity.
    struct Slot
    {
        int state = kNoState; ///< its `bloccato`; kNoState when the entity has none
        wxString versione;    ///< its `versione` text; empty when it has none
    };

    /// The state of an entity without `bloccato`.
    static constexpr int kNoState = -1;

    /// false when the table was not listed (no company code, not connected, or the request
    /// failed; CCloudManager::GetLastFailure says why): nothing is known of the slots
    bool listed = false;
    /// the slots that have an entity, by cloud slot (the last three digits of the RowKey)
    std::map<int, Slot> bySlot;
};

/**
 * @brief The exchange RowKey of a cloud slot: the company number in five digits, the slot in
 *        three ("00426001"). Its blob is named by the RowKey followed by the version text.
 * @param[in] companyCode the company code (its leading integer counts)
 * @param[in] slot the cloud slot, 1 to 9
 */
wxString ExchangeRowKey(const wxString& companyCode, int slot);

/**
 * @brief The cloud slot that an exchange RowKey of the company names.
 * @return the slot; 0 for a key of another form or of another company
 */
int SlotOfExchangeRowKey(const wxString& rowKey, const wxString& companyCode);
