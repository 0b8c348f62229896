/**
 * @file attaccessor.h
 * @brief The rows of ATTENUAZIONI_SEZ as its query reads them.
 */
#pragma once

#include <cstdint>

#include "db/columnmap.h"
#include "db/oledbtypes.h"

/**
 * @brief Accessor of ATTENUAZIONI_SEZ: one member per column of kQuery, in its order.
 *
 * Each column also binds its status.
 * Used as CCommand<CAccessor<CAttAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text).
 *
 * IDSEZIONE is a double here, unlike the other machine tables.
 */
class CAttAccessor
{
public:
    /// The table's query; filters are appended to it.
    static constexpr const wchar_t* kQuery =
        L"SELECT IDATT, IDSEZIONE,db63,db125,db250,db500, db1000, db2000,db4000,db8000,DESCR FROM [ATTENUAZIONI_SEZ]";

    std::int32_t m_IDATT;
    double m_IDSEZIONE;
    double m_db63;
    double m_db125;
    double m_db250;
    double m_db500;
    double m_db1000;
    double m_db2000;
    double m_db4000;
    double m_db8000;
    char16_t m_DESCR[50];

    DBSTATUS m_IDATTStatus;
    DBSTATUS m_IDSEZIONEStatus;
    DBSTATUS m_db63Status;
    DBSTATUS m_db125Status;
    DBSTATUS m_db250Status;
    DBSTATUS m_db500Status;
    DBSTATUS m_db1000Status;
    DBSTATUS m_db2000Status;
    DBSTATUS m_db4000Status;
    DBSTATUS m_db8000Status;
    DBSTATUS m_DESCRStatus;

    BEGIN_COLUMN_MAP(CAttAccessor)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(1, DBTYPE_I4, 0, m_IDATT, m_IDATTStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(2, DBTYPE_R8, 0, m_IDSEZIONE, m_IDSEZIONEStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(3, DBTYPE_R8, 0, m_db63, m_db63Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(4, DBTYPE_R8, 0, m_db125, m_db125Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(5, DBTYPE_R8, 0, m_db250, m_db250Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(6, DBTYPE_R8, 0, m_db500, m_db500Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(7, DBTYPE_R8, 0, m_db1000, m_db1000Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(8, DBTYPE_R8, 0, m_db2000, m_db2000Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(9, DBTYPE_R8, 0, m_db4000, m_db4000Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(10, DBTYPE_R8, 0, m_db8000, m_db8000Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(11, DBTYPE_WSTR, 50, m_DESCR, m_DESCRStatus)
    END_COLUMN_MAP()
};
