/**
 * @file priceaccessor.h
 * @brief The rows of PREZZI as its query reads them.
 */
#pragma once

#include "costdata/costtables.h"
#include "costdata/infoprice.h"

/**
 * @brief Accessor of PREZZI: one member and one status per column of VH_PRICE_COLUMNS, in its
 *        order, and kQuery, which reads them.
 *
 * Used as CCommand<CAccessor<CPriceAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text), and CopyInto puts it into a record.
 */
class CPriceAccessor
{
    VH_COST_ACCESSOR(CPriceAccessor, InfoPrice, VH_PRICE_COLUMNS, kCostTables[ctPrezzi].tableName)
};
