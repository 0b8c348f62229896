/**
 * @file foriaccessor.h
 * @brief The rows of FORI PER LAMIERE as its query reads them.
 */
#pragma once

#include <cstdint>

#include "db/columnmap.h"
#include "db/oledbtypes.h"

/**
 * @brief Accessor of FORI PER LAMIERE: one member per column of kQuery, in its order.
 *
 * Each column also binds its status.
 * Used as CCommand<CAccessor<CForiAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text).
 */
class CForiAccessor
{
public:
    /// The table's query; filters are appended to it.
    static constexpr const wchar_t* kQuery =
        L"SELECT IDFORO, CODICELAM,XFOROINIZ,YFOROINIZ, PASSO, DIAMETRO, DIREZIONE, NUMERO, XFOROFINE, YFOROFINE, "
        L"TIPO,DIAMETRO1, COND, RIFX, RIFY, DESCRIZIONE, LENSMUSSO FROM [FORI PER LAMIERE]";

    std::int32_t m_IDFORO;
    char16_t m_CODICELAM[100];
    char16_t m_XFOROINIZ[100];
    char16_t m_YFOROINIZ[100];
    char16_t m_PASSO[100];
    char16_t m_DIAMETRO[50];
    std::int32_t m_DIREZIONE;
    char16_t m_NUMERO[100];
    char16_t m_XFOROFINE[100];
    char16_t m_YFOROFINE[100];
    std::int32_t m_TIPO;
    char16_t m_DIAMETRO1[100];
    char16_t m_COND[150];
    std::int32_t m_RIFX;
    std::int32_t m_RIFY;
    char16_t m_DESCRIZIONE[250];
    char16_t m_LENSMUSSO[100];

    DBSTATUS m_IDFOROStatus;
    DBSTATUS m_CODICELAMStatus;
    DBSTATUS m_XFOROINIZStatus;
    DBSTATUS m_YFOROINIZStatus;
    DBSTATUS m_PASSOStatus;
    DBSTATUS m_DIAMETROStatus;
    DBSTATUS m_DIREZIONEStatus;
    DBSTATUS m_NUMEROStatus;
    DBSTATUS m_XFOROFINEStatus;
    DBSTATUS m_YFOROFINEStatus;
    DBSTATUS m_TIPOStatus;
    DBSTATUS m_DIAMETRO1Status;
    DBSTATUS m_CONDStatus;
    DBSTATUS m_RIFXStatus;
    DBSTATUS m_RIFYStatus;
    DBSTATUS m_DESCRIZIONEStatus;
    DBSTATUS m_LENSMUSSOStatus;

    BEGIN_COLUMN_MAP(CForiAccessor)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(1, DBTYPE_I4, 0, m_IDFORO, m_IDFOROStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(2, DBTYPE_WSTR, 100, m_CODICELAM, m_CODICELAMStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(3, DBTYPE_WSTR, 100, m_XFOROINIZ, m_XFOROINIZStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(4, DBTYPE_WSTR, 100, m_YFOROINIZ, m_YFOROINIZStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(5, DBTYPE_WSTR, 100, m_PASSO, m_PASSOStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(6, DBTYPE_WSTR, 50, m_DIAMETRO, m_DIAMETROStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(7, DBTYPE_I4, 0, m_DIREZIONE, m_DIREZIONEStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(8, DBTYPE_WSTR, 100, m_NUMERO, m_NUMEROStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(9, DBTYPE_WSTR, 100, m_XFOROFINE, m_XFOROFINEStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(10, DBTYPE_WSTR, 100, m_YFOROFINE, m_YFOROFINEStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(11, DBTYPE_I4, 0, m_TIPO, m_TIPOStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(12, DBTYPE_WSTR, 100, m_DIAMETRO1, m_DIAMETRO1Status)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(13, DBTYPE_WSTR, 150, m_COND, m_CONDStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(14, DBTYPE_I4, 0, m_RIFX, m_RIFXStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(15, DBTYPE_I4, 0, m_RIFY, m_RIFYStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(16, DBTYPE_WSTR, 250, m_DESCRIZIONE, m_DESCRIZIONEStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(17, DBTYPE_WSTR, 100, m_LENSMUSSO, m_LENSMUSSOStatus)
    END_COLUMN_MAP()
};
