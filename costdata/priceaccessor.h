/**
 * @file priceaccessor.h
 * @brief The rows of PREZZI as its query reads them.
 */
#pragma once

#include <cstdint>

#include "db/columnmap.h"
#include "db/oledbtypes.h"

/**
 * @brief Accessor of PREZZI: one member per column of kQuery, in its order.
 *
 * Used as CCommand<CAccessor<CPriceAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text).
 *
 * CodInterno is bound 256 wide although the record keeps fewer characters; the filtered queries
 * add a WHERE clause to the same column list.
 */
class CPriceAccessor
{
public:
    /// The table's query; filters are appended to it.
    static constexpr const wchar_t* kQuery = L"SELECT IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART FROM [PREZZI]";

    std::int32_t m_IdPrezzo;
    char16_t m_CodInterno[256];
    std::int64_t m_Prezzo;
    DATE m_Data;
    char16_t m_DESCR[256];
    char16_t m_CODART[51];

    BEGIN_COLUMN_MAP(CPriceAccessor)
    COLUMN_ENTRY_TYPE_SIZE(1, DBTYPE_I4, 0, m_IdPrezzo)
    COLUMN_ENTRY_TYPE_SIZE(2, DBTYPE_WSTR, 256, m_CodInterno)
    COLUMN_ENTRY_TYPE_SIZE(3, DBTYPE_CY, 0, m_Prezzo)
    COLUMN_ENTRY_TYPE_SIZE(4, DBTYPE_DATE, 0, m_Data)
    COLUMN_ENTRY_TYPE_SIZE(5, DBTYPE_WSTR, 256, m_DESCR)
    COLUMN_ENTRY_TYPE_SIZE(6, DBTYPE_WSTR, 51, m_CODART)
    END_COLUMN_MAP()
};
