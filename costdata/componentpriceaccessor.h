/**
 * @file componentpriceaccessor.h
 * @brief The rows of COMPONENTI STRUTTURA as its query reads them.
 */
#pragma once

#include "costdata/costtables.h"
#include "costdata/infocomponentprice.h"

/**
 * @brief Accessor of COMPONENTI STRUTTURA: one member and one status per column of VH_COMPONENT_PRICE_COLUMNS, in its
 *        order, and kQuery, which reads them.
 *
 * Used as CCommand<CAccessor<CComponentPriceAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text), and CopyInto puts it into a record.
 */
class CComponentPriceAccessor
{
    VH_COST_ACCESSOR(CComponentPriceAccessor, InfoComponentPrice, VH_COMPONENT_PRICE_COLUMNS,
                     kCostTables[ctComponentiStruttura].tableName)
};
