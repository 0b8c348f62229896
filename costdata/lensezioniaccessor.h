/**
 * @file lensezioniaccessor.h
 * @brief The rows of INFO LEN SEZIONI as its query reads them.
 */
#pragma once

#include <cstdint>

#include "db/columnmap.h"
#include "db/oledbtypes.h"

/**
 * @brief Accessor of INFO LEN SEZIONI: one member per column of kQuery, in its order.
 *
 * Each column also binds its status.
 * Used as CCommand<CAccessor<CLenSezioniAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text).
 */
class CLenSezioniAccessor
{
public:
    /// The table's query; filters are appended to it.
    static constexpr const wchar_t* kQuery =
        L"SELECT idLEN, IDSEZIONE,IDMACCHINA,VAL, COND, order, INCREMENTO FROM [INFO LEN SEZIONI]";

    std::int32_t m_idLEN;
    std::int32_t m_IDSEZIONE;
    std::int32_t m_IDMACCHINA;
    char16_t m_VAL[255];
    char16_t m_COND[255];
    std::int32_t m_order;
    std::int32_t m_INCREMENTO;

    DBSTATUS m_idLENStatus;
    DBSTATUS m_IDSEZIONEStatus;
    DBSTATUS m_IDMACCHINAStatus;
    DBSTATUS m_VALStatus;
    DBSTATUS m_CONDStatus;
    DBSTATUS m_orderStatus;
    DBSTATUS m_INCREMENTOStatus;

    BEGIN_COLUMN_MAP(CLenSezioniAccessor)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(1, DBTYPE_I4, 0, m_idLEN, m_idLENStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(2, DBTYPE_I4, 0, m_IDSEZIONE, m_IDSEZIONEStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(3, DBTYPE_I4, 0, m_IDMACCHINA, m_IDMACCHINAStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(4, DBTYPE_WSTR, 255, m_VAL, m_VALStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(5, DBTYPE_WSTR, 255, m_COND, m_CONDStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(6, DBTYPE_I4, 0, m_order, m_orderStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(7, DBTYPE_I4, 0, m_INCREMENTO, m_INCREMENTOStatus)
    END_COLUMN_MAP()
};
