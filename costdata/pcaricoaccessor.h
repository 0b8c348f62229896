/**
 * @file pcaricoaccessor.h
 * @brief The rows of PERDITE DI CARICO VAR as its query reads them.
 */
#pragma once

#include <cstdint>

#include "db/columnmap.h"
#include "db/oledbtypes.h"

/**
 * @brief Accessor of PERDITE DI CARICO VAR: one member per column of kQuery, in its order.
 *
 * Each column also binds its status.
 * Used as CCommand<CAccessor<CPCaricoAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text).
 *
 * The members C15 to C100 hold the columns named 15 to 100.
 */
class CPCaricoAccessor
{
public:
    /// The table's query; filters are appended to it.
    static constexpr const wchar_t* kQuery =
        L"SELECT IDSEZIONE, [15],[20],[25],[30],[35],[40],[45],[50],[55],[60],[70],[80],[90],[100], DESCR, IDSERIE "
        L"FROM [PERDITE DI CARICO VAR]";

    std::int32_t m_IDSEZIONE;
    std::int32_t m_C15;
    std::int32_t m_C20;
    std::int32_t m_C25;
    std::int32_t m_C30;
    std::int32_t m_C35;
    std::int32_t m_C40;
    std::int32_t m_C45;
    std::int32_t m_C50;
    std::int32_t m_C55;
    std::int32_t m_C60;
    std::int32_t m_C70;
    std::int32_t m_C80;
    std::int32_t m_C90;
    std::int32_t m_C100;
    char16_t m_DESCR[100];
    std::int32_t m_IDSERIE;

    DBSTATUS m_IDSEZIONEStatus;
    DBSTATUS m_C15Status;
    DBSTATUS m_C20Status;
    DBSTATUS m_C25Status;
    DBSTATUS m_C30Status;
    DBSTATUS m_C35Status;
    DBSTATUS m_C40Status;
    DBSTATUS m_C45Status;
    DBSTATUS m_C50Status;
    DBSTATUS m_C55Status;
    DBSTATUS m_C60Status;
    DBSTATUS m_C70Status;
    DBSTATUS m_C80Status;
    DBSTATUS m_C90Status;
    DBSTATUS m_C100Status;
    DBSTATUS m_DESCRStatus;
    DBSTATUS m_IDSERIEStatus;

    BEGIN_COLUMN_MAP(CPCaricoAccessor)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(1, DBTYPE_I4, 0, m_IDSEZIONE, m_IDSEZIONEStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(2, DBTYPE_I4, 0, m_C15, m_C15Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(3, DBTYPE_I4, 0, m_C20, m_C20Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(4, DBTYPE_I4, 0, m_C25, m_C25Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(5, DBTYPE_I4, 0, m_C30, m_C30Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(6, DBTYPE_I4, 0, m_C35, m_C35Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(7, DBTYPE_I4, 0, m_C40, m_C40Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(8, DBTYPE_I4, 0, m_C45, m_C45Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(9, DBTYPE_I4, 0, m_C50, m_C50Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(10, DBTYPE_I4, 0, m_C55, m_C55Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(11, DBTYPE_I4, 0, m_C60, m_C60Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(12, DBTYPE_I4, 0, m_C70, m_C70Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(13, DBTYPE_I4, 0, m_C80, m_C80Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(14, DBTYPE_I4, 0, m_C90, m_C90Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(15, DBTYPE_I4, 0, m_C100, m_C100Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(16, DBTYPE_WSTR, 100, m_DESCR, m_DESCRStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(17, DBTYPE_I4, 0, m_IDSERIE, m_IDSERIEStatus)
    END_COLUMN_MAP()
};
