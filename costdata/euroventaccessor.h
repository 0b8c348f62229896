/**
 * @file euroventaccessor.h
 * @brief The rows of CARATTERISTICHE_STRUTTURALI as its query reads them.
 */
#pragma once

#include "costdata/costtables.h"
#include "costdata/infoeurovent.h"

/**
 * @brief Accessor of CARATTERISTICHE_STRUTTURALI: one member and one status per column of VH_EUROVENT_COLUMNS, in its
 *        order, and kQuery, which reads them.
 *
 * Used as CCommand<CAccessor<CEuroventAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text), and CopyInto puts it into a record.
 */
class CEuroventAccessor
{
    VH_COST_ACCESSOR(CEuroventAccessor, InfoEurovent, VH_EUROVENT_COLUMNS,
                     kCostTables[ctCaratteristicheStrutturali].tableName)
};
