/**
 * @file lensezioniaccessor.h
 * @brief The rows of INFO LEN SEZIONI as its query reads them.
 */
#pragma once

#include "costdata/costtables.h"
#include "costdata/infolensezioni.h"

/**
 * @brief Accessor of INFO LEN SEZIONI: one member and one status per column of VH_LENSEZIONI_COLUMNS, in its
 *        order, and kQuery, which reads them.
 *
 * Used as CCommand<CAccessor<CLenSezioniAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text), and CopyInto puts it into a record.
 */
class CLenSezioniAccessor
{
    VH_COST_ACCESSOR(CLenSezioniAccessor, InfoLenSezioni, VH_LENSEZIONI_COLUMNS,
                     kCostTables[ctInfoLenSezioni].tableName)
};
