/**
 * @file lamieratiaccessor.h
 * @brief The rows of LAMIERATI as its query reads them.
 */
#pragma once

#include "costdata/costtables.h"
#include "costdata/infolamierati.h"

/**
 * @brief Accessor of LAMIERATI: one member and one status per column of VH_LAMIERATI_COLUMNS, in its
 *        order, and kQuery, which reads them.
 *
 * Used as CCommand<CAccessor<CLamieratiAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text), and CopyInto puts it into a record.
 */
class CLamieratiAccessor
{
    VH_COST_ACCESSOR(CLamieratiAccessor, InfoLamierati, VH_LAMIERATI_COLUMNS, kCostTables[ctLamierati].tableName)
};
