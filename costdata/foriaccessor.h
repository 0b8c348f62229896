/**
 * @file foriaccessor.h
 * @brief The rows of FORI PER LAMIERE as its query reads them.
 */
#pragma once

#include "costdata/costtables.h"
#include "costdata/infofori.h"

/**
 * @brief Accessor of FORI PER LAMIERE: one member and one status per column of VH_FORI_COLUMNS, in its
 *        order, and kQuery, which reads them.
 *
 * Used as CCommand<CAccessor<CForiAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text), and CopyInto puts it into a record.
 */
class CForiAccessor
{
    VH_COST_ACCESSOR(CForiAccessor, InfoFori, VH_FORI_COLUMNS, kCostTables[ctForiPerLamiere].tableName)
};
