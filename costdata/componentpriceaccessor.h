/**
 * @file componentpriceaccessor.h
 * @brief The rows of COMPONENTI STRUTTURA as its query reads them.
 */
#pragma once

#include <cstdint>

#include "db/columnmap.h"
#include "db/oledbtypes.h"

/**
 * @brief Accessor of COMPONENTI STRUTTURA: one member per column of kQuery, in its order.
 *
 * Used as CCommand<CAccessor<CComponentPriceAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text).
 */
class CComponentPriceAccessor
{
public:
    /// The table's query; filters are appended to it.
    static constexpr const wchar_t* kQuery =
        L"SELECT CODICE, CODARTICOLO, TIPOCOMP, PREZZO, PESO FROM [COMPONENTI STRUTTURA]";

    char16_t m_CODICE[31];
    char16_t m_CODARTICOLO[31];
    std::int32_t m_TIPOCOMP;
    std::int64_t m_PREZZO;
    double m_PESO;

    BEGIN_COLUMN_MAP(CComponentPriceAccessor)
    COLUMN_ENTRY_TYPE_SIZE(1, DBTYPE_WSTR, 31, m_CODICE)
    COLUMN_ENTRY_TYPE_SIZE(2, DBTYPE_WSTR, 31, m_CODARTICOLO)
    COLUMN_ENTRY_TYPE_SIZE(3, DBTYPE_I4, 0, m_TIPOCOMP)
    COLUMN_ENTRY_TYPE_SIZE(4, DBTYPE_CY, 0, m_PREZZO)
    COLUMN_ENTRY_TYPE_SIZE(5, DBTYPE_R8, 0, m_PESO)
    END_COLUMN_MAP()
};
