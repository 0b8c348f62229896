/**
 * @file remotestatusmessage.h
 * @brief One status message for the storage table "STATUSIDREMOTEOFFER".
 */
#pragma once

#include <cstdint>

#include <wx/string.h>

/**
 * @brief A plain record that the caller fills and owns; CCloudManager::WriteOfferStatus reads it
 *        and changes nothing in it but the "&" of its texts, which become "-".
 */
struct RemoteStatusMessage
{
    wxString RowKeyPrefix;         ///< first part of the entity's RowKey
    wxString Cliente;              ///< property cliente
    wxString Riferimento;          ///< property riferimento
    wxString NomeUtente;           ///< property nomeutente
    wxString Messaggio;            ///< property messaggio
    std::int32_t IdUnivoco = 0;    ///< property idunivoco and the middle part of the RowKey
    std::int32_t IdUtente = 0;     ///< property idutente
    std::int32_t Status = 0;       ///< property status
    std::int32_t RowKeyNumber = 0; ///< last part of the RowKey
};
